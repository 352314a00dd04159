#include "VantoKit/FoundationUI/Design/VantoDrawnOnce.h"

#include "VantoKit/FoundationUI/Design/VantoRowBands.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace {

constexpr qreal kMostKeptArea = 320 * 200;
constexpr qsizetype kMostKeptBytes = 4 << 20;

struct Copies {
    QHash<QString, QImage> images;
    qsizetype bytes = 0;
};

Copies &kept()
{
    static Copies copies;
    return copies;
}

// How a copy is found: its key, then where within a pixel it starts, then its size.
QString sizeSuffix(const QSizeF &size) { return u',' + QString::number(size.width()) + u',' + QString::number(size.height()); }

// The drawing at `area` in a transparent image as large as its far corner.
const QImage &drawn(const QRectF &area, const QString &key, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    Copies &copies = kept();
    const QString placed = key + u'\n' + QString::number(area.x()) + u',' + QString::number(area.y()) + sizeSuffix(area.size());
    if (const auto found = copies.images.constFind(placed); found != copies.images.constEnd())
        return *found;
    QImage image(int(std::ceil(area.right())), int(std::ceil(area.bottom())), QImage::Format_ARGB32_Premultiplied);
    // Emptied when full, so a stream of new sizes cannot grow it.
    if (copies.bytes + image.sizeInBytes() > kMostKeptBytes) {
        copies.images.clear();
        copies.bytes = 0;
    }
    copies.bytes += image.sizeInBytes();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VantoRowBands::paint(painter, area, [&](QPainter &into) { draw(into, area); });
    painter.end();
    return *copies.images.insert(placed, image);
}

} // namespace

namespace VantoDrawnOnce {

void paint(QPainter &painter, const QRectF &area, const QString &key,
           const std::function<void(QPainter &, const QRectF &)> &draw)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() < 1 || area.isEmpty() || area.width() * area.height() > kMostKeptArea || !qApp
        || QThread::currentThread() != qApp->thread()) {
        VantoRowBands::paint(painter, area, [&](QPainter &into) { draw(into, area); });
        return;
    }
    const QPointF at = device.map(area.topLeft());
    const QPointF within(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()));
    const QImage &image = drawn(QRectF(within, area.size()), key, draw);
    // Under a clip of several rectangles a copy is a fill too.
    VantoRowBands::paint(painter, area, [&](QPainter &into) { into.drawImage(area.topLeft() - within, image); });
}

void forget(const QString &key, const QSizeF &size)
{
    Copies &copies = kept();
    const QString prefix = key + u'\n';
    const QString suffix = sizeSuffix(size);
    for (auto copy = copies.images.begin(); copy != copies.images.end();) {
        if (copy.key().startsWith(prefix) && copy.key().endsWith(suffix)) {
            copies.bytes -= copy->sizeInBytes();
            copy = copies.images.erase(copy);
        } else {
            ++copy;
        }
    }
}

} // namespace VantoDrawnOnce
