#include "StudioTesting.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "Support/FixtureApps.h"

#include <QDir>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

TEST_F(StudioTest, PreviewsAreCachedByWhatChangesTheirLook)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    // The cache belongs to the model, so this reference is good as long as the model lives.
    CloneIconCache &cache = makeModel().iconCache();
    QSignalSpy ready(&cache, &CloneIconCache::previewIconReady);

    EXPECT_TRUE(cache.previewIcon(mail).isNull()); // composed on a worker
    EXPECT_TRUE(cache.previewIcon(mail).isNull()); // once
    // Two requests, one signal: the second joined the work already under way.
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 1; }));
    EXPECT_EQ(ready.first().first().value<QUuid>(), mail.id);
    const QImage composed = cache.previewIcon(mail);
    ASSERT_FALSE(composed.isNull());
    // Composed at 128 pixels and kept at the largest a view draws it (a sheet's 48 points).
    EXPECT_EQ(composed.size(), QSize(48, 48));

    mail.iconStyle.hueDegrees += 90;
    mail.iconStyle.labelFontName = u"Serif"_s;
    // An equal cache key means the very same image came back. Hue and label font do not affect
    // this clone's look, so changing them must not cause new work.
    EXPECT_EQ(cache.previewIcon(mail).cacheKey(), composed.cacheKey());

    mail.iconStyle.badgeText = u"9"_s;
    // The badge text is visible, so the old picture no longer counts and the request starts over
    // with a null image.
    EXPECT_TRUE(cache.previewIcon(mail).isNull());
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 2; }));
    EXPECT_NE(cache.previewIcon(mail).cacheKey(), composed.cacheKey());

    // A preview file is used as it is, no larger than a view draws it.
    CloneInstance stored = cloneNamed(u"Stored"_s);
    stored.previewIconPath = home.filePath(u"Thumbnails/stored.png"_s);
    QDir().mkpath(home.filePath(u"Thumbnails"_s));
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(stored.previewIconPath));
    EXPECT_TRUE(cache.previewIcon(stored).isNull()); // read on a worker
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 3; }));
    const QImage fromFile = cache.previewIcon(stored);
    // 64 pixels are brought down to 48, like the composed preview.
    EXPECT_EQ(fromFile.size(), QSize(48, 48));
    EXPECT_EQ(fromFile.pixelColor(10, 10), QColor(Qt::red));

    // One far larger than a view draws it (the shortcut's own preview is 256 pixels) is kept at
    // the size a sheet draws, and of a hundred shown only the last 32 are held: what the
    // previews keep stays bounded, however many clones were shown.
    QImage large(600, 300, QImage::Format_ARGB32);
    large.fill(Qt::green);
    const QString largeFile = home.filePath(u"Thumbnails/large.png"_s);
    ASSERT_TRUE(large.save(largeFile));
    QList<CloneInstance> big;
    for (int i = 0; i < 100; ++i) {
        // Each clone has its own identifier but shares one file, so the previews are held per
        // clone.
        big.append(cloneNamed(u"Big %1"_s.arg(i)));
        big.last().previewIconPath = largeFile;
        cache.previewIcon(big.last());
        // Waits for each preview before asking for the next, so the order in which they enter the
        // cache is known.
        ASSERT_TRUE(eventuallyWithEvents([&] { return !cache.previewIcon(big.last()).isNull(); }));
        const QImage shown = cache.previewIcon(big.last());
        // 600 by 300 fitted into 48 by 48 keeps its proportions: the width becomes 48 and the
        // height 24.
        EXPECT_EQ(shown.size(), QSize(48, 24));
        EXPECT_EQ(shown.pixelColor(20, 10), QColor(Qt::green));
    }
    int held = 0;
    // Counts from the newest back, so the previews still held are asked for before any missing
    // one, whose request would start new loading.
    for (qsizetype i = big.size() - 1; i >= 0; --i)
        held += cache.previewIcon(big.at(i)).isNull() ? 0 : 1;
    EXPECT_EQ(held, 32);
}

// The record carries a path to an application with a plain blue icon. If the cache used it for a
// web app, the preview would differ from the expected one.
TEST_F(StudioTest, AWebAppPreviewIgnoresAnySourceApplication)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(u"Painted"_s);
    // Names the icon file in the bundle's information, so the blue picture saved below is found as
    // the application's icon.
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
    // The model passes the cache's signal on, once for each preview.
    EXPECT_EQ(published.count(), 1);
    // None of these arguments carries the application's path. The steps mirror the cache: compose
    // at 128 pixels, then scale smoothly to 48, so the result can match to the byte.
    const QImage expected = CloneIconComposer::composePreviewImage(CloneKind::webApp, std::nullopt, web.name, web.webURL,
                                                                   web.iconStyle, DockEffectSettings::defaultSettings(), 0, 128)
                                .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage preview = cache.previewIcon(web);
    // The sizes have to agree before the raw bytes are compared.
    ASSERT_EQ(preview.size(), expected.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(preview.constBits()), preview.sizeInBytes()),
              QByteArray(reinterpret_cast<const char *>(expected.constBits()), expected.sizeInBytes()));

    // The application's own icon, read on a worker; the theme's meanwhile.
    InstalledApp installed;
    installed.name = u"Painted"_s;
    installed.path = app;
    QSignalSpy icons(&model, &CloneStudioViewModel::appIconReady);
    const QImage meanwhile = cache.appIcon(installed);
    EXPECT_TRUE(meanwhile.isNull() || meanwhile.pixelColor(5, 5) != QColor(Qt::blue));
    ASSERT_TRUE(eventuallyWithEvents([&] { return icons.count() == 1; }));
    // Application icons are announced by path, where previews are announced by clone identifier.
    EXPECT_EQ(icons.first().first().toString(), app);
    const QImage icon = cache.appIcon(installed);
    EXPECT_EQ(icon.size(), QSize(48, 48));
    EXPECT_EQ(icon.pixelColor(5, 5), QColor(Qt::blue));
    // An unchanged cache key shows that the icon is served from memory and not read again.
    EXPECT_EQ(cache.appIcon(installed).cacheKey(), icon.cacheKey());
}
