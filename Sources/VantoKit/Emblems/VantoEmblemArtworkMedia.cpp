/*
 * Paints a group of emblems with flat shapes on the 100 by 100 canvas. draw() turns an identity
 * into an index of kMediaRoutines and runs the routine found there, which takes its paints from
 * the tone and its paths from EmblemPath. Shapes are painted back to front, so the order of calls
 * within a routine is part of the picture. The cube and the screen set also need two extra shades,
 * which shades() derives from the primary colour unless the tone is white glass.
 */
#include "VantoKit/Emblems/VantoEmblemArtworkMedia.h"

#include "VantoKit/Emblems/EmblemPath.h"
#include "VantoKit/Emblems/VantoFlatDraw.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>

namespace {

using Tone = VantoEmblemTone;
using Paint = VantoFlatPaint;

// The two flat shades of the cube and of the screen set, made from the primary colour: fixed
// colours for a light primary, else the primary mixed with the light colour.
struct ShadeRule {
    std::array<qreal, 3> fallback;   // components when the colour has none
    QColor lightShade1, lightShade2; // for a primary of luminance above 0.72
    qreal mix1, mix2;                // the primary's share in each mixed shade
};

// Weighs the primary's brightness, then either returns the rule's fixed pair or blends the primary
// towards the light colour. Pure yellow has luminance 0.299 + 0.587 = 0.886 and gets the fixed
// pair; pure green, at 0.587, is blended.
std::array<Paint, 2> shades(const Tone &tone, const ShadeRule &rule)
{
    std::array<qreal, 3> rgb = rule.fallback;
    if (tone.primaryColor.isValid()) {
        const QColor srgb = tone.primaryColor.toRgb();
        rgb = {srgb.redF(), srgb.greenF(), srgb.blueF()};
    }
    const qreal luminance = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    if (luminance > 0.72)
        return {Paint::color(rule.lightShade1), Paint::color(rule.lightShade2)};
    const QColor light = Tone::lightColor();
    // A larger share stays closer to the primary: 0.6 keeps 60 percent of each component and takes
    // 40 percent from the light colour.
    const auto mixed = [&](qreal share) {
        return Paint::color(QColor::fromRgbF(float(share * rgb[0] + (1 - share) * light.redF()),
                                             float(share * rgb[1] + (1 - share) * light.greenF()),
                                             float(share * rgb[2] + (1 - share) * light.blueF())));
    };
    return {mixed(rule.mix1), mixed(rule.mix2)};
}

// The two peaks stand on the same line, y = 69, and overlap between x = 47 and 57, where the
// second is painted over the first.
void landscapePicture(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(22, 25, 56, 50, 9));
    t.cutout(0.88).fill(p, EmblemPath::polygon({{28, 69}, {44, 46}, {57, 69}}));
    t.cutout(0.54).fill(p, EmblemPath::polygon({{47, 69}, {60, 52}, {72, 69}}));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(63, 38, 11.6));
}

void viewfinder(QPainter &p, const Tone &t)
{
    // Each bracket is one polyline through its corner, with arms 13 units long, so the corner is a
    // proper join and not two loose ends.
    t.primary().stroke(p, EmblemPath::polyline({{24, 37}, {24, 24}, {37, 24}}), 4.6);
    t.primary().stroke(p, EmblemPath::polyline({{63, 24}, {76, 24}, {76, 37}}), 4.6);
    t.primary().stroke(p, EmblemPath::polyline({{76, 63}, {76, 76}, {63, 76}}), 4.6);
    t.primary().stroke(p, EmblemPath::polyline({{37, 76}, {24, 76}, {24, 63}}), 4.6);
    t.mid().fill(p, EmblemPath::disc(50, 50, 28));
    t.accentOrPrimary().fill(p, EmblemPath::disc(50, 50, 15));
}

