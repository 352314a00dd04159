/*
 * Paints a square brand mark, either an application's emblem or the suite's three polygons. Each
 * paint first works out an identity from the style's kind; with one it hands over to
 * VantoAppEmblem, without one it centres a square canvas in the widget and draws the suite's mark
 * there.
 */
#include "VantoKit/Chrome/VantoBrandMark.h"

#include "VantoKit/EmblemsUI/VantoAppEmblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

VantoBrandMark::VantoBrandMark(qreal size, VantoBrandMarkStyle style, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize VantoBrandMark::sizeHint() const
{
    // Rounds up so that a fractional mark is not cut off: 22.5 asks for 23 pixels. A negative size
    // counts as 0.
    const int side = qCeil(std::max<qreal>(m_size, 0));
    return QSize(side, side);
}

void VantoBrandMark::paintSuiteMark(QPainter &painter, const QRectF &canvas)
{
    const qreal width = canvas.width();
    const qreal height = canvas.height();
    QLinearGradient silver(canvas.topLeft(), canvas.bottomRight());
    silver.setColorAt(0, Qt::white);
    silver.setColorAt(0.55, QColor(238, 241, 246));
    silver.setColorAt(1, QColor(195, 202, 216));
    // The streak runs along the other diagonal and is fully transparent up to 0.3 and from 0.7 on,
    // so the silver beneath shows unchanged there.
    QLinearGradient streak(canvas.bottomLeft(), canvas.topRight());
    streak.setColorAt(0.3, QColor(255, 255, 255, 0));
    streak.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55f));
    streak.setColorAt(0.7, QColor(255, 255, 255, 0));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Scales from the 64-unit box to the canvas: at 32 pixels the factor is 0.5, so the point
    // (46.21, 12.7) lands 23.105 right of and 6.35 below the canvas corner.
    const qreal sx = width / VantoBrandMarkGeometry::viewBoxSize;
    const qreal sy = height / VantoBrandMarkGeometry::viewBoxSize;
    for (const VantoBrandMarkGeometry::Piece &piece : VantoBrandMarkGeometry::allPieces) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(canvas.left() + piece[0].x() * sx, canvas.top() + piece[0].y() * sy);
        for (size_t i = 1; i < piece.size(); ++i)
            path.lineTo(canvas.left() + piece[i].x() * sx, canvas.top() + piece[i].y() * sy);
        path.closeSubpath();
        painter.fillPath(path, silver);
        painter.fillPath(path, streak);
    }
    painter.restore();
}

void VantoBrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Stays empty for the suite style, and for currentApp when there is no current identity; both
    // then fall through to the suite's mark.
    std::optional<VantoAppIdentity> identity;
    if (m_style.kind() == VantoBrandMarkStyle::Kind::app)
        identity = m_style.identity();
    else if (m_style.kind() == VantoBrandMarkStyle::Kind::currentApp)
        identity = VantoAppIdentity::current();
    const QRectF bounds(rect());
    if (identity) {
        VantoAppEmblem::paint(painter, bounds, *identity, m_size, false, palette().color(foregroundRole()));
        return;
    }
    const QRectF canvas(bounds.center().x() - m_size / 2, bounds.center().y() - m_size / 2, m_size, m_size);
    paintSuiteMark(painter, canvas);
}
