/*
 * Checks how named symbols become pixmaps, icons and painted shapes, judging them by their pixels
 * rather than by a stored reference picture. Most checks go through one counter that tells how
 * much of a pixmap is solidly painted and in what colour. The icon theme is global to the process,
 * so a test that needs a certain theme sets it first and puts the old one back on leaving. One
 * test draws the whole name list, one compares theme icons with drawn ones, and the others cover
 * icon modes and placement within a pixel.
 */
#include "Support/QtPrinters.h"
#include "Support/Screenshots.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The symbols the kit's views, the studio's windows, editors, inspector and creation wizard, and the web-app window name.
const QStringList kNames{
    u"chevron.left"_s, u"chevron.right"_s, u"chevron.up"_s, u"chevron.down"_s, u"xmark"_s,
    u"xmark.circle.fill"_s, u"checkmark.circle.fill"_s, u"exclamationmark.triangle.fill"_s, u"arrow.clockwise"_s,
    u"clock.arrow.circlepath"_s, u"tag.fill"_s, u"doc.text.magnifyingglass"_s, u"doc.on.doc"_s, u"folder"_s,
    u"trash"_s, u"house"_s, u"safari"_s, u"bubble.left.and.exclamationmark.bubble.right"_s,
    u"arrow.counterclockwise"_s, u"control"_s, u"record.circle.fill"_s, u"dock.rectangle"_s, u"circle.lefthalf.filled"_s,
    u"trash.fill"_s, u"hammer.fill"_s, u"externaldrive.badge.person.crop"_s, u"sparkles.rectangle.stack"_s,
    u"folder.badge.gearshape"_s, u"arrow.up.forward.square"_s, u"terminal"_s, u"network.badge.shield.half.filled"_s,
    u"chevron.left.forwardslash.chevron.right"_s, u"link"_s, u"square.and.arrow.up"_s, u"eraser"_s,
    u"doc.on.clipboard"_s, u"plus.circle"_s, u"photo.on.rectangle.angled"_s, u"checkmark.seal.fill"_s,
    u"ladybug.fill"_s, u"sparkles"_s, u"lightbulb.fill"_s, u"bubble.left.and.bubble.right.fill"_s,
    u"square.grid.2x2.fill"_s, u"bolt.fill"_s, u"bolt.circle.fill"_s, u"sun.max.fill"_s,
    u"externaldrive.badge.timemachine"_s, u"xmark.octagon.fill"_s, u"scope"_s, u"chart.bar.xaxis"_s,
    u"rectangle.inset.topright.filled"_s, u"thermometer.medium"_s, u"circle"_s, u"memorychip"_s,
    u"internaldrive.fill"_s, u"app.badge"_s, u"folder.fill"_s, u"globe"_s, u"folder.badge.checkmark"_s,
    u"terminal.fill"_s, u"info.circle.fill"_s,
    u"paintbrush.fill"_s, u"slider.horizontal.3"_s, u"plus.square.on.square"_s, u"app.dashed"_s,
    u"textformat.abc.dottedunderline"_s, u"square.stack.3d.up.fill"_s, u"folder.fill.badge.plus"_s,
    u"exclamationmark.octagon.fill"_s, u"gauge.with.dots.needle.33percent"_s, u"qrcode"_s, u"key.fill"_s,
    u"magnifyingglass"_s, u"info.circle"_s, u"checkmark.shield.fill"_s, u"desktopcomputer"_s,
    u"arrow.triangle.2.circlepath"_s, u"play.fill"_s, u"stop.fill"_s, u"plus"_s, u"macwindow"_s, u"externaldrive"_s,
    u"doc.on.doc.fill"_s, u"hammer"_s, u"square.grid.2x2"_s, u"app.fill"_s,
};

// Without an icon theme (as on CI), every symbol is drawn here.
struct NoIconTheme {
    // Read by the member initializer, which runs before the constructor body clears the name; the
    // destructor needs the old value.
    QString saved = QIcon::themeName();
    NoIconTheme() { QIcon::setThemeName(QString()); }
    ~NoIconTheme() { QIcon::setThemeName(saved); }
};

