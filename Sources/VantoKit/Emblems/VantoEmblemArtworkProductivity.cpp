/*
 * Paints one of 31 productivity emblems, picked by the numeric value of an app identity. The draw
 * function turns the identity into an index, checks it against a constant table and calls the
 * routine in that slot. The routines hold no state: they get the painter and a tone, ask the tone
 * for paints such as primary, mid, accent and cutout, and apply them to shapes from EmblemPath.
 * Shapes are laid back to front, so the order of statements is part of the picture: a cutout or
 * gap acts on what is already there and must come before whatever goes on top. Coordinates are
 * fixed numbers grouped around (50, 50), with y growing downwards.
 */
#include "VantoKit/Emblems/VantoEmblemArtworkProductivity.h"

#include "VantoKit/Emblems/EmblemPath.h"
#include "VantoKit/Emblems/VantoFlatDraw.h"

#include <QPainter>
#include <QtMath>

#include <array>

using VantoFlatDraw::gap;

namespace {

using Tone = VantoEmblemTone;
using Paint = VantoFlatPaint;

// Flat: the accent colour; white glass: the mid shade.
Paint accentOrMid(const Tone &t) { return t.isWhiteGlass ? t.mid() : t.accent(); }

void dashboard(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(23, 23.5, 32, 24.5, 6));
    t.cutout(0.65).fill(p, EmblemPath::roundedRect(29, 30, 15, 3.2, 1.6));
    t.accent().fill(p, EmblemPath::roundedRect(59, 23.5, 18, 24.5, 6));
    t.mid().fill(p, EmblemPath::roundedRect(23, 52, 18, 24.5, 6));
    t.mid().fill(p, EmblemPath::roundedRect(45, 52, 32, 24.5, 6));
    t.cutout(0.65).fill(p, EmblemPath::roundedRect(51, 58.5, 18, 3.2, 1.6));
}

// The badge needs no gap call because the numbers already keep it apart: it starts at x 61 where
// the back sheet ends at 59, and ends at y 34.5 where the front sheet begins at 36.
void sheetsWithArrowBadge(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(23, 22, 36, 42, 7));
    t.primary().fill(p, EmblemPath::roundedRect(41, 36, 36, 42, 7));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(48, 55, 22, 3.8, 1.9));
    t.cutout(0.6).fill(p, EmblemPath::roundedRect(48, 64, 16, 3.8, 1.9));
    t.accent().fill(p, EmblemPath::roundedRect(61, 18.5, 16, 16, 5));
    t.cutout(1).stroke(p, EmblemPath::polyline({{64.5, 26.5}, {73.5, 26.5}}), 2.6);
    t.cutout(1).stroke(p, EmblemPath::polyline({{70, 23}, {73.5, 26.5}, {70, 30}}), 2.6);
}

// The third argument of disc is a diameter, so this lens has a radius of 25. The diagonal reaches
// about 32.5 from the centre and so sticks out past the rim on both sides.
void lensWithStroke(QPainter &p, const Tone &t)
{
    const QPainterPath lens = EmblemPath::disc(50, 50, 50);
    t.soft().fill(p, lens);
    t.primary().stroke(p, lens, 4.5);
    t.mid().fill(p, EmblemPath::disc(50, 50, 25));
    t.primary().fill(p, EmblemPath::disc(50, 50, 11));
    const QPainterPath diagonal = EmblemPath::polyline({{27, 73}, {73, 27}});
    // The same diagonal is drawn twice, first as a wide cutout and then as a narrower line. Widths
    // of 8.6 and 4.4 leave a cleared strip of 2.1 along either side of the line; in the other
    // order the cutout would wipe the line out.
    t.cutout(1).stroke(p, diagonal, 8.6);
    t.accentOrPrimary().stroke(p, diagonal, 4.4);
}

void stackedTrays(QPainter &p, const Tone &t)
{
    t.primaryAlpha(0.28).fill(p, EmblemPath::roundedRect(30, 22, 40, 14, 5));
    t.mid().fill(p, EmblemPath::roundedRect(26, 30, 48, 16, 6));
    t.primary().fill(p, EmblemPath::roundedRect(22, 42, 56, 32, 8));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(38, 53, 24, 5.5, 2.75));
}

