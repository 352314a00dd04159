/*
 * Paints named symbols in a single colour, at whatever size the caller asks for. A name is looked
 * up in a static table, whose entry gives an optional icon theme name and a function that builds a
 * vector outline. Painting fits a square into the target and hands the work to VantoDrawnOnce
 * under a key; the drawing step prefers the theme's icon, tinted, and falls back to filling the
 * outline. The pixmap and icon functions end in that same paint call. Finished outlines are shared
 * between threads behind a mutex, while answers about the icon theme are kept per thread.
 */
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"

#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/FoundationUI/Design/VantoDrawnOnce.h"

#include <QFont>
#include <QFontInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <QtMath>

#include <iterator>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Drawn symbols are filled outlines in a 24-unit square, x to the right and y downward.
constexpr qreal kBox = 24;

// Turns a line into the filled area it would cover, so that it can be united with or cut out of
// other shapes. The area reaches width / 2 to each side and, through the round caps, width / 2
// past open ends: a line from x = 3 to x = 21 of width 1.6 covers 2.2 to 21.8.
QPainterPath stroke(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // createStroke() can return overlapping pieces that need the winding rule. simplified() merges
    // them into edges that do not cross, so the result fills properly under the default odd-even
    // rule.
    return stroker.createStroke(path).simplified();
}

// Joins the points in order with straight lines. Left open, a later stroke ends in round caps at
// the first and last point; closed, it gets the last side and a round join there instead.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path;
    for (const QPointF &point : points) {
        // Only the first point finds the path empty: moveTo() adds an element, so the second point
        // and those after it become lines.
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width)
{
    return stroke(polyline({{x1, y1}, {x2, y2}}), width);
}

QPainterPath disk(qreal cx, qreal cy, qreal radius)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), radius, radius);
    return path;
}

// The radius is in box units, and Qt limits it to half of each side. A radius of half the shorter
// side therefore gives fully round ends, as for the 5 by 14 tube with radius 2.5 in
// "thermometer.medium".
QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A filled shape with rounded corners: the polygon grown by a round stroke.
QPainterPath roundedPolygon(std::initializer_list<QPointF> points, qreal rounding)
{
    const QPainterPath polygon = polyline(points, true);
    // The stroke is centred on the polygon's edge, so the shape grows by rounding / 2 and its
    // corners get that radius. The triangle of "play.fill" has its left side at x = 7 and, with a
    // rounding of 1.5, is painted from 6.25. Leave that margin when placing corners near the box's
    // edge.
    return polygon.united(stroke(polygon, rounding));
}

// A circular arrow round (12, 12): the arc from `startDegrees` over `sweepDegrees` (Qt's
// angles: counter-clockwise from three o'clock; a negative sweep turns clockwise) with a head
// at its end, pointing the way it turns.
QPainterPath circularArrow(qreal radius, qreal startDegrees, qreal sweepDegrees, qreal width)
{
    // arcMoveTo() and arcTo() need the same box and start angle. Without the move, arcTo() would
    // first draw a line from the path's current position to the start of the arc.
    const QRectF box(12 - radius, 12 - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, startDegrees);
    arc.arcTo(box, startDegrees, sweepDegrees);
    const qreal end = qDegreesToRadians(startDegrees + sweepDegrees);
    // The sine is subtracted because Qt's angles run counter-clockwise while y runs downward. For
    // "arrow.clockwise" (radius 8, start 45, sweep -315) the end is at -270 degrees, with cosine 0
    // and sine 1, so the tip is at (12, 4), the top of the circle.
    const QPointF tip(12 + radius * qCos(end), 12 - radius * qSin(end));
    // The sign picks which of the circle's two tangents the head follows. At the tip (12, 4) a
    // negative sweep gives `along` = (1, 0), to the right and so clockwise; a positive one gives
    // (-1, 0).
    const qreal turn = sweepDegrees < 0 ? 1 : -1;
    const QPointF along(turn * qSin(end), turn * qCos(end));
    // A quarter turn of `along`, still of length 1, so the head's base crosses the line at a right
    // angle.
    const QPointF across(along.y(), -along.x());
    // The head reaches 1.6 line widths forward and as far to either side. With width 2.2 that is
    // 3.52, so the head of "arrow.clockwise" has its corners near (15.52, 4), (12, 0.48) and (12,
    // 7.52) before rounding, and needs that much room beyond the radius.
    const qreal head = width * 1.6;
    return stroke(arc, width).united(
        roundedPolygon({tip + along * head, tip + across * head, tip - across * head}, 0.8));
}

// Used where a closed shape is to be shown as a contour. The line straddles the edge, so half the
// width falls outside: a rectangle starting at x = 2.5 with width 1.8 is painted from 1.6.
QPainterPath outline(const QPainterPath &path, qreal width) { return stroke(path, width); }

QPainterPath chevron(std::initializer_list<QPointF> points) { return stroke(polyline(points), 2.5); }

// The diagonals run between inset and 24 - inset, so the cross is centred on (12, 12) for every
// inset. An inset of 6 goes from 6 to 18, plus the round caps.
QPainterPath xmark(qreal inset, qreal width)
{
    return line(inset, inset, kBox - inset, kBox - inset, width)
        .united(line(kBox - inset, inset, inset, kBox - inset, width));
}

QPainterPath exclamation(qreal x, qreal top, qreal bottom, qreal width)
{
    // The dot's place follows from the width. The bar's cap ends at bottom + 0.5 width and the dot
    // starts at bottom + 1.6 width - 0.6 width, which leaves a gap of half a width. With bottom
    // 13.5 and width 2.2 the bar ends at 14.6 and the dot spans about 15.7 to 18.34.
    return line(x, top, x, bottom, width).united(disk(x, bottom + width * 1.6, width * 0.6));
}

QPainterPath document(const QRectF &rect) { return outline(roundedRect(rect, 2), 1.8); }

// A lightning bolt through the given corners, slightly rounded.
QPainterPath bolt(std::initializer_list<QPointF> points) { return roundedPolygon(points, 1); }

