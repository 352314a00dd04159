/*
 * Tells whether a control's focus ring is due and strokes that ring. The two functions share no
 * state: `paint` does not ask `isShown`, so its caller has to.
 */
#include "VantoKit/FoundationUI/Design/VantoFocusMark.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QPainter>
#include <QWidget>

namespace VantoFocusMark {

namespace {

constexpr qreal width = 2;

} // namespace

bool isShown(const QWidget *widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius)
{
    const qreal inset = width / 2;
    // A stroke is centred on its path, so moving in by half the pen width keeps its outer edge on
    // `bounds`.
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(VantoGlassTokens::accentCyan(), width));
    // A negative radius means a capsule and passes through unchanged; others shrink with the ring,
    // so 8 becomes 7 and 0.5 becomes 0.
    painter.drawPath(VantoGlassShape::path(ring, cornerRadius < 0 ? cornerRadius : qMax<qreal>(0, cornerRadius - inset)));
    painter.restore();
}

} // namespace VantoFocusMark
