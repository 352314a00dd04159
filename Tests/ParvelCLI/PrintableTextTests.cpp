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
