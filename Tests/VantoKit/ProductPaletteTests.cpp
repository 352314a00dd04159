/*
 * Tests that pin palette and glass token colours to exact values. A palette is followed from its
 * raw name through the JSON writer and reader, then on to its accent, its ground stops and the
 * fractional table behind those stops. Expected colours come from one small helper, so channels
 * and alpha are compared together as whole QColor values. The token tests build on the palettes,
 * as two accent tokens must equal two palette accents.
 */
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// QColor equality is exact, so the expected alpha is passed through setAlphaF to get Qt's own
// rounding to the stored precision.
QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor color(r, g, b);
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

TEST(ProductPalette, RawValuesAreTheExactCaseNames)
{
    const QList<VantoProductPalette> all = VantoProductPalette::allCases();
    // ASSERT, because first() and last() need a non-empty list. Adding or removing a palette means
    // changing this count.
    ASSERT_EQ(all.size(), 9);
    EXPECT_EQ(all.first(), VantoProductPalette::deepViolet);
    EXPECT_EQ(all.last(), VantoProductPalette::deepCyan);
    for (const VantoProductPalette palette : all)
        EXPECT_EQ(VantoProductPalette::fromRawValue(palette.rawValue()), palette);

    EXPECT_EQ(VantoProductPalette::fromRawValue(QStringLiteral("deepCobalt")), VantoProductPalette::deepCobalt);
    // Lookup is exact: a different case, a hyphen or empty text finds no palette.
    for (const char *text : {"DeepCobalt", "deep-Cobalt", "deep-cobalt", "deepcobalt", ""})
        EXPECT_FALSE(VantoProductPalette::fromRawValue(QString::fromLatin1(text))) << text;
}

TEST(ProductPalette, JsonFormIsTheRawValue)
{
    const QJsonObject encoded =
        Json::Writer().setEnum(QStringLiteral("palette"), VantoProductPalette::deepAbyss, VantoProductPalette::names()).object();
    EXPECT_EQ(encoded.value(QStringLiteral("palette")).toString(), QStringLiteral("deepAbyss"));

    // deepViolet is only the fallback handed to the reader. The throwing cases below show that an
    // unknown name is an error and is not replaced by it.
    const auto decode = [](const char *text) {
        const Json::Reader reader(QJsonObject{{QStringLiteral("palette"), QString::fromLatin1(text)}});
        return VantoProductPalette(reader.enumeration(u"palette", VantoProductPalette::deepViolet, VantoProductPalette::names()));
    };
    EXPECT_EQ(decode("deepCyan"), VantoProductPalette::deepCyan);
    EXPECT_THROW(decode("deepTeal"), Json::DecodeError);
    EXPECT_THROW(decode("DeepCyan"), Json::DecodeError);
}

TEST(ProductPalette, ColoursMatchTheirTables)
{
    const VantoProductPalette cobalt = VantoProductPalette::deepCobalt;
    EXPECT_EQ(cobalt.accentColor(), rgb(0x5C, 0xC4, 0xFF));
    EXPECT_EQ(cobalt.groundStops().topLeft, rgb(0x1D, 0x4E, 0x89));
    EXPECT_EQ(cobalt.groundStops().middle, rgb(0x16, 0x33, 0x5E));
    EXPECT_EQ(cobalt.groundStops().bottomRight, rgb(0x0D, 0x1C, 0x38));
    EXPECT_EQ(VantoProductPalette(VantoProductPalette::deepCoral).accentColor(), rgb(0xF4, 0x72, 0xD0));

    for (const VantoProductPalette palette : VantoProductPalette::allCases()) {
        const VantoGroundStops stops = palette.groundStops();
        const QColor colors[3] = {stops.topLeft, stops.middle, stops.bottomRight};
        const VantoRgbStops table = palette.rgbStops();
        // The table holds fractions and QColor reports 0 to 255, so rounding to the nearest step
        // may differ by at most half a step. A fraction of 0.45 gives 114.75: channel 115 passes,
        // 114 fails.
        for (int stop = 0; stop < 3; ++stop) {
            const int channels[3] = {colors[stop].red(), colors[stop].green(), colors[stop].blue()};
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(table[stop][c] * 255 - channels[c]), 0.5)
                    << palette.rawValue().toStdString() << " stop " << stop << " channel " << c;
            EXPECT_EQ(colors[stop].alphaF(), 1.0);
        }
        // Each stop is darker than the one before it.
        EXPECT_GT(stops.topLeft.lightnessF(), stops.middle.lightnessF()) << palette.rawValue().toStdString();
        EXPECT_GT(stops.middle.lightnessF(), stops.bottomRight.lightnessF()) << palette.rawValue().toStdString();
    }
}

TEST(ProductPalette, HexColours)
{
    EXPECT_EQ(vantoColor(0, 0.5), rgb(0, 0, 0, 0.5));
    EXPECT_EQ(vantoColor(0xFFFFFF, 1), QColor(Qt::white));
    EXPECT_EQ(vantoColor(0x5CC4FF, 1), VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    // The top byte plays no part.
    EXPECT_EQ(vantoColor(0xAB5CC4FF, 1), vantoColor(0x5CC4FF, 1));
    EXPECT_EQ(vantoColor(0x123456).spec(), QColor::Rgb);
}

TEST(GlassTokens, TranslucentWhitesAndSolidColours)
{
    struct Case {
        const QColor &token;
        double alpha;
    };
    const Case whites[] = {
        {VantoGlassTokens::surface1(), 0.06},     {VantoGlassTokens::surface2(), 0.10},
        {VantoGlassTokens::surface3(), 0.16},     {VantoGlassTokens::borderSubtle(), 0.14},
        {VantoGlassTokens::borderStrong(), 0.28}, {VantoGlassTokens::textPrimary(), 0.96},
        {VantoGlassTokens::textSecondary(), 0.72}, {VantoGlassTokens::textMuted(), 0.50},
    };
    for (const Case &c : whites) {
        // rgb() reports full opacity whatever the alpha is, so this compares the colour alone and
        // the next line checks the alpha. QColor keeps alpha in 16 bits, a step of about 0.000015,
        // well inside the 1e-4 tolerance.
        EXPECT_EQ(c.token.rgb(), QColor(Qt::white).rgb());
        EXPECT_NEAR(c.token.alphaF(), c.alpha, 1e-4);
    }
    EXPECT_EQ(VantoGlassTokens::success(), rgb(0x3E, 0xE6, 0xA8));
    EXPECT_EQ(VantoGlassTokens::warning(), rgb(0xFF, 0xB8, 0x4D));
    EXPECT_EQ(VantoGlassTokens::danger(), rgb(0xFF, 0x64, 0x7C));
    // Ties the tokens to the palettes, so changing one accent without the other fails here.
    EXPECT_EQ(VantoGlassTokens::accentViolet(), VantoProductPalette(VantoProductPalette::deepViolet).accentColor());
    EXPECT_EQ(VantoGlassTokens::accentCyan(), VantoProductPalette(VantoProductPalette::deepCyan).accentColor());
    // Made once: every read gives the same object.
    EXPECT_EQ(&VantoGlassTokens::surface1(), &VantoGlassTokens::surface1());
}
