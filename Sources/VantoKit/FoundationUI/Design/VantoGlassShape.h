#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The glass look's shapes: rounded rectangles (continuous corners drawn as plain rounded
// ones) and capsules, filled and bordered with a 1 px line inside the edge, so a border never
// adds to a shape's size.
namespace VantoGlassShape {

// A radius of at least half the shorter side, or capsule, makes a capsule.
inline constexpr qreal capsule = -1;

QPainterPath path(const QRectF &bounds, qreal cornerRadius);
// Fills the shape; then, when `border` is valid, strokes it inside the edge. Drawn once per
// size and copied after (VantoDrawnOnce).
void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QColor &fill,
           const QColor &border = QColor());
// Lets go of the copy `paint` kept of this shape at this size.
void forget(const QSizeF &size, qreal cornerRadius, const QColor &fill, const QColor &border = QColor());
// The same, drawn anew: for a picture that is itself kept, where a kept copy of the shape
// would only hold memory.
void drawAtOnce(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QColor &fill,
                const QColor &border = QColor());

} // namespace VantoGlassShape
