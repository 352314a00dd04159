#include "ParvelCLI/ParvelCLI.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ParvelCLI {
namespace {

QString escaped(char32_t c)
{
    switch (c) {
    case U'\n': return u"\\n"_s;
    case U'\r': return u"\\r"_s;
    case U'\t': return u"\\t"_s;
    }
    if (c < 0x100)
        return u"\\x%1"_s.arg(uint(c), 2, 16, QLatin1Char('0'));
    return u"\\u%1"_s.arg(uint(c), 4, 16, QLatin1Char('0'));
}

bool needsEscape(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

} // namespace

QString printableText(const QString &text, bool keepLineBreaks)
{
    // "scheme://user:password@host" shows as "scheme://user@host".
    static const QRegularExpression credentials(u"([A-Za-z][A-Za-z0-9+.-]*://[^\\s/@:]*):[^\\s/@]*@"_s);
    QString shown = text;
    // Most lines hold no address: the pattern is compiled only for one that does.
    if (shown.contains(u"://"))
        shown.replace(credentials, u"\\1@"_s);
    QString result;
    result.reserve(shown.size());
    for (const char32_t c : shown.toUcs4()) {
        if (needsEscape(c) && !(keepLineBreaks && c == U'\n'))
            result += escaped(c);
        else
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}

} // namespace ParvelCLI