// How many pixels are (almost) fully painted, and the colour of a fully painted one.
struct Coverage {
    // Counts pixels with alpha above 200, so soft edges do not add to it.
    int painted = 0;
    QColor color;
};

// Scans row by row. The colour is taken from pixels of alpha 255 alone, since an edge pixel's
// colour can be off through rounding; the last such pixel wins. With none, the colour stays
// invalid and its rgb() reads as black, so a comparison with a bright colour fails.
Coverage coverage(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > 200) {
                ++result.painted;
                if (pixel.alpha() == 255)
                    result.color = pixel;
            }
    return result;
}

} // namespace

// Draws each name once alone for the checks and once on a contact sheet for a person to look at.
TEST(VantoSymbolImage, EveryNameIsDrawnInItsColour)
{
    NoIconTheme noTheme;
    const int side = 48;
    // Six columns, and a row more than the whole division gives, so that a partly filled last row
    // has room.
    QImage sheet(side * 6 + 10, ((kNames.size() + 1) / 6 + 1) * (side + 10) + 10, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(13, 28, 56));
    QPainter painter(&sheet);
    QList<QImage> seen;
    // Runs one step past the list: the last round takes an unknown name, which must still be drawn
    // visibly and differ from each named symbol, though isKnown() denies it.
    for (qsizetype index = 0; index <= kNames.size(); ++index) {
        const QString name = index < kNames.size() ? kNames.at(index) : u"no.such.symbol"_s;
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(VantoSymbolImage::isKnown(name), index < kNames.size());
        const QPixmap pixmap = VantoSymbolImage::pixmap(name, side, QColor(62, 230, 168));
        EXPECT_EQ(pixmap.size(), QSize(side, side));
        const Coverage drawn = coverage(pixmap);
        // At 48 pixels a side these limits are more than 92 and fewer than 1728 of the 2304
        // pixels.
        EXPECT_GT(drawn.painted, side * side / 25) << "visibly drawn";
        EXPECT_LT(drawn.painted, side * side * 3 / 4) << "a shape, not a block";
        EXPECT_EQ(drawn.color.rgb(), QColor(62, 230, 168).rgb());
        // No two symbols look the same.
        const QImage image = pixmap.toImage();
        // QImage compares pixel by pixel, so two names that share a drawing fail here; this holds
        // because size and colour are the same in each round.
        EXPECT_FALSE(seen.contains(image));
        seen.append(image);
        // Index 7 lands in column 1 and row 1, at x = 10 + 48 = 58 and y = 10 + 58 = 68. The
        // square is 8 less than the cell, which leaves a gap between neighbours.
        VantoSymbolImage::paint(painter, name, QRectF(10 + index % 6 * side, 10 + index / 6 * (side + 10), side - 8, side - 8),
                                Qt::white);
    }
    // Ended before saving, so that no painter is still active on the sheet.
    painter.end();
    Screenshots::save(sheet, u"VantoKitUI"_s, u"symbols-drawn"_s);

    // Sharp at twice the pixels, and fitted into the square of any rectangle.
    const QPixmap retina = VantoSymbolImage::pixmap(u"folder"_s, 16, Qt::white, 2);
    EXPECT_EQ(retina.size(), QSize(32, 32));
    EXPECT_EQ(retina.deviceIndependentSize(), QSizeF(16, 16));
    QImage wide(60, 20, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    QPainter widePainter(&wide);
    VantoSymbolImage::paint(widePainter, u"trash"_s, wide.rect(), Qt::white);
    widePainter.end();
    // A 20 pixel square in the middle of the 60 wide image spans x 20 to 39, so columns 5 and 55
    // must stay empty; a square pushed to either end would cover one of them.
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(wide.pixelColor(5, y).alpha(), 0);
        EXPECT_EQ(wide.pixelColor(55, y).alpha(), 0);
    }

    EXPECT_EQ(VantoSymbolImage::sizeFor(vantoFont(VantoTextStyle::body)), 15);
    // The symbol's square is a little larger than the font's size: 18 gives 21.
    EXPECT_EQ(VantoSymbolImage::sizeFor(vantoSystemFont(18)), 21);
}

