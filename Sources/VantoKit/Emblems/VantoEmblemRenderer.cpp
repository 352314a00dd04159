/*
 * Draws emblems into square bitmaps and hands them out as cached interface images or PNG data.
 * Both ways go through bitmap(), which maps the emblem canvas onto the pixels and lets
 * drawFlatEmblem() try the artwork groups until one reports that it drew. image() first turns
 * points into whole pixels and looks in the mutex-guarded cache, drawing only on a miss; pngData()
 * draws anew on each call.
 */
#include "VantoKit/Emblems/VantoEmblemRenderer.h"

#include "VantoKit/Emblems/EmblemPath.h"
#include "VantoKit/Emblems/VantoEmblemArtworkMedia.h"
#include "VantoKit/Emblems/VantoEmblemArtworkProductivity.h"
#include "VantoKit/Emblems/VantoEmblemArtworkSystemNet.h"
#include "VantoKit/Emblems/VantoFlatDraw.h"

#include <QBuffer>
#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDisplayWithPlay = 34;

// A display showing a play triangle; no knock-outs in either mode.
void displayWithPlay(QPainter &painter, const VantoEmblemTone &tone)
{
    VantoFlatDraw::displayFrame(painter, tone);
    tone.primary().fill(painter, EmblemPath::polygon({{44, 36.5}, {60, 44.5}, {44, 52.5}}));
    tone.accent().fill(painter, EmblemPath::ellipseIn(27.8, 30.3, 6.4, 6.4));
}

// QCache reorders its entries even on a lookup, so object() needs the mutex as much as insert()
// does. Images go in at the default cost of 1, which makes 256 a count of images, not of bytes.
struct ImageCache {
    QMutex mutex;
    QCache<QString, VantoEmblemImage> images{256};
};

ImageCache &imageCache()
{
    static ImageCache cache;
    return cache;
}

} // namespace

QIcon VantoEmblemImage::icon() const
{
    QIcon icon(QPixmap::fromImage(image));
    icon.setIsMask(isTemplate);
    return icon;
}

namespace VantoEmblemRenderer {

bool drawFlatEmblem(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone)
{
    if (VantoEmblemArtworkProductivity::draw(identity, painter, tone))
        return true;
    if (int(identity.value()) == kDisplayWithPlay) {
        displayWithPlay(painter, tone);
        return true;
    }
    if (VantoEmblemArtworkMedia::draw(identity, painter, tone))
        return true;
    return VantoEmblemArtworkSystemNet::draw(identity, painter, tone);
}

QImage bitmap(VantoAppIdentity identity, int pixelSize, const VantoEmblemTone &tone)
{
    if (pixelSize < 1 || pixelSize > maximumPixelSize)
        return {};
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Canvas (50, 50) on the centre; 60 / 0.88 canvas units across the bitmap.
    const qreal unit = pixelSize * 0.88 / 60;
    // Applied to a canvas point from the last call to the first: (50, 50) moves to the origin,
    // then comes the scale, then the shift to the bitmap's centre. At 120 pixels a unit is 1.76
    // pixels, so canvas x 60 lands on 60 + 10 * 1.76 = 77.6.
    painter.translate(pixelSize / 2.0, pixelSize / 2.0);
    painter.scale(unit, unit);
    painter.translate(-50, -50);
    drawFlatEmblem(identity, painter, tone);
    painter.end();
    return image;
}

// The tone is not part of the key, which holds only while image() draws in the default tone.
QString cacheKey(VantoAppIdentity identity, int pixelSize, bool asTemplate)
{
    return identity.rawValue() + u'_' + QString::number(pixelSize) + (asTemplate ? u"_tpl"_s : u"_glass"_s);
}

std::optional<VantoEmblemImage> image(VantoAppIdentity identity, qreal pointSize, qreal scale, bool asTemplate)
{
    // Checked first: max() and the conversion to whole pixels are undefined for NaN.
    if (!std::isfinite(pointSize) || !std::isfinite(scale))
        return std::nullopt;
    const qreal points = std::max(pointSize, 10.0);
    // 18 points at scale 2 make 36 pixels. 10 points at scale 1 make 10, raised to 16; the ratio
    // set below is then 1.6, so the image still measures 10 points.
    const qreal pixels = std::max(std::round(points * std::clamp(scale, 1.0, 3.0)), 16.0);
    if (pixels > maximumPixelSize)
        return std::nullopt;
    const int pixelSize = int(pixels);
    const QString key = cacheKey(identity, pixelSize, asTemplate);
    ImageCache &cache = imageCache();
    {
        // Released before drawing, so a slow bitmap holds up no other thread's lookup.
        QMutexLocker lock(&cache.mutex);
        if (const VantoEmblemImage *cached = cache.images.object(key))
            return *cached;
    }
    QImage drawn = bitmap(identity, pixelSize);
    if (drawn.isNull())
        return std::nullopt;
    drawn.setDevicePixelRatio(pixels / points);
    VantoEmblemImage made{drawn, asTemplate};
    QMutexLocker lock(&cache.mutex);
    // Another thread may have drawn the same image meanwhile: the first one stored wins.
    if (const VantoEmblemImage *cached = cache.images.object(key))
        return *cached;
    // The cache owns this copy and may delete it on a later insert, so callers receive values, not
    // pointers into the cache.
    cache.images.insert(key, new VantoEmblemImage(made));
    return made;
}

QByteArray pngData(VantoAppIdentity identity, int pixelSize)
{
    const QImage drawn = bitmap(identity, pixelSize);
    if (drawn.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!drawn.save(&buffer, "PNG"))
        return {};
    return data;
}

} // namespace VantoEmblemRenderer