void apertureLens(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::disc(50, 50, 52));
    // Six blade lines, 60 degrees apart, each run outward while turning 48 degrees, which gives
    // the slant. The first goes from (60.5, 50) to about (67.06, 68.95); its outer radius of 25.5
    // stays just inside the lens radius of 26.
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(60.0 * i);
        const qreal b = a + qDegreesToRadians(48.0);
        const QPointF from(50 + 10.5 * qCos(a), 50 + 10.5 * qSin(a));
        const QPointF to(50 + 25.5 * qCos(b), 50 + 25.5 * qSin(b));
        t.cutout(1).stroke(p, EmblemPath::polyline({from, to}), 2.6);
    }
    // Its radius of 10.5 is where the blade lines begin, so it has to follow them to tidy their
    // inner ends.
    t.cutout(1).fill(p, EmblemPath::disc(50, 50, 21));
    t.accent().fill(p, EmblemPath::disc(50, 50, 13));
}

void timelineClips(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(21, 31, 21, 11, 3.4));
    t.primaryAlpha(0.38).fill(p, EmblemPath::roundedRect(50, 31, 29, 11, 3.4));
    t.primaryAlpha(0.32).fill(p, EmblemPath::roundedRect(21, 46.5, 21, 11, 3.4));
    t.primary().fill(p, EmblemPath::roundedRect(50, 46.5, 29, 11, 3.4));
    t.primaryAlpha(0.24).fill(p, EmblemPath::roundedRect(28, 62, 44, 8, 3));
    // The playhead, centred on x = 46, runs through the gap between the clip columns (42 to 50)
    // and crosses the lower bar, so it is painted after them.
    t.accentOrPrimary().fill(p, EmblemPath::roundedRect(44.5, 26.5, 3, 48, 1.5));
    t.accentOrPrimary().fill(p, EmblemPath::polygon({{40.6, 22.5}, {51.4, 22.5}, {46, 29.8}}));
}

void playerScreen(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(21, 26, 58, 48, 9));
    t.cutout(1).fill(p, EmblemPath::polygon({{43, 38}, {62, 48.5}, {43, 59}}));
    t.cutout(0.45).fill(p, EmblemPath::roundedRect(29, 65, 42, 3.6, 1.8));
    // Lies on the track just painted and fills 22 of its 42 units, a little over half.
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(29, 65, 22, 3.6, 1.8));
}

void circularArrowsWithDiamond(QPainter &p, const Tone &t)
{
    t.primary().stroke(p, EmblemPath::arc(50, 50, 24, -145, -20), 5);
    t.primary().fill(p, EmblemPath::polygon({{74, 34}, {73, 47}, {62, 41}}));
    // This arc and its arrowhead are the first pair turned by 180 degrees about (50, 50): -145
    // becomes 35, and the tip (62, 41) becomes (38, 59). Change both pairs together to keep the
    // symmetry.
    t.mid().stroke(p, EmblemPath::arc(50, 50, 24, 35, 160), 5);
    t.mid().fill(p, EmblemPath::polygon({{26, 66}, {27, 53}, {38, 59}}));
    t.accent().fill(p, EmblemPath::polygon({{50, 40.5}, {59.5, 50}, {50, 59.5}, {40.5, 50}}));
}

void sheetWithLines(QPainter &p, const Tone &t)
{
    // The sheet goes first because the text lines are cut into it.
    VantoFlatDraw::foldedSheet(p, t);
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(35, 47.5, 22, 4.2, 2.1));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(35, 56, 30, 4.2, 2.1));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(35, 64.5, 17, 4.2, 2.1));
}

void openBook(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(22, 27, 26, 46, 6));
    t.mid().fill(p, EmblemPath::roundedRect(52, 27, 26, 46, 6));
    t.cutout(0.7).fill(p, EmblemPath::roundedRect(28, 40, 14, 3.6, 1.8));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(28, 49, 14, 3.6, 1.8));
    t.cutout(0.55).fill(p, EmblemPath::roundedRect(28, 58, 10, 3.6, 1.8));
    // The inward point at (64, 43.5) notches the lower end of the ribbon.
    t.accentOrPrimary().fill(p, EmblemPath::polygon({{59, 27}, {69, 27}, {69, 48}, {64, 43.5}, {59, 48}}));
}

