/*
 * Runs the kit-probe program as a separate process and holds its pictures, printed lines and exit
 * codes against expected values. Where a picture is expected, the test process draws the same
 * emblem through the renderer and compares. Files that matter only to a test go into a temporary
 * home, while the sheets and brand marks go to the screenshots folder for people to look at.
 */
#include "EmblemTesting.h"

#include "../KitProbe.h"
#include "Support/Programs.h"
#include "Support/Screenshots.h"
#include "Support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace EmblemTesting {
using namespace Qt::StringLiterals;

namespace {

VantoProcessResult probe(const QStringList &arguments) { return TestPrograms::run(u"kit-probe"_s, arguments); }

// Brings a PNG into the format the expected bitmaps are compared in. An unreadable file gives a
// null image, which then fails the comparison.
QImage premultiplied(const QString &path) { return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

} // namespace

TEST(EmblemProbe, PngFilesAndPixelsFromTheNumbers)
{
    TempHome home;
    const QString glass = home.filePath(u"parvel.png"_s);
    const QString flat = home.filePath(u"parvel-flat.png"_s);
    ASSERT_EQ(probe({u"emblem-png"_s, u"parvel"_s, u"600"_s, glass}).exitCode, 0);
    // 30 is the number of parvel, so name and number both have to reach the same emblem. The
    // colours are accepted in upper and lower case.
    ASSERT_EQ(probe({u"emblem-png"_s, u"30"_s, u"600"_s, flat, u"--flat"_s, u"#FF0000"_s, u"#0000ff"_s}).exitCode, 0);
    EXPECT_EQ(premultiplied(glass), VantoEmblemRenderer::bitmap(VantoAppIdentity::parvel, 600));
    EXPECT_EQ(premultiplied(flat), VantoEmblemRenderer::bitmap(VantoAppIdentity::parvel, 600, redBlue()));

    // Canvas (70, 22) is pixel (476, 53); (33, 60) is (150, 388); (70, 70) is (476, 476).
    const VantoProcessResult pixels = probe({u"pixel"_s, glass, u"476,53"_s, u"150,388"_s, u"476,476"_s});
    ASSERT_EQ(pixels.exitCode, 0) << pixels.stderrString().toStdString();
    const QStringList lines = pixels.stdoutString().trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    // White with alpha 71, which is 0.28 of 255.
    EXPECT_EQ(lines.at(0), u"476,53 255 255 255 71"_s);
    EXPECT_TRUE(lines.at(1).startsWith(u"150,388 255 255 255 "_s)) << lines.at(1).toStdString();
    // Field 4, counted from 0 at the spaces, is the alpha after the point and three colours.
    EXPECT_NEAR(lines.at(1).section(u' ', 4).toInt(), 3, 3);
    EXPECT_EQ(lines.at(2), u"476,476 0 0 0 0"_s);
    EXPECT_EQ(probe({u"pixel"_s, flat, u"476,476"_s}).stdoutString().trimmed(), u"476,476 238 241 247 255"_s);
}

TEST(EmblemProbe, CachedImagesInOneProcess)
{
    // The key carries a pixel size from a fixed step, not the exact product: 12 * 1 is served from
    // 16 and 10.5 * 3 = 31.5 from 32, while the point size stays as asked. Name and number share a
    // key, the template variant has its own, and a size that is not finite yields none without
    // failing the run.
    const VantoProcessResult result = probe({u"emblem-image"_s, u"parvel,16,2,tpl"_s, u"parvel,16,2"_s, u"30,32,1,tpl"_s,
                                             u"pellory,12,1"_s, u"pellory,10.5,3"_s, u"parvel,nan,2"_s, u"parvel,inf,1"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(result.stdoutString(), u"key parvel_32_tpl px 32 pt 16x16\n"
                                     u"key parvel_32_glass px 32 pt 16x16\n"
                                     u"key parvel_32_tpl px 32 pt 16x16\n"
                                     u"key pellory_16_glass px 16 pt 12x12\n"
                                     u"key pellory_32_glass px 32 pt 10.5x10.5\n"
                                     u"none\n"
                                     u"none\n"_s);
}

TEST(EmblemProbe, BadInputIsRefusedWithAMessage)
{
    TempHome home;
    const QString out = home.filePath(u"out.png"_s);
    // Each row has one thing wrong. 82 is one past the last emblem, and 0 and 4097 lie outside the
    // accepted sizes. In the row with two images the first is valid, yet nothing may be printed,
    // so the arguments have to be checked before any output.
    const QList<QStringList> cases = {
        {u"emblem-png"_s, u"82"_s, u"64"_s, out},
        {u"emblem-png"_s, u"-1"_s, u"64"_s, out},
        {u"emblem-png"_s, u"nosuchapp"_s, u"64"_s, out},
        {u"emblem-png"_s, u"parvel"_s, u"0"_s, out},
        {u"emblem-png"_s, u"parvel"_s, u"4097"_s, out},
        {u"emblem-png"_s, u"parvel"_s, u"big"_s, out},
        {u"emblem-png"_s, u"parvel"_s, u"64"_s},
        {u"emblem-png"_s, u"parvel"_s, u"64"_s, out, u"--flat"_s, u"red"_s, u"#0000FF"_s},
        {u"emblem-png"_s, u"parvel"_s, u"64"_s, out, u"--flat"_s, u"#FF0000"_s},
        {u"emblem-image"_s},
        {u"emblem-image"_s, u"parvel,16,2"_s, u"parvel,16"_s},
        {u"emblem-image"_s, u"parvel,sixteen,2"_s},
        {u"emblem-image"_s, u"parvel,16,2,template"_s},
        {u"emblem-image"_s, u"82,16,2"_s},
        {u"emblem-sheet"_s},
        {u"emblem-sheet"_s, out, u"--px"_s, u"0"_s},
        {u"pixel"_s, out},
        {u"pixel"_s, home.filePath(u"missing.png"_s), u"0,0"_s},
        {u"show"_s, u"brand-mark"_s, u"--style"_s, u"nosuchapp"_s, u"--png"_s, out},
        {u"show"_s, u"brand-mark"_s, u"--size"_s, u"0"_s, u"--png"_s, out},
    };
    for (const QStringList &arguments : cases) {
        const VantoProcessResult result = probe(arguments);
        EXPECT_NE(result.exitCode, 0) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.stderrString().contains(u"kit-probe: "_s)) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.standardOutput.isEmpty()) << arguments.join(u' ').toStdString();
    }
    // Has to come before the next run, which writes a valid picture to this very path.
    EXPECT_FALSE(QFile::exists(out));
    // A point outside the picture.
    ASSERT_EQ(probe({u"emblem-png"_s, u"parvel"_s, u"8"_s, out}).exitCode, 0);
    // The picture is 8 pixels wide, with columns 0 to 7, so 8 is the first one outside. The last
    // two are not points at all.
    for (const QString &point : {u"8,0"_s, u"0,-1"_s, u"3"_s, u"a,b"_s})
        EXPECT_NE(probe({u"pixel"_s, out, point}).exitCode, 0) << point.toStdString();
}

// The sheets are for a person to compare with the motifs of the three groups.
TEST(EmblemProbe, ContactSheetsOfAllEmblems)
{
    const QString glass = Screenshots::path(u"emblems"_s, u"contact-sheet-glass"_s);
    const QString flat = Screenshots::path(u"emblems"_s, u"contact-sheet-flat-red-blue"_s);
    // Without --px the tiles are 96 pixels, as the size below expects.
    ASSERT_EQ(probe({u"emblem-sheet"_s, glass}).exitCode, 0);
    ASSERT_EQ(probe({u"emblem-sheet"_s, flat, u"--px"_s, u"128"_s, u"--flat"_s, u"#D8344A"_s, u"#2F6FE0"_s}).exitCode, 0);
    // Ten columns, nine rows of emblems with their labels.
    EXPECT_EQ(QImage(glass).size(), QSize(10 * (96 + 8) + 8, 9 * (96 + 16 + 8) + 8));
    const QImage sheet(flat);
    ASSERT_EQ(sheet.size(), QSize(10 * (128 + 8) + 8, 9 * (128 + 16 + 8) + 8));
    // The first cell holds the first emblem as drawn on its own.
    const QImage first = VantoEmblemRenderer::bitmap(identityAt(0), 128, VantoEmblemTone::flatLight(QColor(0xD8344A), QColor(0x2F6FE0)));
    // The first tile starts after one gap from the left and one from the top.
    const QPoint corner(8, 8);
    const QPoint inTile = bitmapPixel(128, 30, 30);
    EXPECT_EQ(sheet.pixel(corner + inTile), first.pixel(inTile));
}

TEST(EmblemProbe, BrandMarkOfTheRunningProgram)
{
    TempHome home;
    // Runs one program with one style, checks its output and hands back the picture. Both sides of
    // a comparison pass through the same conversion, so their formats agree.
    const auto show = [&](const QString &program, const QString &style, const QString &name) {
        const QString png = Screenshots::path(u"emblems"_s, name);
        const QString output = KitProbe::run(program, {u"show"_s, u"brand-mark"_s, u"--style"_s, style, u"--size"_s, u"64"_s,
                                                       u"--png"_s, png});
        EXPECT_EQ(output, u"direction: ltr"_s) << name.toStdString();
        return QImage(png).convertToFormat(QImage::Format_ARGB32);
    };
    const QString plain = TestPrograms::path(u"kit-probe"_s);
    const QImage suite = show(plain, u"suite"_s, u"brand-mark-suite"_s);
    const QImage product = show(plain, u"parvel"_s, u"brand-mark-parvel"_s);
    ASSERT_EQ(suite.size(), QSize(64, 64));
    // If the two marks looked alike, the comparisons below could not tell which one was shown.
    EXPECT_NE(suite, product);
    // kit-probe is no suite application: the suite's mark, never an empty square.
    EXPECT_EQ(show(plain, u"current"_s, u"brand-mark-current-none"_s), suite);
    // The bundle and its program are named for something else, so only the identifier can lead to
    // the parvel mark.
    const QString bundled = KitProbe::installInBundle(home.path(), u"Studio"_s, u"studio"_s,
                                                      {{u"CFBundleIdentifier"_s, u"com.tavenmoor.parvel"_s}});
    EXPECT_EQ(show(bundled, u"current"_s, u"brand-mark-current-parvel"_s), product);
    // A style may also be given by the emblem's number.
    EXPECT_EQ(show(plain, u"30"_s, u"brand-mark-30"_s), product);
}

} // namespace EmblemTesting
