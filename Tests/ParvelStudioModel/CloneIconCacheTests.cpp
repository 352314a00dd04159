#include "StudioTesting.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "Support/FixtureApps.h"

#include <QDir>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

TEST_F(StudioTest, PreviewsAreCachedByWhatChangesTheirLook)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneIconCache &cache = makeModel().iconCache();
    QSignalSpy ready(&cache, &CloneIconCache::previewIconReady);

    EXPECT_TRUE(cache.previewIcon(mail).isNull()); // composed on a worker
    EXPECT_TRUE(cache.previewIcon(mail).isNull()); // once
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 1; }));
    EXPECT_EQ(ready.first().first().value<QUuid>(), mail.id);
    const QImage composed = cache.previewIcon(mail);
    ASSERT_FALSE(composed.isNull());
    EXPECT_EQ(composed.width(), 128);

    mail.iconStyle.hueDegrees += 90;
    mail.iconStyle.labelFontName = u"Serif"_s;
    EXPECT_EQ(cache.previewIcon(mail).cacheKey(), composed.cacheKey());

    mail.iconStyle.badgeText = u"9"_s;
    EXPECT_TRUE(cache.previewIcon(mail).isNull());
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 2; }));
    EXPECT_NE(cache.previewIcon(mail).cacheKey(), composed.cacheKey());

    // A preview file is used as it is.
    CloneInstance stored = cloneNamed(u"Stored"_s);
    stored.previewIconPath = home.filePath(u"Thumbnails/stored.png"_s);
    QDir().mkpath(home.filePath(u"Thumbnails"_s));
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(stored.previewIconPath));
    EXPECT_TRUE(cache.previewIcon(stored).isNull()); // read on a worker
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 3; }));
    const QImage fromFile = cache.previewIcon(stored);
    EXPECT_EQ(fromFile.size(), QSize(64, 64));
    EXPECT_EQ(fromFile.pixelColor(10, 10), QColor(Qt::red));

    // One far larger than a card draws it (the shortcut's own preview is 256 pixels) is kept at
    // the composed size, and of a few hundred at most 2 MB are held at once: what the previews
    // keep stays bounded, however many clones were shown.
    QImage large(2000, 1000, QImage::Format_ARGB32);
    large.fill(Qt::green);
    const QString largeFile = home.filePath(u"Thumbnails/large.png"_s);
    ASSERT_TRUE(large.save(largeFile));
    qint64 held = 0;
    for (int i = 0; i < 300; ++i) {
        CloneInstance big = cloneNamed(u"Big %1"_s.arg(i));
        big.previewIconPath = largeFile;
        cache.previewIcon(big);
        ASSERT_TRUE(eventuallyWithEvents([&] { return !cache.previewIcon(big).isNull(); }));
        const QImage shown = cache.previewIcon(big);
        EXPECT_EQ(shown.size(), QSize(128, 64));
        EXPECT_EQ(shown.pixelColor(100, 50), QColor(Qt::green));
        held += shown.sizeInBytes();
    }
    EXPECT_GT(held, 4 * 1024 * 1024);
    qint64 stillHeld = 0;
    for (int i = 0; i < 300; ++i) {
        CloneInstance big = cloneNamed(u"Big %1"_s.arg(i));
        big.previewIconPath = largeFile;
        stillHeld += cache.previewIcon(big).sizeInBytes();
    }
    EXPECT_LE(stillHeld, 2 * 1024 * 1024 + 128 * 64 * 4);
}

TEST_F(StudioTest, AWebAppPreviewIgnoresAnySourceApplication)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(u"Painted"_s);
    recipe.extraInfo.insert(u"CFBundleIconFile"_s, u"Icon.png"_s);
    const QString app = FixtureApps::make(home.path(), recipe);
    QImage blue(256, 256, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(app + u"/Contents/Resources/Icon.png"_s));
    CloneInstance web = cloneNamed(u"Site"_s, CloneKind::webApp);
    web.sourceAppPath = app;
    web.webURL = u"https://site.example"_s;

    CloneStudioViewModel &model = makeModel();
    CloneIconCache &cache = model.iconCache();
    QSignalSpy ready(&cache, &CloneIconCache::previewIconReady);
    QSignalSpy published(&model, &CloneStudioViewModel::previewIconReady);
    cache.previewIcon(web);
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 1; }));
    EXPECT_EQ(published.count(), 1);
    const QImage expected = CloneIconComposer::composePreviewImage(CloneKind::webApp, std::nullopt, web.name, web.webURL,
                                                                   web.iconStyle, DockEffectSettings::defaultSettings(), 0, 128);
    const QImage preview = cache.previewIcon(web);
    ASSERT_EQ(preview.size(), expected.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(preview.constBits()), preview.sizeInBytes()),
              QByteArray(reinterpret_cast<const char *>(expected.constBits()), expected.sizeInBytes()));

    // The application's own icon, read on a worker; the theme's meanwhile.
    InstalledApp installed;
    installed.name = u"Painted"_s;
    installed.path = app;
    QSignalSpy icons(&model, &CloneStudioViewModel::appIconReady);
    EXPECT_NE(cache.appIcon(installed).size(), QSize(256, 256));
    ASSERT_TRUE(eventuallyWithEvents([&] { return icons.count() == 1; }));
    EXPECT_EQ(icons.first().first().toString(), app);
    const QImage icon = cache.appIcon(installed);
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(icon.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(cache.appIcon(installed).cacheKey(), icon.cacheKey());
}
