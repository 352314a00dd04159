#include "VantoKit/Chrome/VantoGroundBackground.h"

#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr qreal kGlowInnerRadius = 20;
constexpr qreal kGlowOuterRadius = 520;
constexpr qreal kGlowOpacity = 0.09;

} // namespace

VantoGroundBackground::VantoGroundBackground(VantoProductPalette palette, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VantoGroundBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const VantoGroundStops stops = m_palette.groundStops();
    // In the rectangle's own unit square, so the gradient runs corner to corner at any aspect.
    QLinearGradient ground(rightToLeft ? 1 : 0, 0, rightToLeft ? 0 : 1, 1);
    ground.setCoordinateMode(QGradient::ObjectMode);
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(0.5, stops.middle);
    ground.setColorAt(1, stops.bottomRight);
    const QRectF shown = bounds.intersected(event->rect());
    VantoRowBands::paint(painter, shown, [&](QPainter &into) { into.fillRect(bounds, ground); });

    const QPointF corner = rightToLeft ? bounds.topRight() : bounds.topLeft();
    QRadialGradient glow(corner, kGlowOuterRadius);
    const QColor white = withAlpha(Qt::white, kGlowOpacity);
    glow.setColorAt(0, white);
    glow.setColorAt(kGlowInnerRadius / kGlowOuterRadius, white);
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    // Only where the glow reaches: past its radius it adds nothing, and the whole window's
    // fill cost a millisecond at every repaint.
    const QPointF reach(kGlowOuterRadius, kGlowOuterRadius);
    const QRectF lit = QRectF(corner - reach, corner + reach).intersected(shown);
    VantoRowBands::paint(painter, lit, [&](QPainter &into) { into.fillRect(lit, glow); });
}

