#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace {

// Shapes up to a small card's size are kept, up to a few megabytes in all; a larger one is
// drawn each time rather than holding its pixels.
constexpr qreal kMostKeptArea = 320 * 200;
constexpr qsizetype kMostKeptBytes = 3 << 20;

void draw(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QColor &fill, const QColor &border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(VantoGlassShape::path(bounds, cornerRadius));
    if (border.isValid()) {
        // The stroke's centre line runs half a pixel inside the edge.
        const qreal half = qMin(bounds.width(), bounds.height()) / 2;
        const qreal radius = cornerRadius < 0 ? half : qMin(cornerRadius, half);
        painter.setBrush(Qt::NoBrush);
        QPen pen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawPath(VantoGlassShape::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), qMax<qreal>(0, radius - 0.5)));
    }
    painter.restore();
}

// The shape drawn at `bounds` in a transparent image as large as its far corner. The window's
// thread's alone: a worker painting an image draws its shapes anew.
const QImage &drawn(const QRectF &bounds, qreal cornerRadius, const QColor &fill, const QColor &border)
{
    static QHash<QString, QImage> kept;
    static qsizetype keptBytes = 0;
    const QString key = QString::number(bounds.x()) + u',' + QString::number(bounds.y()) + u',' + QString::number(bounds.width())
                        + u',' + QString::number(bounds.height()) + u',' + QString::number(cornerRadius) + u','
                        + QString::number(fill.rgba64(), 16) + u',' + (border.isValid() ? QString::number(border.rgba64(), 16) : QString());
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    QImage image(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom())), QImage::Format_ARGB32_Premultiplied);
    if (keptBytes + image.sizeInBytes() > kMostKeptBytes) {
        kept.clear();
        keptBytes = 0;
    }
    keptBytes += image.sizeInBytes();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, bounds, cornerRadius, fill, border);
    painter.end();
    return *kept.insert(key, image);
}

} // namespace

namespace VantoGlassShape {

QPainterPath path(const QRectF &bounds, qreal cornerRadius)
{
    const qreal half = qMin(bounds.width(), bounds.height()) / 2;
    const qreal radius = cornerRadius < 0 ? half : qMin(cornerRadius, half);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    return shape;
}

void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QColor &fill, const QColor &border)
{
    const QTransform device = painter.deviceTransform();
    // A see-through painter fades the fill and the border apart, not the two as one.
    if (device.type() > QTransform::TxTranslate || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() < 1 || bounds.width() * bounds.height() > kMostKeptArea || bounds.isEmpty()
        || !qApp || QThread::currentThread() != qApp->thread()) {
        draw(painter, bounds, cornerRadius, fill, border);
        return;
    }
    // Drawn once per size, colours and place within a pixel, then copied: a window's buttons
    // and chips repaint by the dozen at each change, and each path filled and stroked costs
    // far more than copying its pixels.
    const QPointF at = device.map(bounds.topLeft());
    const QPointF within(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()));
    painter.drawImage(bounds.topLeft() - within, drawn(QRectF(within, bounds.size()), cornerRadius, fill, border));
}

} // namespace VantoGlassShape
