/*
 * Paints the 33 system and network emblems for case indexes 49 to 81. The draw function subtracts
 * the group's first index, rejects what falls outside the table and calls the routine in that slot
 * with the painter and the tone. The routines keep no state and build their pictures back to
 * front, so cutouts and gaps have to stand between what they clear and what lies above. Several
 * share a base: some shields fill the outline built here, others start from a split shield, and
 * one screen starts from a display frame, both drawn by VantoFlatDraw. A few choose other paints
 * for the white glass tone.
 */
#include "VantoKit/Emblems/VantoEmblemArtworkSystemNet.h"

#include "VantoKit/Emblems/EmblemPath.h"
#include "VantoKit/Emblems/VantoFlatDraw.h"

#include <QPainter>

#include <array>

namespace {

using Tone = VantoEmblemTone;
using Paint = VantoFlatPaint;

// Filled by indexes 63, 74, 80 and 81; not the split shield.
QPainterPath shieldOutline()
{
    // Only the upper right edge comes from the polyline. The two curves run down to the point at
    // (50, 76.5) and up the left side, and closing the path draws the upper left edge back to (50,
    // 22.5). The sides mirror each other about x 50, as 73 and 27 or 65.8 and 34.2 show, so edit
    // them in pairs.
    QPainterPath path = EmblemPath::polyline({{50, 22.5}, {73, 31.2}});
    path.cubicTo(73, 49.6, 65.8, 65.8, 50, 76.5);
    path.cubicTo(34.2, 65.8, 27, 49.6, 27, 31.2);
    path.closeSubpath();
    return path;
}

// Arc angles run clockwise from the right. The primary part covers 45 to 280 and the accent part
// -50 to 20, which leaves breaks of 25 degrees at the lower right and 30 near the top.
void brokenRingWithSparkle(QPainter &p, const Tone &t)
{
    t.primary().stroke(p, EmblemPath::arc(50, 50, 24, 45, 280), 5.5);
    t.accent().stroke(p, EmblemPath::arc(50, 50, 24, -50, 20), 5.5);
    t.primary().fill(p, EmblemPath::polygon({{50, 39}, {61, 50}, {50, 61}, {39, 50}}));
    t.cutout(1).fill(p, EmblemPath::polygon({{50, 45.2}, {54.8, 50}, {50, 54.8}, {45.2, 50}}));
}

void chipWithPins(QPainter &p, const Tone &t)
{
    // One loop value serves as x for the top and bottom pins and as y for the left and right ones,
    // giving twelve pins in three passes. This works because the chip is square and centred. The
    // pins end on its edges at 30 and 70, and the body is painted over them afterwards.
    for (const qreal x : {38.0, 50.0, 62.0}) {
        t.mid().stroke(p, EmblemPath::polyline({{x, 22}, {x, 30}}), 3.8);
        t.mid().stroke(p, EmblemPath::polyline({{x, 70}, {x, 78}}), 3.8);
        t.mid().stroke(p, EmblemPath::polyline({{22, x}, {30, x}}), 3.8);
        t.mid().stroke(p, EmblemPath::polyline({{70, x}, {78, x}}), 3.8);
    }
    t.primary().fill(p, EmblemPath::roundedRect(30, 30, 40, 40, 8));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(40.5, 40.5, 19, 19, 4.5));
}

void ringedHeartbeat(QPainter &p, const Tone &t)
{
    const QPainterPath ring = EmblemPath::disc(50, 50, 51);
    t.soft().fill(p, ring);
    t.primary().stroke(p, ring, 4.2);
    t.primary().stroke(p, EmblemPath::polyline({{27, 52}, {37, 52}, {43, 36}, {51, 63}, {57, 45}, {62, 52}, {73, 52}}), 4);
    // The dot sits on the peak of the trace, its third point. Moving that point means moving the
    // dot as well.
    t.accent().fill(p, EmblemPath::disc(43, 36, 6.4));
}

void octagonWithCross(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::polygon({{39, 23}, {61, 23}, {77, 39}, {77, 61}, {61, 77}, {39, 77}, {23, 61}, {23, 39}}));
    t.cutout(1).stroke(p, EmblemPath::polyline({{40, 40}, {60, 60}}), 5.8);
    t.cutout(1).stroke(p, EmblemPath::polyline({{60, 40}, {40, 60}}), 5.8);
}

