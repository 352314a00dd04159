#pragma once

#include "Platform/Formats/Icns.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/ImageBytes.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

// Pictures and pixel reads for the icon tests.
namespace IconTesting {

inline QImage solid(const QColor &colour, int size = 64)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline QByteArray png(const QImage &image)
{
    return encodedImage(image);
}

inline QString writePng(const QString &path, const QColor &colour, int size = 64)
{
    solid(colour, size).save(path, "PNG");
    return path;
}

// An icon file with one 256-pixel and one 32-pixel entry of the colour.
inline QByteArray icns(const QColor &colour)
{
    return Platform::Icns::encode({{"ic08", png(solid(colour, 256))}, {"icp5", png(solid(colour, 32))}});
}

// Unpremultiplied colour of one pixel, given in fractions of the side from the top-left.
inline QColor at(const QImage &image, double fx, double fy)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    const int x = std::min(plain.width() - 1, int(fx * plain.width()));
    const int y = std::min(plain.height() - 1, int(fy * plain.height()));
    return plain.pixelColor(x, y);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline std::string describe(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

} // namespace IconTesting
