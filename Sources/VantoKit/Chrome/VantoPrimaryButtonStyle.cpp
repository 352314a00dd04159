/*
 * Draws a button whose press effect hangs on one number, from 0 to 1. The pressed and released
 * signals start an animation; its values go through setPressProgress(), which stores them and asks
 * for a repaint. The painting hooks then turn the number into a scale and a fill opacity.
 */
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QEasingCurve>
#include <QPainter>

namespace {

constexpr qreal kPrimaryRadius = 9;
constexpr qreal kFillOpacity = 0.96;
constexpr qreal kPressedFillOpacity = 0.82;
constexpr qreal kPressedScale = 0.98;

// The usual ease-out curve, a cubic Bézier through (0.58, 1).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

VantoPrimaryButtonStyle::VantoPrimaryButtonStyle(const QString &title, QWidget *parent)
    : VantoStyledButton(title, {14, 7, kPrimaryRadius, 6}, parent)
{
    setFont(vantoSystemFont(13, QFont::DemiBold));
    m_press.setDuration(defaultPressMilliseconds);
    m_press.setEasingCurve(easeOut());
    connect(&m_press, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPressProgress(value.toReal()); });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void VantoPrimaryButtonStyle::setPressDuration(int milliseconds)
{
    // QVariantAnimation refuses a negative duration; 0 makes animatePress() jump to the target.
    m_press.setDuration(qMax(0, milliseconds));
}

void VantoPrimaryButtonStyle::animatePress(bool pressed)
{
    const qreal target = pressed ? 1 : 0;
    // Stopped before the zero-duration case too, or a running animation would go on overwriting
    // the target.
    m_press.stop();
    if (m_press.duration() == 0) {
        setPressProgress(target);
        return;
    }
    // Starts from where the last animation got to, so a quick release does not jump: let go at
    // 0.4, the button eases from 0.4 to 0.
    m_press.setStartValue(m_pressProgress);
    m_press.setEndValue(target);
    m_press.start();
}

void VantoPrimaryButtonStyle::setPressProgress(qreal progress)
{
    if (qFuzzyCompare(m_pressProgress, progress))
        return;
    m_pressProgress = progress;
    update();
    emit pressProgressChanged(progress);
}

QColor VantoPrimaryButtonStyle::labelColor() const
{
    return QColor::fromRgbF(0, 0, 0, 0.9f);
}

void VantoPrimaryButtonStyle::preparePainter(QPainter &painter)
{
    // Halfway through a press the scale is 1 - 0.02 * 0.5 = 0.99. Without the two translations the
    // button would shrink towards its top left corner.
    const qreal scale = 1 - (1 - kPressedScale) * m_pressProgress;
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

void VantoPrimaryButtonStyle::paintBackground(QPainter &painter, const QRectF &bounds)
{
    // Halfway through a press this gives 0.96 - 0.14 * 0.5 = 0.89.
    const qreal opacity = kFillOpacity + (kPressedFillOpacity - kFillOpacity) * m_pressProgress;
    VantoGlassShape::paint(painter, bounds, kPrimaryRadius, QColor::fromRgbF(1, 1, 1, float(opacity)));
}
