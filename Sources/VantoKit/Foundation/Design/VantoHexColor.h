#pragma once

#include <QColor>
#include <QString>

// Colours stored as "#RRGGBB" text.
namespace VantoHexColor {

// "#RRGGBB" (or "0xRRGGBB", surrounding punctuation ignored); #3B82F6 when no hexadecimal
// number can be read. No shorthand: "#FFF" is 0x000FFF.
QColor parseHexColor(const QString &text);
// "#RRGGBB" in upper case, components clamped; white for an invalid colour.
QString hexString(const QColor &color);

} // namespace VantoHexColor
