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
    VantoGlassShape::forget(size(), m_cornerRadius, m_fill, m_border);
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
    VantoGlassShape::forget(size(), m_cornerRadius, m_fill, m_border);
    QWidget::hideEvent(event);
}

void VantoGlassSurface::resizeEvent(QResizeEvent *event)
{
    if (event->oldSize().isValid())
        VantoGlassShape::forget(event->oldSize(), m_cornerRadius, m_fill, m_border);
    QWidget::resizeEvent(event);
}
