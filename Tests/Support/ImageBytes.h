#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// An image's bytes in a file format ("PNG", "GIF", ...), as a file or a server holds them.
inline QByteArray encodedImage(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
