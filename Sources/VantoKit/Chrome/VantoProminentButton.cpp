/*
 * Paints a tinted button, choosing its fill and label colours from the down and enabled states at
 * the moment of painting.
 */
#include "VantoKit/Chrome/VantoProminentButton.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoColor.h"

namespace {

constexpr qreal kProminentRadius = 6;
constexpr qreal kDisabledOpacity = 0.45;

} // namespace

VantoProminentButton::VantoProminentButton(const QString &title, const QColor &tint, qreal horizontalPadding,
                                           qreal verticalPadding, QWidget *parent)
    : VantoStyledButton(title, {horizontalPadding, verticalPadding, kProminentRadius, 6}, parent)
    , m_tint(tint)
{
    // fill() depends on isDown(), so both ends of a press need a repaint; qOverload picks the
    // update() that takes no arguments.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QColor VantoProminentButton::fill() const
{
    // A factor of 125 divides the colour's HSV value by 1.25, so 200 becomes 160.
    const QColor color = isDown() ? m_tint.darker(125) : m_tint;
    return isEnabled() ? color : withAlpha(color, kDisabledOpacity);
}

QColor VantoProminentButton::labelColor() const
{
    return isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.6f);
}

void VantoProminentButton::paintBackground(QPainter &painter, const QRectF &bounds)
{
    VantoGlassShape::paint(painter, bounds, kProminentRadius, fill());
}
