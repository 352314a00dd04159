/*
 * Draws the emblems into images and judges them by their pixels. The broad tests go through every
 * emblem for its bounds, its uniqueness, the group that draws it and the painter state it leaves;
 * the narrow ones compare chosen points of single emblems with values worked out from opacities
 * and colours. Most draw on the shared test canvas at 2 pixels a unit, while the product emblem is
 * also taken from the renderer's own bitmap, where bitmapPixel turns canvas units into pixels.
 */
#include "EmblemTesting.h"

#include "VantoKit/Emblems/VantoEmblemArtworkMedia.h"
#include "VantoKit/Emblems/VantoEmblemArtworkProductivity.h"
#include "VantoKit/Emblems/VantoEmblemArtworkSystemNet.h"

#include <QCryptographicHash>
#include <QSet>

#include <gtest/gtest.h>

namespace EmblemTesting {

namespace {

const VantoEmblemTone &glass() { return VantoEmblemTone::whiteGlass(); }

// Returns the canvas whether or not anything was drawn; pass drew to learn what the renderer
// answered.
QImage emblemOnCanvas(int index, const VantoEmblemTone &tone, bool *drew = nullptr)
{
    return onCanvas([&](QPainter &painter) {
        const bool result = VantoEmblemRenderer::drawFlatEmblem(identityAt(index), painter, tone);
        if (drew)
            *drew = result;
    });
}

// The box, in canvas units, of every pixel with any alpha (2 pixels a unit).
QRectF paintedBox(const QImage &image)
{
    // The edges start inside out, so the first painted pixel sets all four. If none is found,
    // right stays at -1 and the box is empty.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading rows as QRgb needs an image with 32 bits a pixel.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // The last pixel counts in full, hence the + 1: columns 34 to 165 give a box from 17 to 83.
    return QRectF(QPointF(left / 2.0, top / 2.0), QPointF((right + 1) / 2.0, (bottom + 1) / 2.0));
}

// Hashes the raw bytes, which works as a comparison of pictures because rows of 32-bit pixels
// carry no padding.
QByteArray digest(const QImage &image)
{
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
}

} // namespace

TEST(EmblemArtwork, EveryEmblemDrawsItsOwnPictureWithinItsSquare)
{
    for (const VantoEmblemTone &tone : {glass(), redBlue()}) {
        // Begun anew for each tone, so emblems are compared only with others in the same colours.
        QSet<QByteArray> seen;
        for (int index = 0; index < VantoAppIdentity::caseCount; ++index) {
            bool drew = false;
            const QImage image = emblemOnCanvas(index, tone, &drew);
            EXPECT_TRUE(drew) << index;
            const QRectF box = paintedBox(image);
            ASSERT_FALSE(box.isEmpty()) << index;
            EXPECT_FALSE(seen.contains(digest(image))) << "emblem " << index << " repeats another";
            seen.insert(digest(image));
            // Half a pixel of antialiasing either side.
            const qreal low = index <= 30 ? 17 : 19;
            const qreal high = index <= 30 ? 83 : 81;
            const qreal top = index == 69 ? 14.4 : low; // the outer arc of the rack units
            EXPECT_GE(box.left(), low - 0.5) << index;
            EXPECT_GE(box.top(), top - 0.5) << index;
            EXPECT_LE(box.right(), high + 0.5) << index;
            EXPECT_LE(box.bottom(), high + 0.5) << index;
        }
    }
}

TEST(EmblemArtwork, GroupsDrawOnlyTheirOwnCases)
{
    using Dispatcher = bool (*)(VantoAppIdentity, QPainter &, const VantoEmblemTone &);
    // The ranges include both ends and join without overlap, together covering cases 0 to 81. An
    // emblem that moves to another group needs its range changed here.
    const struct {
        const char *name;
        Dispatcher draw;
        int first, last;
    } groups[] = {
        {"productivity", VantoEmblemArtworkProductivity::draw, 0, 30},
        {"media", VantoEmblemArtworkMedia::draw, 31, 48},
        {"system", VantoEmblemArtworkSystemNet::draw, 49, 81},
    };
    // Half-open ground shows both kinds of stray drawing: paint would change it, and so would a
    // knock-out, which leaves no trace on an empty canvas.
    const QColor ground(40, 60, 80, 200);
    const QImage untouched = onCanvas([](QPainter &) {}, 1, ground);
    for (const auto &group : groups) {
        // Runs past the last case, so values that name no emblem are tried on each group too.
        for (int index = 0; index < 256; ++index) {
            const bool own = index >= group.first && index <= group.last && index != 34; // 34 is the renderer's
            bool drew = false;
            const QImage image = onCanvas(
                [&](QPainter &painter) { drew = group.draw(identityAt(index), painter, glass()); }, 1, ground);
            EXPECT_EQ(drew, own) << group.name << " " << index;
            if (!own) {
                EXPECT_EQ(image, untouched) << group.name << " " << index;
            }
        }
    }
    // Beyond the last case the renderer draws nothing either.
    for (const int index : {82, 100, 255}) {
        // Starts as true, so the check fails if the renderer's answer never arrives.
        bool drew = true;
        const QImage image = onCanvas(
            [&](QPainter &painter) { drew = VantoEmblemRenderer::drawFlatEmblem(identityAt(index), painter, glass()); }, 1,
            ground);
        EXPECT_FALSE(drew) << index;
        EXPECT_EQ(image, untouched) << index;
    }
}

// Blend mode, transform and clip come back as they were: a rectangle painted after any emblem
// lands unrotated, opaque and in its own colour (20 and 45 rotate, 48 clips).
TEST(EmblemArtwork, EveryRoutineLeavesThePainterAsItFoundIt)
{
    const QColor green(0, 170, 60);
    for (const VantoEmblemTone &tone : {glass(), redBlue()}) {
        for (int index = 0; index < VantoAppIdentity::caseCount; ++index) {
            const QImage image = onCanvas([&](QPainter &painter) {
                // Taken inside the callback because the canvas may already have scaled the
                // painter; the emblem has to restore this transform, not the identity.
                const QTransform transform = painter.transform();
                VantoEmblemRenderer::drawFlatEmblem(identityAt(index), painter, tone);
                EXPECT_EQ(painter.transform(), transform) << index;
                EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << index;
                EXPECT_FALSE(painter.hasClipping()) << index;
                // Lies beyond the square of every emblem, so what is seen there comes from this
                // call alone.
                painter.fillRect(QRectF(86, 86, 10, 10), green);
            });
            // Two points just inside opposite corners: a leftover rotation, clip or blend mode
            // would spoil at least their place or colour.
            EXPECT_EQ(image.pixel(2 * 87, 2 * 87), green.rgb()) << index;
            EXPECT_EQ(image.pixel(2 * 95, 2 * 95), green.rgb()) << index;
            EXPECT_EQ(qAlpha(image.pixel(2 * 85, 2 * 91)), 0) << index; // beside it, nothing
        }
    }
}

TEST(EmblemArtwork, ProductEmblemInWhiteGlassFromTheNumbers)
{
    const int pixels = 600;
    const QImage image = VantoEmblemRenderer::bitmap(VantoAppIdentity::parvel, pixels);
    ASSERT_EQ(image.size(), QSize(pixels, pixels));
    // The alphas are 255 times the opacity: 0.28 gives 71, 0.98 gives 250 and 0.72 gives 184. A
    // knock-out keeps the rest of what lies beneath: 250 * (1 - 0.989) is about 3 and 250 * (1 -
    // 0.86) is 35.
    const struct {
        qreal x, y;
        int alpha;
    } points[] = {
        {70, 22, 71},  // the back square, white at 0.28
        {71.5, 50, 0}, // the gap around the middle square
        {62.5, 45, 0}, // the gap around the front square
        {24, 60, 250}, // the front square, white at 0.98
        {33, 60, 3},   // the left bar, knocked out at 0.989
        {47.75, 60, 35}, // the right bar, knocked out at 0.86
        {70, 61, 184}, // the badge, white at 0.72
        {70, 70, 0},   // the plus
        {57.5, 70, 0}, // the gap around the badge
    };
    for (const auto &point : points) {
        const QPoint at = bitmapPixel(pixels, point.x, point.y);
        EXPECT_NEAR(qAlpha(image.pixel(at)), point.alpha, 3) << point.x << "," << point.y;
    }
    // Premultiplied white has its colour equal to its alpha in every channel.
    for (int y = 0; y < pixels; ++y) {
        // Rows are read raw because pixel() would undo the premultiplication that this comparison
        // relies on.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < pixels; ++x) {
            const QRgb value = line[x];
            if (qRed(value) != qAlpha(value) || qGreen(value) != qAlpha(value) || qBlue(value) != qAlpha(value))
                FAIL() << "not white at " << x << "," << y;
        }
    }
}

