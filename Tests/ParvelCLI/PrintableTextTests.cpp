#include "ParvelCLI/ParvelCLI.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PrintableText, EscapesControlCharactersAndHidesPasswords)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {u"Work Mail"_s, u"Work Mail"_s},
        {u"Çalışma — 📧"_s, u"Çalışma — 📧"_s},
        {u"a\nb\rc\td"_s, u"a\\nb\\rc\\td"_s},
        {u"\x1b[31mred\x07"_s, u"\\x1b[31mred\\x07"_s},
        {u"del\x7f and c1\u009b"_s, u"del\\x7f and c1\\x9b"_s},
        {u"line\u2028para\u2029"_s, u"line\\u2028para\\u2029"_s},
        {u"https://user:secret@example.com/path"_s, u"https://user@example.com/path"_s},
        {u"open http://a:b@x.org and ftp://c:d@y.org/"_s, u"open http://a@x.org and ftp://c@y.org/"_s},
        {u"https://user@example.com"_s, u"https://user@example.com"_s},
        {u"https://example.com/a:b@c"_s, u"https://example.com/a:b@c"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParvelCLI::printableText(c.text), c.shown) << c.text.toStdString();
    // Messages that quote a program's own lines keep their line feeds, nothing else.
    EXPECT_EQ(ParvelCLI::printableText(u"first\nsecond\x1b"_s, true), u"first\nsecond\\x1b"_s);
}

// The marks the text function sets around a sentence's values are text; the same characters
// anywhere else, overrides and unclosed isolates above all, come from outside and are escaped.
TEST(PrintableText, KeepsTheTextFunctionsDirectionMarksOnly)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {u"\u200F\u2068Notes\u2069 اجرا شد."_s, u"\u200F\u2068Notes\u2069 اجرا شد."_s},
        {u"\u200Fخطا: \u2066\u200E--keepdata\u2069\n\u200Fدوم"_s, u"\u200Fخطا: \u2066\u200E--keepdata\u2069\\n\u200Fدوم"_s},
        {u"a\u200Fb"_s, u"a\\u200fb"_s},
        {u"a\u200Eb"_s, u"a\\u200eb"_s},
        {u"\u2068open"_s, u"\\u2068open"_s},
        {u"close\u2069"_s, u"close\\u2069"_s},
        {u"\u2067rtl\u2069"_s, u"\\u2067rtl\\u2069"_s},
        {u"\u2068a\u202Eb\u2069"_s, u"\u2068a\\u202eb\u2069"_s},
        {u"\u2068a\x1b\u2069"_s, u"\u2068a\\x1b\u2069"_s},
        {u"\u2068a\nb\u2069"_s, u"\\u2068a\\nb\\u2069"_s},
        {u"x\u061Cy"_s, u"x\\u061cy"_s},
        // A translated sentence set into another, as an error line holds its message.
        {u"\u200Fخطا: \u2068\u200Fهیچ '\u2068Nobody\u2069'\u2069"_s, u"\u200Fخطا: \u2068\u200Fهیچ '\u2068Nobody\u2069'\u2069"_s},
        {u"a\u2068\u200Fb"_s, u"a\\u2068\\u200fb"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParvelCLI::printableText(c.text), c.shown) << c.text.toStdString();
}
