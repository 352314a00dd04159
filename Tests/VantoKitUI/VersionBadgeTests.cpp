/*
 * Checks a version badge's text, its size and its painting. The flag beside the version decides
 * whether the build number is added, and the size follows from the resulting text plus fixed
 * insets.
 */
#include "VantoKit/FoundationUI/Version/VantoVersionBadge.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

TEST(VantoVersionBadge, Texts)
{
    const VantoAppVersion version{QStringLiteral("1.4.2"), QStringLiteral("100")};
    EXPECT_EQ(VantoVersionBadge(version, false).text(), QStringLiteral("v1.4.2"));
    EXPECT_EQ(VantoVersionBadge(version, true).text(), QStringLiteral("v1.4.2 (100)"));
    // The build number is given but not asked for, so an empty version leaves the bare letter.
    EXPECT_EQ(VantoVersionBadge({QString(), QStringLiteral("7")}, false).text(), QStringLiteral("v"));
}

TEST(VantoVersionBadge, SizeIsTheTextPlusInsets)
{
    VantoVersionBadge badge({QStringLiteral("1.4.2"), QStringLiteral("100")}, true);
    EXPECT_EQ(badge.font().pixelSize(), 10);
    EXPECT_EQ(badge.font().weight(), QFont::DemiBold);
    const QFontMetricsF metrics(badge.font());
    EXPECT_NEAR(badge.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("v1.4.2 (100)")) + 14, 1);
    EXPECT_NEAR(badge.sizeHint().height(), metrics.height() + 5, 1);
    const int withBuild = badge.sizeHint().width();
    // The same version without its build number gives a shorter text, so the hint must be worked
    // out again.
    badge.setVersion({QStringLiteral("1.4.2"), QStringLiteral("100")}, false);
    EXPECT_LT(badge.sizeHint().width(), withBuild);
    // An empty version still makes a badge.
    EXPECT_GT(VantoVersionBadge({QString(), QString()}, false).sizeHint().width(), 14);
}

TEST(VantoVersionBadge, DrawsTextOnACapsule)
{
    const QColor ground(0x0D, 0x1C, 0x38);
    VantoVersionBadge badge({QStringLiteral("1.4.2"), QStringLiteral("100")}, false);
    badge.resize(badge.sizeHint());
    QImage image(badge.size(), QImage::Format_ARGB32);
    image.fill(ground);
    badge.render(&image);
    EXPECT_EQ(image.pixelColor(0, 0), ground); // outside the rounded corner
    // Column 3 lies within the left inset, before the text starts at about 7, so this pixel shows
    // the surface without any glyph.
    const QColor surface = image.pixelColor(3, image.height() / 2);
    EXPECT_GT(surface.lightness(), ground.lightness()); // the translucent white surface
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 7; x < image.width() - 7; ++x)
            textPixels += image.pixelColor(x, y).lightness() > 140;
    // The sum adds 1 for each bright pixel between the insets.
    EXPECT_GT(textPixels, 10);
}