TEST(EmblemArtwork, ProductEmblemInFlatColours)
{
    const int pixels = 600;
    const QImage image = VantoEmblemRenderer::bitmap(VantoAppIdentity::parvel, pixels, redBlue());
    // Colours come back unpremultiplied. As qRgb has alpha 255, each equality below also shows
    // that the point is opaque.
    const auto at = [&](qreal x, qreal y) { return image.pixel(bitmapPixel(pixels, x, y)); };
    EXPECT_EQ(at(24, 60), qRgb(255, 0, 0));       // front square
    EXPECT_EQ(at(47.75, 60), qRgb(0, 0, 255));    // right bar
    EXPECT_EQ(at(70, 61), qRgb(0, 0, 255));       // badge
    EXPECT_EQ(at(70, 70), qRgb(238, 241, 247));   // plus
    EXPECT_EQ(at(57.5, 70), qRgb(255, 0, 0));     // no gap around the badge in flat mode
    EXPECT_EQ(qAlpha(at(70, 22)), 71);            // back square at 0.28
}

TEST(EmblemArtwork, ModeFreeEmblemsAndTheAccentFreeOctagon)
{
    const VantoEmblemTone &white = glass();
    // The same two colours as white glass but in flat mode, so a difference can come only from
    // paints that depend on the mode.
    const VantoEmblemTone flatWhite = VantoEmblemTone::flatLight(white.primaryColor, white.accentColor);
    for (const int index : {21, 37, 40, 41, 42, 44, 59, 64})
        EXPECT_EQ(emblemOnCanvas(index, flatWhite), emblemOnCanvas(index, white)) << index;
    EXPECT_NE(emblemOnCanvas(30, flatWhite), emblemOnCanvas(30, white)); // the comparison can fail

    const QColor primary(30, 60, 140);
    for (const bool whiteGlass : {false, true}) {
        // Only the accent differs between the pair; equal pictures in both modes mean that emblem
        // 52 uses none of it.
        const VantoEmblemTone green{primary, QColor(0, 200, 0), whiteGlass};
        const VantoEmblemTone orange{primary, QColor(255, 140, 0), whiteGlass};
        EXPECT_EQ(emblemOnCanvas(52, green), emblemOnCanvas(52, orange)) << whiteGlass;
    }
}

