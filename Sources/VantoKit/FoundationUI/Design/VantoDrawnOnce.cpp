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

// The drawing at `area` in a transparent image as large as its far corner.
const QImage &drawn(const QRectF &area, const QString &key, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    static QHash<QString, QImage> kept;
    static qsizetype keptBytes = 0;
    const QString placed = key + u'\n' + QString::number(area.x()) + u',' + QString::number(area.y()) + u','
                           + QString::number(area.width()) + u',' + QString::number(area.height());
    if (const auto found = kept.constFind(placed); found != kept.constEnd())
        return *found;
    QImage image(int(std::ceil(area.right())), int(std::ceil(area.bottom())), QImage::Format_ARGB32_Premultiplied);
    // Emptied when full, so a stream of new sizes cannot grow it.
    if (keptBytes + image.sizeInBytes() > kMostKeptBytes) {
        kept.clear();
        keptBytes = 0;
    }
    keptBytes += image.sizeInBytes();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VantoRowBands::paint(painter, area, [&](QPainter &into) { draw(into, area); });
    painter.end();
    return *kept.insert(placed, image);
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

} // namespace VantoDrawnOnce
