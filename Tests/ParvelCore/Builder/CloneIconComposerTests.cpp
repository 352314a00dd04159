/*
 * Draws clone icons and checks them by their pixels: a plain red picture goes in, one setting is
 * changed, and colours are read at positions given as fractions of the side, so a check does not
 * depend on the image's size. The fixture supplies the neutral style and a short call to
 * CloneIconComposer, and helper functions count or locate pixels of a colour. Later tests cover
 * where the picture comes from, the letters used when there is none, and the icon and preview
 * files written to disk.
 */
#include "IconTesting.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/CloneIconLabels.h"
#include "ParvelCore/Model/ParvelError.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Support/FixtureApps.h"

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
namespace IconTesting {

namespace {

const QColor red(255, 0, 0);
// The same colour as badgeColorHex in plainStyle; the checks for pills, banners, tags and rings
// rely on the two agreeing.
const QColor accentBlue(0, 0, 255);

// dir has to be declared before redPicture, whose initialiser writes into it. QTemporaryDir
// deletes the folder with the fixture, so each test starts with a fresh picture.
struct IconFixture : ::testing::Test {
    QTemporaryDir dir;
    QString redPicture = writePng(dir.filePath(u"red.png"_s), red);

    // With no badge, ring or filter the result is the red picture itself, so whatever else shows
    // up comes from the setting a test adds. The badge colour is set even though nothing uses it
    // yet, for the styles that switch a badge on.
    IconStyleConfig plainStyle() const
    {
        IconStyleConfig style;
        style.badgeText = QString();
        style.badgeColorHex = u"#0000FF"_s;
        style.badgeStyle = IconBadgeStyle::none;
        style.colorFilter = IconColorFilter::original;
        style.showRing = false;
        style.customIconImagePath = redPicture;
        return style;
    }

    // phase is an angle in radians: the tests pass M_PI / 2 for the top of a bounce and M_PI for
    // half a cycle. Without a source the picture can only come from the style.
    QImage compose(const IconStyleConfig &style, const DockEffectSettings &effect = {}, double phase = 0,
                   int size = 256, CloneKind kind = CloneKind::appInstance,
                   const std::optional<QString> &source = std::nullopt) const
    {
        return CloneIconComposer::composePreviewImage(kind, source, u"Work"_s, std::nullopt, style, effect, phase, size);
    }

