/*
 * Draws a button as a glass shape whose fill and border depend on isActive(), which joins the flag
 * set by setActive() with the checked state. Nothing about the look is cached: changes only ask
 * for a repaint, and the colours are read again while painting.
 */
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QPainter>

namespace {

// Given to both the base button's metrics and the painted shape, so the two agree.
constexpr qreal kRadius = 8;
constexpr qreal kPressedOpacity = 0.78;

} // namespace

VantoGlassButtonStyle::VantoGlassButtonStyle(const QString &title, bool isActive, QWidget *parent)
    : VantoStyledButton(title, {11, 6, kRadius, 5}, parent)
    , m_active(isActive)
{
    setFont(vantoSystemFont(12.5, QFont::Medium));
    // Checking changes isActive() without passing through setActive().
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

bool VantoGlassButtonStyle::isActive() const
{
    return m_active || (isCheckable() && isChecked());
}

void VantoGlassButtonStyle::setActive(bool active)
{
    // Without a change there is neither a repaint nor a signal.
    if (!vantoAssign(m_active, active))
        return;
    update();
    emit activeChanged(active);
}

void VantoGlassButtonStyle::setLabelColor(const QColor &color)
{
    if (!vantoAssign(m_labelColor, color))
        return;
    update();
}

QColor VantoGlassButtonStyle::labelColor() const
{
    return m_labelColor.isValid() ? m_labelColor : VantoGlassTokens::textPrimary();
}

void VantoGlassButtonStyle::preparePainter(QPainter &painter)
{
    // The opacity stays on the painter and fades whatever is drawn with it afterwards.
    if (isDown())
        painter.setOpacity(kPressedOpacity);
}

void VantoGlassButtonStyle::paintBackground(QPainter &painter, const QRectF &bounds)
{
    const bool active = isActive();
    VantoGlassShape::paint(painter, bounds, kRadius, active ? VantoGlassTokens::surface3() : VantoGlassTokens::surface2(),
                           active ? VantoGlassTokens::borderStrong() : VantoGlassTokens::borderSubtle());
}