// The text bar and the caret share the middle of the field at y 34: 31.9 + 2.1 and 28.5 + 5.5. The
// short accent block ends at x 78, level with the field and the row above it.
void fieldAboveRows(QPainter &p, const Tone &t)
{
    const QPainterPath field = EmblemPath::roundedRect(22, 24, 56, 20, 7);
    t.soft().fill(p, field);
    t.primary().stroke(p, field, 3);
    t.primary().fill(p, EmblemPath::roundedRect(30, 31.9, 18, 4.2, 2.1));
    t.accent().fill(p, EmblemPath::roundedRect(51, 28.5, 3.4, 11, 1.7));
    t.primary().fill(p, EmblemPath::roundedRect(22, 52, 56, 9.5, 4.5));
    t.mid().fill(p, EmblemPath::roundedRect(22, 66, 42, 9.5, 4.5));
    t.accent().fill(p, EmblemPath::roundedRect(68, 66, 10, 9.5, 4.5));
}

void boxIntoTray(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(34, 19, 32, 28, 5));
    t.accentOrPrimary().stroke(p, EmblemPath::polyline({{50, 33}, {50, 65}}), 4.2);
    t.accentOrPrimary().stroke(p, EmblemPath::polyline({{41.5, 56.5}, {50, 65}, {58.5, 56.5}}), 4.2);
    // The tray is one open path, so the stroke runs through its corners without joints. Each
    // cubicTo starts where the path stands, which is why the polyline must end at (24, 70) before
    // the first corner. The right half mirrors the left about x 50, so 24 pairs with 76 and 31
    // with 69.
    QPainterPath tray = EmblemPath::polyline({{24, 52}, {24, 70}});
    tray.cubicTo(24, 74, 27, 77, 31, 77);
    tray.lineTo(69, 77);
    tray.cubicTo(73, 77, 76, 74, 76, 70);
    tray.lineTo(76, 52);
    t.primary().stroke(p, tray, 5.5);
}

void launcherGrid(QPainter &p, const Tone &t)
{
    for (const QPointF corner : {QPointF(23, 23), QPointF(60, 23), QPointF(23, 60), QPointF(60, 60)})
        t.primary().stroke(p, EmblemPath::roundedRect(corner.x(), corner.y(), 17, 17, 6.5), 4.6);
    // The centre tile is filled before it is outlined, since the outline straddles the edge and a
    // later fill would cover its inner half.
    const QPainterPath centre = EmblemPath::roundedRect(42, 42, 16, 16, 3.5);
    accentOrMid(t).fill(p, centre);
    t.primary().stroke(p, centre, 4.6);
}

void clipboard(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(26, 27, 48, 51, 8));
    // The cleared shape is the clip's rectangle grown by 2 on each side: 35 against 37, and a
    // width of 30 against 26. Move or resize both together, or the border round the clip becomes
    // uneven.
    gap(p, t, EmblemPath::roundedRect(35, 19, 30, 15, 5.5));
    t.accent().fill(p, EmblemPath::roundedRect(37, 21, 26, 11, 4.5));
    t.cutout(0.85).fill(p, EmblemPath::roundedRect(44, 25, 12, 3, 1.5));
    t.cutout(0.7).fill(p, EmblemPath::roundedRect(35, 44, 30, 4.2, 2.1));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(35, 54, 24, 4.2, 2.1));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(35, 64, 18, 4.2, 2.1));
}

void notepad(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(25, 22, 50, 56, 9));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(33, 41, 26, 4.2, 2.1));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(33, 50, 19, 4.2, 2.1));
    t.cutout(0.9).fill(p, EmblemPath::roundedRect(33, 29, 11, 3.4, 1.7));
    t.cutout(0.9).fill(p, EmblemPath::roundedRect(56, 29, 11, 3.4, 1.7));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(49, 59, 18, 12, 3.5));
}

