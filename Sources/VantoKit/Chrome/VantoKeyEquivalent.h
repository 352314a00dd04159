#pragma once

#include <QKeySequence>
#include <QString>

// The shortcut a menu key equivalent and AppKit modifier mask stand for: "n" with Command is
// Ctrl+N, "\r" is Return, U+0008 Backspace, an upper-case letter adds Shift. Empty when the
// key equivalent is empty or names no key.
QKeySequence vantoShortcut(const QString &keyEquivalent, quint64 modifiers);
