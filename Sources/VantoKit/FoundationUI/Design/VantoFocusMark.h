#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The mark of the control that has the keyboard focus: a bright ring inside the control's
// shape, shown once the focus has moved by keyboard in its window (Tab, a shortcut), not
// after a click.
namespace VantoFocusMark {

bool isShown(const QWidget *widget);
// Strokes the ring inside `bounds`, following the shape's corner radius (or capsule).
void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius);

} // namespace VantoFocusMark