// A star of `points` tips round (cx, cy), between the outer and the inner radius.
QPainterPath star(qreal cx, qreal cy, int points, qreal outer, qreal inner, qreal rounding)
{
    QPainterPath path;
    // Two corners per tip: even indexes lie on the outer radius, odd ones on the inner radius. The
    // loop stops before a full turn because closeSubpath() draws the last side.
    for (int index = 0; index < 2 * points; ++index) {
        // Starts at -90 degrees, which points straight up because y runs downward, and goes on
        // clockwise. With 4 points each step is 45 degrees, so the tips point up, right, down and
        // left.
        const qreal angle = M_PI * index / points - M_PI / 2;
        const qreal radius = index % 2 == 0 ? outer : inner;
        const QPointF point(cx + radius * qCos(angle), cy + radius * qSin(angle));
        if (index == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path.united(stroke(path, rounding));
}

// A speech bubble: a rounded box with a tail under one corner.
QPainterPath bubble(const QRectF &box, std::initializer_list<QPointF> tail)
{
    // The union joins box and tail into one contour only where they overlap, so the tail's base
    // has to lie inside the box. The left bubble ends at y = 12.5 and its tail starts at y = 12.
    return roundedRect(box, 3).united(roundedPolygon(tail, 0.5));
}

// One symbol: its name, the freedesktop icon it maps to (none: drawn here only) and its drawing.
struct Symbol {
    // The key for lookups, compared exactly. Only the placeholder has an empty name, which keeps
    // it out of the lookup.
    const char *name;
    // Several symbols may share one theme icon, for example "folder" and "folder.fill". Where the
    // theme has that icon they look the same, and the filled and outlined forms differ only in the
    // drawings below.
    const char *themeName;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Each call
    // builds the path anew; outlineOf() keeps the result.
    QPainterPath (*draw)();
};

// The placeholder must stay the last entry, because placeholder() takes whatever stands there; add
// new symbols above it. Within a drawing the order of calls matters: subtracted() cuts a hole
// through which the background shows, and a later united() can fill it again. Parts that belong on
// a cleared area are therefore added after the cut.
const Symbol kSymbols[] = {
    {"chevron.left", "go-previous", [] { return chevron({{15, 5}, {8, 12}, {15, 19}}); }},
    {"chevron.right", "go-next", [] { return chevron({{9, 5}, {16, 12}, {9, 19}}); }},
    {"chevron.up", "go-up", [] { return chevron({{5, 15}, {12, 8}, {19, 15}}); }},
    {"chevron.down", "go-down", [] { return chevron({{5, 9}, {12, 16}, {19, 9}}); }},
    {"xmark", "window-close", [] { return xmark(6, 2.5); }},
    {"xmark.circle.fill", "window-close", [] { return disk(12, 12, 10.5).subtracted(xmark(8.5, 2.2)); }},
    {"info.circle.fill", "dialog-information",
     [] { return disk(12, 12, 10.5).subtracted(line(12, 10.8, 12, 17, 2.2)).subtracted(disk(12, 7.3, 1.5)); }},
    {"checkmark.circle.fill", "object-select",
     [] { return disk(12, 12, 10.5).subtracted(stroke(polyline({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}}), 2.2)); }},
    {"exclamationmark.triangle.fill", "dialog-warning",
     [] { return roundedPolygon({{12, 3}, {22, 20.5}, {2, 20.5}}, 2.5).subtracted(exclamation(12, 9, 14.5, 2.2)); }},
    {"arrow.clockwise", "view-refresh", [] { return circularArrow(8, 45, -315, 2.2); }},
    {"exclamationmark.octagon.fill", "dialog-error",
     [] {
         // The polygon's corners lie between 2.5 and 21.5 and the rounding adds 0.75 on each side,
         // so the sign covers 1.75 to 22.25. The "!" is cut out last, as a hole.
         return roundedPolygon({{8.3, 2.5}, {15.7, 2.5}, {21.5, 8.3}, {21.5, 15.7}, {15.7, 21.5}, {8.3, 21.5}, {2.5, 15.7},
                                {2.5, 8.3}},
                               1.5)
             .subtracted(exclamation(12, 6.5, 13.5, 2.2));
     }},
    {"gauge.with.dots.needle.33percent", nullptr,
     [] {
         QPainterPath arc;
         // The circle has its centre at (12, 13.5) and radius 9.5. Starting at 200 degrees and
         // turning by -220, the arc runs clockwise over the top to -20 degrees and leaves the
         // bottom open. The needle and its hub start from the same centre.
         arc.arcMoveTo(QRectF(2.5, 4, 19, 19), 200);
         arc.arcTo(QRectF(2.5, 4, 19, 19), 200, -220);
         return stroke(arc, 1.8)
             .united(disk(6.5, 13.5, 1.1))
             .united(disk(8.2, 9.2, 1.1))
             .united(disk(15.8, 9.2, 1.1))
             .united(disk(17.5, 13.5, 1.1))
             .united(line(12, 13.5, 9, 8.5, 2))
             .united(disk(12, 13.5, 2));
     }},
    {"qrcode", nullptr,
     [] {
         // One 7 by 7 corner mark. The inner square is 2.4 wide and inset by 2.3, and 2.3 + 2.4 +
         // 2.3 = 7 keeps it centred. The ring's line reaches 0.8 inward, so 1.5 units stay empty
         // between ring and square.
         const auto finder = [](qreal x, qreal y) {
             return outline(roundedRect(QRectF(x, y, 7, 7), 1), 1.6).united(roundedRect(QRectF(x + 2.3, y + 2.3, 2.4, 2.4), 0.4));
         };
         return finder(3, 3)
             .united(finder(14, 3))
             .united(finder(3, 14))
             .united(roundedRect(QRectF(14, 14, 2.5, 2.5), 0.4))
             .united(roundedRect(QRectF(18.5, 14, 2.5, 2.5), 0.4))
             .united(roundedRect(QRectF(14, 18.5, 2.5, 2.5), 0.4))
             .united(roundedRect(QRectF(18.5, 18.5, 2.5, 2.5), 0.4));
     }},
    {"key.fill", "dialog-password",
     [] {
         // The hole ends at x = 7.6 and the shaft starts at x = 11, so adding the shaft after the
         // cut does not close the hole. The shaft begins inside the disk, which reaches to 12.5,
         // and the teeth begin inside the shaft; that overlap makes them one shape.
         return disk(7.5, 12, 5)
             .subtracted(disk(6, 12, 1.6))
             .united(roundedRect(QRectF(11, 10.8, 10.5, 2.4), 0.8))
             .united(roundedRect(QRectF(16.5, 12, 2.2, 4), 0.6))
             .united(roundedRect(QRectF(19.3, 12, 2.2, 3), 0.6));
     }},
    {"clock.arrow.circlepath", "document-open-recent",
     [] {
         // The arc goes counter-clockwise from 200 to 500 degrees, which is 140 after a full turn.
         // That leaves a gap of 60 degrees on the left, where the arrow's head sits.
         return circularArrow(9, 200, 300, 1.8)
             .united(stroke(polyline({{12, 7.5}, {12, 12}, {15, 14}}), 1.8));
     }},
    {"tag.fill", nullptr,
     [] {
         return roundedPolygon({{4, 4}, {12, 4}, {20.5, 12.5}, {12.5, 20.5}, {4, 12}}, 2)
             .subtracted(disk(8.3, 8.3, 1.8));
     }},
    {"doc.text.magnifyingglass", "edit-find",
     [] {
         // The page is cleared within 5.8 units of the lens before the lens is added. The lens's
         // ring reaches 3.6 + 0.9 = 4.5, so a clear band of 1.3 keeps it apart from the page and
         // its lines. Adding the lens before the cut would erase it.
         const QPainterPath lens = disk(15.5, 15.5, 3.6);
         return document(QRectF(4, 2, 13, 19))
             .united(line(7.5, 7, 13.5, 7, 1.6))
             .united(line(7.5, 10.5, 11, 10.5, 1.6))
             .subtracted(disk(15.5, 15.5, 5.8))
             .united(outline(lens, 1.8))
             .united(line(18.2, 18.2, 21.5, 21.5, 2.2));
     }},
    {"doc.on.doc", "edit-copy",
     [] {
         // The front page, grown by 1.5 on each side, is cut from the back page first. The front
         // page's own line reaches 0.9 outward, so a gap of 0.6 remains, and no line of the back
         // page shows through the front one. Other stacked symbols below use the same step.
         const QRectF front(3.5, 7, 12, 15);
         return document(QRectF(8.5, 2, 12, 15))
             .subtracted(roundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 3))
             .united(document(front));
     }},
    {"folder", "folder",
     [] { return outline(polyline({{2.5, 5}, {9, 5}, {11, 7.5}, {21.5, 7.5}, {21.5, 20}, {2.5, 20}}, true), 1.8); }},
    {"folder.fill", "folder",
     [] { return roundedPolygon({{2.5, 5}, {9, 5}, {11, 7.5}, {21.5, 7.5}, {21.5, 20}, {2.5, 20}}, 1.5); }},
    {"internaldrive.fill", "drive-harddisk",
     [] { return roundedRect(QRectF(2, 7, 20, 10), 2.5).subtracted(disk(17.5, 12, 1.4)); }},
    // An application without a picture of its own: a plain rounded tile.
    {"app.fill", nullptr, [] { return roundedRect(QRectF(3, 3, 18, 18), 4.5); }},
    {"app.badge", nullptr,
     [] { return outline(roundedRect(QRectF(3, 6, 14.5, 14.5), 3.5), 1.8).united(disk(18.5, 5.5, 3.5)); }},
    {"trash", "user-trash",
     [] {
         return line(3.5, 6, 20.5, 6, 1.8)
             .united(stroke(polyline({{9, 6}, {9, 3.5}, {15, 3.5}, {15, 6}}), 1.6))
             .united(outline(polyline({{5.5, 6}, {7, 21}, {17, 21}, {18.5, 6}}), 1.8))
             .united(line(10, 10, 10, 17, 1.5))
             .united(line(14, 10, 14, 17, 1.5));
     }},
    {"house", "go-home",
     [] {
         return stroke(polyline({{2.5, 11.5}, {12, 3}, {21.5, 11.5}}), 2)
             .united(outline(polyline({{5.5, 9.5}, {5.5, 21}, {18.5, 21}, {18.5, 9.5}}), 1.8))
             .united(outline(polyline({{10, 21}, {10, 15}, {14, 15}, {14, 21}}), 1.6));
     }},
    {"safari", "web-browser",
     [] {
         // The needle's corners mirror each other through (12, 12): 16.5 and 7.5 add up to 24, as
         // do 13.4 and 10.6. Move them in pairs to keep it centred.
         return outline(disk(12, 12, 9.5), 1.8)
             .united(roundedPolygon({{16.5, 7.5}, {13.4, 13.4}, {7.5, 16.5}, {10.6, 10.6}}, 0.5));
     }},
    {"bubble.left.and.exclamationmark.bubble.right", nullptr,
     [] {
         // Cutting the 4-unit outline of this bubble clears 2 units around its edge, and cutting
         // the bubble itself clears what the band leaves inside. Its final 1.6 outline reaches 0.8
         // outward, so 1.2 units stay empty between the two bubbles.
         const QPainterPath right = bubble(QRectF(9.5, 9, 12.5, 9.5), {{17, 18}, {20, 21.5}, {20, 17}});
         const QPainterPath left = bubble(QRectF(2, 2.5, 13, 10), {{4, 12}, {4, 15.5}, {8, 12}});
         // The filled left bubble with its "!" cut out, clear of the outlined right one.
         return left.subtracted(outline(right, 4))
             .subtracted(right)
             .subtracted(exclamation(8.5, 5, 8.2, 1.8))
             .united(outline(right, 1.6));
     }},
    {"arrow.counterclockwise", "edit-undo", [] { return circularArrow(8, 135, 315, 2.2); }},
    // The Control key's cap and its caret, the key hot keys here are recorded with.
    {"control", nullptr,
     [] {
         return outline(roundedRect(QRectF(2.5, 2.5, 19, 19), 4), 1.8).united(chevron({{7, 14}, {12, 8.5}, {17, 14}}));
     }},
    {"record.circle.fill", "media-record",
     [] { return disk(12, 12, 10.5).subtracted(disk(12, 12, 7)).united(disk(12, 12, 5)); }},
    {"dock.rectangle", nullptr,
     [] {
         // The tiles are gathered first and added last. They span y = 16 to 18.5, between the
         // dividing line at 14.5 and the lower edge at 20.
         QPainterPath tiles;
         for (qreal x : {6.5, 10.5, 14.5})
             tiles = tiles.united(roundedRect(QRectF(x, 16, 3, 2.5), 0.6));
         return outline(roundedRect(QRectF(2.5, 4, 19, 16), 3), 1.8).united(line(2.5, 14.5, 21.5, 14.5, 1.6)).united(tiles);
     }},
    {"circle.lefthalf.filled", nullptr,
     [] {
         // A rectangle over the left half of the whole box; intersecting it with the disk leaves
         // the half disk. It is larger than the disk so that only its right edge, at x = 12,
         // shapes the result.
         QPainterPath left;
         left.addRect(QRectF(0, 0, 12, kBox));
         return outline(disk(12, 12, 9.5), 1.8).united(disk(12, 12, 9.5).intersected(left));
     }},
    {"trash.fill", "edit-delete",
     [] {
         // Lid, handle and can are united before the two slots are cut, so the slots show as holes
         // in the filled can.
         return line(3.5, 5.5, 20.5, 5.5, 1.8)
             .united(stroke(polyline({{9, 5.5}, {9, 3}, {15, 3}, {15, 5.5}}), 1.6))
             .united(roundedPolygon({{5.5, 7.5}, {7, 21}, {17, 21}, {18.5, 7.5}}, 1))
             .subtracted(line(10, 11, 10, 17.5, 1.4))
             .subtracted(line(14, 11, 14, 17.5, 1.4));
     }},
    {"hammer.fill", nullptr,
     [] { return roundedRect(QRectF(3.5, 3, 15, 6.5), 1.5).united(line(11, 9, 11, 21.5, 3.2)); }},
    {"externaldrive.badge.person.crop", "drive-harddisk",
     [] {
         return outline(roundedRect(QRectF(2, 10, 15, 9), 2.5), 1.7)
             .united(disk(13.5, 14.5, 1.2))
             .united(disk(19, 5.5, 2.5))
             .united(roundedRect(QRectF(15, 9.5, 8, 3.5), 1.7));
     }},
    {"sparkles.rectangle.stack", nullptr,
     [] {
         return outline(roundedRect(QRectF(3, 8, 15, 13), 2.5), 1.7)
             .united(stroke(polyline({{6.5, 5}, {19, 5}, {21, 7}, {21, 17.5}}), 1.6))
             .united(roundedPolygon({{10.5, 10.5}, {11.5, 13.5}, {14.5, 14.5}, {11.5, 15.5}, {10.5, 18.5}, {9.5, 15.5},
                                     {6.5, 14.5}, {9.5, 13.5}},
                                    0.4));
     }},
    {"folder.badge.gearshape", "folder",
     [] {
         // The folder's contour is two open lines that stop at (21.5, 12) and (12.5, 19.5). The
         // missing lower right corner makes room for the badge round (17.5, 17), so nothing has to
         // be cut away first. "folder.badge.checkmark" is built on the same contour.
         return outline(polyline({{2.5, 4.5}, {9, 4.5}, {11, 7}, {21.5, 7}, {21.5, 12}}), 1.8)
             .united(outline(polyline({{2.5, 4.5}, {2.5, 19.5}, {12.5, 19.5}}), 1.8))
             .united(disk(17.5, 17, 4.5).subtracted(disk(17.5, 17, 1.7)));
     }},
    {"folder.badge.checkmark", "folder",
     [] {
         return outline(polyline({{2.5, 4.5}, {9, 4.5}, {11, 7}, {21.5, 7}, {21.5, 12}}), 1.8)
             .united(outline(polyline({{2.5, 4.5}, {2.5, 19.5}, {12.5, 19.5}}), 1.8))
             .united(disk(17.5, 17, 4.5).subtracted(stroke(polyline({{15.3, 17.1}, {16.9, 18.7}, {19.7, 15.6}}), 1.5)));
     }},
    {"arrow.up.forward.square", "go-jump",
     [] {
         return outline(roundedRect(QRectF(3, 3, 18, 18), 3), 1.8)
             .united(line(8.5, 15.5, 15.5, 8.5, 2))
             .united(stroke(polyline({{10, 8.5}, {15.5, 8.5}, {15.5, 14}}), 2));
     }},
    {"terminal", "utilities-terminal",
     [] {
         return outline(roundedRect(QRectF(2.5, 4, 19, 16), 2.5), 1.8)
             .united(stroke(polyline({{6.5, 9}, {9.5, 12}, {6.5, 15}}), 1.8))
             .united(line(11, 15.5, 16.5, 15.5, 1.8));
     }},
    {"terminal.fill", "utilities-terminal",
     [] {
         return roundedRect(QRectF(2.5, 4, 19, 16), 2.5)
             .subtracted(stroke(polyline({{6.5, 9}, {9.5, 12}, {6.5, 15}}), 1.8))
             .subtracted(line(11, 15.5, 16.5, 15.5, 1.8));
     }},
    {"globe", "applications-internet",
     [] {
         // An ellipse, narrower than the globe but as tall, so its outline touches the circle at
         // top and bottom. The two lines at y = 7.5 and 16.5 are shorter than the equator because
         // the circle is narrower there: their caps end at about 4.2 and 19.8, within the circle's
         // line.
         QPainterPath meridian;
         meridian.addEllipse(QPointF(12, 12), 4, 9.5);
         return outline(disk(12, 12, 9.5), 1.6)
             .united(outline(meridian, 1.4))
             .united(line(2.5, 12, 21.5, 12, 1.4))
             .united(line(4.8, 7.5, 19.2, 7.5, 1.2))
             .united(line(4.8, 16.5, 19.2, 16.5, 1.2));
     }},
    {"network.badge.shield.half.filled", "network-workgroup",
     [] {
         // The globe's lower right part is cleared from (13, 12) on before the shield is added, so
         // no line of the globe runs up to it or through it.
         QPainterPath meridian;
         meridian.addEllipse(QPointF(10.5, 11), 3.5, 8);
         return outline(disk(10.5, 11, 8), 1.6)
             .united(outline(meridian, 1.4))
             .united(line(2.5, 11, 18.5, 11, 1.4))
             .subtracted(roundedRect(QRectF(13, 12, 10, 11), 2))
             .united(roundedPolygon({{15, 13.5}, {21.5, 13.5}, {21.5, 17.5}, {18.25, 21.5}, {15, 17.5}}, 0.8));
     }},
    {"chevron.left.forwardslash.chevron.right", "text-x-script",
     [] {
         return chevron({{7.5, 6.5}, {2.5, 12}, {7.5, 17.5}})
             .united(chevron({{16.5, 6.5}, {21.5, 12}, {16.5, 17.5}}))
             .united(line(13.5, 4.5, 10.5, 19.5, 2.2));
     }},
    {"link", "insert-link",
     [] {
         // QTransform applies the call made last first: a point is moved so that (12, 12) is the
         // origin, turned, and moved back. Without the two translations the shape would turn round
         // the box's top left corner. As y runs downward, -45 degrees lifts the right end.
         QTransform turn;
         turn.translate(12, 12);
         turn.rotate(-45);
         turn.translate(-12, -12);
         // Both links are laid out level, which keeps their numbers simple; they overlap between x
         // = 10.5 and 13.5. The outlines are turned together, so the overlap stays as it was.
         return turn.map(outline(roundedRect(QRectF(2.5, 9, 11, 6), 3), 2).united(outline(roundedRect(QRectF(10.5, 9, 11, 6), 3), 2)));
     }},
    {"square.and.arrow.up", "document-send",
     [] {
         return stroke(polyline({{8.5, 9.5}, {5, 9.5}, {5, 21}, {19, 21}, {19, 9.5}, {15.5, 9.5}}), 1.8)
             .united(line(12, 3.5, 12, 15, 1.8))
             .united(stroke(polyline({{8, 7}, {12, 3}, {16, 7}}), 1.8));
     }},
    {"eraser", "edit-clear",
     [] {
         return outline(polyline({{3, 15}, {12, 6}, {20.5, 14.5}, {13.5, 21}, {8.5, 21}}, true), 1.7)
             .united(line(7.5, 10.5, 16, 19, 1.6))
             .united(line(13.5, 21, 21, 21, 1.6));
     }},
    {"doc.on.clipboard", "edit-paste",
     [] {
         // The board's top edge is cut open between x = 7.5 and 16.5 before the clip, 8.5 to 15.5,
         // is added. That leaves one unit free on either side of the clip.
         return outline(roundedRect(QRectF(4.5, 4, 15, 18), 2.5), 1.8)
             .subtracted(roundedRect(QRectF(7.5, 1.5, 9, 5.5), 1.5))
             .united(roundedRect(QRectF(8.5, 2.5, 7, 3.5), 1.2))
             .united(line(8.5, 11, 15.5, 11, 1.6))
             .united(line(8.5, 14.5, 15.5, 14.5, 1.6))
             .united(line(8.5, 18, 12.5, 18, 1.6));
     }},
    {"plus.circle", "list-add",
     [] { return outline(disk(12, 12, 9.5), 1.8).united(line(12, 7.5, 12, 16.5, 1.8)).united(line(7.5, 12, 16.5, 12, 1.8)); }},
    {"photo.on.rectangle.angled", "image-x-generic",
     [] {
         // Turns by 10 degrees round (10, 9), in the same move, turn and move back order as
         // "link". Only the back picture is tilted; the front one stays level.
         QTransform tilt;
         tilt.translate(10, 9);
         tilt.rotate(-10);
         tilt.translate(-10, -9);
         const QRectF front(6, 8, 16, 12);
         // Tilted before it is stroked, then cut by the grown front rectangle, so the front
         // picture hides the part behind it.
         const QPainterPath back = outline(tilt.map(roundedRect(QRectF(2, 3.5, 15, 11), 2)), 1.6);
         return back.subtracted(roundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 3))
             .united(outline(roundedRect(front, 2), 1.6))
             .united(roundedPolygon({{8.5, 18}, {12.5, 13}, {15, 16}, {16.5, 14.5}, {19.5, 18}}, 0.6))
             .united(disk(17.5, 11.2, 1.5));
     }},
    {"checkmark.seal.fill", nullptr,
     [] { return star(12, 12, 12, 10.5, 8.6, 1).subtracted(stroke(polyline({{8, 12.3}, {10.8, 15}, {16, 9.3}}), 2.2)); }},
    {"ladybug.fill", nullptr,
     [] {
         // The lines and spots are cut from body and head together. The feelers come after the
         // cuts, so the cuts cannot shorten them.
         QPainterPath body;
         body.addEllipse(QPointF(12, 14.5), 7, 7.5);
         return body.united(disk(12, 6.5, 3.5))
             .subtracted(line(12, 9, 12, 22.5, 1.2))
             .subtracted(line(5, 9.8, 19, 9.8, 1.2))
             .subtracted(disk(9, 13.5, 1.4))
             .subtracted(disk(15, 13.5, 1.4))
             .subtracted(disk(9.3, 18, 1.2))
             .subtracted(disk(14.7, 18, 1.2))
             .united(line(10, 3.8, 8, 1.8, 1.2))
             .united(line(14, 3.8, 16, 1.8, 1.2));
     }},
    {"sparkles", nullptr,
     [] { return star(10, 13.5, 4, 8.5, 2.4, 0.6).united(star(18.5, 5.5, 4, 4, 1.2, 0.4)).united(star(18.5, 18.5, 4, 3, 1, 0.4)); }},
    {"lightbulb.fill", nullptr,
     [] {
         return disk(12, 9.5, 7.5)
             .united(roundedPolygon({{7.5, 13}, {16.5, 13}, {15, 17}, {9, 17}}, 0.5))
             .united(line(9.2, 19.3, 14.8, 19.3, 1.8))
             .united(line(10.3, 22, 13.7, 22, 1.8));
     }},
    {"bubble.left.and.bubble.right.fill", nullptr,
     [] {
         const QPainterPath right = bubble(QRectF(9.5, 9, 12.5, 9.5), {{17, 18}, {20, 21.5}, {20, 17}});
         const QPainterPath left = bubble(QRectF(2, 2.5, 13, 10), {{4, 12}, {4, 15.5}, {8, 12}});
         // Both filled; the left one stops short of the right one, which lies in front.
         return left.subtracted(outline(right, 3)).subtracted(right).united(right);
     }},
    {"square.grid.2x2.fill", nullptr,
     [] {
         return roundedRect(QRectF(3, 3, 8, 8), 2)
             .united(roundedRect(QRectF(13, 3, 8, 8), 2))
             .united(roundedRect(QRectF(3, 13, 8, 8), 2))
             .united(roundedRect(QRectF(13, 13, 8, 8), 2));
     }},
    {"bolt.fill", nullptr, [] { return bolt({{14, 2}, {4.5, 13.5}, {11, 13.5}, {9.5, 22}, {19.5, 10}, {13, 10}}); }},
    {"bolt.circle.fill", nullptr,
     [] {
         return disk(12, 12, 10.5).subtracted(bolt({{13.2, 5}, {7.5, 13}, {11.5, 13}, {10.6, 19}, {16.5, 11}, {12.5, 11}}));
     }},
    {"sun.max.fill", nullptr,
     [] {
         QPainterPath sun = disk(12, 12, 4.5);
         for (int ray = 0; ray < 8; ++ray) {
             // Eight rays, 45 degrees apart. They run from radius 7 to 10 and their caps add 1, so
             // they start at 6, which is 1.5 beyond the disk's radius of 4.5, and end at 11,
             // inside the box.
             const qreal angle = qDegreesToRadians(45.0 * ray);
             sun = sun.united(line(12 + 7 * qCos(angle), 12 + 7 * qSin(angle), 12 + 10 * qCos(angle),
                                   12 + 10 * qSin(angle), 2));
         }
         return sun;
     }},
    {"externaldrive.badge.timemachine", nullptr,
     [] {
         // Clears the drive under the badge. The badge's ring reaches 4.3 + 0.75 = 5.05 and this
         // disk 5.5, which leaves a narrow gap of 0.45.
         const QPainterPath badge = disk(17.5, 16.5, 5.5);
         return roundedRect(QRectF(1.5, 6, 16, 9), 2.5)
             .subtracted(disk(13.5, 10.5, 1.3))
             .subtracted(badge)
             .united(outline(disk(17.5, 16.5, 4.3), 1.5))
             .united(stroke(polyline({{17.5, 14}, {17.5, 16.8}, {19.5, 18}}), 1.4));
     }},
    {"xmark.octagon.fill", nullptr,
     [] {
         // A four-pointed star with equal radii is an octagon; turned by half a side, it stands on a side.
         QTransform turn;
         turn.translate(12, 12);
         // The star's first corner points straight up and its corners are 45 degrees apart, so
         // half a step puts a flat side at the top. Only the star is turned; the cross is cut
         // afterwards and keeps its diagonals.
         turn.rotate(22.5);
         turn.translate(-12, -12);
         return turn.map(star(12, 12, 4, 10.5, 10.5, 1.5)).subtracted(xmark(8.5, 2.2));
     }},
    {"scope", nullptr,
     [] {
         return outline(disk(12, 12, 7), 1.8)
             .united(line(12, 2, 12, 7.5, 1.8))
             .united(line(12, 16.5, 12, 22, 1.8))
             .united(line(2, 12, 7.5, 12, 1.8))
             .united(line(16.5, 12, 22, 12, 1.8))
             .united(disk(12, 12, 1.6));
     }},
    {"chart.bar.xaxis", nullptr,
     [] {
         return roundedRect(QRectF(4.5, 12, 4, 7), 1)
             .united(roundedRect(QRectF(10, 5, 4, 14), 1))
             .united(roundedRect(QRectF(15.5, 9, 4, 10), 1))
             .united(line(2.5, 21.5, 21.5, 21.5, 1.6));
     }},
    {"rectangle.inset.topright.filled", nullptr,
     [] {
         return outline(roundedRect(QRectF(2.5, 4.5, 19, 15), 3), 1.8).united(roundedRect(QRectF(12, 7.5, 7, 5), 1.2));
     }},
    {"thermometer.medium", nullptr,
     [] {
         // Tube and bulb are united before the stroke, so the line follows their common contour.
         // Stroked one by one, each would leave its edge running across the inside of the other.
         return outline(roundedRect(QRectF(9.5, 2.5, 5, 14), 2.5).united(disk(12, 17.5, 4.2)), 1.6)
             .united(disk(12, 17.5, 2.3))
             .united(line(12, 9.5, 12, 17, 2));
     }},
    {"circle", nullptr, [] { return outline(disk(12, 12, 9.5), 1.8); }},
    {"memorychip", nullptr,
     [] {
         QPainterPath chip = outline(roundedRect(QRectF(5.5, 5.5, 13, 13), 2), 1.8).united(roundedRect(QRectF(9, 9, 6, 6), 1));
         // Each value places one pin on each of the four sides, twelve in all. A pin's cap reaches
         // 0.75 beyond its inner end, to 5.25 on the left, while the chip's line starts at 4.6, so
         // pins and chip join.
         for (const qreal at : {8.5, 12.0, 15.5})
             chip = chip.united(line(at, 1.8, at, 4.5, 1.5))
                        .united(line(at, 19.5, at, 22.2, 1.5))
                        .united(line(1.8, at, 4.5, at, 1.5))
                        .united(line(19.5, at, 22.2, at, 1.5));
         return chip;
     }},
    {"paintbrush.fill", nullptr,
     [] {
         return line(20.5, 3.5, 11.5, 12.5, 3.2)
             .united(roundedPolygon({{10, 12}, {12, 14}, {9.5, 19}, {4, 21}, {5, 15.5}}, 1));
     }},
    {"slider.horizontal.3", nullptr,
     [] {
         return line(3, 6, 21, 6, 1.6)
             .united(line(3, 12, 21, 12, 1.6))
             .united(line(3, 18, 21, 18, 1.6))
             .united(disk(15, 6, 2.6))
             .united(disk(8, 12, 2.6))
             .united(disk(16, 18, 2.6));
     }},
    {"plus.square.on.square", nullptr,
     [] {
         // The plus drawn at the end is centred on this rectangle: 3 + 6.75 = 9.75 and 7.5 + 6.75
         // = 14.25. Move the plus along with it.
         const QRectF front(3, 7.5, 13.5, 13.5);
         return outline(roundedRect(QRectF(7.5, 3, 13.5, 13.5), 3), 1.6)
             .subtracted(roundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 4))
             .united(outline(roundedRect(front, 3), 1.6))
             .united(line(9.75, 10.5, 9.75, 18, 1.8))
             .united(line(6, 14.25, 13.5, 14.25, 1.8));
     }},
    {"app.dashed", nullptr,
     [] {
         QPainterPath dashes;
         // Three dashes per side, 5 units apart. Each is 2.4 long and its caps add 1.8, making
         // 4.2, so gaps of 0.8 remain. The corners stay open.
         for (const qreal at : {7.0, 12.0, 17.0}) {
             dashes = dashes.united(line(at - 1.2, 3.5, at + 1.2, 3.5, 1.8)).united(line(at - 1.2, 20.5, at + 1.2, 20.5, 1.8));
             dashes = dashes.united(line(3.5, at - 1.2, 3.5, at + 1.2, 1.8)).united(line(20.5, at - 1.2, 20.5, at + 1.2, 1.8));
         }
         return dashes;
     }},
    {"textformat.abc.dottedunderline", nullptr,
     [] {
         QPainterPath letters = stroke(polyline({{2.5, 15}, {5.5, 5.5}, {8.5, 15}}), 1.6).united(line(3.7, 11.5, 7.3, 11.5, 1.4));
         letters = letters.united(line(11, 5.5, 11, 15, 1.6)).united(outline(disk(13.3, 12.2, 2.6), 1.5));
         letters = letters.united(stroke(polyline({{21, 10.5}, {19.5, 9.5}, {18, 10}, {17.3, 12.2}, {18, 14.4}, {19.5, 14.9}, {21, 14}}), 1.5));
         for (qreal x = 3; x <= 21; x += 3.6)
             letters = letters.united(disk(x, 19.5, 0.9));
         return letters;
     }},
    {"square.stack.3d.up.fill", nullptr,
     [] {
         const QPainterPath top = roundedPolygon({{12, 2.5}, {21, 7}, {12, 11.5}, {3, 7}}, 1);
         QPainterPath layers = top;
         // The lower layers are only the front edges of the top tile, moved down by 5 and by 10.
         // The first runs through (3, 12), (12, 16.5) and (21, 12).
         for (const qreal drop : {5.0, 10.0}) {
             QPainterPath layer = stroke(polyline({{3, 7 + drop}, {12, 11.5 + drop}, {21, 7 + drop}}), 2);
             layers = layers.united(layer);
         }
         return layers;
     }},
    {"folder.fill.badge.plus", "folder-new",
     [] {
         const QPainterPath folder = roundedPolygon({{2.5, 5}, {9, 5}, {11, 7.5}, {21.5, 7.5}, {21.5, 20}, {2.5, 20}}, 1.5);
         return folder.subtracted(line(12, 10.5, 12, 17, 2)).subtracted(line(8.75, 13.75, 15.25, 13.75, 2));
     }},
    {"magnifyingglass", "edit-find",
     [] { return outline(disk(10, 10, 6.5), 2.2).united(line(15, 15, 20.5, 20.5, 2.6)); }},
    {"info.circle", "dialog-information",
     [] { return outline(disk(12, 12, 9.5), 1.8).united(line(12, 10.8, 12, 17, 2.2)).united(disk(12, 7.3, 1.4)); }},
    {"checkmark.shield.fill", nullptr,
     [] {
         return roundedPolygon({{12, 2.5}, {20, 5.5}, {20, 12}, {12, 21.5}, {4, 12}, {4, 5.5}}, 1.5)
             .subtracted(stroke(polyline({{8, 11.8}, {11, 14.8}, {16.2, 8.8}}), 2.2));
     }},
    {"desktopcomputer", "computer",
     [] {
         return outline(roundedRect(QRectF(2.5, 3.5, 19, 13), 2), 1.8)
             .united(roundedPolygon({{10, 16.5}, {14, 16.5}, {14.5, 20}, {9.5, 20}}, 0.5))
             .united(line(7.5, 20.5, 16.5, 20.5, 1.8));
     }},
    {"arrow.triangle.2.circlepath", "view-refresh",
     [] { return circularArrow(7.5, 160, -140, 2).united(circularArrow(7.5, -20, -140, 2)); }},
    {"play.fill", "media-playback-start", [] { return roundedPolygon({{7, 4.5}, {19.5, 12}, {7, 19.5}}, 1.5); }},
    {"stop.fill", "media-playback-stop", [] { return roundedRect(QRectF(5, 5, 14, 14), 2.5); }},
    {"plus", "list-add", [] { return line(12, 4.5, 12, 19.5, 2.4).united(line(4.5, 12, 19.5, 12, 2.4)); }},
    {"macwindow", "window-new",
     [] { return outline(roundedRect(QRectF(2.5, 4, 19, 16), 2.5), 1.8).united(line(2.5, 8.5, 21.5, 8.5, 1.6)); }},
    {"externaldrive", "drive-removable-media",
     [] { return outline(roundedRect(QRectF(2.5, 8, 19, 9), 2.5), 1.8).united(disk(17.5, 12.5, 1.3)); }},
    {"doc.on.doc.fill", "edit-copy",
     [] {
         const QRectF front(3.5, 7, 12, 15);
         return document(QRectF(8.5, 2, 12, 15))
             .subtracted(roundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 3))
             .united(roundedRect(front, 2));
     }},
    {"hammer", nullptr,
     [] { return outline(roundedRect(QRectF(4, 3.5, 14, 5.5), 1.5), 1.6).united(line(11, 9, 11, 21.5, 2.4)); }},
    {"square.grid.2x2", nullptr,
     [] {
         QPainterPath grid;
         for (const QPointF &at : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13)})
             grid = grid.united(outline(roundedRect(QRectF(at, QSizeF(8, 8)), 2), 1.6));
         return grid;
     }},
    {"stethoscope", nullptr,
     [] {
         QPainterPath tube(QPointF(6, 3));
         tube.lineTo(6, 9);
         // The curve bends from the left tube to the right one and is lowest in the middle, at x =
         // 10 and y = (9 + 3 * 14.5 + 3 * 14.5 + 9) / 8 = 13.125. The lead starts at (10, 13) so
         // that it meets this point; change the two together.
         tube.cubicTo(6, 14.5, 14, 14.5, 14, 9);
         tube.lineTo(14, 3);
         QPainterPath lead(QPointF(10, 13));
         lead.lineTo(10, 16);
         lead.cubicTo(10, 21.5, 18, 21.5, 18, 16.5);
         return stroke(tube, 1.8).united(stroke(lead, 1.8)).united(outline(disk(18, 14.5, 2.3), 1.6));
     }},
    {"gearshape.fill", nullptr,
     [] {
         QPainterPath gear = disk(12, 12, 7.5);
         // One tooth at the top, from y = 1.5 to 6.5, is turned in steps of 45 degrees. The disk
         // starts at y = 4.5, so each tooth overlaps it and becomes part of the wheel. The hub's
         // hole is cut after the loop.
         for (int tooth = 0; tooth < 8; ++tooth) {
             QTransform turn;
             turn.translate(12, 12);
             turn.rotate(45.0 * tooth);
             turn.translate(-12, -12);
             gear = gear.united(turn.map(roundedRect(QRectF(10, 1.5, 4, 5), 1)));
         }
         return gear.subtracted(disk(12, 12, 3));
     }},
    {"square.on.square.fill", nullptr,
     [] {
         const QRectF front(3, 7.5, 13.5, 13.5);
         return outline(roundedRect(QRectF(7.5, 3, 13.5, 13.5), 3), 1.6)
             .subtracted(roundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 4))
             .united(roundedRect(front, 3));
     }},
    {"app.badge.checkmark.fill", nullptr,
     [] {
         // The tile is cleared within 6 units of the badge's centre and the badge has a radius of
         // 4.5, so a band of 1.5 separates them.
         return roundedRect(QRectF(3, 6, 14.5, 14.5), 3.5)
             .subtracted(disk(18.5, 5.5, 6))
             .united(disk(18.5, 5.5, 4.5).subtracted(stroke(polyline({{16.3, 5.6}, {17.9, 7.2}, {20.7, 4}}), 1.4)));
     }},
    {"rectangle.stack.fill", nullptr,
     [] {
         return roundedRect(QRectF(3, 9, 18, 12), 2.5).united(line(5.5, 6, 18.5, 6, 1.6)).united(line(8, 3, 16, 3, 1.6));
     }},
    {"square.and.arrow.down", nullptr,
     [] {
         return stroke(polyline({{8, 9}, {5, 9}, {5, 21}, {19, 21}, {19, 9}, {16, 9}}), 1.8)
             .united(line(12, 2.5, 12, 15, 1.8))
             .united(stroke(polyline({{8, 11.5}, {12, 15.5}, {16, 11.5}}), 1.8));
     }},
    {"stop.circle.fill", nullptr, [] { return disk(12, 12, 10.5).subtracted(roundedRect(QRectF(8, 8, 8, 8), 1.5)); }},
    {"macwindow.on.rectangle", nullptr,
     [] {
         const QRectF front(2.5, 8, 15, 12.5);
         return outline(roundedRect(QRectF(7, 3, 14.5, 12), 2.5), 1.6)
             .subtracted(roundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 3))
             .united(outline(roundedRect(front, 2.5), 1.7))
             .united(line(2.5, 11.5, 17.5, 11.5, 1.5));
     }},
    {"square.on.square.dashed", nullptr,
     [] {
         // Only the top and right sides of the back square are dashed, as the front square covers
         // its lower left. On the right the dashes are centred on y = 5.8, 9.8 and 13.8, with the
         // same length and spacing as at the top.
         QPainterPath dashes;
         for (const qreal at : {10.0, 14.0, 18.0})
             dashes = dashes.united(line(at - 0.9, 3.5, at + 0.9, 3.5, 1.6)).united(line(20.5, at - 5.1, 20.5, at - 3.3, 1.6));
         return dashes.united(outline(roundedRect(QRectF(3, 8.5, 12.5, 12.5), 2.5), 1.7));
     }},
    {"checkmark", nullptr, [] { return stroke(polyline({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}), 2.4); }},
    {"exclamationmark.triangle", nullptr,
     [] {
         // The triangle is already rounded when it is outlined, so the line follows the grown
         // shape: 0.75 from the rounding and 0.85 from half the line's width lie outside the
         // corners given here.
         return outline(roundedPolygon({{12, 3.5}, {21.5, 20}, {2.5, 20}}, 1.5), 1.7).united(exclamation(12, 9.5, 13.8, 2));
     }},
    {"exclamationmark.shield.fill", nullptr,
     [] {
         return roundedPolygon({{12, 2.5}, {20, 5.5}, {20, 12}, {12, 21.5}, {4, 12}, {4, 5.5}}, 1.5)
             .subtracted(exclamation(12, 6.5, 12, 2.2));
     }},
    {"arrow.right.doc.on.clipboard", nullptr,
     [] {
         return outline(roundedRect(QRectF(4.5, 4, 15, 18), 2.5), 1.8)
             .subtracted(roundedRect(QRectF(7.5, 1.5, 9, 5.5), 1.5))
             .united(roundedRect(QRectF(8.5, 2.5, 7, 3.5), 1.2))
             .united(line(8, 14, 15.5, 14, 1.8))
             .united(stroke(polyline({{12.5, 10.5}, {16, 14}, {12.5, 17.5}}), 1.8));
     }},
    {"wrench.and.screwdriver.fill", nullptr,
     [] {
         return line(4.5, 19.5, 14.5, 9.5, 3.2)
             .united(disk(16.5, 7.5, 4.2).subtracted(disk(18.3, 5.7, 2)))
             .united(line(5, 5, 12, 12, 2))
             .united(line(14, 14, 19.5, 19.5, 4));
     }},
    {"internaldrive", nullptr,
     [] { return outline(roundedRect(QRectF(2, 7, 20, 10), 2.5), 1.8).united(disk(17.5, 12, 1.3)); }},
    {"rectangle.stack.badge.plus", nullptr,
     [] {
         return outline(roundedRect(QRectF(3, 9, 15, 12), 2.5), 1.7)
             .united(line(5.5, 6, 13, 6, 1.6))
             .united(line(19, 1.5, 19, 8.5, 1.8))
             .united(line(15.5, 5, 22.5, 5, 1.8));
     }},
    // Shown for a name the table does not know.
    {"", nullptr,
     [] { return outline(roundedRect(QRectF(3, 3, 18, 18), 2), 1.6).united(xmark(6.5, 1.4)); }},
};

