/*
 * Builds the vector shapes that the emblem routines fill or stroke. The functions start from
 * winding(), directly or through one another: disc() goes through ellipseIn(), and polygon()
 * closes what polyline() lays out.
 */
#include "VantoKit/Emblems/EmblemPath.h"

namespace EmblemPath {
namespace {

// QPainterPath starts with the odd-even rule, so the fill rule has to be set on each new path.
QPainterPath winding()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

QPainterPath roundedRect(qreal x, qreal y, qreal width, qreal height, qreal radius)
{
    QPainterPath path = winding();
    if (radius > 0)
        path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
    else
        path.addRect(QRectF(x, y, width, height));
    return path;
}

QPainterPath ellipseIn(qreal x, qreal y, qreal width, qreal height)
{
    QPainterPath path = winding();
    path.addEllipse(QRectF(x, y, width, height));
    return path;
}

QPainterPath disc(qreal cx, qreal cy, qreal diameter)
{
    return ellipseIn(cx - diameter / 2, cy - diameter / 2, diameter, diameter);
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path = winding();
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

QPainterPath arc(qreal cx, qreal cy, qreal r, qreal a, qreal b)
{
    // Qt counts angles the other way round: counter-clockwise on screen.
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    QPainterPath path = winding();
    // Without this move, arcTo() would join the arc to the origin by a line. Negated angles turn
    // the sweep clockwise: a = 10, b = 170 starts at -10 and sweeps -160, passing through the
    // bottom.
    path.arcMoveTo(box, -a);
    path.arcTo(box, -a, -(b - a));
    return path;
}

QPainterPath curve(QPointF from, QPointF control1, QPointF control2, QPointF to)
{
    QPainterPath path = winding();
    path.moveTo(from);
    path.cubicTo(control1, control2, to);
    return path;
}

} // namespace EmblemPath
