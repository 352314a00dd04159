/*
 * Pins the paint layer beneath the emblems: first which colour or knock-out strength a tone hands
 * out in its two modes, then what those paints do to pixels. The pixel tests draw at 2 pixels a
 * unit and sample the middle of each shape, away from blurred edges, except where a line's cap is
 * the point.
 */
#include "EmblemTesting.h"

#include "VantoKit/Emblems/EmblemPath.h"
#include "VantoKit/Emblems/VantoEmblemTone.h"

#include <gtest/gtest.h>

namespace EmblemTesting {

TEST(EmblemTone, WhiteGlassKnockOutsAreStrengthenedAndClamped)
{
    const VantoEmblemTone &glass = VantoEmblemTone::whiteGlass();
    // The written strength is multiplied by 1.15 and kept between 0.55 and 1: 0.65 becomes 0.7475,
    // 0.4 would be 0.46 and is raised, 0.9 would be 1.035 and is cut.
    const std::pair<qreal, qreal> cases[] = {{0.4, 0.55}, {0.42, 0.55}, {0.65, 0.7475}, {0.86, 0.989}, {0.9, 1}, {1, 1}};
    for (const auto &[written, strength] : cases) {
        const VantoFlatPaint paint = glass.cutout(written);
        EXPECT_EQ(paint.kind(), VantoFlatPaint::Kind::cutout) << written;
        EXPECT_NEAR(paint.strength(), strength, 1e-9) << written;
    }
    // This one is not strengthened: it stays at 0.86, where cutout(0.86) gives 0.989.
    EXPECT_EQ(glass.onPrimaryAccent(), VantoFlatPaint::cutout(0.86));
}

TEST(EmblemTone, ColoursOfBothModes)
{
    const VantoEmblemTone &glass = VantoEmblemTone::whiteGlass();
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value.
    const auto colourOf = [](const VantoFlatPaint &paint) {
        EXPECT_EQ(paint.kind(), VantoFlatPaint::Kind::color);
        return paint.paintColor();
    };
    // Alphas replace the colour's own 0.98; they do not multiply it.
    EXPECT_EQ(colourOf(glass.primary()).rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(colourOf(glass.primary()).alphaF(), 0.98, 1e-4);
    EXPECT_NEAR(colourOf(glass.accent()).alphaF(), 0.72, 1e-4);
    EXPECT_NEAR(colourOf(glass.mid()).alphaF(), 0.46, 1e-4);
    EXPECT_NEAR(colourOf(glass.soft()).alphaF(), 0.16, 1e-4);
    EXPECT_NEAR(colourOf(glass.stroke()).alphaF(), 0.42, 1e-4);
    EXPECT_EQ(colourOf(glass.mid()).rgb(), QColor(Qt::white).rgb());

    const VantoEmblemTone flat = VantoEmblemTone::flatLight(QColor(200, 30, 40, 128), QColor(10, 20, 230));
    // 0.8 * 255 = 204 takes the place of the primary's own alpha 128; multiplying the two would
    // give 102.
    EXPECT_EQ(colourOf(flat.primaryAlpha(0.8)), QColor(200, 30, 40, 204));
    EXPECT_NEAR(colourOf(flat.soft()).alphaF(), 0.11, 1e-4);
    EXPECT_NEAR(colourOf(flat.stroke()).alphaF(), 0.28, 1e-4);
    // Flat mode paints the accent, where white glass cuts a hole.
    EXPECT_EQ(colourOf(flat.onPrimaryAccent()), QColor(10, 20, 230));
    EXPECT_EQ(colourOf(flat.cutout(1)), QColor(0xEE, 0xF1, 0xF7));
    EXPECT_NEAR(colourOf(flat.cutout(0.55)).alphaF(), 0.55, 1e-4);
    EXPECT_EQ(colourOf(flat.cutout(0.55)).rgb(), QColor(0xEE, 0xF1, 0xF7).rgb());
}

TEST(EmblemPaint, KnockOutLeavesOneMinusItsStrengthAndNextShapeBlendsNormally)
{
    const QColor green(0, 160, 0);
    const QImage image = onCanvas([&](QPainter &painter) {
        painter.fillRect(QRectF(0, 0, 50, 100), Qt::red);
        for (int row = 0; row < 5; ++row)
            VantoFlatPaint::cutout(0.2 * row).fill(painter, EmblemPath::roundedRect(0, row * 20, 100, 10, 0));
        // Painted after the knock-outs, so it appears in its own colour only if they put the blend
        // mode back.
        VantoFlatPaint::color(green).fill(painter, EmblemPath::roundedRect(80, 80, 10, 10, 0));
        // A flat knock-out of strength 0 paints the light colour fully transparent.
        VantoEmblemTone::flatLight(Qt::blue, Qt::blue).cutout(0).fill(painter, EmblemPath::roundedRect(0, 90, 100, 10, 0));
    });
    for (int row = 0; row < 5; ++row) {
        const int y = (row * 20 + 5) * 2;
        // Row 3 has strength 0.6 and keeps 255 * 0.4 = 102 of the red. Pixel 40 is canvas 20, on
        // the red; pixel 140 is canvas 70, beside it.
        EXPECT_NEAR(qAlpha(image.pixel(40, y)), qRound(255 * (1 - 0.2 * row)), 1) << row;
        EXPECT_EQ(qAlpha(image.pixel(140, y)), 0) << row; // over nothing: still nothing
    }
    EXPECT_EQ(image.pixel(170, 170), green.rgb());
    EXPECT_EQ(image.pixel(40, 190), QColor(Qt::red).rgb());
}

TEST(EmblemPaint, FillsUseTheNonZeroRuleAndArcsTurnTowardPlusY)
{
    // A five-pointed star drawn in one stroke: its centre is inside only under the non-zero rule.
    QPainterPath star = EmblemPath::polygon({{50, 10}, {73.5, 82.4}, {11.9, 37.6}, {88.1, 37.6}, {26.5, 82.4}});
    // Set against the expected rule on purpose: the outline winds twice around the centre, which
    // odd-even counts as outside, so fill has to override the path's own setting.
    star.setFillRule(Qt::OddEvenFill);
    const QImage filled = onCanvas([&](QPainter &painter) { VantoFlatPaint::color(Qt::black).fill(painter, star); });
    EXPECT_EQ(qAlpha(filled.pixel(100, 105)), 255);

    // From 0° to 90° passes below the centre on screen, not above it.
    const QImage arc = onCanvas([](QPainter &painter) {
        VantoFlatPaint::color(Qt::black).stroke(painter, EmblemPath::arc(50, 50, 30, 0, 90), 4);
    });
    // 21.2 is 30 * cos 45°, the middle of the arc.
    EXPECT_EQ(qAlpha(arc.pixel(2 * (50 + 21.2), 2 * (50 + 21.2))), 255);
    EXPECT_EQ(qAlpha(arc.pixel(2 * (50 + 21.2), 2 * (50 - 21.2))), 0);
    EXPECT_EQ(qAlpha(arc.pixel(2 * (50 - 21.2), 2 * (50 + 21.2))), 0);
    // Round caps reach past the ends.
    EXPECT_EQ(qAlpha(arc.pixel(161, 97)), 255);
}

} // namespace EmblemTesting