// Finds a table entry by its exact name and returns null for an unknown or empty one. The pointer
// leads into the static table, so it stays valid and can serve as a key in outlineOf().
const Symbol *symbolOf(const QString &name)
{
    // Built on the first call; C++ makes other threads wait until it is complete. After that the
    // hash is only read, so lookups need no lock. If a name stands in the table twice, the earlier
    // entry wins.
    static const QHash<QString, const Symbol *> byName = [] {
        QHash<QString, const Symbol *> symbols;
        for (const Symbol &symbol : kSymbols)
            if (*symbol.name && !symbols.contains(QLatin1String(symbol.name)))
                symbols.insert(QLatin1String(symbol.name), &symbol);
        return symbols;
    }();
    return byName.value(name);
}

// Relies on the table's order. An entry added after the last one would be shown for unknown names.
const Symbol &placeholder() { return kSymbols[std::size(kSymbols) - 1]; }

// A symbol's outline, built once: the boolean operations that build it cost far more than
// filling it, and a list repaints its rows' symbols often.
QPainterPath outlineOf(const Symbol &symbol)
{
    // Held for the lookup, the drawing and the copy, as painting may happen on several threads.
    // The drawing functions must not call outlineOf() themselves, because this mutex cannot be
    // locked twice by one thread.
    static std::mutex lock;
    // Keyed by the entry's address, which is fixed for a static table. Size and colour are no part
    // of the key, because the outline is in box units and is scaled and filled by the painter. The
    // hash can hold no more entries than the table has.
    static QHash<const Symbol *, QPainterPath> outlines;
    const std::lock_guard locker(lock);
    auto found = outlines.constFind(&symbol);
    if (found == outlines.cend())
        found = outlines.insert(&symbol, symbol.draw());
    // Returns a copy, made while the lock is still held. A reference could become invalid when
    // another thread inserts an outline and the hash moves its contents. QPainterPath shares its
    // data, so the copy is cheap.
    return *found;
}

