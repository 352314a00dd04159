/*
 * Paints picture parts that several emblems have in common, in fixed canvas coordinates and
 * through the tone's paints, so one routine serves both modes. Order matters within a shape: a
 * knock-out clears only what is already on the canvas, so a body is painted before its details.
 */
#include "VantoKit/Emblems/VantoFlatDraw.h"

#include "VantoKit/Emblems/EmblemPath.h"

#include <QPainter>

namespace VantoFlatDraw {

void displayFrame(QPainter &painter, const VantoEmblemTone &tone)
{
    // The 3-unit stroke is centred on the edge, so the frame spans x 19.5 to 80.5 and ends at y
    // 65.5, leaving 4.5 units above the foot.
    const QPainterPath screen = EmblemPath::roundedRect(21, 25, 58, 39, 8.5);
    tone.soft().fill(painter, screen);
    tone.primary().stroke(painter, screen, 3);
    tone.primaryAlpha(0.82).fill(painter, EmblemPath::roundedRect(38, 70, 24, 4.6, 2.3));
}

void foldedSheet(QPainter &painter, const VantoEmblemTone &tone)
{
    // The polyline stays open so that the curves continue from its last point; the segment from
    // (56, 22) to (73, 39) cuts off the corner where the fold lies.
    QPainterPath sheet = EmblemPath::polyline({{33, 22}, {56, 22}, {73, 39}, {73, 72}});
    sheet.cubicTo(73, 75.3, 70.3, 78, 67, 78);
    sheet.lineTo(33, 78);
    sheet.cubicTo(29.7, 78, 27, 75.3, 27, 72);
    sheet.lineTo(27, 28);
    sheet.cubicTo(27, 24.7, 29.7, 22, 33, 22);
    sheet.closeSubpath();
    tone.primary().fill(painter, sheet);

    QPainterPath fold = EmblemPath::polyline({{56, 22}, {56, 34}});
    fold.cubicTo(56, 36.8, 58.2, 39, 61, 39);
    fold.lineTo(73, 39);
    fold.closeSubpath();
    // A fixed knock-out, not the tone's strengthened one.
    (tone.isWhiteGlass ? VantoFlatPaint::cutout(0.55) : tone.accent()).fill(painter, fold);
}

void splitShield(QPainter &painter, const VantoEmblemTone &tone)
{
    // Both halves mirror each other about x = 50 (48.7 and 51.3, 33.8 and 66.2): a point changed
    // in one needs its counterpart changed in the other.
    QPainterPath left = EmblemPath::polyline({{48.7, 23}, {27, 31.4}});
    left.cubicTo(27, 49.4, 33.8, 65.4, 48.7, 76);
    left.closeSubpath();
    tone.primary().fill(painter, left);

    QPainterPath right = EmblemPath::polyline({{51.3, 23}, {73, 31.4}});
    right.cubicTo(73, 49.4, 66.2, 65.4, 51.3, 76);
    right.closeSubpath();
    tone.mid().fill(painter, right);
}

void gap(QPainter &painter, const VantoEmblemTone &tone, const QPainterPath &shape, qreal margin)
{
    if (!tone.isWhiteGlass)
        return;
    // The shape and a stroke of twice the margin around its edge together are the shape grown
    // by the margin; erasing twice at full strength erases once.
    const VantoFlatPaint erase = VantoFlatPaint::cutout(1);
    erase.fill(painter, shape);
    if (margin > 0)
        erase.stroke(painter, shape, 2 * margin);
}

} // namespace VantoFlatDraw
