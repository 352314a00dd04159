/*
 * Paints an antialiased circle centred in a fixed square widget, and repaints when setColor()
 * brings a different colour.
 */
#include "VantoKit/Chrome/VantoDot.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QPainter>

#include <cmath>

VantoDot::VantoDot(qreal diameter, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(color)
{
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
}

void VantoDot::setColor(const QColor &color)
{
    if (!vantoAssign(m_color, color))
        return;
    update();
}

void VantoDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // Half of what rounding up added goes on each side: a diameter of 7.5 gives an 8 pixel widget
    // and an inset of 0.25.
    const qreal inset = (width() - m_diameter) / 2;
    painter.drawEllipse(QRectF(inset, inset, m_diameter, m_diameter));
}