// The badge spans 57 to 81, so its centre is (69, 69) and the plus reaches 5.5 from there in four
// directions. The gap reuses the badge's own path, which keeps the two aligned when the badge
// moves.
void noteWithPlusBadge(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(22, 21, 46, 54, 8));
    t.cutout(0.72).fill(p, EmblemPath::roundedRect(30, 31, 28, 4.2, 2.1));
    t.cutout(0.56).fill(p, EmblemPath::roundedRect(30, 40, 22, 4.2, 2.1));
    t.cutout(0.56).fill(p, EmblemPath::roundedRect(30, 49, 15, 4.2, 2.1));
    const QPainterPath badge = EmblemPath::roundedRect(57, 57, 24, 24, 7);
    gap(p, t, badge, 2);
    t.accent().fill(p, badge);
    t.cutout(1).stroke(p, EmblemPath::polyline({{69, 63.5}, {69, 74.5}}), 3.4);
    t.cutout(1).stroke(p, EmblemPath::polyline({{63.5, 69}, {74.5, 69}}), 3.4);
}

// The handle goes first because it starts inside the rim. Its end at (59, 59) lies about 21.2 from
// the lens centre, and the rim covers 17.25 to 22.75, so the rim painted later hides the join.
void magnifier(QPainter &p, const Tone &t)
{
    t.primary().stroke(p, EmblemPath::polyline({{59, 59}, {75, 75}}), 7.5);
    const QPainterPath lens = EmblemPath::disc(44, 44, 40);
    t.soft().fill(p, lens);
    t.primary().stroke(p, lens, 5.5);
    // The angles of arc are a start and an end in degrees, growing clockwise from the right
    // because y points down. From 210 to 270 is therefore the upper left of the lens, ending at
    // the top.
    t.accent().stroke(p, EmblemPath::arc(44, 44, 11.5, 210, 270), 3.6);
}

// The curves run past the node edges, starting at x 40 under a node that ends at 42 and ending at
// 60 under nodes that begin at 58. Painting the nodes afterwards hides those ends. The end heights
// 32 and 68 are the middles of the right-hand nodes.
void branchingNode(QPainter &p, const Tone &t)
{
    t.mid().stroke(p, EmblemPath::curve({40, 50}, {52, 50}, {48, 32}, {60, 32}), 4);
    t.mid().stroke(p, EmblemPath::curve({40, 50}, {52, 50}, {48, 68}, {60, 68}), 4);
    t.primary().fill(p, EmblemPath::roundedRect(22, 40, 20, 20, 6));
    t.accent().fill(p, EmblemPath::roundedRect(58, 22, 20, 20, 6));
    t.primary().fill(p, EmblemPath::roundedRect(58, 58, 20, 20, 6));
}

void tallAndStackedTiles(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(22, 24, 26, 52, 6.5));
    t.accent().fill(p, EmblemPath::roundedRect(52, 24, 26, 24, 6.5));
    t.mid().fill(p, EmblemPath::roundedRect(52, 52, 26, 24, 6.5));
}

// Each card sits 6 further left and 10 lower than the one behind it, so a strip 10 high stays
// visible above the next card. The order from back to front must follow these offsets.
void stackedCards(QPainter &p, const Tone &t)
{
    t.primaryAlpha(0.26).fill(p, EmblemPath::roundedRect(33, 21, 46, 36, 8));
    t.mid().fill(p, EmblemPath::roundedRect(27, 31, 46, 36, 8));
    t.primary().fill(p, EmblemPath::roundedRect(21, 41, 46, 36, 8));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(29, 50, 18, 4.4, 2.2));
    t.cutout(0.7).fill(p, EmblemPath::roundedRect(29, 62, 32, 3.6, 1.8));
}

void bubbleOverMenu(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(22, 22, 56, 22, 11));
    t.cutout(1).fill(p, EmblemPath::disc(37, 33, 6.8));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(50, 33, 6.8));
    t.cutout(1).fill(p, EmblemPath::disc(63, 33, 6.8));
    // The tail starts at y 43, one unit above the bubble's lower edge at 44, so no seam opens
    // between the two.
    t.primary().fill(p, EmblemPath::polygon({{43, 43}, {57, 43}, {50, 51}}));
    t.mid().fill(p, EmblemPath::roundedRect(26, 59, 48, 6.5, 3.25));
    t.accent().fill(p, EmblemPath::roundedRect(26, 71, 28, 4.5, 2.25));
}

