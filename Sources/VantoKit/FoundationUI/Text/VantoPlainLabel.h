#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

// Shows text from outside (names, messages, notes, server replies) in `label` as plain text,
// never as markup, in the font and colour given. Returns the label.
QLabel *vantoPlainLabel(QLabel *label, const QString &text, const QFont &font, const QColor &color);
// A new label showing `text` so, named `objectName` for tests and probes to find.
QLabel *vantoPlainLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {});
