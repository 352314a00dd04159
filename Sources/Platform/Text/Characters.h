#pragma once

#include <QChar>

namespace Platform {

// A letter, a combining mark or a number of any script: what names keep when they are
// turned into identifiers and slugs.
inline bool isLetterMarkOrDigit(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Direction embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069): a name
// holding them can read in another order than the characters it is made of.
inline bool isDirectionControl(char32_t codePoint)
{
    return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

// The C1 control characters (U+0080 to U+009F), which show as nothing.
inline bool isC1Control(char32_t codePoint) { return codePoint >= 0x80 && codePoint <= 0x9F; }

} // namespace Platform
