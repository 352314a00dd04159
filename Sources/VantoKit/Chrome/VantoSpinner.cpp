#include "VantoKit/Chrome/VantoSpinner.h"

#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QPainter>

namespace {

constexpr int kSpokes = 12;
constexpr int kTurnMilliseconds = 1000;

} // namespace

VantoSpinner::VantoSpinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(qMax(4, diameter))
    , m_color(VantoGlassTokens::textSecondary())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn.setStartValue(0);
    m_turn.setEndValue(kSpokes);
    m_turn.setDuration(kTurnMilliseconds);
    m_turn.setLoopCount(-1);
    // The animation ticks with the screen; the picture changes only when the lead spoke moves
    // on, twelve times a turn. Repainting on every tick would redraw the whole window as often
    // wherever that is costly (a window holding a web view is composited whole on each update).
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (vantoAssign(m_lead, value.toInt() % kSpokes))
            update();
    });
}

void VantoSpinner::setColor(const QColor &color)
{
    if (!vantoAssign(m_color, color))
        return;
    update();
}

void VantoSpinner::showEvent(QShowEvent *)
{
    m_turn.start();
}

void VantoSpinner::hideEvent(QHideEvent *)
{
    m_turn.stop();
}

void VantoSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.5;
    const qreal stroke = qMax<qreal>(1, side / 9);
    // The lead spoke steps round; the others fade behind it.
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const int behind = (m_lead - spoke + kSpokes) % kSpokes;
        const QColor color = withOpacity(m_color, 1.0 - 0.75 * behind / (kSpokes - 1));
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(spoke * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -(outer - stroke / 2)));
        painter.restore();
    }
}
