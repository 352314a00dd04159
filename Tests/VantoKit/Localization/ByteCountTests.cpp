/*
 * Formats fixed byte counts with vantoByteCount in several languages and compares the results with
 * a table of expected texts. Each row passes its own language to the call, so the expected unit
 * names, zero wording and decimal separator belong to that row alone. Direction marks are stripped
 * from the result first, so the table holds only the visible characters.
 */
#include "Support/LanguageEnvironment.h"

#include "VantoKit/Foundation/Localization/VantoByteCount.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The words without the marks that keep a right-to-left line's runs in order.
QString withoutDirectionMarks(QString text)
{
    for (char16_t mark : {u'\u200E', u'\u200F', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

} // namespace

TEST(VantoByteCount, UnitsAndDecimalSeparatorFollowTheLanguage)
{
    LanguageEnvironment environment;
    using Platform::ByteCountStyle;
    struct Case {
        VantoLanguage language;
        qint64 bytes;
        ByteCountStyle style;
        const char16_t *text;
    };
    // File style counts in thousands and Memory style in 1024s: 1500000 bytes are 1.5 MB as a
    // file, while 1572864 = 1.5 × 1024 × 1024 gives "1,5 Mo" as memory, and 1023 still shows as
    // bytes there. Kilobytes are rounded to whole numbers (1500 gives 2), megabytes keep one
    // decimal here and gigabytes two.
    const Case cases[] = {
        {VantoLanguage::en, 1500000, ByteCountStyle::File, u"1.5 MB"},
        {VantoLanguage::en, 0, ByteCountStyle::File, u"Zero KB"},
        {VantoLanguage::en, 1, ByteCountStyle::File, u"1 byte"},
        {VantoLanguage::tr, 1500000, ByteCountStyle::File, u"1,5 MB"},
        {VantoLanguage::tr, 999, ByteCountStyle::File, u"999 bayt"},
        {VantoLanguage::de, 1500000, ByteCountStyle::File, u"1,5 MB"},
        {VantoLanguage::de, 0, ByteCountStyle::File, u"Null KB"},
        {VantoLanguage::de, 1, ByteCountStyle::File, u"1 Byte"},
        {VantoLanguage::de, 1023, ByteCountStyle::Memory, u"1023 Bytes"},
        {VantoLanguage::fr, 2050000000, ByteCountStyle::File, u"2,05 Go"},
        {VantoLanguage::fr, 1572864, ByteCountStyle::Memory, u"1,5 Mo"},
        {VantoLanguage::ru, 1500, ByteCountStyle::File, u"2 КБ"},
        {VantoLanguage::el, 1500000, ByteCountStyle::File, u"1,5 MB"},
        {VantoLanguage::ja, 1500000, ByteCountStyle::File, u"1.5 MB"},
        {VantoLanguage::fi, 3000000000000, ByteCountStyle::File, u"3 Tt"},
        // The digits the texts use, so the point that goes with them; Latin units, which a
        // fixed-width font draws whole where it would draw Arabic letters apart.
        {VantoLanguage::ar, 1500000, ByteCountStyle::File, u"1.5 MB"},
        {VantoLanguage::ar, 0, ByteCountStyle::File, u"0 KB"},
        {VantoLanguage::fa, 1500000, ByteCountStyle::File, u"1.5 MB"},
        {VantoLanguage::de, -1500000, ByteCountStyle::File, u"-1,5 MB"},
    };
    // All rows share one assertion, so the language code and byte count are printed to tell which
    // row failed.
    for (const Case &c : cases)
        EXPECT_EQ(withoutDirectionMarks(vantoByteCount(c.bytes, c.style, c.language)), QString::fromUtf16(c.text))
            << c.language.rawValue().toStdString() << ' ' << c.bytes;
}