void batteryWithBolt(QPainter &p, const Tone &t)
{
    const QPainterPath body = EmblemPath::roundedRect(21, 33, 52, 34, 8);
    t.soft().fill(p, body);
    t.primary().stroke(p, body, 3.8);
    // The terminal begins at x 75, just beyond the outer edge of the body's outline at 73 + 1.9 =
    // 74.9. It shares the body's middle at y 50.
    t.primary().fill(p, EmblemPath::roundedRect(75, 43, 4.8, 14, 2.4));
    t.accentOrPrimary().fill(
        p, EmblemPath::polygon({{50, 36.5}, {39.5, 51.5}, {47.5, 51.5}, {44.5, 63.5}, {56.5, 48.5}, {48.5, 48.5}}));
}

// The gap is the front screen grown by 2 on each side and must fall between the two screens. The
// lens is centred on the front screen: 22 + 23 = 45 and 34 + 16 = 50. The bar below is centred on
// the same x.
void twoScreensWithLens(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(32, 23, 45, 31, 6.5));
    VantoFlatDraw::gap(p, t, EmblemPath::roundedRect(20, 32, 50, 36, 8));
    t.primary().fill(p, EmblemPath::roundedRect(22, 34, 46, 32, 7));
    t.cutout(1).fill(p, EmblemPath::disc(45, 50, 16.4));
    t.accent().fill(p, EmblemPath::disc(45, 50, 8.4));
    t.primaryAlpha(0.8).fill(p, EmblemPath::roundedRect(36, 71, 18, 4.4, 2.2));
}

void mouseWithSignal(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(31, 23, 32, 52, 16));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(44.5, 31, 5, 12, 2.5));
    t.cutout(0.5).stroke(p, EmblemPath::polyline({{31, 45}, {63, 45}}), 2.2);
    // Both signal arcs share a centre just right of the body's edge at x 63. Spanning 42 degrees
    // up and down, they open to the right, and even their ends stay clear of the body.
    t.accent().stroke(p, EmblemPath::arc(64, 49, 9, -42, 42), 3.4);
    t.mid().stroke(p, EmblemPath::arc(64, 49, 15, -42, 42), 3.4);
}

void fourTilesOneMarked(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(23, 23, 24.5, 24.5, 6.5));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(28, 28, 14.5, 3.2, 1.6));
    t.primaryAlpha(0.36).fill(p, EmblemPath::roundedRect(52.5, 23, 24.5, 24.5, 6.5));
    t.primaryAlpha(0.36).fill(p, EmblemPath::roundedRect(23, 52.5, 24.5, 24.5, 6.5));
    t.accentAlpha(0.95).fill(p, EmblemPath::roundedRect(52.5, 52.5, 24.5, 24.5, 6.5));
    t.cutout(0.65).fill(p, EmblemPath::disc(64.75, 64.75, 8));
}

// The frame goes first, as the arrows lie on it. Each shaft stops half a unit short of its arrow
// tip, 61 against 61.5 and 39 against 38.5, so that its end does not push out beyond the head.
void screenWithOpposedArrows(QPainter &p, const Tone &t)
{
    VantoFlatDraw::displayFrame(p, t);
    t.primary().stroke(p, EmblemPath::polyline({{34, 39.5}, {61, 39.5}}), 3.4);
    t.primary().stroke(p, EmblemPath::polyline({{55.5, 34.2}, {61.5, 39.5}, {55.5, 44.8}}), 3.4);
    t.accent().stroke(p, EmblemPath::polyline({{66, 50}, {39, 50}}), 3.4);
    t.accent().stroke(p, EmblemPath::polyline({{44.5, 44.7}, {38.5, 50}, {44.5, 55.3}}), 3.4);
}

