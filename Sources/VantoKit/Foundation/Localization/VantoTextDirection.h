#pragma once

#include <QString>
#include <qnamespace.h>

// Runs of text that keep their own reading order inside a sentence of the other direction.

// A value set into a sentence (a name, a path, a number): it takes the direction of its own
// first letter and never reorders the words around it.
QString vantoIsolated(const QString &value);

// A run that always reads left to right (a flag, a path, a key sequence such as "Ctrl++").
QString vantoLeftToRight(const QString &run);

// A text drawn on its own in a line of `direction` (a name, an elided title): in a
// right-to-left line it keeps its own order, with its points and its "…" at its own end.
QString vantoShownIn(Qt::LayoutDirection direction, const QString &text);

// A text cut with "…" at its end inside runs it isolated: those runs closed before the "…", so
// that it ends the reading of the whole line, not of a Latin run within it.
QString vantoEllipsisOutsideIsolates(const QString &cut);

// Whether any right-to-left letter (Arabic, Hebrew …) is in the text.
bool vantoHoldsRightToLeftLetters(QStringView text);

// A right-to-left sentence with each Latin run ("--user-data-dir=", "~/Clones", "Notes 2")
// set left to right, so hyphens, slashes and points stay where that run puts them. Runs
// already isolated are left as they are.
QString vantoIsolateLatinRuns(const QString &sentence);

// The text for a terminal (Platform::withVisibleEscapes): every control, separator and
// direction character written as an escape, but the marks the text function sets around what
// a sentence holds (left-to-right and first-strong isolates closed on their line, a
// right-to-left mark opening a line or such an isolate, a left-to-right mark opening such an
// isolate), which are text. With `keepLineBreaks`, line feeds stay.
QString vantoWithVisibleEscapes(const QString &text, bool keepLineBreaks = false);