TEST(EmblemArtwork, CubeShadesFollowThePrimarysLuminance)
{
    // A point inside the cube's first facet (shade 1).
    const QPoint facet(2 * 37, 2 * 33);
    const QColor light = VantoEmblemTone::lightColor();
    const QColor dark(32, 48, 128);
    const QImage mixed = emblemOnCanvas(47, VantoEmblemTone::flatLight(dark, Qt::blue));
    const QColor shade = mixed.pixelColor(facet);
    // A dark primary is mixed with the light colour, 60 parts to 40: red is 0.6 * 32 + 0.4 * 238 =
    // 114.4. The allowance covers rounding.
    EXPECT_NEAR(shade.red(), 0.6 * dark.red() + 0.4 * light.red(), 1.5);
    EXPECT_NEAR(shade.green(), 0.6 * dark.green() + 0.4 * light.green(), 1.5);
    EXPECT_NEAR(shade.blue(), 0.6 * dark.blue() + 0.4 * light.blue(), 1.5);
    // A white primary takes the other branch, where the facet has a fixed blue instead of a
    // mixture.
    EXPECT_EQ(emblemOnCanvas(47, VantoEmblemTone::flatLight(Qt::white, Qt::blue)).pixel(facet), qRgb(0x5F, 0x86, 0xC2));
}

} // namespace EmblemTesting
