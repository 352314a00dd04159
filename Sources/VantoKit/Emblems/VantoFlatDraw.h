#pragma once

#include "VantoKit/Emblems/VantoEmblemTone.h"

class QPainter;
class QPainterPath;

// Shapes several emblems share, painted back to front on the emblem canvas.
namespace VantoFlatDraw {

// A display on a foot.
void displayFrame(QPainter &painter, const VantoEmblemTone &tone);
// A sheet of paper with a folded top-right corner.
void foldedSheet(QPainter &painter, const VantoEmblemTone &tone);
// A shield split down the middle, with a 2.6-unit gap between its halves.
void splitShield(QPainter &painter, const VantoEmblemTone &tone);

// White glass only: knocks out, at full strength, the shape grown by `margin` on every side
// (or a shape already drawn larger, with no margin), so a transparent band separates the
// shape painted next from what lies behind it. Flat mode lays shapes directly on each other
// and paints nothing here.
void gap(QPainter &painter, const VantoEmblemTone &tone, const QPainterPath &shape, qreal margin = 0);

} // namespace VantoFlatDraw
