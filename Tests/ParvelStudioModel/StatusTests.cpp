#include "StudioTesting.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "Support/FixtureApps.h"

#include <QDir>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

TEST_F(StudioTest, TheTickerRefreshesEveryFiveSecondsWhileShownAndAClonesRuns)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail});
    auto running = runAs(mail);

    ASSERT_TRUE(finishes(studio.setStudioWindowVisible(true)));
    EXPECT_TRUE(studio.isRunning(mail.id));
    EXPECT_TRUE(studio.isTelemetryRefreshRunning());
    EXPECT_EQ(sleeper->pending(5000ms), 1);
    sleeper->release(5000ms); // a refresh, then the next five seconds
    EXPECT_EQ(sleeper->count(5000ms), 2);
    EXPECT_EQ(sleeper->pending(5000ms), 1);

    // Hidden: stopped at once; the pause under way ends without a refresh or another pause.
    ASSERT_TRUE(finishes(studio.setStudioWindowVisible(false)));
    EXPECT_FALSE(studio.isTelemetryRefreshRunning());
    sleeper->release(5000ms);
    EXPECT_EQ(sleeper->count(5000ms), 2);
    EXPECT_EQ(sleeper->pending(5000ms), 0);

    // Shown again while it runs: a new loop. The refresh that sees the clone stopped ends it.
    ASSERT_TRUE(finishes(studio.setStudioWindowVisible(true)));
    EXPECT_TRUE(studio.isTelemetryRefreshRunning());
    QSignalSpy statuses(&studio, &CloneStudioViewModel::runtimeStatusesChanged);
    running.reset();
    sleeper->release(5000ms);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !studio.isTelemetryRefreshRunning(); }));
    EXPECT_FALSE(studio.isRunning(mail.id));
    EXPECT_GE(statuses.count(), 1);
    sleeper->release(5000ms); // the pause the loop had begun: nothing follows it
    EXPECT_EQ(sleeper->pending(5000ms), 0);
    EXPECT_EQ(sleeper->count(5000ms), 4);
}

TEST_F(StudioTest, TheTickerNeverStartsWithoutClones)
{
    CloneStudioViewModel &studio = makeModel();
    ASSERT_TRUE(finishes(studio.setStudioWindowVisible(true)));
    EXPECT_TRUE(studio.isStudioWindowVisible());
    EXPECT_FALSE(studio.isTelemetryRefreshRunning());
    EXPECT_TRUE(sleeper->requested.isEmpty());
}

TEST_F(StudioTest, AnOlderStatusSnapshotNeverReplacesANewerOne)
{
    const auto holding = holdingTheNextStatusLook();
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail});

    const StudioTask older = studio.refreshRuntimeStatuses(); // sees Mail stopped, then waits
    ASSERT_TRUE(eventually([&] { return holding->held == 1; }));
    const auto running = runAs(mail);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    EXPECT_TRUE(studio.isRunning(mail.id));
    holding->letOneGo();
    ASSERT_TRUE(finishes(older));
    EXPECT_FALSE(older.isCanceled());
    EXPECT_TRUE(studio.isRunning(mail.id));
}

// A refresh still looking on a worker holds what it reads of the clones, not the shown list:
// a star meanwhile changes the list in place instead of copying every record.
TEST_F(StudioTest, AStarDuringAStatusRefreshDoesNotCopyTheList)
{
    const auto holding = holdingTheNextStatusLook();
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail, cloneNamed(u"Chat"_s)});
    const CloneInstance *records = studio.clones().constData();

    const StudioTask refresh = studio.refreshRuntimeStatuses();
    ASSERT_TRUE(eventually([&] { return holding->held == 1; }));
    studio.toggleFavorite(mail);
    EXPECT_TRUE(studio.clones().first().isFavorite);
    EXPECT_EQ(studio.clones().constData(), records);
    holding->letOneGo();
    ASSERT_TRUE(finishes(refresh));
    ASSERT_TRUE(savesLand());
}