void screenWithNotch(QPainter &p, const Tone &t)
{
    const QPainterPath screen = EmblemPath::roundedRect(21, 24, 58, 44, 8);
    t.soft().fill(p, screen);
    t.primary().stroke(p, screen, 3.2);
    // The notch's top of 22.4 is the outer edge of the screen's outline: 24 less half of the 3.2
    // stroke. A change of that stroke width needs a matching change here. The disc and the bar
    // inside share the notch's middle, 22.4 + 6.25 = 28.65.
    t.primary().fill(p, EmblemPath::roundedRect(34, 22.4, 32, 12.5, 4));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(58.5, 28.65, 5.2));
    t.cutout(0.85).fill(p, EmblemPath::roundedRect(39.5, 26.95, 10.5, 3.4, 1.7));
    t.mid().fill(p, EmblemPath::roundedRect(35, 73, 30, 4.2, 2.1));
}

void stopwatch(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(43, 20, 14, 5.5, 2));
    const QPainterPath dial = EmblemPath::disc(50, 53, 46);
    t.soft().fill(p, dial);
    t.mid().stroke(p, dial, 4.8);
    // The radius of 23 is half the dial's diameter of 46, so this arc lies right on the rim. It is
    // slightly wider than the rim's stroke, 5.2 against 4.8, and so covers it from the top (-90)
    // clockwise to 35, a sweep of 125 degrees.
    t.accentOrPrimary().stroke(p, EmblemPath::arc(50, 53, 23, -90, 35), 5.2);
    t.primary().stroke(p, EmblemPath::polyline({{50, 53}, {50, 39}}), 3.8);
    t.primary().stroke(p, EmblemPath::polyline({{50, 53}, {60, 58}}), 3.6);
    t.accent().fill(p, EmblemPath::disc(50, 53, 7));
}

void checklistWithBadge(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(30, 19, 48, 50, 8));
    const QPainterPath front = EmblemPath::roundedRect(22, 26, 48, 50, 8);
    gap(p, t, front, 1);
    t.primary().fill(p, front);
    // The line lengths shrink to leave room for the badge. The third line runs from x 38 to 51,
    // while the badge's left edge is at 66 - 12.2 = 53.8.
    const struct {
        Paint bullet;
        qreal length;
        Paint line;
    } rows[] = {
        {t.onPrimaryAccent(), 23, t.cutout(0.88)},
        {t.cutout(0.75), 19, t.cutout(0.72)},
        {t.cutout(0.55), 13, t.cutout(0.55)},
    };
    // The rows are centred on y 37, 49 and 61. Subtracting 2.1, half the bar height, puts each
    // line level with its bullet.
    qreal y = 37;
    for (const auto &row : rows) {
        row.bullet.fill(p, EmblemPath::disc(31, y, 6.8));
        row.line.fill(p, EmblemPath::roundedRect(38, y - 2.1, row.length, 4.2, 2.1));
        y += 12;
    }
    const QPainterPath badge = EmblemPath::disc(66, 66, 24.4);
    gap(p, t, badge, 2.3);
    t.accent().fill(p, badge);
    t.cutout(1).stroke(p, EmblemPath::polyline({{60, 66}, {64.2, 70.2}, {72, 62.4}}), 3.4);
}

void steamingCup(QPainter &p, const Tone &t)
{
    // Each wisp bends into an S: the first control point pulls 3.5 to the left and the second 3.5
    // to the right, while both ends stay on the same x. The middle wisp at 45 is centred over the
    // cup, which spans 24 to 66.
    for (const qreal x : {36.0, 45.0, 54.0})
        t.accent().stroke(p, EmblemPath::curve({x, 35}, {x - 3.5, 31}, {x + 3.5, 26.5}, {x, 22.5}), 3.6);
    // The handle is a full rounded ring whose left part lies under the cup. Only the loop beyond x
    // 66 shows, which requires the cup to be painted after it.
    t.primary().stroke(p, EmblemPath::roundedRect(59, 45, 13, 16, 6), 4.2);
    t.primary().fill(p, EmblemPath::roundedRect(24, 40, 42, 29, 9));
    t.mid().fill(p, EmblemPath::roundedRect(21, 72, 50, 5.2, 2.6));
}

