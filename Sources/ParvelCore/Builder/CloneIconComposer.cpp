#include "ParvelCore/Builder/CloneIconComposer.h"

#include "ParvelCore/Builder/CloneIconFilters.h"
#include "ParvelCore/Builder/CloneIconLabels.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/System/Bundle.h"
#include "Platform/Files/FileError.h"
#include "Platform/Formats/Icns.h"
#include "VantoKit/Foundation/Design/VantoHexColor.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace CloneIconComposer {
namespace {

// The desktop shows a clone by its icon file's 256-pixel entry (the one its desktop entry
// names), at most twice that on a dense screen: the 1,024-pixel entry, four times the work
// of all others together, is never asked for and not written.
constexpr int largestIcon = 512;

// A picture file: an icon file gives its largest PNG entry; other formats go to Qt's readers.
std::optional<QImage> decodePicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.peek(4) == "icns") {
        const auto entries = Platform::Icns::decode(file.readAll());
        auto png = entries ? Platform::Icns::largestPng(*entries) : std::nullopt;
        if (!png)
            return std::nullopt;
        QBuffer buffer(&*png);
        // Qt's own PNG reader: asked for a format, Qt would otherwise load every image plugin
        // to ask each whether it reads it first, which costs more than the decoding.
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    file.close();
    QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The picture file the desktop would show for an application: the one its Info.plist names,
// or for a desktop entry its icon from the icon theme.
std::optional<QString> applicationIconFile(const QString &appPath)
{
    if (Platform::DesktopApplications::isEntryPath(appPath)) {
        const auto entry = Platform::DesktopApplications::read(appPath);
        return entry ? Platform::DesktopApplications::iconFile(entry->icon) : std::nullopt;
    }
    const auto bundle = Platform::Bundle::open(appPath);
    if (!bundle)
        return std::nullopt;
    QString name = bundle->infoString(QStringLiteral("CFBundleIconFile")).value_or(QString());
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    return bundle->resourcesPath() + QLatin1Char('/') + name;
}

// Batches of clones of one application, and every frame of an animated tile, draw the same
// picture again and again: the last few decoded pictures are kept while their files stay
// unchanged.
std::optional<QImage> loadPicture(const QString &path)
{
    struct Entry {
        QString path;
        QDateTime modified;
        qint64 size;
        QImage image;
    };
    static std::mutex lock;
    static QList<Entry> recent;
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    {
        const std::lock_guard guard(lock);
        for (const Entry &entry : recent)
            if (entry.path == path && entry.modified == modified && entry.size == info.size())
                return entry.image;
    }
    const auto image = decodePicture(path);
    if (image) {
        const std::lock_guard guard(lock);
        recent.prepend({path, modified, info.size(), *image});
        while (recent.size() > 4)
            recent.removeLast();
    }
    return image;
}

// The picture stretched over the whole square.
QImage rasterize(const QImage &picture, int size)
{
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The pictures the icon may show, in the order they are tried: the user's, then the
// application's own. Decoded pictures come from the cache, so a picture that did not change
// keeps its QImage::cacheKey().
QList<QImage> candidatePictures(CloneKind kind, const std::optional<QString> &sourceAppPath, const IconStyleConfig &style)
{
    QList<QImage> pictures;
    if (style.customIconImagePath && !style.customIconImagePath->isEmpty())
        if (const auto picture = loadPicture(*style.customIconImagePath))
            pictures.append(*picture);
    if (kind == CloneKind::appInstance && sourceAppPath && !sourceAppPath->isEmpty())
        if (const auto icon = applicationIcon(*sourceAppPath))
            pictures.append(*icon);
    return pictures;
}

QImage sourcePicture(const QList<QImage> &pictures, const QString &displayName, const std::optional<QString> &webURL,
                     const QColor &accent, int d)
{
    for (const QImage &picture : pictures) {
        const QImage square = rasterize(picture, d);
        if (!square.isNull())
            return square;
    }
    return CloneIconLabels::renderWebAppMonogramIcon(displayName, webURL, accent, d);
}

struct FrameMotion {
    double scale = 1;
    double opacity = 1;
    double rotation = 0;       // radians, counter-clockwise
    double lift = 0;           // pixels, upwards
    double extraHue = 0;       // radians
};

FrameMotion motion(const DockEffectSettings &effect, double phase, int d)
{
    const double s = std::sin(phase);
    FrameMotion m;
    m.scale = effect.scalePercent / 100.0;
    m.opacity = effect.opacityPercent / 100.0;
    switch (effect.animationStyle) {
    case DockAnimationStyle::none: break;
    case DockAnimationStyle::pulse: m.scale *= 1 + 0.08 * s; break;
    case DockAnimationStyle::breatheOpacity: m.opacity *= 0.68 + 0.32 * (0.5 + 0.5 * s); break;
    case DockAnimationStyle::spin: m.rotation = -phase; break;
    case DockAnimationStyle::wobble: m.rotation = 0.18 * s; break;
    case DockAnimationStyle::bounce: m.lift = std::abs(s) * d * 0.09; break;
    case DockAnimationStyle::hueCycle: m.extraHue = phase; break;
    }
    return m;
}

QPainterPath maskPath(IconMaskStyle mask, double d)
{
    QPainterPath path;
    if (mask == IconMaskStyle::superellipse) {
        const QRectF r(0.085 * d, 0.085 * d, d - 0.17 * d, d - 0.17 * d);
        path.addRoundedRect(r, 0.24 * r.width(), 0.24 * r.height());
    } else if (mask == IconMaskStyle::circle) {
        path.addEllipse(QRectF(0.08 * d, 0.08 * d, d - 0.16 * d, d - 0.16 * d));
    }
    return path;
}

void drawRing(QPainter &painter, IconMaskStyle mask, const QColor &accent, double d)
{
    const QRectF r(0.095 * d, 0.095 * d, d - 0.19 * d, d - 0.19 * d);
    QPainterPath ring;
    if (mask == IconMaskStyle::circle)
        ring.addEllipse(r);
    else
        ring.addRoundedRect(r, 0.225 * r.width(), 0.225 * r.width());
    painter.strokePath(ring, QPen(accent, std::max(0.032 * d, 2.0)));
}

void drawLabel(QPainter &painter, const IconStyleConfig &style, const QColor &accent, int d)
{
    const QString text = style.badgeText.trimmed();
    if (text.isEmpty())
        return;
    switch (style.badgeStyle) {
    case IconBadgeStyle::outlinedLabel:
        CloneIconLabels::drawOutlinedDirectLabel(painter, CloneIconLabels::leadingCharacters(text, 20), style, d);
        break;
    case IconBadgeStyle::cornerPill:
    case IconBadgeStyle::bottomBanner:
    case IconBadgeStyle::topRightTag:
        CloneIconLabels::drawPillBadge(painter, CloneIconLabels::leadingCharacters(text, 12), style, accent, d);
        break;
    case IconBadgeStyle::ringOnly:
    case IconBadgeStyle::none:
        break;
    }
}

QImage render(const QList<QImage> &pictures, const QString &displayName, const std::optional<QString> &webURL,
              const IconStyleConfig &style, const DockEffectSettings &effect, double phase, int pixelSize)
{
    const int d = std::max(pixelSize, 32);
    QImage canvas(d, d, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        QImage blank(32, 32, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    canvas.fill(Qt::transparent);
    const QColor accent = VantoHexColor::parseHexColor(style.badgeColorHex);
    const FrameMotion m = motion(effect, phase, d);
    const QImage picture = CloneIconFilters::apply(sourcePicture(pictures, displayName, webURL, accent, d), style,
                                                   accent, effect.desaturatePercent, m.extraHue);

    QTransform transform;
    transform.translate(d / 2.0, d / 2.0 - m.lift);
    if (m.rotation != 0)
        transform.rotateRadians(-m.rotation); // counter-clockwise on screen
    if (m.scale != 1)
        transform.scale(m.scale, m.scale);
    transform.translate(-d / 2.0, -d / 2.0);
    const double alpha = std::clamp(m.opacity, 0.05, 1.0);

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setTransform(transform);
    painter.setOpacity(alpha);
    painter.drawImage(QRectF(0, 0, d, d), picture);
    const bool decorated = style.badgeStyle != IconBadgeStyle::none;
    if (style.showRing && decorated)
        drawRing(painter, effect.mask, accent, d);
    if (effect.animateLabelWithIcon)
        drawLabel(painter, style, accent, d);

    // The mask cuts everything drawn so far, moved with the icon; a soft-edged cut needs a
    // mask picture rather than a clip.
    if (effect.mask != IconMaskStyle::none) {
        QImage mask(d, d, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setTransform(transform);
        maskPainter.fillPath(maskPath(effect.mask, d), Qt::black);
        maskPainter.end();
        painter.save();
        painter.resetTransform();
        painter.setOpacity(1);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
        painter.restore();
    }
    if (!effect.animateLabelWithIcon) {
        painter.resetTransform();
        drawLabel(painter, style, accent, d);
    }
    painter.end();
    return canvas;
}

// Everything an icon file is drawn from. The pictures by their cache keys: a picture file
// that changed is decoded again and gets a new one.
struct IconFileRequest {
    QList<qint64> pictures;
    QString displayName;
    std::optional<QString> webURL;
    IconStyleConfig style;
    DockEffectSettings effect;

    bool operator==(const IconFileRequest &) const = default;
};

// Copies made together share a style more often than not: the PNGs of the last icon files
// written are kept, and one drawn from the same things again is only written.
std::optional<QMap<int, QByteArray>> recentIconFile(const IconFileRequest &request,
                                                   const std::optional<QMap<int, QByteArray>> &made = std::nullopt)
{
    static std::mutex lock;
    static QList<std::pair<IconFileRequest, QMap<int, QByteArray>>> recent;
    const std::lock_guard guard(lock);
    if (made) {
        recent.prepend({request, *made});
        while (recent.size() > 2)
            recent.removeLast();
        return made;
    }
    for (const auto &[key, pngs] : std::as_const(recent))
        if (key == request)
            return pngs;
    return std::nullopt;
}

QByteArray encodePNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The fastest zlib level: icons are small on disk anyway, and encoding dominates creation.
    writer.setQuality(80);
    if (!writer.write(image))
        return {};
    return bytes;
}

// Every size of the icon file from the one render at its largest, each a halving of the next
// larger (a box filter, as one scaling from the render would be, at a fraction of its cost),
// encoded one after the other on the calling thread. The largest takes two thirds of the
// time, so encoding them side by side saved a few milliseconds, on Qt's global pool: the pool
// a window's large fills are split over, which then waited behind the encoding.
QMap<int, QByteArray> encodeIconSizes(const QImage &full)
{
    QList<int> sizes;
    for (const Platform::Icns::IconsetSlot &slot : Platform::Icns::iconsetSlots())
        if (slot.pixels <= largestIcon && !sizes.contains(slot.pixels))
            sizes.append(slot.pixels);
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    QList<QImage> images;
    QImage larger = full;
    for (const int size : std::as_const(sizes)) {
        if (larger.width() != size)
            larger = larger.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        images.append(larger);
    }
    QMap<int, QByteArray> pngBySize;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QByteArray encoded = encodePNG(images.at(i));
        if (encoded.isEmpty())
            throw ParvelError::iconGenerationFailed(QStringLiteral("Failed to encode PNG icon frame."));
        pngBySize.insert(sizes.at(i), std::move(encoded));
    }
    return pngBySize;
}

} // namespace

std::optional<QImage> applicationIcon(const QString &appPath)
{
    const std::optional<QString> file = applicationIconFile(appPath);
    return file ? loadPicture(*file) : std::nullopt;
}

bool readsOnlyIconFiles(CloneKind kind, const std::optional<QString> &sourceAppPath, const IconStyleConfig &style)
{
    const auto isIconFile = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.peek(4) == "icns";
    };
    if (style.customIconImagePath && !style.customIconImagePath->isEmpty() && !isIconFile(*style.customIconImagePath))
        return false;
    if (kind != CloneKind::appInstance || !sourceAppPath || sourceAppPath->isEmpty())
        return true;
    const std::optional<QString> file = applicationIconFile(*sourceAppPath);
    return !file || isIconFile(*file);
}

QImage composePreviewImage(CloneKind kind, const std::optional<QString> &sourceAppPath, const QString &displayName,
                           const std::optional<QString> &webURL, const IconStyleConfig &style,
                           const DockEffectSettings &effect, double animationPhase, int pixelSize)
{
    QImage image = render(candidatePictures(kind, sourceAppPath, style), displayName, webURL, style, effect,
                          animationPhase, pixelSize);
    if (pixelSize > 0)
        image.setDevicePixelRatio(double(image.width()) / pixelSize);
    return image;
}

QByteArray composeIconFile(CloneKind kind, const std::optional<QString> &sourceAppPath, const QString &displayName,
                           const std::optional<QString> &webURL, const IconStyleConfig &style,
                           const DockEffectSettings &staticEffect)
{
    const QList<QImage> pictures = candidatePictures(kind, sourceAppPath, style);
    IconFileRequest request{{}, pictures.isEmpty() ? displayName : QString(), pictures.isEmpty() ? webURL : std::nullopt,
                            style, staticEffect};
    for (const QImage &picture : pictures)
        request.pictures.append(picture.cacheKey());
    std::optional<QMap<int, QByteArray>> pngBySize = recentIconFile(request);
    if (!pngBySize)
        pngBySize = recentIconFile(request, encodeIconSizes(render(pictures, displayName, webURL, style, staticEffect, 0,
                                                                   largestIcon)));
    QList<Platform::Icns::Entry> entries;
    for (const Platform::Icns::IconsetSlot &slot : Platform::Icns::iconsetSlots())
        if (slot.pixels <= largestIcon)
            entries.append({QByteArray(slot.type), pngBySize->value(slot.pixels)});
    return Platform::Icns::encode(entries);
}

void writeICNS(CloneKind kind, const std::optional<QString> &sourceAppPath, const QString &displayName,
               const std::optional<QString> &webURL, const IconStyleConfig &style,
               const DockEffectSettings &staticEffect, const QString &icnsPath,
               const std::optional<QString> &previewPNGPath)
{
    writeCloneIconFiles(composeIconFile(kind, sourceAppPath, displayName, webURL, style, staticEffect), icnsPath,
                   previewPNGPath);
}

} // namespace CloneIconComposer
