#pragma once

#include <QPainterPath>
#include <QPointF>

#include <initializer_list>

// Paths on the emblem canvas: 100 by 100 units, origin at the top left, y downward, angles
// from +x toward +y (clockwise on screen). Every path fills with the non-zero rule.
namespace EmblemPath {

// x, y, width, height and one corner radius for both corner dimensions.
QPainterPath roundedRect(qreal x, qreal y, qreal width, qreal height, qreal radius);
// The ellipse inscribed in the rectangle.
QPainterPath ellipseIn(qreal x, qreal y, qreal width, qreal height);
// The circle of diameter `diameter` around (cx, cy).
QPainterPath disc(qreal cx, qreal cy, qreal diameter);
// Closed: straight segments back to the first point.
QPainterPath polygon(std::initializer_list<QPointF> points);
// Open: straight segments, for stroking.
QPainterPath polyline(std::initializer_list<QPointF> points);
// The arc of radius r around (cx, cy) from angle a to angle b in degrees, swept with
// increasing angle.
QPainterPath arc(qreal cx, qreal cy, qreal r, qreal a, qreal b);
// Moves to `from`, then one cubic segment to `to` through two control points.
QPainterPath curve(QPointF from, QPointF control1, QPointF control2, QPointF to);

} // namespace EmblemPath