// The outer arc reaches x 52 + 13.5 + 1.8 = 67.3 with its stroke, which leaves a little room
// before the bar at 70. A larger radius or a wider stroke would soon touch it.
void deviceSignalToBar(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(23, 26, 24, 48, 6.5));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(31, 31, 8, 2.6, 1.3));
    t.accent().stroke(p, EmblemPath::arc(52, 50, 7.5, -45, 45), 3.6);
    t.accent().stroke(p, EmblemPath::arc(52, 50, 13.5, -45, 45), 3.6);
    t.mid().fill(p, EmblemPath::roundedRect(70, 29, 8, 42, 4));
}

// The arcs share the centre (28, 72) with the dot and fill the upper right quarter, stopping 4
// degrees short of the vertical and the horizontal. Radii of 44, 30 and 16.5 keep them apart.
void arcsFromCorner(QPainter &p, const Tone &t)
{
    t.mid().stroke(p, EmblemPath::arc(28, 72, 44, -86, -4), 5);
    t.primary().stroke(p, EmblemPath::arc(28, 72, 30, -86, -4), 5.2);
    t.accent().stroke(p, EmblemPath::arc(28, 72, 16.5, -86, -4), 5.2);
    t.primary().fill(p, EmblemPath::disc(28, 72, 13));
}

void mastWithSignal(QPainter &p, const Tone &t)
{
    t.accent().stroke(p, EmblemPath::arc(50, 40, 13, -42, 42), 3.8);
    t.mid().stroke(p, EmblemPath::arc(50, 40, 22, -42, 42), 3.8);
    // The left arcs mirror the right ones: 138 to 222 is 180 plus or minus 42. A change to one
    // side's span needs the matching change here.
    t.accent().stroke(p, EmblemPath::arc(50, 40, 13, 138, 222), 3.8);
    t.mid().stroke(p, EmblemPath::arc(50, 40, 22, 138, 222), 3.8);
    t.accentOrPrimary().fill(p, EmblemPath::disc(50, 40, 11.6));
    t.primary().stroke(p, EmblemPath::polyline({{50, 46}, {50, 75}}), 5);
    t.primary().stroke(p, EmblemPath::polyline({{37, 75}, {63, 75}}), 5);
}

void shieldWithLinkedNodes(QPainter &p, const Tone &t)
{
    VantoFlatDraw::splitShield(p, t);
    t.cutout(1).stroke(p, EmblemPath::polyline({{38, 49}, {62, 49}}), 3.4);
    t.cutout(1).fill(p, EmblemPath::disc(38, 49, 9));
    t.cutout(1).fill(p, EmblemPath::disc(62, 49, 9));
    // The middle node first gets a cleared disc of 14.8 that also cuts across the link, then an
    // accent disc of 9.6. That leaves a ring 2.6 wide around the accent.
    t.cutout(1).fill(p, EmblemPath::disc(50, 49, 14.8));
    t.accent().fill(p, EmblemPath::disc(50, 49, 9.6));
}

void globeWithDiamond(QPainter &p, const Tone &t)
{
    const QPainterPath globe = EmblemPath::disc(47, 48, 45);
    t.soft().fill(p, globe);
    t.primary().stroke(p, globe, 3.8);
    t.primary().stroke(p, EmblemPath::polyline({{25, 48}, {69, 48}}), 2.8);
    // The ellipse is as tall as the globe's diameter of 45, so this meridian touches the rim at
    // top and bottom.
    t.primary().stroke(p, EmblemPath::ellipseIn(47 - 11, 48 - 22.5, 22, 45), 2.8);
    // The gap's corners lie 2 further out than the diamond's, 13.5 from the centre against 11.5.
    // Measured square to the slanted edges, the margin is only about 1.4.
    VantoFlatDraw::gap(p, t, EmblemPath::polygon({{66, 51.5}, {79.5, 65}, {66, 78.5}, {52.5, 65}}));
    t.accent().fill(p, EmblemPath::polygon({{66, 53.5}, {77.5, 65}, {66, 76.5}, {54.5, 65}}));
    t.cutout(1).fill(p, EmblemPath::disc(66, 65, 7.6));
}

