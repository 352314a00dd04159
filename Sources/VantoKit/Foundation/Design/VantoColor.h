#pragma once

#include <QColor>
#include <QtGlobal>

// A colour from a 24-bit 0xRRGGBB number in sRGB; the top byte is ignored.
QColor vantoColor(quint32 hex, double opacity = 1.0);
// The colour with its opacity replaced by `opacity` (0 to 1).
QColor vantoWithOpacity(QColor color, double opacity);
// The colour faded to `opacity` (0 to 1) of its own opacity; an opaque colour simply gets
// `opacity`.
inline QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * qBound(0.0, opacity, 1.0)));
    return color;
}
