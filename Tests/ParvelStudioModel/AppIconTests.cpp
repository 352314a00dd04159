/*
 * Checks where an application's icon comes from: a desktop entry whose icon is found in the theme
 * folders yields that image, an application without one yields a 128 by 128 drawing, and a path
 * with no application yields no value.
 */
#include "StudioTesting.h"

#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"

#include <QDir>

using namespace Qt::StringLiterals;

TEST_F(StudioTest, AnApplicationsIconComesFromItsFilesElseItsLettersAreDrawn)
{
    const QString share = home.filePath(u"share"_s);
    // Set before the engine is made, so that the hicolor folder below is among the places
    // searched.
    qputenv("XDG_DATA_DIRS", share.toUtf8());
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QDir().mkpath(share + u"/icons/hicolor/64x64/apps"_s);
    ASSERT_TRUE(red.save(share + u"/icons/hicolor/64x64/apps/painted.png"_s));
    FileTesting::writeFile(share + u"/applications/painted.desktop"_s, "[Desktop Entry]\nType=Application\nName=Painted\nIcon=painted\nExec=true\n");
    // Nothing named "none" is written to the share folder, which forces the drawn fallback.
    FileTesting::writeFile(share + u"/applications/plain.desktop"_s, "[Desktop Entry]\nType=Application\nName=Plain Text\nIcon=none\nExec=true\n");
    const CloneStudioEngine engine;
    const std::optional<QImage> painted = engine.applicationIcon(share + u"/applications/painted.desktop"_s);
    ASSERT_TRUE(painted.has_value());
    EXPECT_EQ(painted->pixelColor(32, 32), QColor(Qt::red));
    const std::optional<QImage> lettered = engine.applicationIcon(share + u"/applications/plain.desktop"_s);
    ASSERT_TRUE(lettered.has_value());
    EXPECT_EQ(lettered->size(), QSize(128, 128));
    // Red here would mean the other entry's icon came back, and zero alpha that nothing was drawn.
    EXPECT_NE(lettered->pixelColor(64, 64), QColor(Qt::red));
    EXPECT_GT(lettered->pixelColor(64, 64).alpha(), 0);
    // A bundle without an icon file shows its letters too, as its clones do.
    const std::optional<QImage> bare = engine.applicationIcon(FixtureApps::make(home.path(), FixtureApps::plain(u"Bare"_s)));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->size(), QSize(128, 128));
    EXPECT_GT(bare->pixelColor(64, 64).alpha(), 0);
    EXPECT_EQ(engine.applicationIcon(home.filePath(u"Missing.app"_s)), std::nullopt);
}