    // An application bundle whose icon file has the colour.
    QString makeApp(const QString &name, const QColor &iconColour) const
    {
        FixtureApps::Recipe recipe = FixtureApps::plain(name);
        // The assignment replaces the recipe's whole extraInfo. The property list names the icon
        // without its extension, so the composer has to find AppIcon.icns from "AppIcon".
        recipe.extraInfo = {{u"CFBundleIconFile"_s, u"AppIcon"_s}};
        const QString app = FixtureApps::make(dir.path(), recipe);
        Platform::writeFileAtomically(app + u"/Contents/Resources/AppIcon.icns"_s, icns(iconColour));
        return app;
    }
};

// How many pixels of a horizontal band are close to the colour.
int countNear(const QImage &image, double top, double bottom, const QColor &colour, int tolerance = 40)
{
    // ARGB32 holds colours that are not multiplied by their alpha, so partly transparent pixels
    // compare by their true colour.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    // The limits are fractions of the height, cut to whole rows, with the lower one excluded. For
    // 0.65 to 0.95 of 256 rows that is rows 166 to 242: 77 rows, or 19,712 pixels.
    for (int y = int(top * plain.height()); y < int(bottom * plain.height()); ++y)
        for (int x = 0; x < plain.width(); ++x)
            count += near(plain.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// The mean height of the white (label) pixels, as a fraction of the side from the top.
double whiteRow(const QImage &image)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (near(plain.pixelColor(x, y), Qt::white, 10)) {
                sum += y;
                ++count;
            }
    // Without white pixels the result is -1, which no real height can be, and the division by zero
    // is avoided. A mean row of 192 in an image of 256 rows gives 0.75.
    return count == 0 ? -1 : sum / count / plain.height();
}

// setup changes a neutral style and effect, check reads the image drawn from them, and name marks
// the case in failure messages.
struct StyleCase {
    const char *name;
    std::function<void(IconStyleConfig &, DockEffectSettings &)> setup;
    std::function<void(const QImage &)> check;
};

} // namespace

TEST_F(IconFixture, BadgeStylesMasksAndFiltersShowOnThePixels)
{
    const auto expectColour = [](const QImage &image, double x, double y, const QColor &expected) {
        const QColor seen = at(image, x, y);
        EXPECT_TRUE(near(seen, expected)) << "at " << x << "," << y << " saw " << describe(seen) << " expected "
                                          << describe(expected);
    };
    // Only the alpha matters here, since a fully transparent pixel has no colour worth comparing.
    const auto expectClear = [](const QImage &image, double x, double y) {
        EXPECT_EQ(at(image, x, y).alpha(), 0) << "at " << x << "," << y;
    };
    const QList<StyleCase> cases{
        {"plain", [](auto &, auto &) {},
         [&](const QImage &i) {
             expectColour(i, 0.5, 0.5, red);
             // Red almost in the corner shows that by default the picture fills the square, with
             // neither margin nor mask.
             expectColour(i, 0.01, 0.01, red);
         }},
        {"superellipse mask", [](auto &, DockEffectSettings &e) { e.mask = IconMaskStyle::superellipse; },
         [&](const QImage &i) {
             // The mask has a margin as well as rounded corners: the middle of the upper side is
             // clear at 0.05 and red at 0.12, so the shape's edge lies between the two.
             expectClear(i, 0.03, 0.03);
             expectClear(i, 0.5, 0.05);
             expectColour(i, 0.5, 0.5, red);
             expectColour(i, 0.5, 0.12, red);
         }},
        {"circle mask", [](auto &, DockEffectSettings &e) { e.mask = IconMaskStyle::circle; },
         [&](const QImage &i) {
             // The corner point is about 0.495 of a side from the centre (0.35 across and 0.35
             // down). The top point is 0.45 away and also clear, while 0.38 away is red, so the
             // radius lies between 0.38 and 0.45.
             expectClear(i, 0.15, 0.15);
             expectClear(i, 0.5, 0.05);
             expectColour(i, 0.5, 0.12, red);
         }},
        {"grayscale", [](IconStyleConfig &s, auto &) { s.colorFilter = IconColorFilter::grayscale; },
         [&](const QImage &i) {
             // Equal channels make it grey, with 2 allowed for rounding. The limit of 100 asks for
             // a dark grey, as weighted brightness gives for pure red; taking the strongest
             // channel would leave 255.
             const QColor c = at(i, 0.5, 0.5);
             EXPECT_LE(std::abs(c.red() - c.green()), 2) << describe(c);
             EXPECT_LE(std::abs(c.green() - c.blue()), 2) << describe(c);
             EXPECT_LT(c.red(), 100) << describe(c);
         }},
        {"desaturated by the effect", [](auto &, DockEffectSettings &e) { e.desaturatePercent = 100; },
         [&](const QImage &i) {
             // The colour filter stays at original, so the grey has to come from the effect's own
             // desaturation.
             const QColor c = at(i, 0.5, 0.5);
             EXPECT_LE(std::abs(c.red() - c.blue()), 2) << describe(c);
         }},
        {"hue shift", [](IconStyleConfig &s, auto &) {
             s.colorFilter = IconColorFilter::hueShift;
             s.hueDegrees = 120;
         },
         [&](const QImage &i) {
             // Turning red by 120 degrees leads to green. Only the order of the channels is
             // checked, because a rotation that keeps brightness does not end at pure green.
             const QColor c = at(i, 0.5, 0.5);
             EXPECT_GT(c.green(), c.red()) << describe(c);
         }},
        {"subtle tint", [](IconStyleConfig &s, auto &) { s.colorFilter = IconColorFilter::subtleTint; },
         [&](const QImage &i) {
             // The picture has no blue of its own, so blue above 30 has to come from the tint, and
             // red below 230 shows that the tint covers some of the picture.
             const QColor c = at(i, 0.5, 0.5);
             EXPECT_GT(c.blue(), 30) << describe(c);
             EXPECT_LT(c.red(), 230) << describe(c);
         }},
        {"corner pill", [](IconStyleConfig &s, auto &) {
             // The pill starts at 0.175 and, being 0.77 wide, ends at 0.945, which leaves a margin
             // of 0.055 on the right. The colour is read at x 0.235 and y 0.805, inside the left
             // end.
             s.badgeStyle = IconBadgeStyle::cornerPill;
             s.badgeText = u"abcdef"_s;
         },
         [&](const QImage &i) {
             // The pill spans 0.77 D at the bottom right; its left end holds no text.
             expectColour(i, 0.175 + 0.06, 1 - 0.055 - 0.14, accentBlue);
             expectColour(i, 0.1, 0.5, red);
         }},
        {"bottom banner", [](IconStyleConfig &s, auto &) {
             s.badgeStyle = IconBadgeStyle::bottomBanner;
             // One character leaves most of the banner free of text, so the point near its left
             // end, at 0.14 and 0.81, shows the plain banner colour.
             s.badgeText = u"2"_s;
         },
         [&](const QImage &i) {
             expectColour(i, 0.14, 1 - 0.065 - 0.125, accentBlue);
             expectColour(i, 0.5, 0.3, red);
         }},
        {"top right tag", [](IconStyleConfig &s, auto &) {
             s.badgeStyle = IconBadgeStyle::topRightTag;
             s.badgeText = u"abcdef"_s;
         },
         [&](const QImage &i) {
             // Inside the tag's left end, at x 0.275 and y 0.185; the second point, at 0.8 of the
             // height, must be untouched by a tag at the top.
             expectColour(i, 0.225 + 0.05, 0.055 + 0.13, accentBlue);
             expectColour(i, 0.5, 0.8, red);
         }},
        {"ring", [](IconStyleConfig &s, auto &) {
             s.badgeStyle = IconBadgeStyle::ringOnly;
             s.showRing = true;
             // The ring style must ignore a text that is set, which the count of white pixels in
             // the label's band confirms.
             s.badgeText = u"never drawn"_s;
         },
         [&](const QImage &i) {
             expectColour(i, 0.095, 0.5, accentBlue);
             EXPECT_EQ(countNear(i, 0.6, 0.95, Qt::white), 0);
         }},
        {"ring inside a circle mask", [](IconStyleConfig &s, DockEffectSettings &e) {
             s.badgeStyle = IconBadgeStyle::ringOnly;
             s.showRing = true;
             e.mask = IconMaskStyle::circle;
         },
         [&](const QImage &i) {
             // Read 0.01 further in than for the unmasked ring. The clear corner shows that the
             // ring does not paint outside the mask.
             expectColour(i, 0.095 + 0.01, 0.5, accentBlue);
             expectClear(i, 0.12, 0.12);
         }},
        {"no decoration even with the ring on", [](IconStyleConfig &s, auto &) {
             // The none style wins over showRing and over the text: the place where the ring would
             // run stays red and no label appears.
             s.badgeStyle = IconBadgeStyle::none;
             s.showRing = true;
             s.badgeText = u"Work"_s;
         },
         [&](const QImage &i) {
             expectColour(i, 0.095, 0.5, red);
             EXPECT_EQ(countNear(i, 0.6, 0.95, Qt::white), 0);
         }},
        {"outlined label", [](IconStyleConfig &s, auto &) {
             s.badgeStyle = IconBadgeStyle::outlinedLabel;
             s.badgeText = u"Work"_s;
         },
         [&](const QImage &i) {
             // The letters are white with a black outline, so both colours must turn up in the
             // lower band and no white in the upper half. More than 50 pixels of each rules out
             // stray edge pixels.
             EXPECT_GT(countNear(i, 0.65, 0.95, Qt::white, 10), 50);
             EXPECT_GT(countNear(i, 0.65, 0.95, Qt::black, 10), 50);
             EXPECT_EQ(countNear(i, 0.0, 0.5, Qt::white, 10), 0);
         }},
        {"label of spaces only", [](IconStyleConfig &s, auto &) {
             s.badgeStyle = IconBadgeStyle::outlinedLabel;
             // Spaces and a line break count as no text. With tolerance 0 all 65,536 pixels have
             // to be the picture's exact red, so even a faint outline would fail the count.
             s.badgeText = u"   \n"_s;
         },
         [&](const QImage &i) { EXPECT_EQ(countNear(i, 0.0, 1.0, red, 0), 256 * 256); }},
        {"label at the top edge", [](IconStyleConfig &s, auto &) {
             s.badgeStyle = IconBadgeStyle::outlinedLabel;
             s.badgeText = u"Work"_s;
             // Position 0 would put the label against or beyond the edge; enough white in the top
             // 35 percent shows that it is kept within the picture.
             s.labelPositionY = 0;
         },
         [&](const QImage &i) {
             EXPECT_GT(countNear(i, 0.0, 0.35, Qt::white, 10), 50);
             EXPECT_EQ(countNear(i, 0.5, 1.0, Qt::white, 10), 0);
         }},
    };
    for (const StyleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Style and effect are made anew for each case, so no setting carries over into the next.
        IconStyleConfig style = plainStyle();
        DockEffectSettings effect;
        c.setup(style, effect);
        c.check(compose(style, effect));
    }
}

TEST_F(IconFixture, EveryStoredFontNameStillDrawsTheLabel)
{
    // Records from elsewhere hold macOS names or families missing here: the label still draws,
    // in a family this desktop has.
    for (const QString &name : {u"Helvetica Neue Bold"_s, u"Avenir Next Heavy"_s, u"DejaVu Sans"_s, u"No Such Family"_s}) {
        SCOPED_TRACE(name.toStdString());
        IconStyleConfig style = plainStyle();
        style.badgeStyle = IconBadgeStyle::outlinedLabel;
        style.badgeText = u"Work"_s;
        style.labelFontName = name;
        const QImage image = compose(style);
        EXPECT_GT(countNear(image, 0.65, 0.95, Qt::white, 10), 50);
        EXPECT_GT(countNear(image, 0.65, 0.95, Qt::black, 10), 50);
        const QFont font = CloneIconLabels::resolveLabelFont(name, 16);
        // QFontInfo tells the family that is really used, not the one asked for, which is what
        // must exist on this desktop.
        EXPECT_TRUE(QFontDatabase::families().contains(QFontInfo(font).family()));
        // The weight is at least bold even for names that mention none, such as "DejaVu Sans".
        EXPECT_GE(font.weight(), QFont::Bold);
    }
}

TEST_F(IconFixture, StillEffectsAtPhaseZeroLeaveTheIconAlone)
{
    // Images are compared whole, pixel for pixel. The breathing style is not among those tried,
    // because at phase 0 it already lowers the opacity, as the next test shows.
    const QImage still = compose(plainStyle());
    for (const DockAnimationStyle style : {DockAnimationStyle::pulse, DockAnimationStyle::spin,
                                           DockAnimationStyle::wobble, DockAnimationStyle::bounce,
                                           DockAnimationStyle::hueCycle}) {
        DockEffectSettings effect;
        effect.animationStyle = style;
        EXPECT_EQ(compose(plainStyle(), effect), still) << dockAnimationStyleNames.name(style).toStdString();
    }
}

TEST_F(IconFixture, OpacityScaleAndMotion)
{
    DockEffectSettings effect;
    effect.opacityPercent = 0;
    // An opacity of 0 is raised to a floor of about 5 percent, so the icon never disappears: 0.05
    // × 255 is about 13. At the other end, 150 percent is held at 255.
    EXPECT_NEAR(at(compose(plainStyle(), effect), 0.5, 0.5).alpha(), 13, 3);
    effect.opacityPercent = 150;
    EXPECT_EQ(at(compose(plainStyle(), effect), 0.5, 0.5).alpha(), 255);

    // Resetting the effect before each part keeps the earlier settings from adding to the next.
    effect = {};
    effect.animationStyle = DockAnimationStyle::breatheOpacity;
    // Breathing is not neutral at phase 0: 214 of 255 is about 84 percent opacity.
    EXPECT_NEAR(at(compose(plainStyle(), effect), 0.5, 0.5).alpha(), 214, 1);

    effect = {};
    // At 60 percent the icon covers 0.2 to 0.8 of each side, so the point at 0.1 is empty and the
    // centre is still red.
    effect.scalePercent = 60;
    const QImage small = compose(plainStyle(), effect);
    EXPECT_EQ(at(small, 0.1, 0.1).alpha(), 0);
    EXPECT_TRUE(near(at(small, 0.5, 0.5), red));

    effect = {};
    effect.animationStyle = DockAnimationStyle::bounce;
    // M_PI / 2 is the top of the bounce. The picture's lower edge has risen past 0.96, leaving
    // that point clear, while its upper part runs over the top edge and still covers 0.02.
    const QImage lifted = compose(plainStyle(), effect, M_PI / 2);
    EXPECT_EQ(at(lifted, 0.5, 0.96).alpha(), 0);
    EXPECT_TRUE(near(at(lifted, 0.5, 0.02), red));

    effect = {};
    effect.animationStyle = DockAnimationStyle::hueCycle;
    const QColor turned = at(compose(plainStyle(), effect, M_PI), 0.5, 0.5);
    EXPECT_FALSE(near(turned, red, 40)) << describe(turned);
}

TEST_F(IconFixture, LabelMovesWithTheIconOnlyWhenAsked)
{
    IconStyleConfig style = plainStyle();
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.badgeText = u"Work"_s;
    // Near the bottom, so the label has room to rise without leaving the picture. The red picture
    // has no white, so whiteRow measures the label alone.
    style.labelPositionY = 0.92;
    DockEffectSettings effect;
    effect.animationStyle = DockAnimationStyle::bounce;
    // Lifted by 0.09 D: the label at rest stays where it was, the moving one goes up with the icon.
    const double still = whiteRow(compose(style, {}));
    const double atRest = whiteRow(compose(style, effect, M_PI / 2));
    effect.animateLabelWithIcon = true;
    const double moved = whiteRow(compose(style, effect, M_PI / 2));
    EXPECT_NEAR(atRest, still, 0.005);
    // In 256 rows the lift of 0.09 is about 23 rows, and the tolerance of 0.01 about 2.5. If the
    // label vanished from all three images, each height would be -1 and this comparison would
    // fail.
    EXPECT_NEAR(moved, still - 0.09, 0.01);
}

TEST_F(IconFixture, PictureSourcesInOrder)
{
    // Three sources in three colours: the custom picture is red, the application's icon green, and
    // the lettered tile bluish, so the centre pixel tells which one was used.
    const QString greenApp = makeApp(u"Green"_s, QColor(0, 255, 0));
    IconStyleConfig style = plainStyle();
    // The custom picture wins over the application's icon.
    EXPECT_TRUE(near(at(compose(style, {}, 0, 128, CloneKind::appInstance, greenApp), 0.5, 0.5), red));
    // A missing custom picture falls back to the application's icon.
    style.customIconImagePath = dir.filePath(u"missing.png"_s);
    EXPECT_TRUE(near(at(compose(style, {}, 0, 128, CloneKind::appInstance, greenApp), 0.5, 0.5), QColor(0, 255, 0)));
    // A file that is no picture falls back too.
    QFile junk(dir.filePath(u"junk.png"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is text, so the fallback has to follow from a failed
    // decode and not from the extension.
    junk.write("not a picture");
    junk.close();
    style.customIconImagePath = junk.fileName();
    EXPECT_TRUE(near(at(compose(style, {}, 0, 128, CloneKind::appInstance, greenApp), 0.5, 0.5), QColor(0, 255, 0)));
    // A web app never uses an application icon; a deleted application gives the lettered tile.
    for (const auto &[kind, source] : {std::pair{CloneKind::webApp, greenApp},
                                       std::pair{CloneKind::appInstance, dir.filePath(u"Gone.app"_s)}}) {
        // The style still points to the junk file, so the custom picture is out of play in both
        // cases.
        const QImage tile = compose(style, {}, 0, 128, kind, source);
        EXPECT_EQ(at(tile, 0.03, 0.03).alpha(), 0);
        const QColor body = at(tile, 0.5, 0.2);
        // The green icon would fail here, since its blue and red are both 0. The point at 0.2 lies
        // above the letters, which are looked for in the middle band.
        EXPECT_GT(body.blue(), body.red()) << describe(body);
        EXPECT_GT(countNear(tile, 0.3, 0.7, Qt::white, 30), 10);
    }
}

TEST(CloneIconComposer, MonogramLetters)
{
    const struct {
        QString name;
        std::optional<QString> url;
        QString letters;
    } cases[] = {
        {u"my notes"_s, std::nullopt, u"MN"_s},
        {u"Mail"_s, std::nullopt, u"MA"_s},
        {u"  "_s, u"https://docs.example.org/path"_s, u"DE"_s},
        {QString(), u"https://www.example.com"_s, u"EC"_s},
        {QString(), std::nullopt, u"W"_s},
        {QString(), u"example.com"_s, u"W"_s},
        {u"x"_s, std::nullopt, u"X"_s},
        {u"élan vital"_s, std::nullopt, u"ÉV"_s},
        // Initials of one script: a second word in another takes none.
        {u"Slack 仕事"_s, std::nullopt, u"SL"_s},
        {u"Slack عمل"_s, std::nullopt, u"SL"_s},
        {u"Slack काम"_s, std::nullopt, u"SL"_s},
        {u"Notes 2"_s, std::nullopt, u"N2"_s},
        {u"Почта работа"_s, std::nullopt, u"ПР"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloneIconLabels::monogramText(c.name, c.url), c.letters) << c.name.toStdString();
}

TEST(CloneIconComposer, PreviewSizeAndCharacterCuts)
{
    const QImage small = CloneIconComposer::composePreviewImage(CloneKind::webApp, std::nullopt, u"A"_s, std::nullopt,
                                                                IconStyleConfig(), {}, 0, 16);
    // A size of 16 is drawn with 32 pixels and a device pixel ratio of 2, so it still takes up 16
    // units on screen.
    EXPECT_EQ(small.width(), 32);
    EXPECT_DOUBLE_EQ(small.deviceIndependentSize().width(), 16);
    // Of the 30 characters the first 20 remain, a to t; a text shorter than the limit comes back
    // whole.
    EXPECT_EQ(CloneIconLabels::leadingCharacters(u"abcdefghijklmnopqrstuvwxyz0123"_s, 20), u"abcdefghijklmnopqrst"_s);
    EXPECT_EQ(CloneIconLabels::leadingCharacters(u"ab"_s, 12), u"ab"_s);
    // A flag is one character of two code points.
    EXPECT_EQ(CloneIconLabels::leadingCharacters(u"\U0001F1F9\U0001F1F7x"_s, 1), u"\U0001F1F9\U0001F1F7"_s);
    // Characters are counted as a reader sees them: the flag and the x make 2, although QString
    // stores them in 5 UTF-16 units.
    EXPECT_EQ(CloneIconLabels::characterCount(u"\U0001F1F9\U0001F1F7x"_s), 2);
}

TEST_F(IconFixture, WritesAnIconFileAndAPreview)
{
    // Neither "out" nor "Thumbnails/new" exists yet, so the composer has to create the folders on
    // the way to both files.
    const QString icnsPath = dir.filePath(u"out/icon.icns"_s);
    const QString preview = dir.filePath(u"Thumbnails/new/preview.png"_s);
    CloneIconComposer::writeICNS(CloneKind::appInstance, std::nullopt, u"Work"_s, std::nullopt, plainStyle(), {},
                                 icnsPath, preview);
    QFile file(icnsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entries = Platform::Icns::decode(file.readAll());
    ASSERT_TRUE(entries);
    // Every size but 1,024 pixels, which the desktop never asks for.
    ASSERT_EQ(entries->size(), 9);
    for (qsizetype i = 0; i < entries->size(); ++i) {
        // Entry and slot are matched by position, so the file must keep the order of the slot
        // table, with the size left out coming after the others.
        const auto &slot = Platform::Icns::iconsetSlots().at(i);
        EXPECT_LE(slot.pixels, 512);
        EXPECT_EQ(entries->at(i).type, QByteArray(slot.type));
        QImage image;
        // Each entry must hold a complete PNG that decodes to the slot's pixel size, not just
        // carry the right type.
        ASSERT_TRUE(image.loadFromData(entries->at(i).data, "PNG")) << slot.fileName;
        EXPECT_EQ(image.size(), QSize(slot.pixels, slot.pixels)) << slot.fileName;
        EXPECT_TRUE(near(at(image, 0.5, 0.5), red)) << slot.fileName;
    }
    const QImage previewImage(preview);
    EXPECT_EQ(previewImage.size(), QSize(256, 256));
    EXPECT_TRUE(near(at(previewImage, 0.5, 0.5), red));
}

// Copies of one style share their drawing; a picture that changed in between is drawn anew.
TEST_F(IconFixture, AnIconFileOfTheSameStyleIsTheSameUntilItsPictureChanges)
{
    // Returns the icon file's bytes, or an empty array when it cannot be opened, which the check
    // on the first result catches. Each name also gets a preview of its own.
    const auto write = [&](const QString &name) {
        const QString path = dir.filePath(name);
        CloneIconComposer::writeICNS(CloneKind::appInstance, std::nullopt, u"Work"_s, std::nullopt, plainStyle(), {},
                                     path, dir.filePath(name + u".png"_s));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray first = write(u"first.icns"_s);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(write(u"second.icns"_s), first);
    // Sharing the drawing must not skip the preview: the second copy asked for one at another path
    // and has to get it.
    EXPECT_EQ(QImage(dir.filePath(u"second.icns.png"_s)).size(), QSize(256, 256));

    // The picture changes under the same path, so the style stays equal and only the file on disk
    // tells that it is a new picture.
    writePng(redPicture, accentBlue);
    QFile picture(redPicture);
    ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
    // Both writes may fall within one tick of the file system's clock. Moving the time 60 seconds
    // ahead makes the change visible to a comparison of file times.
    ASSERT_TRUE(picture.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    picture.close();
    const QByteArray changed = write(u"third.icns"_s);
    EXPECT_NE(changed, first);
    const auto entries = Platform::Icns::decode(changed);
    // An empty list would have no largest picture to dereference, so the test stops here if
    // decoding fails.
    ASSERT_TRUE(entries && !entries->isEmpty());
    QImage largest;
    ASSERT_TRUE(largest.loadFromData(*Platform::Icns::largestPng(*entries), "PNG"));
    EXPECT_TRUE(near(at(largest, 0.5, 0.5), accentBlue));
}

TEST_F(IconFixture, PreviewIsWrittenEvenWhenTheIconFileCannotBe)
{
    // A file where the icon's folder should be.
    QFile blocker(dir.filePath(u"blocked"_s));
    // Opening for writing creates an empty file, and a path that runs through a file cannot be
    // created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString preview = dir.filePath(u"preview.png"_s);
    EXPECT_THROW(CloneIconComposer::writeICNS(CloneKind::webApp, std::nullopt, u"Work"_s, std::nullopt, plainStyle(),
                                              {}, dir.filePath(u"blocked/icon.icns"_s), preview),
                 Platform::FileError);
    // The icon file's error is thrown only with the preview in place, so a caller that catches it
    // still finds a picture to show.
    EXPECT_TRUE(QFile::exists(preview));
}

} // namespace IconTesting