// The disc diameters of 29 and 17 give ring radii of 14.5 and 8.5 around the dot, all centred on
// (50, 48).
void shieldWithRings(QPainter &p, const Tone &t)
{
    t.primary().fill(p, shieldOutline());
    t.cutout(0.7).stroke(p, EmblemPath::disc(50, 48, 29), 3);
    t.cutout(0.9).stroke(p, EmblemPath::disc(50, 48, 17), 3);
    t.onPrimaryAccent().fill(p, EmblemPath::disc(50, 48, 7.6));
}

void arrowDownToTray(QPainter &p, const Tone &t)
{
    t.accent().stroke(p, EmblemPath::polyline({{41, 27}, {50, 35}, {59, 27}}), 4.4);
    // The shaft starts at y 34, inside the accent chevron whose tip is at 35, so the two join
    // without a break. Being painted later, the shaft lies on top there.
    t.primary().stroke(p, EmblemPath::polyline({{50, 34}, {50, 59}}), 5.5);
    t.primary().stroke(p, EmblemPath::polyline({{37, 49}, {50, 61.5}, {63, 49}}), 5.5);
    t.mid().fill(p, EmblemPath::roundedRect(25, 69, 50, 6.2, 3.1));
}

// The two arrows are the same figure turned by half a circle about (50, 50): the point (41, 35)
// pairs with (59, 65), and (34.5, 55) with (65.5, 45). Adjusting one arrow calls for the same
// change, subtracted from 100, in the other.
void ringWithOpposedArrows(QPainter &p, const Tone &t)
{
    const QPainterPath ring = EmblemPath::disc(50, 50, 52);
    t.soft().fill(p, ring);
    t.primary().stroke(p, ring, 4);
    t.primary().stroke(p, EmblemPath::polyline({{41, 35}, {41, 61}}), 4.4);
    t.primary().stroke(p, EmblemPath::polyline({{34.5, 55}, {41, 62}, {47.5, 55}}), 4.4);
    t.accent().stroke(p, EmblemPath::polyline({{59, 65}, {59, 39}}), 4.4);
    t.accent().stroke(p, EmblemPath::polyline({{52.5, 45}, {59, 38}, {65.5, 45}}), 4.4);
}

void paperPlane(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::polygon({{22, 46}, {76, 24}, {47, 53}}));
    t.mid().fill(p, EmblemPath::polygon({{47, 53}, {76, 24}, {56, 76}}));
    // The fold runs along the edge shared by both wings. It ends at (74, 26), short of the nose at
    // (76, 24), so the tip stays whole.
    t.cutout(1).stroke(p, EmblemPath::polyline({{47, 53}, {74, 26}}), 2.2);
    t.accent().fill(p, EmblemPath::roundedRect(24, 63, 15, 4.4, 2.2));
    t.accent().fill(p, EmblemPath::roundedRect(24, 71, 10, 4.4, 2.2));
}

void promptWindow(QPainter &p, const Tone &t)
{
    const QPainterPath window = EmblemPath::roundedRect(21, 25, 58, 50, 11);
    t.soft().fill(p, window);
    t.stroke().stroke(p, window, 1.6);
    t.primary().fill(p, EmblemPath::polygon({{30, 40.5}, {34.4, 36.2}, {48.2, 50}, {34.4, 63.8}, {30, 59.5}, {39.5, 50}}));
    t.accent().fill(p, EmblemPath::roundedRect(50.5, 56.5, 18.5, 5.8, 2.9));
}

// The slabs are 14 high at a pitch of 19, which leaves 5 between them. The lowest carries an
// accent bar in place of the dot, centred like the dots on the slab's own middle: 67 + 2 = 62 + 7.
void stackedSlabs(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(25, 24, 50, 14, 7));
    t.mid().fill(p, EmblemPath::roundedRect(25, 43, 50, 14, 7));
    t.primary().fill(p, EmblemPath::roundedRect(25, 62, 50, 14, 7));
    t.cutout(1).fill(p, EmblemPath::disc(35, 31, 6));
    t.cutout(1).fill(p, EmblemPath::disc(35, 50, 6));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(32, 67, 14, 4, 2));
}

