/*
 * Carries out one paint on a QPainter, either as ordinary colour or as an erasure. fill() and
 * stroke() share brushColor() and differ from plain painting only in the blend mode they set for a
 * knock-out.
 */
#include "VantoKit/Emblems/VantoFlatPaint.h"

#include "VantoKit/Foundation/Design/VantoColor.h"

#include <QPainter>
#include <QPainterPath>

QColor VantoFlatPaint::brushColor() const
{
    if (m_kind == Kind::color)
        return m_color;
    // Destination-out keeps only the source's alpha: black at the strength.
    return withAlpha(Qt::black, m_strength);
}

void VantoFlatPaint::fill(QPainter &painter, const QPainterPath &path) const
{
    painter.save();
    // Destination-out multiplies what is there by 1 minus the source's alpha: a strength of 0.86
    // leaves 14 %.
    if (m_kind == Kind::cutout)
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brushColor());
    // QPainterPath starts out with the odd-even rule, under which overlapping parts would become
    // holes; the caller's path is const, so a copy is switched.
    if (path.fillRule() == Qt::WindingFill) {
        painter.drawPath(path);
    } else {
        QPainterPath winding = path;
        winding.setFillRule(Qt::WindingFill);
        painter.drawPath(winding);
    }
    painter.restore();
}

void VantoFlatPaint::stroke(QPainter &painter, const QPainterPath &path, qreal width) const
{
    painter.save();
    if (m_kind == Kind::cutout)
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(QPen(brushColor(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
