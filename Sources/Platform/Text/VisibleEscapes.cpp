/*
 * Walks the text by code point, not by UTF-16 unit, and swaps the characters that
 * isInvisibleControl picks for plain ASCII escapes. A backslash already in the text is copied
 * unchanged, so the result is meant for reading, not for converting back.
 */
#include "Platform/Text/VisibleEscapes.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace Platform {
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

} // namespace

bool isInvisibleControl(char32_t c)
{
    // Arabic letter mark, left-to-right and right-to-left marks, embeddings and overrides, isolates.
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
        return true;
    // The control category holds U+0000 to U+001F and U+007F to U+009F; the two separators are
    // U+2028 and U+2029.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

QString withVisibleEscapes(const QString &text, bool keepLineBreaks)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isInvisibleControl(c) && !(keepLineBreaks && c == U'\n'))
            result += escaped(c);
        else
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}

} // namespace Platform