// From -135 to -45 the arcs open upwards over the units. The marks in both units sit on their
// middle lines, 38 + 8.25 = 46.25 and 58.5 + 8.25 = 66.75.
void rackUnitsWithSignal(QPainter &p, const Tone &t)
{
    t.accent().stroke(p, EmblemPath::arc(50, 35, 12, -135, -45), 3.6);
    t.mid().stroke(p, EmblemPath::arc(50, 35, 19, -135, -45), 3.2);
    t.primary().fill(p, EmblemPath::roundedRect(22, 38, 56, 16.5, 6));
    t.mid().fill(p, EmblemPath::roundedRect(22, 58.5, 56, 16.5, 6));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(32, 46.25, 6.4));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(42, 44.5, 26, 3.4, 1.7));
    t.cutout(1).fill(p, EmblemPath::disc(32, 66.75, 6.4));
    t.cutout(0.65).fill(p, EmblemPath::roundedRect(42, 65, 20, 3.4, 1.7));
}

void shieldWithKeyhole(QPainter &p, const Tone &t)
{
    VantoFlatDraw::splitShield(p, t);
    t.cutout(1).fill(p, EmblemPath::disc(50, 45, 14.4));
    // The slot starts at y 49, above the round hole's lower edge at 52.2, so both cutouts merge
    // into one keyhole. The accent disc has to follow, or the hole would erase it.
    t.cutout(1).fill(p, EmblemPath::polygon({{46.5, 49}, {53.5, 49}, {55, 61}, {45, 61}}));
    t.accent().fill(p, EmblemPath::disc(50, 45, 6.8));
}

void isometricBox(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::polygon({{50, 22.5}, {72.5, 35}, {50, 47}, {27.5, 35}}));
    // The faces need different shades to read as a solid. White glass separates them by the
    // opacity of the primary alone, 0.65 and 0.38, while the other tones give the right face the
    // accent. The faces stop at x 48 and 52, which leaves a split of 4 along the front edge.
    const Paint left = t.primaryAlpha(t.isWhiteGlass ? 0.65 : 0.72);
    left.fill(p, EmblemPath::polygon({{25.5, 38}, {48, 50.3}, {48, 75.5}, {25.5, 62.6}}));
    const Paint right = t.isWhiteGlass ? t.primaryAlpha(0.38) : t.accentAlpha(0.92);
    right.fill(p, EmblemPath::polygon({{74.5, 38}, {52, 50.3}, {52, 75.5}, {74.5, 62.6}}));
    t.cutout(0.65).stroke(p, EmblemPath::polyline({{57, 54}, {69, 47.4}}), 2.5);
    t.cutout(0.65).stroke(p, EmblemPath::polyline({{57, 62.5}, {69, 55.9}}), 2.5);
}

void driveWithEject(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(25, 22, 50, 56, 9));
    t.cutout(0.9).fill(p, EmblemPath::polygon({{50, 35}, {61, 47}, {39, 47}}));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(39, 51, 22, 4, 2));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(32, 64, 24, 4.5, 2.25));
    t.cutout(1).fill(p, EmblemPath::disc(64, 66.25, 5.6));
}

void branchGraph(QPainter &p, const Tone &t)
{
    t.primary().stroke(p, EmblemPath::polyline({{36, 30}, {36, 70}}), 5);
    // The branch begins at (36, 66) and ends at (64, 40), both inside discs of radius 7.5 drawn
    // later, so its ends do not show. The vertical control points let it leave the trunk and reach
    // the upper node upright.
    t.accent().stroke(p, EmblemPath::curve({36, 66}, {36, 48}, {64, 58}, {64, 40}), 5);
    const struct {
        QPointF centre;
        Paint paint;
    } nodes[] = {{{36, 29}, t.primary()}, {{36, 71}, t.primary()}, {{64, 38}, t.accent()}};
    // The hole is cut straight after its own disc is filled; done earlier, the fill would close it
    // again.
    for (const auto &node : nodes) {
        node.paint.fill(p, EmblemPath::disc(node.centre.x(), node.centre.y(), 15));
        t.cutout(1).fill(p, EmblemPath::disc(node.centre.x(), node.centre.y(), 6));
    }
}

