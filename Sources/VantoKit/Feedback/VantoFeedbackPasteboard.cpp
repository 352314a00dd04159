// The clipboard's image as a screenshot for a feedback note.
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace {

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        png.clear();
    return png;
}

} // namespace

std::optional<VantoFeedbackScreenshot> VantoFeedbackService::readScreenshotFromPasteboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    QByteArray png;
    if (const QMimeData *contents = clipboard->mimeData()) {
        png = contents->data(u"image/png"_s);
        if (png.isEmpty())
            if (const QByteArray tiff = contents->data(u"image/tiff"_s); !tiff.isEmpty())
                png = pngOf(QImage::fromData(tiff, "TIFF"));
    }
    if (png.isEmpty())
        png = pngOf(clipboard->image());
    if (png.isEmpty())
        return std::nullopt;
    return VantoFeedbackScreenshot{
        .id = QUuid::createUuid(),
        .filename = u"clipboard-"_s + QString::number(QDateTime::currentSecsSinceEpoch()) + u".png"_s,
        .mimeType = u"image/png"_s,
        .data = png,
    };
}
