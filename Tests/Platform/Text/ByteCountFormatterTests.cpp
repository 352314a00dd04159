/*
 * Pins down how byte counts become text, in the File style with steps of 1000 and the Memory style
 * with steps of 1024. A second test takes the way in two steps, where measureByteCount() picks the
 * unit and byteMeasureNumber() writes the number with a given decimal separator.
 */
#include "Platform/Text/ByteCountFormatter.h"

#include <gtest/gtest.h>

using Platform::ByteCountStyle;
using Platform::formatByteCount;

TEST(ByteCountFormatter, FileAndMemoryStyles)
{
    struct Case {
        qint64 bytes;
        ByteCountStyle style;
        const char *text;
    };
    // Rounding can change the unit: 999999 bytes would round to 1000 KB and must read "1 MB".
    // Kilobytes are whole, so 1500 gives "2 KB", while 1500000 keeps its fraction as "1.5 MB". In
    // the Memory style 1572864 is 1.5 * 1024 * 1024.
    const Case cases[] = {
        {0, ByteCountStyle::File, "Zero KB"},
        {1, ByteCountStyle::File, "1 byte"},
        {999, ByteCountStyle::File, "999 bytes"},
        {1000, ByteCountStyle::File, "1 KB"},
        {1500, ByteCountStyle::File, "2 KB"},
        {999999, ByteCountStyle::File, "1 MB"},
        {1500000, ByteCountStyle::File, "1.5 MB"},
        {1000000, ByteCountStyle::File, "1 MB"},
        {2050000000, ByteCountStyle::File, "2.05 GB"},
        {3000000000000, ByteCountStyle::File, "3 TB"},
        {1023, ByteCountStyle::Memory, "1023 bytes"},
        {1024, ByteCountStyle::Memory, "1 KB"},
        {1572864, ByteCountStyle::Memory, "1.5 MB"},
        {-1500000, ByteCountStyle::File, "-1.5 MB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatByteCount(c.bytes, c.style), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(ByteCountFormatter, TheMeasureGivesTheNumberAndItsUnitApart)
{
    // Without a style the steps are of 1000: 2050000000 / 10^9 is 2.05.
    const Platform::ByteMeasure megabytes = Platform::measureByteCount(2050000000);
    EXPECT_EQ(megabytes.unit, Platform::ByteUnit::GB);
    EXPECT_EQ(Platform::byteMeasureNumber(megabytes, QLatin1Char(',')), QStringLiteral("2,05"));
    // Trailing fraction zeros go before the separator is placed: "3", not "3,".
    EXPECT_EQ(Platform::byteMeasureNumber(Platform::measureByteCount(3000000000000), QLatin1Char(',')), QStringLiteral("3"));
    EXPECT_EQ(Platform::byteMeasureNumber(Platform::measureByteCount(-1500000), QLatin1Char(',')), QStringLiteral("-1,5"));
    // The last count below the first step stays in bytes.
    EXPECT_EQ(Platform::measureByteCount(999).unit, Platform::ByteUnit::Byte);
}