void faders(QPainter &p, const Tone &t)
{
    for (const qreal x : {29.8, 47.8, 65.8})
        t.primaryAlpha(0.24).fill(p, EmblemPath::roundedRect(x, 25, 4.4, 50, 2.2));
    // Each level ends at the track's foot, y = 75, and its top lies under the middle of a knob.
    // Raising the first by 5 means y = 37, height 38 and a knob at y = 32.5.
    t.accent().fill(p, EmblemPath::roundedRect(29.8, 42, 4.4, 33, 2.2));
    t.primaryAlpha(0.8).fill(p, EmblemPath::roundedRect(47.8, 57, 4.4, 18, 2.2));
    t.accent().fill(p, EmblemPath::roundedRect(65.8, 36, 4.4, 39, 2.2));
    for (const QPointF knob : {QPointF(25, 37.5), QPointF(43, 53.5), QPointF(61, 32)})
        t.primary().fill(p, EmblemPath::roundedRect(knob.x(), knob.y(), 14, 7.4, 2.6));
}

void beamedNotes(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(37, 29, 5.5, 38, 2.75));
    t.primary().fill(p, EmblemPath::roundedRect(65, 24, 5.5, 37, 2.75));
    // Painted over the stem tops; its right edge, 70.5, is the outer side of the right stem. The
    // stems end at y = 67 and 61, the centres of the note heads.
    t.accent().fill(p, EmblemPath::polygon({{37, 29}, {70.5, 22}, {70.5, 31}, {37, 38}}));
    t.primary().fill(p, EmblemPath::disc(33.5, 67, 17.6));
    t.primary().fill(p, EmblemPath::disc(61.5, 61, 17.6));
}

void microphone(QPainter &p, const Tone &t)
{
    t.primary().fill(p, EmblemPath::roundedRect(41.5, 23, 17, 30, 8.5));
    // Angles grow clockwise, so 10 to 170 passes through the bottom and forms a cradle. Its lowest
    // point, 46 + 15 = 61, is where the stand begins.
    t.mid().stroke(p, EmblemPath::arc(50, 46, 15, 10, 170), 4.2);
    t.primary().stroke(p, EmblemPath::polyline({{50, 61}, {50, 72}}), 4.2);
    t.primary().stroke(p, EmblemPath::polyline({{40, 73}, {60, 73}}), 4.4);
    t.accent().fill(p, EmblemPath::roundedRect(23, 37, 4.8, 18, 2.4));
    t.accent().fill(p, EmblemPath::roundedRect(72.2, 37, 4.8, 18, 2.4));
}

void waveform(QPainter &p, const Tone &t)
{
    enum Shade { mid, primary };
    // Bars are 8.5 apart and centred on y = 50, so y must be 50 - height / 2: a height of 46 needs
    // y = 27.
    const struct {
        qreal x, y, height;
        Shade shade;
    } bars[] = {
        {21.4, 41, 18, mid}, {29.9, 34, 32, primary}, {38.4, 27, 46, primary}, {46.9, 31, 38, mid},
        {55.4, 25, 50, primary}, {63.9, 36, 28, mid}, {72.4, 42, 16, mid},
    };
    for (const auto &bar : bars) {
        // Half the bar width, 2.6, rounds the ends fully; the minimum keeps the radius within a
        // bar shorter than 5.2.
        const qreal radius = std::min(2.6, bar.height / 2);
        (bar.shade == mid ? t.mid() : t.primary()).fill(p, EmblemPath::roundedRect(bar.x, bar.y, 5.2, bar.height, radius));
    }
    t.accentOrPrimary().fill(p, EmblemPath::roundedRect(48.1, 21, 2.8, 58, 1.4));
}

