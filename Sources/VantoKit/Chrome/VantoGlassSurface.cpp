#include "VantoKit/Chrome/VantoGlassSurface.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"

#include <QPainter>
#include <QResizeEvent>

VantoGlassSurface::VantoGlassSurface(qreal cornerRadius, const QColor &fill, const QColor &border, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(fill)
    , m_border(border)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void VantoGlassSurface::setColors(const QColor &fill, const QColor &border)
{
    if (m_fill == fill && m_border == border)
        return;
    forgetCopyAt(size());
    m_fill = fill;
    m_border = border;
    update();
}

void VantoGlassSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoGlassShape::paint(painter, rect(), m_cornerRadius, m_fill, m_border);
}

void VantoGlassSurface::hideEvent(QHideEvent *event)
{
    forgetCopyAt(size());
    QWidget::hideEvent(event);
}

void VantoGlassSurface::resizeEvent(QResizeEvent *event)
{
    if (event->oldSize().isValid())
        forgetCopyAt(event->oldSize());
    QWidget::resizeEvent(event);
}

void VantoGlassSurface::forgetCopyAt(const QSize &at) const
{
    // A chip's copy is a few kilobytes, and shared by every chip of its size and colours on show
    // (each card's): let go of as one leaves, the others would draw it again.
    constexpr int smallestForgotten = 128 * 128;
    if (at.width() * at.height() >= smallestForgotten)
        VantoGlassShape::forget(at, m_cornerRadius, m_fill, m_border);
}
