/*
 * Builds rounded rectangles and capsules and paints them with a fill and an optional border.
 * `paint` and `drawAtOnce` end in the same `draw`, the first through kept copies, the second band
 * by band. `paint` and `forget` build their key with the same function, which is how a kept copy
 * is found again.
 */
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"

#include "VantoKit/FoundationUI/Design/VantoDrawnOnce.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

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
        // The radius is settled from the outer bounds before the inset. A 100 by 20 capsule gets
        // 10 here and 9.5 for its border, exactly half of the 19 left; taking 0.5 from the raw -1
        // would end at 0 and square the corners.
        const qreal radius = cornerRadius < 0 ? half : qMin(cornerRadius, half);
        painter.setBrush(Qt::NoBrush);
        QPen pen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawPath(VantoGlassShape::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), qMax<qreal>(0, radius - 0.5)));
    }
    painter.restore();
}

QString keyOf(qreal cornerRadius, const QColor &fill, const QColor &border)
{
    // Whatever changes the look of `draw` must be in this key, or a copy made for other values
    // would be shown. Size and place are left out because VantoDrawnOnce tells those apart itself.
    return u"glassShape,"_s + QString::number(cornerRadius) + u',' + QString::number(fill.rgba64(), 16) + u','
           + (border.isValid() ? QString::number(border.rgba64(), 16) : QString());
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
    VantoDrawnOnce::paint(painter, bounds, keyOf(cornerRadius, fill, border), [&](QPainter &into, const QRectF &area) {
        draw(into, area, cornerRadius, fill, border);
    });
}

void forget(const QSizeF &size, qreal cornerRadius, const QColor &fill, const QColor &border)
{
    VantoDrawnOnce::forget(keyOf(cornerRadius, fill, border), size);
}

void drawAtOnce(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QColor &fill, const QColor &border)
{
    // `draw` may run once per band, each time with the full `bounds`; the clip picks the rows.
    VantoRowBands::paint(painter, bounds, [&](QPainter &into) { draw(into, bounds, cornerRadius, fill, border); });
}

} // namespace VantoGlassShape