TEST_F(StudioTest, TotalsCountTheClonesOfTheList)
{
    CloneInstance running = cloneNamed(u"Running"_s);
    const CloneInstance stopped = cloneNamed(u"Stopped"_s);
    CloneInstance web = cloneNamed(u"Web"_s, CloneKind::webApp);
    running.profileDirectoryPath = home.dataHome() + u"/Running"_s;
    web.profileDirectoryPath = home.filePath(u".local/share/Web"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({running, stopped, web});
    const auto process = runAs(running);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));

    EXPECT_EQ(studio.appCloneCount(), 2);
    EXPECT_EQ(studio.webAppCount(), 1);
    EXPECT_EQ(studio.runningCount(), 1);
    EXPECT_GT(studio.totalRunningMemoryBytes(), 0u);
    EXPECT_EQ(studio.totalRunningMemoryBytes(), studio.runtimeStatus(running.id).memoryBytes);
    EXPECT_EQ(studio.runtimeStatus(QUuid::createUuid()), CloneRuntimeStatus::stopped());
    EXPECT_EQ(studio.clonesInProtectedAppSupport(), (QList<CloneInstance>{running, web}));

    // A status of a clone no longer in the list counts for nothing.
    studio.setClones({stopped, web});
    EXPECT_TRUE(studio.runtimeStatuses().contains(running.id));
    EXPECT_EQ(studio.runningCount(), 0);
    EXPECT_EQ(studio.totalRunningMemoryBytes(), 0u);
}

TEST_F(StudioTest, PreviewsAreCachedByWhatChangesTheirLook)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    QSignalSpy ready(&studio, &CloneStudioViewModel::previewIconReady);

    EXPECT_TRUE(studio.previewIcon(mail).isNull()); // composed on a worker
    EXPECT_TRUE(studio.previewIcon(mail).isNull()); // once
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 1; }));
    EXPECT_EQ(ready.first().first().value<QUuid>(), mail.id);
    const QImage composed = studio.previewIcon(mail);
    ASSERT_FALSE(composed.isNull());
    EXPECT_EQ(composed.width(), 128);

    mail.iconStyle.hueDegrees += 90;
    mail.iconStyle.labelFontName = u"Serif"_s;
    EXPECT_EQ(studio.previewIcon(mail).cacheKey(), composed.cacheKey());

    mail.iconStyle.badgeText = u"9"_s;
    EXPECT_TRUE(studio.previewIcon(mail).isNull());
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 2; }));
    EXPECT_NE(studio.previewIcon(mail).cacheKey(), composed.cacheKey());

    // A preview file is used as it is.
    CloneInstance stored = cloneNamed(u"Stored"_s);
    stored.previewIconPath = home.filePath(u"Thumbnails/stored.png"_s);
    QDir().mkpath(home.filePath(u"Thumbnails"_s));
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(stored.previewIconPath));
    EXPECT_TRUE(studio.previewIcon(stored).isNull()); // read on a worker
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 3; }));
    const QImage fromFile = studio.previewIcon(stored);
    EXPECT_EQ(fromFile.size(), QSize(64, 64));
    EXPECT_EQ(fromFile.pixelColor(10, 10), QColor(Qt::red));

    // One far larger than a card draws it is kept at twice the composed size, and a few
    // hundred of them are held at once: what the previews keep stays bounded.
    QImage large(2000, 1000, QImage::Format_ARGB32);
    large.fill(Qt::green);
    const QString largeFile = home.filePath(u"Thumbnails/large.png"_s);
    ASSERT_TRUE(large.save(largeFile));
    qint64 held = 0;
    for (int i = 0; i < 300; ++i) {
        CloneInstance big = cloneNamed(u"Big %1"_s.arg(i));
        big.previewIconPath = largeFile;
        studio.previewIcon(big);
        ASSERT_TRUE(eventuallyWithEvents([&] { return !studio.previewIcon(big).isNull(); }));
        const QImage shown = studio.previewIcon(big);
        EXPECT_EQ(shown.size(), QSize(256, 128));
        EXPECT_EQ(shown.pixelColor(100, 50), QColor(Qt::green));
        held += shown.sizeInBytes();
    }
    EXPECT_GT(held, 8 * 1024 * 1024);
    qint64 stillHeld = 0;
    for (int i = 0; i < 300; ++i) {
        CloneInstance big = cloneNamed(u"Big %1"_s.arg(i));
        big.previewIconPath = largeFile;
        stillHeld += studio.previewIcon(big).sizeInBytes();
    }
    EXPECT_LE(stillHeld, 8 * 1024 * 1024 + 256 * 128 * 4);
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

    CloneStudioViewModel &studio = makeModel();
    QSignalSpy ready(&studio, &CloneStudioViewModel::previewIconReady);
    studio.previewIcon(web);
    ASSERT_TRUE(eventuallyWithEvents([&] { return ready.count() == 1; }));
    const QImage expected = CloneIconComposer::composePreviewImage(CloneKind::webApp, std::nullopt, web.name, web.webURL,
                                                                   web.iconStyle, DockEffectSettings::defaultSettings(), 0, 128);
    const QImage preview = studio.previewIcon(web);
    ASSERT_EQ(preview.size(), expected.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(preview.constBits()), preview.sizeInBytes()),
              QByteArray(reinterpret_cast<const char *>(expected.constBits()), expected.sizeInBytes()));

    // The application's own icon, read on a worker; the theme's meanwhile.
    InstalledApp installed;
    installed.name = u"Painted"_s;
    installed.path = app;
    QSignalSpy icons(&studio, &CloneStudioViewModel::appIconReady);
    EXPECT_NE(studio.appIcon(installed).size(), QSize(256, 256));
    ASSERT_TRUE(eventuallyWithEvents([&] { return icons.count() == 1; }));
    EXPECT_EQ(icons.first().first().toString(), app);
    const QImage icon = studio.appIcon(installed);
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(icon.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(studio.appIcon(installed).cacheKey(), icon.cacheKey());
}