void bezierWithHandles(QPainter &p, const Tone &t)
{
    t.mid().stroke(p, EmblemPath::polyline({{29, 32}, {71, 68}}), 2.6);
    // The control points lie 3 units outside the handle dots at (29, 32) and (71, 68), so moving a
    // dot does not bend the curve.
    t.primary().stroke(p, EmblemPath::curve({26, 71}, {26, 32}, {74, 68}, {74, 29}), 4.8);
    t.accent().fill(p, EmblemPath::disc(29, 32, 10.4));
    t.accent().fill(p, EmblemPath::disc(71, 68, 10.4));
    t.primary().fill(p, EmblemPath::roundedRect(21, 66, 10.5, 10.5, 2.6));
    t.primary().fill(p, EmblemPath::roundedRect(68.5, 23.5, 10.5, 10.5, 2.6));
}

void tilesWithRuler(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(23, 23, 24, 24, 5.5));
    t.mid().fill(p, EmblemPath::roundedRect(53, 53, 24, 24, 5.5));
    t.accent().fill(p, EmblemPath::roundedRect(53, 23, 24, 24, 5.5));
    // The ruler is laid out around the origin, then moved to the canvas centre and turned to rise
    // from lower left to upper right. The save and restore pair keeps this transform from reaching
    // later painting.
    p.save();
    p.translate(50, 50);
    p.rotate(-45);
    // A light halo in flat mode, a gap in white glass.
    t.cutout(1).fill(p, EmblemPath::roundedRect(-34, -9.5, 68, 19, 5.8));
    t.primary().fill(p, EmblemPath::roundedRect(-32, -7.5, 64, 15, 4.5));
    // The ticks are centred on -20, -10, 0, 10 and 20: the first starts at -21.2 and is 2.4 wide.
    for (int k = 0; k < 5; ++k)
        t.cutout(0.88).fill(p, EmblemPath::roundedRect(-21.2 + 10 * k, -7.5, 2.4, 5.5, 1));
    p.restore();
}

void cameraBody(QPainter &p, const Tone &t)
{
    t.mid().fill(p, EmblemPath::roundedRect(37, 25, 26, 10, 4));
    t.primary().fill(p, EmblemPath::roundedRect(21, 32, 58, 41, 9));
    // The lens is three discs of shrinking diameter, 27, 17.6 and 8.8; painted in another order,
    // the larger would hide the smaller.
    t.cutout(1).fill(p, EmblemPath::disc(50, 52.5, 27));
    t.primary().fill(p, EmblemPath::disc(50, 52.5, 17.6));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(50, 52.5, 8.8));
    t.onPrimaryAccent().fill(p, EmblemPath::disc(69, 40, 5.6));
}