void shieldWithBricks(QPainter &p, const Tone &t)
{
    t.primary().fill(p, shieldOutline());
    // Two horizontal joints at y 43 and 55 bound the middle course. Its upright joints are at 41
    // and 59 and the one above is at 50, so the bricks are staggered. The highlighted brick at 43
    // to 57 by 45 to 53 fits inside these lines with 2 to spare, measured from their centres.
    const std::array<std::array<QPointF, 2>, 5> lines{{
        {{{28, 43}, {72, 43}}}, {{{31, 55}, {69, 55}}}, {{{50, 30}, {50, 43}}}, {{{41, 43}, {41, 55}}}, {{{59, 43}, {59, 55}}},
    }};
    for (const auto &[from, to] : lines)
        t.cutout(1).stroke(p, EmblemPath::polyline({from, to}), 2.6);
    (t.isWhiteGlass ? Paint::cutout(0.5) : t.accent()).fill(p, EmblemPath::roundedRect(43, 45, 14, 8, 2));
}

// The base is painted first and reaches up behind the screen. After the gap, which ends at y 63,
// its lower part down to 75 remains visible below the screen.
void monitorWithChip(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(27, 55, 46, 20, 6.5));
    VantoFlatDraw::gap(p, t, EmblemPath::roundedRect(20, 23, 60, 40, 9));
    t.primary().fill(p, EmblemPath::roundedRect(22, 25, 56, 36, 8));
    t.cutout(1).fill(p, EmblemPath::roundedRect(41, 34, 18, 18, 4.5));
    t.accent().fill(p, EmblemPath::roundedRect(45.5, 38.5, 9, 9, 2.2));
}

// The rear handset overlaps the front one, and the gap, 2 larger on each side than the front body,
// parts them. The round mark is centred on the front body, 25 + 16 = 41 and 24 + 26 = 50.
void twoHandsets(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(45, 28, 30, 48, 7));
    VantoFlatDraw::gap(p, t, EmblemPath::roundedRect(23, 22, 36, 56, 8.5));
    t.primary().fill(p, EmblemPath::roundedRect(25, 24, 32, 52, 7.5));
    t.cutout(0.75).fill(p, EmblemPath::roundedRect(35, 29.5, 12, 2.8, 1.4));
    t.cutout(1).fill(p, EmblemPath::disc(41, 50, 16.4));
    t.accent().fill(p, EmblemPath::disc(41, 50, 8.8));
}

void lifebuoy(QPainter &p, const Tone &t)
{
    t.primary().stroke(p, EmblemPath::disc(50, 50, 43), 10.5);
    const Paint band = t.isWhiteGlass ? Paint::cutout(0.62) : t.accent();
    // The arc radius of 21.5 is half the ring's diameter of 43, so the bands lie on the ring. At
    // 11 against 10.5 they overlap its edges by 0.25 on both sides. Each spans 24 degrees around
    // the top, bottom, right or left. The loop takes its element type from the first pair, so that
    // one must name std::pair.
    for (const auto &[from, to] : {std::pair{-102.0, -78.0}, {78.0, 102.0}, {-12.0, 12.0}, {168.0, 192.0}})
        band.stroke(p, EmblemPath::arc(50, 50, 21.5, from, to), 11);
}

// The pulse runs from x 30 to 70 and crosses the fainter ring, whose radius is 14.5. It is drawn
// after the ring so that the stronger line stays on top.
void driveWithPulse(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(23, 22, 54, 56, 10));
    t.cutout(0.42).stroke(p, EmblemPath::disc(50, 44.5, 29), 3);
    t.cutout(1).stroke(p, EmblemPath::polyline({{30, 45}, {39.5, 45}, {44.5, 34.5}, {51.5, 54.5}, {56.5, 41}, {60.5, 45}, {70, 45}}), 3.5);
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(31, 65.5, 25, 4.5, 2.25));
    t.cutout(1).fill(p, EmblemPath::disc(65, 67.75, 6));
}

void shieldWithDiamond(QPainter &p, const Tone &t)
{
    VantoFlatDraw::splitShield(p, t);
    t.onPrimaryAccent().fill(p, EmblemPath::polygon({{50, 39.5}, {58, 48.5}, {50, 57.5}, {42, 48.5}}));
}

