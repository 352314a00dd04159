#include "VantoKit/Chrome/VantoGlassSurface.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"

#include <QPainter>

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
    m_fill = fill;
    m_border = border;
    update();
}

void VantoGlassSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoGlassShape::paint(painter, rect(), m_cornerRadius, m_fill, m_border);
}
