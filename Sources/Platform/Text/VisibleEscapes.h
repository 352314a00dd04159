#pragma once

#include <QString>

namespace Platform {

// Whether the character changes how a line reads rather than what it says: a control
// character, a line or paragraph separator, or a bidirectional mark, embedding, override or
// isolate (which would show the characters after it in another order than they are stored).
bool isInvisibleControl(char32_t c);

// The text with every such character written as an escape ("\n", "\t", "\x1b", "\u202e"), so
// that what is shown is every character, in the order it is stored. With `keepLineBreaks`, line
// feeds stay.
QString withVisibleEscapes(const QString &text, bool keepLineBreaks = false);

} // namespace Platform