// The knobs sit one end radius, 10, in from the track ends: 77 - 10 = 67 for the switch that is on
// and 23 + 10 = 33 for the one that is off. The off state is shown by the fainter track and the
// missing accent dot.
void toggleSwitches(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(23, 26, 54, 20, 10));
    t.cutout(1).fill(p, EmblemPath::disc(67, 36, 14.4));
    t.accent().fill(p, EmblemPath::disc(67, 36, 6.4));
    t.primaryAlpha(0.32).fill(p, EmblemPath::roundedRect(23, 54, 54, 20, 10));
    t.cutout(1).fill(p, EmblemPath::disc(33, 64, 14.4));
}

void crossedTools(QPainter &p, const Tone &t)
{
    t.accent().stroke(p, EmblemPath::polyline({{29, 29}, {71, 71}}), 6.5);
    t.accent().fill(p, EmblemPath::disc(29, 29, 11));
    // Clears the first shaft around the crossing, so the second lies in a band of its own.
    t.cutout(1).stroke(p, EmblemPath::polyline({{44, 56}, {56, 44}}), 11);
    t.primary().stroke(p, EmblemPath::polyline({{29, 71}, {66, 34}}), 7.8);
    t.primary().fill(p, EmblemPath::disc(67, 33, 21));
    // The jaw is cut in a turned coordinate system whose origin is the head's centre and whose x
    // axis points to the upper right. The slot is 12 long and the head's radius is 10.5, so it
    // breaks through the edge and leaves the jaw open. Without the restore, the shift and rotation
    // would carry over to later painting.
    p.save();
    p.translate(67, 33);
    p.rotate(-45);
    t.cutout(1).fill(p, EmblemPath::roundedRect(0, -4.2, 12, 8.4, 2));
    p.restore();
}

// The arc covers 284 degrees from -42 to 242 and leaves an opening of 76 degrees at the top, into
// which the arrowhead points.
void circularArrowAroundUpArrow(QPainter &p, const Tone &t)
{
    t.primary().stroke(p, EmblemPath::arc(50, 50, 24, -42, 242), 5.2);
    // The arrowhead at the arc's upper-right end, pointing on along the circle.
    const qreal a = qDegreesToRadians(-42.0);
    // With a radius of 24 and an angle of -42 degrees this point is about (67.8, 33.9). The radius
    // and the angle repeat those of the arc, so change them together or the head comes off the
    // line. The tip lies 8.5 further along the circle, near (62.2, 27.6).
    const QPointF end(50 + 24 * qCos(a), 50 + 24 * qSin(a));
    const QPointF outward(qCos(a), qSin(a));
    const QPointF along(qSin(a), -qCos(a));
    t.primary().fill(p, EmblemPath::polygon({end + 6.5 * outward, end + 8.5 * along, end - 6.5 * outward}));
    t.accent().stroke(p, EmblemPath::polyline({{50, 62}, {50, 39}}), 5);
    t.accent().stroke(p, EmblemPath::polyline({{42, 47}, {50, 39}, {58, 47}}), 5);
}

void zippedArchive(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(23, 22, 54, 15, 5));
    t.mid().fill(p, EmblemPath::roundedRect(23, 42.5, 54, 15, 5));
    t.primary().fill(p, EmblemPath::roundedRect(23, 63, 54, 15, 5));
    // The cleared strip runs from y 21 to 79, one unit beyond the bands at both ends, so it splits
    // them completely. It leaves 2.5 on either side of the accent strip.
    gap(p, t, EmblemPath::roundedRect(40.5, 21, 19, 58, 5));
    t.accent().fill(p, EmblemPath::roundedRect(43, 22, 14, 56, 4));
    t.cutout(1).fill(p, EmblemPath::roundedRect(46.5, 48, 7, 11, 2.5));
}

// Spokes run from centre to centre, so the nodes and the hub have to follow to cover their ends.
// The angle starts at -90, which puts node 0 at the top at (50, 26.5), and goes on clockwise in
// steps of 60; even nodes are primary and odd ones accent.
void hubWithNodes(QPainter &p, const Tone &t)
{
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + 60 * i);
        t.mid().stroke(p, EmblemPath::polyline({{50, 50}, {50 + 23.5 * qCos(a), 50 + 23.5 * qSin(a)}}), 3);
    }
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + 60 * i);
        (i % 2 == 0 ? t.primary() : t.accent()).fill(p, EmblemPath::disc(50 + 23.5 * qCos(a), 50 + 23.5 * qSin(a), 11));
    }
    t.primary().fill(p, EmblemPath::disc(50, 50, 19));
    t.cutout(1).fill(p, EmblemPath::disc(50, 50, 7.6));
}

