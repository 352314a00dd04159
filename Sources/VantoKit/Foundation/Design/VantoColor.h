#pragma once

#include <QColor>
#include <QtGlobal>

// A colour from a 24-bit 0xRRGGBB number in sRGB; the top byte is ignored.
QColor vantoColor(quint32 hex, double opacity = 1.0);
