/*
 * Unpacks colour numbers and sets alpha on copies.
 */
#include "VantoKit/Foundation/Design/VantoColor.h"

QColor vantoColor(quint32 hex, double opacity)
{
    // For 0xFF8000, shift 8 leaves 0x80, giving 128/255.
    const auto channel = [hex](int shift) { return double((hex >> shift) & 0xFF) / 255.0; };
    return QColor::fromRgbF(float(channel(16)), float(channel(8)), float(channel(0)), float(opacity));
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return color;
}