// The letter reaches down to y 40 and the envelope begins at 38, so the letter's lower edge is
// tucked behind it. The gap sits between the two fills so that it parts them without touching the
// envelope.
void envelopeWithLetter(QPainter &p, const Tone &t)
{
    accentOrMid(t).fill(p, EmblemPath::roundedRect(30, 20, 40, 20, 4));
    const QPainterPath envelope = EmblemPath::roundedRect(22, 38, 56, 40, 8);
    gap(p, t, envelope, 2);
    t.primary().fill(p, envelope);
    t.cutout(1).stroke(p, EmblemPath::polyline({{29, 45}, {50, 60}, {71, 45}}), 3.6);
}

void spreadsheet(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(22, 24.5, 56, 13, 5));
    t.mid().fill(p, EmblemPath::roundedRect(22, 41.5, 26, 15, 4.5));
    t.accent().fill(p, EmblemPath::roundedRect(52, 41.5, 26, 15, 4.5));
    t.primaryAlpha(0.28).fill(p, EmblemPath::roundedRect(22, 60.5, 26, 15, 4.5));
    t.mid().fill(p, EmblemPath::roundedRect(52, 60.5, 26, 15, 4.5));
}

void twoPaneFolder(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(22, 22, 24, 16, 5));
    t.mid().fill(p, EmblemPath::roundedRect(22, 28, 56, 14, 5));
    t.primary().fill(p, EmblemPath::roundedRect(22, 38, 26.5, 38, 6));
    t.primaryAlpha(0.75).fill(p, EmblemPath::roundedRect(51.5, 38, 26.5, 38, 6));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(56.5, 46, 16.5, 4.2, 2.1));
    t.cutout(0.7).fill(p, EmblemPath::roundedRect(56.5, 55, 12, 3.8, 1.9));
}

void chatBubbles(QPainter &p, const Tone &t)
{
    // Each bubble is one shape: its body united with its tail.
    t.mid().fill(p, EmblemPath::roundedRect(36, 22, 40, 30, 11).united(EmblemPath::polygon({{62, 50}, {74, 59}, {70, 45}})));
    // Uniting the tail with the body gives the gap a single outline to follow, so the separation
    // runs round the tail too.
    const QPainterPath front = EmblemPath::roundedRect(22, 38, 44, 32, 11).united(EmblemPath::polygon({{28, 66}, {24, 77}, {38, 68}}));
    gap(p, t, front, 2);
    t.primary().fill(p, front);
    t.cutout(0.88).fill(p, EmblemPath::disc(33, 54, 6.8));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(44, 54, 6.8));
    t.cutout(0.88).fill(p, EmblemPath::disc(55, 54, 6.8));
    const QPainterPath dot = EmblemPath::disc(72, 26, 14);
    gap(p, t, dot, 2.2);
    t.accent().fill(p, dot);
}

// The text bars stay clear of the badge, whose top and left edges are both at 55: the third bar
// ends at y 53.8, and the last one, beside the badge, stops at x 48.
void documentWithCheck(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(30, 19, 46, 57, 8));
    const QPainterPath front = EmblemPath::roundedRect(23, 24, 46, 57, 8);
    gap(p, t, front, 2);
    t.primary().fill(p, front);
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(30, 32, 28, 4.5, 2.25));
    t.cutout(0.84).fill(p, EmblemPath::roundedRect(30, 42, 32, 3.8, 1.9));
    t.cutout(0.72).fill(p, EmblemPath::roundedRect(30, 50, 26, 3.8, 1.9));
    t.cutout(0.6).fill(p, EmblemPath::roundedRect(30, 58, 18, 3.8, 1.9));
    const QPainterPath badge = EmblemPath::disc(67, 67, 24);
    gap(p, t, badge, 2.5);
    t.accent().fill(p, badge);
    t.cutout(1).stroke(p, EmblemPath::polyline({{61.5, 67}, {65.5, 71}, {72.5, 63.5}}), 3.3);
}