// First checks the name mapping, which needs no theme, then compares a theme's picture with the
// drawn one where the theme is installed.
TEST(VantoSymbolImage, ThemeIconsWhereTheDesktopHasThem)
{
    EXPECT_EQ(VantoSymbolImage::themeIconName(u"arrow.clockwise"_s), u"view-refresh"_s);
    EXPECT_EQ(VantoSymbolImage::themeIconName(u"doc.on.doc"_s), u"edit-copy"_s);
    EXPECT_EQ(VantoSymbolImage::themeIconName(u"tag.fill"_s), QString()) << "drawn here only";
    EXPECT_EQ(VantoSymbolImage::themeIconName(u"no.such.symbol"_s), QString());

    // The offscreen platform knows no icon folders; a desktop names its own.
    const QString saved = QIcon::themeName();
    const QStringList savedPaths = QIcon::themeSearchPaths();
    // A guard rather than lines at the end, because GTEST_SKIP returns from the test early and the
    // changed theme would leak into later tests.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeName(saved);
        QIcon::setThemeSearchPaths(savedPaths);
    });
    QIcon::setThemeSearchPaths({u"/usr/share/icons"_s});
    QIcon::setThemeName(u"Adwaita"_s);
    if (!QIcon::hasThemeIcon(u"folder"_s))
        GTEST_SKIP() << "no Adwaita icon theme here";
    // The theme's folder, in one colour, differs from the drawn one.
    const QPixmap themed = VantoSymbolImage::pixmap(u"folder"_s, 32, QColor(255, 184, 77));
    // The themed pixmap has to be made before this line. The same name, size and colour are asked
    // again afterwards, so a picture remembered without regard to the theme would make the two
    // equal.
    QIcon::setThemeName(QString());
    const QPixmap drawn = VantoSymbolImage::pixmap(u"folder"_s, 32, QColor(255, 184, 77));
    EXPECT_NE(themed.toImage(), drawn.toImage());
    const Coverage tinted = coverage(themed);
    EXPECT_GT(tinted.painted, 20);
    EXPECT_EQ(tinted.color.rgb(), QColor(255, 184, 77).rgb());
}

// One icon serves all sizes; each is asked for at its own size and must come back at exactly that
// size with solid white in it.
TEST(VantoSymbolImage, IconsPaintAtAnySizeAndDimWhenDisabled)
{
    NoIconTheme noTheme;
    const QIcon icon = VantoSymbolImage::icon(u"house"_s, Qt::white);
    for (const int side : {16, 24, 40}) {
        const QPixmap normal = icon.pixmap(side, QIcon::Normal);
        EXPECT_EQ(normal.size(), QSize(side, side));
        EXPECT_EQ(coverage(normal).color.rgb(), QColor(Qt::white).rgb());
    }
    const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    // The strongest alpha is the symbol's own opacity, as edges are weaker. Between 61 and 110 of
    // 255 means roughly 24 to 43 percent.
    int strongest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            strongest = qMax(strongest, disabled.pixelColor(x, y).alpha());
    EXPECT_LE(strongest, 110);
    EXPECT_GT(strongest, 60);
}

// A symbol is drawn once per size, colour and place within a pixel and copied after: the same
// symbol a whole number of pixels away is the same picture; half a pixel away it is not.
TEST(VantoSymbolImage, ACopiedSymbolKeepsItsPlaceWithinThePixel)
{
    const auto painted = [](qreal x) {
        QImage image(60, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        VantoSymbolImage::paint(painter, u"play.fill"_s, QRectF(x, 2, 18, 18), Qt::white);
        return image;
    };
    // 3 and 33 lie 30 whole pixels apart, so cutting 20 columns from each start gives equal
    // pictures. The 18 wide symbol fits in that cut even when it starts at 3.5 and ends at 21.5.
    const QImage near = painted(3);
    const QImage half = painted(3.5);
    const QImage far = painted(33);
    EXPECT_EQ(far.copy(33, 0, 20, 24), near.copy(3, 0, 20, 24));
    EXPECT_NE(half.copy(3, 0, 20, 24), near.copy(3, 0, 20, 24));
    // The second drawing at the same half pixel may come from a copy and must match the first.
    EXPECT_EQ(painted(3.5), half);
}