// The outline is a hexagon of radius 29 around (50, 50), so its right side lies at 50 + 29 * cos
// 30° = 75.115. Other points cut its edges at 0.36 of their length, as in 50 - 0.36 * 25.115 =
// 40.959. Neighbouring facets repeat the same coordinates, so a moved corner must change in every
// polygon that uses it, or a gap opens.
void shadedCube(QPainter &p, const Tone &t)
{
    static const ShadeRule rule{{0.17, 0.21, 0.54}, QColor(0x5F86C2), QColor(0x426296), 0.6, 0.42};
    const auto [shade1, shade2] = t.isWhiteGlass ? std::array<Paint, 2>{t.mid(), t.primaryAlpha(0.28)} : shades(t, rule);
    shade1.fill(p, EmblemPath::polygon({{24.885, 35.5}, {40.959, 26.22}, {50, 31.44}, {33.927, 40.72}}));
    shade2.fill(p, EmblemPath::polygon({{40.959, 26.22}, {50, 31.44}, {45.396, 34.098}}));
    shade1.fill(p, EmblemPath::polygon({{24.885, 35.5}, {33.927, 40.72}, {33.927, 59.28}, {24.885, 64.5}}));
    shade1.fill(p, EmblemPath::polygon({{24.885, 64.5}, {33.927, 59.28}, {50, 79}}));
    shade2.fill(p, EmblemPath::polygon({{33.927, 59.28}, {50, 68.56}, {50, 79}}));
    t.accent().fill(p, EmblemPath::polygon({{40.959, 44.78}, {50, 50}, {50, 60.44}, {40.959, 55.22}}));
    t.primary().fill(p, EmblemPath::polygon({{50, 21}, {75.115, 35.5}, {50, 50}, {40.959, 44.78}, {57.032, 35.5}, {40.959, 26.22}}));
    shade1.fill(p, EmblemPath::polygon({{50, 50}, {75.115, 35.5}, {75.115, 45.94}, {59.041, 55.22}}));
    shade2.fill(p, EmblemPath::polygon({{75.115, 45.94}, {66.073, 59.28}, {66.073, 51.16}}));
    shade1.fill(p, EmblemPath::polygon({{75.115, 45.94}, {75.115, 64.5}, {66.073, 59.28}}));
    t.primary().fill(p, EmblemPath::polygon({{50, 50}, {59.041, 55.22}, {59.041, 63.34}, {66.073, 59.28}, {75.115, 64.5}, {50, 79}}));
}

void screenSet(QPainter &p, const Tone &t)
{
    static const ShadeRule rule{{0.15, 0.18, 0.51}, QColor(0x7090C4), QColor(0x7E9CCE), 0.44, 0.56};
    const auto [antenna, stand] = t.isWhiteGlass ? std::array<Paint, 2>{t.mid(), t.mid()} : shades(t, rule);
    p.save();
    // The antennas end where the body begins.
    p.setClipRect(QRectF(0, 0, 100, 31.5));
    antenna.stroke(p, EmblemPath::polyline({{41, 21.8}, {48.2, 31.8}}), 3.2);
    antenna.stroke(p, EmblemPath::polyline({{59, 21.8}, {51.8, 31.8}}), 3.2);
    p.restore();
    t.primary().fill(p, EmblemPath::roundedRect(19.5, 31.5, 61, 40.5, 7));
    t.cutout(1).fill(p, EmblemPath::roundedRect(24.8, 36.8, 40.5, 29.9, 4.2));
    t.primary().fill(p, EmblemPath::polygon({{40.2, 44.2}, {53.2, 51.75}, {40.2, 59.3}}));
    t.onPrimaryAccent().fill(p, EmblemPath::roundedRect(69.2, 38.2, 6.2, 6.2, 3.1));
    for (const qreal y : {50.0, 55.5, 61.0})
        t.cutout(0.55).fill(p, EmblemPath::roundedRect(69.2, y, 6.2, 2.5, 1.25));
    stand.fill(p, EmblemPath::roundedRect(35.5, 76.2, 29, 3.8, 1.9));
}

using Routine = void (*)(QPainter &, const Tone &);
constexpr int kFirstMedia = 31;
// Index 34 is the renderer's own.
constexpr std::array<Routine, 18> kMediaRoutines{
    landscapePicture, viewfinder, apertureLens, nullptr, timelineClips, playerScreen,
    circularArrowsWithDiamond, sheetWithLines, openBook, faders, beamedNotes, microphone,
    waveform, bezierWithHandles, tilesWithRuler, cameraBody, shadedCube, screenSet,
};

} // namespace

// Returns false without painting for values outside 31 to 48 and for the null entry: 34 - 31 = 3
// finds no routine. The subtraction is done in int, so 30 gives -1 and fails the range check.
bool VantoEmblemArtworkMedia::draw(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone)
{
    const int index = int(identity.value()) - kFirstMedia;
    if (index < 0 || index >= int(kMediaRoutines.size()) || !kMediaRoutines[size_t(index)])
        return false;
    kMediaRoutines[size_t(index)](painter, tone);
    return true;
}