void picturesWithListBadge(QPainter &p, const Tone &t)
{
    t.primaryAlpha(0.3).fill(p, EmblemPath::roundedRect(35, 19, 44, 48, 7));
    t.mid().fill(p, EmblemPath::roundedRect(29, 25, 44, 48, 7));
    const QPainterPath front = EmblemPath::roundedRect(23, 31, 44, 48, 7);
    gap(p, t, front, 2);
    t.primary().fill(p, front);
    t.onPrimaryAccent().fill(p, EmblemPath::disc(34, 42, 8));
    t.cutout(0.84).fill(p, EmblemPath::polygon({{28, 72}, {40, 53}, {48, 64}, {53, 58}, {62, 72}}));
    // The badge must come after the mountains, because their right foot at (62, 72) lies within
    // its radius of 11.2 around (69, 69) and is meant to disappear beneath it.
    const QPainterPath badge = EmblemPath::disc(69, 69, 22.4);
    gap(p, t, badge, 2.3);
    t.accent().fill(p, badge);
    t.cutout(1).fill(p, EmblemPath::roundedRect(63.5, 63.5, 11, 2.5, 1.25));
    t.cutout(0.88).fill(p, EmblemPath::roundedRect(63.5, 67.75, 8.5, 2.5, 1.25));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(63.5, 72, 11, 2.5, 1.25));
}

// This product: three rounded squares stacked diagonally, the front one with two upright
// bars, and a round badge with a plus.
void parvel(QPainter &p, const Tone &t)
{
    // The two lower squares are each preceded by a gap 2 larger on every side, for example 26.5
    // and 46 against 28.5 and 42. The badge is handled alike with a margin of 2.4, and its gap,
    // disc and plus bars all share the centre (70, 70).
    t.primaryAlpha(0.28).fill(p, EmblemPath::roundedRect(37, 17, 42, 42, 10.5));
    gap(p, t, EmblemPath::roundedRect(26.5, 26.5, 46, 46, 12));
    t.mid().fill(p, EmblemPath::roundedRect(28.5, 28.5, 42, 42, 10.5));
    gap(p, t, EmblemPath::roundedRect(17.5, 37.5, 46, 46, 12));
    t.primary().fill(p, EmblemPath::roundedRect(19.5, 39.5, 42, 42, 10.5));
    t.cutout(0.86).fill(p, EmblemPath::roundedRect(27.5, 48, 11.5, 24, 3.4));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(42, 48, 11.5, 24, 3.4));
    gap(p, t, EmblemPath::ellipseIn(56.2, 56.2, 27.6, 27.6));
    t.accent().fill(p, EmblemPath::ellipseIn(58.6, 58.6, 22.8, 22.8));
    t.cutout(1).fill(p, EmblemPath::roundedRect(64.2, 68.4, 11.6, 3.2, 1.6));
    t.cutout(1).fill(p, EmblemPath::roundedRect(68.4, 64.2, 3.2, 11.6, 1.6));
}

using Routine = void (*)(QPainter &, const Tone &);
// The position in this list is the case index, so dashboard is 0, magnifier is 10 and parvel is
// 30. Inserting or reordering entries gives other apps the wrong emblem. The size is spelled out,
// and a list with fewer entries would still compile and leave null pointers at the end.
constexpr std::array<Routine, 31> kProductivityRoutines{
    dashboard, sheetsWithArrowBadge, lensWithStroke, stackedTrays, fieldAboveRows,
    boxIntoTray, launcherGrid, clipboard, notepad, noteWithPlusBadge,
    magnifier, branchingNode, tallAndStackedTiles, stackedCards, bubbleOverMenu,
    screenWithNotch, stopwatch, checklistWithBadge, steamingCup, toggleSwitches,
    crossedTools, circularArrowAroundUpArrow, zippedArchive, hubWithNodes, envelopeWithLetter,
    spreadsheet, twoPaneFolder, chatBubbles, documentWithCheck, picturesWithListBadge,
    parvel,
};

} // namespace

bool VantoEmblemArtworkProductivity::draw(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone)
{
    const int index = int(identity.value());
    // The check has to come before the lookup because operator[] on std::array does not test its
    // index, and a negative value cast to size_t would become huge. Index 30 still passes; 31
    // returns false with nothing painted.
    if (index < 0 || index >= int(kProductivityRoutines.size()))
        return false;
    kProductivityRoutines[size_t(index)](painter, tone);
    return true;
}
