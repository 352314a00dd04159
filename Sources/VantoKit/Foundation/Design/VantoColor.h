#pragma once

#include <QColor>
#include <QtGlobal>

// A colour from a 24-bit 0xRRGGBB number in sRGB; the top byte is ignored.
QColor vantoColor(quint32 hex, double opacity = 1.0);
// The colour with its alpha set to `alpha` (0 to 1), whatever it was.
QColor withAlpha(QColor color, qreal alpha);
// The colour seen through a layer of `opacity` (0 to 1): its own alpha times `opacity`, so an
// opaque colour gets `opacity` and a translucent one fades further.
inline QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * qBound(0.0, opacity, 1.0)));
    return color;
}
