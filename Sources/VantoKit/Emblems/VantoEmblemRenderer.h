#pragma once

#include "VantoKit/Emblems/VantoEmblemTone.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QSizeF>

#include <optional>

class QPainter;

// An emblem bitmap for the interface: its device pixel ratio makes its size in points, and a
// template image is a mask that the platform tints (the tray's icon).
struct VantoEmblemImage {
    QImage image;
    bool isTemplate = false;

    QSizeF pointSize() const { return image.deviceIndependentSize(); }
    // Needs a QGuiApplication.
    QIcon icon() const;
};

// The one entry through which any emblem of the suite is drawn.
namespace VantoEmblemRenderer {

// Bitmaps above this many pixels a side are refused rather than risk exhausting memory.
inline constexpr int maximumPixelSize = 4096;

// Paints the emblem on a painter whose transform maps the emblem canvas; true when a routine
// drew (every case from 0 to 81).
bool drawFlatEmblem(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone);

// The emblem drawn on a square transparent bitmap of `pixelSize` pixels, showing the canvas
// from about 15.91 to 84.09 units; null for a size below 1 or above maximumPixelSize.
QImage bitmap(VantoAppIdentity identity, int pixelSize, const VantoEmblemTone &tone = VantoEmblemTone::whiteGlass());

// The white-glass emblem for the interface, from a cache of 256 images shared by all threads:
// `pointSize` raised to 10, the scale kept within 1 to 3, at least 16 pixels. A later request
// that comes to the same pixels receives the image made first, with its size in points. No
// image for a point size or scale that is not finite, or beyond maximumPixelSize.
std::optional<VantoEmblemImage> image(VantoAppIdentity identity, qreal pointSize, qreal scale, bool asTemplate);
// The cache key: "<raw value>_<pixels>_tpl" or "..._glass".
QString cacheKey(VantoAppIdentity identity, int pixelSize, bool asTemplate);

// The white-glass emblem as PNG data, `pixelSize` pixels square; empty for a size below 1 or
// above maximumPixelSize. Bypasses the cache.
QByteArray pngData(VantoAppIdentity identity, int pixelSize);

} // namespace VantoEmblemRenderer