// The largest square that fits, centred in the rectangle: 30 by 20 at (0, 0) gives 20 by 20 at (5,
// 0). A symbol is thus not stretched, and an empty rectangle gives an empty square.
QRectF squareIn(const QRectF &rect)
{
    const qreal side = qMin(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

// Whether the icon theme has the icon, asked once per theme: the theme's lookup looks for its
// files on disk every time, and a window paints dozens of symbols at every change. Kept per
// thread, as images are painted on workers too.
bool themeHasIcon(const char *themeName)
{
    thread_local QHash<QString, bool> known;
    thread_local QString knownTheme;
    // Theme, fallback theme and search paths can each change which icons are found, so all three
    // identify the theme. It is put together on every call, which is how a change is noticed
    // without a signal.
    const QString theme = QIcon::themeName() + u'\n' + QIcon::fallbackThemeName() + u'\n' + QIcon::themeSearchPaths().join(u'\n');
    if (theme != knownTheme) {
        // Answers for the previous theme no longer apply. Each thread clears its own answers, at
        // its first call after the change.
        known.clear();
        knownTheme = theme;
    }
    const QString name = QLatin1String(themeName);
    if (const auto found = known.constFind(name); found != known.constEnd())
        return *found;
    // A missing icon is remembered as well as a present one, so a symbol that the theme lacks does
    // not cause a new search at each paint.
    return *known.insert(name, QIcon::hasThemeIcon(name));
}

// The theme's icon in one colour: its own shape, filled with `color`.
QPixmap tintedThemeIcon(const QString &themeName, int side, const QColor &color, qreal devicePixelRatio)
{
    QPixmap image = QIcon::fromTheme(themeName).pixmap(QSize(side, side), devicePixelRatio);
    // The null image goes back to the caller, which then draws the outline instead. A painter
    // could not be opened on it either.
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // SourceIn keeps the image's transparency and replaces its colours: a pixel that is half
    // covered ends up half covered in `color`. It must be set before the fill, which would
    // otherwise paint a solid square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in device-independent units on an image with a pixel ratio. An image of 32
    // pixels at ratio 2 is filled as 16 by 16, which covers it completely.
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    return image;
}

// Draws without caching; paint() below passes it in as the drawing step. An unknown name goes
// straight to the placeholder outline, while a known one tries the theme first, if it has a theme
// name.
void paintInSquare(QPainter &painter, const QString &symbolName, const QRectF &square, const QColor &color)
{
    const Symbol *symbol = symbolOf(symbolName);
    if (symbol && symbol->themeName && themeHasIcon(symbol->themeName)) {
        // The side is rounded up, so a square of 15.2 units asks for 16 and is scaled down rather
        // than up. The device's pixel ratio is passed on for sharp icons on dense screens; without
        // a device it counts as 1.
        const QPixmap themed = tintedThemeIcon(QLatin1String(symbol->themeName), qCeil(square.width()), color,
                                               painter.device() ? painter.device()->devicePixelRatioF() : 1);
        if (!themed.isNull()) {
            // The source rectangle is in the image's real pixels, unlike the target. For 16 units
            // at ratio 2 it is 32 by 32; using 16 here would show only the top left quarter.
            painter.drawPixmap(square, themed, QRectF(QPointF(0, 0), themed.size()));
            return;
        }
    }
    // Render hint, translation and scale are set on the caller's painter, so they are undone by
    // restore() below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.topLeft());
    // Maps the 24-unit box onto the square: with a side of 48 the factor is 2, and the point (12,
    // 12) lands 24 units from the corner. The translation has to come first, as the scale would
    // otherwise multiply the square's offset too.
    painter.scale(square.width() / kBox, square.height() / kBox);
    painter.fillPath(outlineOf(symbol ? *symbol : placeholder()), color);
    painter.restore();
}

// Paints at any size, so an icon stays sharp in every tool bar.
class SymbolIconEngine : public QIconEngine {
public:
    // Keeps only the name and the colour. Nothing is looked up or drawn here, so an icon painted
    // later follows the theme in use at that time.
    SymbolIconEngine(const QString &name, const QColor &color)
        : m_name(name)
        , m_color(color)
    {
    }

    // The state is ignored, so on and off look the same; the mode matters only through colorFor().
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        VantoSymbolImage::paint(*painter, m_name, rect, colorFor(mode));
    }

    // Size counts pixels here, as the image keeps a pixel ratio of 1.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap image(size);
        // A new pixmap's contents are undefined, so it is cleared before the symbol is painted
        // over it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        VantoSymbolImage::paint(painter, m_name, image.rect(), colorFor(mode));
        return image;
    }

    // QIcon calls this when a shared icon needs an engine of its own. The new engine belongs to
    // the caller.
    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    // Names the kind of engine, not the symbol, so it is the same for every icon made here.
    QString key() const override { return u"VantoSymbolImage"_s; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // Only the disabled mode is changed. Active and selected icons keep the plain colour, so a
        // caller who wants another one there has to make another icon.
        return mode == QIcon::Disabled ? withOpacity(m_color, 0.4) : m_color;
    }

    QString m_name;
    QColor m_color;
};

} // namespace