// A look after a change reads every record as it is now, whichever footprints of the list
// before the change it takes over.
TEST(CloneFootprints, AreTakenOverOnlyWhereTheRecordStayedTheSame)
{
    const auto fields = [](const QList<CloneFootprint> &footprints) {
        QStringList seen;
        for (const CloneFootprint &f : footprints)
            seen.append(QStringList{f.id.toString(), f.name, QString::number(int(f.kind)), f.sourceAppPath, f.shortcutBundlePath,
                                    f.shortcutBundleIdentifier, f.profileDirectoryPath, f.previewIconPath,
                                    QString::number(f.environmentVariables.size())}
                            .join(u'|'));
        return seen;
    };
    QList<CloneInstance> before;
    for (const QString &name : {u"Mail"_s, u"Chat"_s, u"Notes"_s, u"Web"_s})
        before.append(cloneNamed(name));
    const struct {
        const char *change;
        std::function<void(QList<CloneInstance> &)> apply;
    } cases[] = {
        {"one put in first", [](QList<CloneInstance> &clones) { clones.prepend(cloneNamed(u"New"_s)); }},
        {"two put in first, one taken out", [](QList<CloneInstance> &clones) {
             clones.removeAt(2);
             clones.prepend(cloneNamed(u"One"_s));
             clones.prepend(cloneNamed(u"Two"_s));
         }},
        {"the first taken out", [](QList<CloneInstance> &clones) { clones.removeFirst(); }},
        {"one inside taken out", [](QList<CloneInstance> &clones) { clones.removeAt(1); }},
        {"the last taken out", [](QList<CloneInstance> &clones) { clones.removeLast(); }},
        {"a folder moved", [](QList<CloneInstance> &clones) { clones[2].profileDirectoryPath = u"/elsewhere"_s; }},
        {"a variable added", [](QList<CloneInstance> &clones) { clones[3].environmentVariables.append(EnvVarEntry()); }},
        {"a kind changed", [](QList<CloneInstance> &clones) { clones[0].kind = CloneKind::webApp; }},
        {"a name written again alike", [](QList<CloneInstance> &clones) {
             clones[1].name = QString(clones[1].name.constData(), clones[1].name.size());
         }},
        {"the order turned round", [](QList<CloneInstance> &clones) { std::reverse(clones.begin(), clones.end()); }},
        {"all taken out", [](QList<CloneInstance> &clones) { clones.clear(); }},
    };
    for (const auto &[change, apply] : cases) {
        QList<CloneInstance> after = before;
        apply(after);
        EXPECT_EQ(fields(CloneFootprint::of(after, CloneFootprint::of(before))), fields(CloneFootprint::of(after))) << change;
    }
}
