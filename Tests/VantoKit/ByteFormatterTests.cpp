/*
 * Checks the texts made for byte counts, durations, transfer rates, savings and CSV fields. The
 * tables concentrate on limits: rounding at a unit border, negative and non-finite input, and
 * values past 64 bits. The tests sit inside the formatter's namespace so that they can call its
 * functions unqualified.
 */
#include "VantoKit/Foundation/Formatting/VantoByteFormatter.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VantoByteFormatter {

TEST(ByteFormatter, ByteCounts)
{
    // Units step by 1000. KB and MB show one decimal, GB and TB two, and negative counts are shown
    // as zero. TB is the last unit, so the largest count runs to millions of TB.
    const std::pair<qint64, const char *> cases[] = {
        {-5, "0 B"},
        {std::numeric_limits<qint64>::min(), "0 B"},
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 KB"},
        {1049, "1.0 KB"},
        {999999, "1000.0 KB"}, // the unit is chosen before rounding
        {1500000, "1.5 MB"},
        {2000000000, "2.00 GB"},
        {999999999999, "1000.00 GB"},
        {3000000000000, "3.00 TB"},
        {std::numeric_limits<qint64>::max(), "9223372.04 TB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(format(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(ByteFormatter, TextsIgnoreTheUserLocale)
{
    // Holds the default locale from before the change and must be taken first, so that later tests
    // get it back. German writes a decimal comma, which would show up as "1,5 MB".
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(format(1500000), QStringLiteral("1.5 MB"));
    EXPECT_EQ(formatRate(2500), QStringLiteral("2.5 KB/s"));
    QLocale::setDefault(previous);
}

TEST(ByteFormatter, Durations)
{
    // Seconds are rounded before being split, so 59.5 carries over to "01:00" and 3599.5 to
    // "1:00:00". Hours are not turned into days: 90061 = 25 * 3600 + 61.
    const std::pair<double, const char *> cases[] = {
        {0, "00:00"},
        {59.4, "00:59"},
        {59.5, "01:00"},
        {3599.4, "59:59"},
        {3599.5, "1:00:00"},
        {90061, "25:01:01"},
        {360000, "100:00:00"},
        {-10, "00:00"},
        {-0.4, "00:00"},
        {std::nan(""), "00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00"},
        // Beyond 64 bits the count stops at the largest integer rather than wrapping.
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"},
        {1e30, "2562047788015215:30:07"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatDuration(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(ByteFormatter, Rates)
{
    // Fractions of a byte are rounded, so 0.5 becomes 1. Rates stop at GB, unlike byte counts:
    // 2.345e12 stays "2345.00 GB/s".
    const std::pair<double, const char *> cases[] = {
        {0, "0 B/s"},
        {-1, "0 B/s"},
        {std::nan(""), "0 B/s"},
        {0.5, "1 B/s"},
        {999.4, "999 B/s"},
        {999.6, "1000 B/s"}, // the unit is chosen before rounding
        {1000, "1.0 KB/s"},
        {1260000, "1.3 MB/s"},
        {999999999, "1000.0 MB/s"},
        {1e9, "1.00 GB/s"},
        {2.345e12, "2345.00 GB/s"},
    };
    for (const auto &[rate, text] : cases)
        EXPECT_EQ(formatRate(rate), QString::fromLatin1(text)) << rate;
}

TEST(ByteFormatter, SavingsPercent)
{
    // The saving is relative to the first argument: (200 - 50) / 200 = 75%. Growth gives a
    // negative figure, and a first argument of zero or less gives 0 instead of a division.
    EXPECT_DOUBLE_EQ(savingsPercent(200, 50), 75);
    EXPECT_DOUBLE_EQ(savingsPercent(200, 200), 0);
    EXPECT_DOUBLE_EQ(savingsPercent(100, 150), -50);
    EXPECT_DOUBLE_EQ(savingsPercent(0, 10), 0);
    EXPECT_DOUBLE_EQ(savingsPercent(-100, 10), 0);
    // A difference beyond 64 bits does not wrap around.
    const qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_DOUBLE_EQ(savingsPercent(max, std::numeric_limits<qint64>::min()), 200);
    EXPECT_DOUBLE_EQ(savingsPercent(1, -max), 100 * (1 + double(max)));
}

TEST(ByteFormatter, CsvFields)
{
    // Fields are always quoted and inner quotes doubled. A leading =, +, -, @, tab or carriage
    // return gets an apostrophe in front, because spreadsheets may run such a field as a formula;
    // elsewhere, as in "a=b", the sign is left alone.
    const std::pair<const char *, const char *> cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@cmd", "\"'@cmd\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"\r\nx", "\"\r\nx\""},         // a carriage return and line feed are one character
        {"a=b", "\"a=b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=\"x\"", "\"'=\"\"x\"\"\""},
        {"=\xcc\x81x", "\"=\xcc\x81x\""}, // "=" with a combining accent is another character
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(csvSafeField(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

} // namespace VantoByteFormatter
