#pragma once

#include "VantoKit/Emblems/VantoEmblemRenderer.h"

#include <QImage>
#include <QPainter>

#include <functional>

// Drawing emblems on a bare canvas for the emblem tests.
namespace EmblemTesting {

inline VantoAppIdentity identityAt(int index) { return VantoAppIdentity(static_cast<VantoAppIdentity::Case>(index)); }

inline const VantoEmblemTone &redBlue()
{
    static const VantoEmblemTone tone = VantoEmblemTone::flatLight(QColor(255, 0, 0), QColor(0, 0, 255));
    return tone;
}

// The whole 100-unit canvas at `perUnit` pixels a unit, starting from `ground`; `draw` paints
// on it with antialiasing. Returns the picture.
inline QImage onCanvas(const std::function<void(QPainter &)> &draw, int perUnit = 2, const QColor &ground = Qt::transparent)
{
    QImage image(100 * perUnit, 100 * perUnit, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(perUnit, perUnit);
    draw(painter);
    return image;
}

// The bitmap pixel under canvas point (x, y) in a renderer bitmap of `pixels` pixels.
inline QPoint bitmapPixel(int pixels, qreal x, qreal y)
{
    const qreal unit = pixels * 0.88 / 60;
    return QPoint(int(std::floor(pixels / 2.0 + unit * (x - 50))), int(std::floor(pixels / 2.0 + unit * (y - 50))));
}

} // namespace EmblemTesting