void shieldWithClock(QPainter &p, const Tone &t)
{
    t.primary().fill(p, shieldOutline());
    t.cutout(0.92).stroke(p, EmblemPath::arc(50, 49, 12.5, -50, 225), 3.4);
    // This triangle is the arrowhead at the arc's 225 degree end, near (41.2, 40.2). It is placed
    // by hand, so a new radius or end angle means new corners here.
    t.cutout(0.92).fill(p, EmblemPath::polygon({{37, 43}, {44.5, 36.5}, {45, 44.5}}));
    // Both hands are one path bent at (50, 49.5), and the accent hub painted last covers the bend.
    t.cutout(1).stroke(p, EmblemPath::polyline({{50, 41.5}, {50, 49.5}, {56.5, 53}}), 3.4);
    t.accent().fill(p, EmblemPath::disc(50, 49.5, 5.6));
}

void shieldWithGauge(QPainter &p, const Tone &t)
{
    t.primary().fill(p, shieldOutline());
    t.cutout(0.95).stroke(p, EmblemPath::arc(50, 48.5, 13.5, 0, 270), 2.8);
    // The main ring stops at 270 and leaves the upper right quarter open. This arc fills it from
    // -82 to -8, so 8 degrees stay free at either end.
    t.onPrimaryAccent().stroke(p, EmblemPath::arc(50, 48.5, 13.5, -82, -8), 3.6);
    // The ticks run from 10.5 to 16.5 out from the centre (50, 48.5) and so straddle the ring at
    // 13.5. For the top tick that is 48.5 - 16.5 = 32 to 48.5 - 10.5 = 38.
    for (const auto &[from, to] : {std::pair<QPointF, QPointF>{{50, 32}, {50, 38}},
                                   {{50, 59}, {50, 65}},
                                   {{33.5, 48.5}, {39.5, 48.5}},
                                   {{60.5, 48.5}, {66.5, 48.5}}})
        t.cutout(1).stroke(p, EmblemPath::polyline({from, to}), 2.5);
    // The needle rises at 45 degrees into the middle of the accent quarter and is about 11.6 long.
    // The hub discs follow to cover its inner end.
    t.cutout(1).stroke(p, EmblemPath::polyline({{50, 48.5}, {58.2, 40.3}}), 3.2);
    t.cutout(1).fill(p, EmblemPath::disc(50, 48.5, 10.4));
    t.accentOrPrimary().fill(p, EmblemPath::disc(50, 48.5, 5.4));
}

using Routine = void (*)(QPainter &, const Tone &);
// Must match the case index of the first table entry. Together with the order below it fixes which
// app gets which emblem: slot 0 is case 49, slot 14 is case 63 and slot 32 is case 81.
constexpr int kFirstSystemNet = 49;
constexpr std::array<Routine, 33> kSystemNetRoutines{
    brokenRingWithSparkle, chipWithPins, ringedHeartbeat, octagonWithCross, batteryWithBolt,
    twoScreensWithLens, mouseWithSignal, fourTilesOneMarked, screenWithOpposedArrows, deviceSignalToBar,
    arcsFromCorner, mastWithSignal, shieldWithLinkedNodes, globeWithDiamond, shieldWithRings,
    arrowDownToTray, ringWithOpposedArrows, paperPlane, promptWindow, stackedSlabs,
    rackUnitsWithSignal, shieldWithKeyhole, isometricBox, driveWithEject, branchGraph,
    shieldWithBricks, monitorWithChip, twoHandsets, lifebuoy, driveWithPulse,
    shieldWithDiamond, shieldWithClock, shieldWithGauge,
};

} // namespace

bool VantoEmblemArtworkSystemNet::draw(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone)
{
    // Cases below the group turn negative here, for example 48 becomes -1, and the lower bound
    // rejects them. Case 81 gives 32, the last slot, and 82 gives 33, which fails the upper bound.
    // The test must come before the lookup, since operator[] on std::array checks nothing.
    const int index = int(identity.value()) - kFirstSystemNet;
    if (index < 0 || index >= int(kSystemNetRoutines.size()))
        return false;
    kSystemNetRoutines[size_t(index)](painter, tone);
    return true;
}