namespace VantoSymbolImage {

// False for an empty name too, as the placeholder is left out of the lookup. Painting does not
// require a known name.
bool isKnown(const QString &symbolName) { return symbolOf(symbolName) != nullptr; }

// Gives the name from the table without asking whether the current theme has such an icon. The
// result is empty both for an unknown symbol and for one that is only drawn here; isKnown() tells
// them apart.
QString themeIconName(const QString &symbolName)
{
    const Symbol *symbol = symbolOf(symbolName);
    return symbol && symbol->themeName ? QString::fromLatin1(symbol->themeName) : QString();
}

void paint(QPainter &painter, const QString &symbolName, const QRectF &rect, const QColor &color)
{
    const QRectF square = squareIn(rect);
    // Nothing to paint, and the scale in paintInSquare() would be zero or negative.
    if (square.isEmpty())
        return;
    // Drawn from the icon theme when it has the symbol: the theme is part of the key.
    const QString key = u"symbol,"_s + symbolName + u',' + QString::number(color.rgba64(), 16) + u',' + QIcon::themeName();
    // The key holds the symbol, the full colour with its alpha, and the theme; the square is
    // passed separately. Anything else that comes to affect the drawing must be added to the key.
    // The callback draws into the painter and area it is given, not into the outer ones, and
    // captures by reference, so it may run only before this function returns.
    VantoDrawnOnce::paint(painter, square, key, [&](QPainter &into, const QRectF &area) {
        paintInSquare(into, symbolName, area, color);
    });
}

QPixmap pixmap(const QString &symbolName, int size, const QColor &color, qreal devicePixelRatio)
{
    // `size` is in device-independent units and is turned into pixels here: 16 at a ratio of 1.5
    // gives 24 by 24.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    // Set before the painter is opened, so that painting from 0 to `size` covers the whole image.
    // Without it the symbol would fill only part of the image on a dense screen.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, symbolName, QRectF(0, 0, size, size), color);
    return image;
}

// QIcon takes ownership of the engine and deletes it, so it must not be kept or shared elsewhere.
QIcon icon(const QString &symbolName, const QColor &color) { return QIcon(new SymbolIconEngine(symbolName, color)); }

int sizeFor(const QFont &font)
{
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // returns -1. A symbol is made slightly larger than the text: 13 pixels give 14.95, rounded to
    // 15, and 16 give 18.4, rounded to 18.
    return qRound(QFontInfo(font).pixelSize() * 1.15);
}

} // namespace VantoSymbolImage
