/*
 * Draws a capsule track and, over it, a tinted capsule whose width fillWidth() derives from the
 * ratio at each paint. The setters store the new value and request a repaint only when it differs.
 */
#include "VantoKit/Chrome/VantoCompactProgressBar.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

VantoCompactProgressBar::VantoCompactProgressBar(double ratio, const QColor &tint, QWidget *parent)
    : QWidget(parent)
    , m_ratio(ratio)
    , m_tint(tint)
{
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VantoCompactProgressBar::setRatio(double ratio)
{
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    update();
}

void VantoCompactProgressBar::setTint(const QColor &tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

qreal VantoCompactProgressBar::fillWidth(qreal width) const
{
    // NaN has to be caught here: it would pass through the clamp and the test below, and std::max
    // would then turn it into a 4 pixel fill.
    const double fraction = std::isnan(m_ratio) ? 0 : std::clamp(m_ratio, 0.0, 1.0);
    if (fraction <= 0)
        return 0;
    // On a 100 pixel bar, 0.5 fills 50 and 0.01 fills 4; a 3 pixel bar fills at most 3.
    return std::min(width, std::max(4.0, fraction * width));
}

void VantoCompactProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    painter.setBrush(VantoGlassTokens::surface2());
    painter.drawRoundedRect(track, radius, radius);
    if (const qreal fill = fillWidth(track.width()); fill > 0) {
        painter.setBrush(m_tint);
        const qreal left = layoutDirection() == Qt::RightToLeft ? track.right() - fill : track.left();
        painter.drawRoundedRect(QRectF(left, track.top(), fill, track.height()), radius, radius);
    }
}
