/*
 * Exercises the bus through which the sibling applications share their status: a publisher writes
 * a JSON file into a common folder and may announce it, and a reader accepts the file if it is
 * recent and its sender is alive. Each test of the files works in a temporary folder and passes
 * the current time in as kNow, so ages are exact and do not depend on the clock. Checks of
 * notifications need a session bus and turn the event loop while they wait. The last test also
 * covers the geometry that decides where a dragged panel is dropped.
 */
#include "Support/SuiteTesting.h"

#include "Support/Programs.h"
#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteTelemetryBus.h"
#include "VantoKit/Suite/VantoSuiteTelemetryFolder.h"

#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

using namespace Qt::StringLiterals;
using SuiteTesting::readAll;
using Tone = VantoLiveActivityTile::Tone;

namespace {

using SuiteTesting::kNow;
using SuiteTesting::kSelf;

using SuiteTesting::haveSessionBus;

// Sets just the two fields on which freshness depends. The rest keep their defaults, which can be
// encoded and read back.
DunmarrowLiveStatus focusStatus(const QDateTime &at, qint32 sender)
{
    DunmarrowLiveStatus status;
    status.timestamp = at;
    status.senderPID = sender;
    return status;
}

// The sender is this process, which counts as alive, so the age alone decides whether such a tile
// is fresh. The raw name stands in for both titles, as the listing test looks at nothing but
// identifier and order.
VantoLiveActivityTile tile(VantoSuiteApp app, const QDateTime &at, qint64 priority, Tone tone = Tone::neutral)
{
    return VantoLiveActivityTile::make(app, at, kSelf, app.rawValue(), app.rawValue(), u"1"_s, std::nullopt,
                                       std::nullopt, std::nullopt, tone, priority);
}

// Turns the event loop until the condition holds (or ten seconds pass).
template <class Condition>
bool pumpUntil(Condition condition)
{
    // The observers run from this thread's event loop. A wait that did not turn it would see the
    // counters stand still.
    return eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// Notifications of one name seen in this process, counted on the main thread.
struct Counter {
    // The callback keeps a pointer to this object, so a counter must stay where it was constructed
    // and must not be copied or moved while it observes.
    explicit Counter(const QString &name)
        : token(vantoSuiteObserve(name, [this](const QString &) {
              ++count;
              // Once false it stays false, so a single delivery on another thread is not hidden by
              // later ones.
              onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
          }))
    {
    }
    int count = 0;
    bool onMainThread = true;
    // Declared last so that the observation starts after the count and the flag have their values,
    // and ends before they are destroyed.
    VantoSuiteObserverToken token;
};

} // namespace

// A focus status announced to its peers reaches an observer once, on the main thread, and a
// process of its own; the pulse monitor's status is written without a word.
TEST(TelemetryBus, PublishersWriteAndAnnounce)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    QTemporaryDir dir;
    const VantoSuiteTelemetryBus publisher(dir.path());
    int updates = 0;
    bool onMainThread = false;
    // The observation lasts as long as the returned token, which is therefore held for the whole
    // test. The callback writes to the two locals above it.
    const VantoSuiteObserverToken observing = VantoSuiteTelemetryBus::observeTelemetryUpdates([&] {
        ++updates;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    Counter sentinel(u"com.tavenmoor.test.sentinel"_s);
    QProcess observer;
    observer.start(TestPrograms::path(u"notify-probe"_s), {u"observe"_s, u"com.tavenmoor.suite.telemetryUpdated"_s, u"20000"_s});
    // The other process must have registered before anything is announced, otherwise it would miss
    // the notification and the check below would fail for the wrong reason.
    ASSERT_TRUE(observer.waitForReadyRead(10000));
    ASSERT_EQ(observer.readLine().trimmed(), "ready");
    // Everything sent so far has arrived once the sentinel has.
    const auto settle = [&] {
        Platform::DistributedNotificationCenter::post(u"com.tavenmoor.test.sentinel"_s);
        const int seen = sentinel.count;
        return pumpUntil([&] { return sentinel.count > seen; });
    };

    publisher.publishFocusStatus(focusStatus(kNow, kSelf), true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(observer.canReadLine() || observer.waitForReadyRead(10000)) << "another process heard it";
    const QByteArray focusFile = readAll(dir.filePath(u"dunmarrow-live.json"_s));
    // The file is one compact object without a line break, not even at its end.
    EXPECT_EQ(focusFile.count('\n'), 0);
    EXPECT_TRUE(focusFile.startsWith('{') && focusFile.endsWith('}'));

    SorrelinLiveStatus pulse{kNow, kSelf, 1, 2, 3, 4, {}, {}, {}, {}, {}, 90, u"nominal"_s, {}};
    publisher.publishPulseStatus(pulse);
    publisher.publishKillStatus({kNow, kSelf, 1, 0, 0, {}, 0, {}, {}, 0, 0});
    // The flag declines the announcement. The pulse and kill statuses above are published without
    // such a flag and stay silent as well, so the count remains at 1.
    publisher.publishFocusStatus(focusStatus(kNow, kSelf), false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(updates, 1) << "published without a word";
    EXPECT_TRUE(QFile::exists(dir.filePath(u"sorrelin-live.json"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"dravon-live.json"_s)));

    // A status that cannot be encoded leaves the previous file as it was, and is announced;
    // such a tile is neither written nor announced.
    pulse.cpuTotalPercent = std::nan("");
    const QByteArray pulseFile = readAll(dir.filePath(u"sorrelin-live.json"_s));
    publisher.publishPulseStatus(pulse);
    EXPECT_EQ(readAll(dir.filePath(u"sorrelin-live.json"_s)), pulseFile);
    // The timestamp is five seconds later than that of the stored status, so the comparison with
    // the old contents would notice if the file had been replaced.
    DunmarrowLiveStatus broken = focusStatus(kNow.addSecs(5), kSelf);
    broken.todayProductiveSeconds = std::numeric_limits<double>::infinity();
    publisher.publishFocusStatus(broken, true);
    EXPECT_EQ(readAll(dir.filePath(u"dunmarrow-live.json"_s)), focusFile);
    VantoLiveActivityTile unencodable = tile(VantoSuiteApp::kilnor, kNow, 1);
    unencodable.progress = std::nan("");
    publisher.publishLiveTile(unencodable, true);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"LiveTiles/kilnor.json"_s)));
    ASSERT_TRUE(settle());
    // Of the three failed publications one was announced, that of the focus status, which takes
    // the count from 1 to 2.
    EXPECT_EQ(updates, 2);

    publisher.publishLiveTile(tile(VantoSuiteApp::kilnor, kNow, 1), true);
    // The file name is in lower case, while the application inside the tile keeps its capitalised
    // raw value.
    EXPECT_TRUE(readAll(dir.filePath(u"LiveTiles/kilnor.json"_s)).contains(R"("app":"Kilnor")"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(updates, 3);
    observer.kill();
    observer.waitForFinished();
}

TEST(TelemetryBus, FreshnessWantsARecentRecordOfARunningSender)
{
    QTemporaryDir dir;
    const VantoSuiteTelemetryBus bus(dir.path());
    // The record lies 30 seconds ahead of the reader's clock. Its distance in time counts as age
    // in this direction too: it is refused with a maximum of 10 and accepted with 30.
    bus.publishFocusStatus(focusStatus(kNow.addSecs(30), kSelf), false);
    EXPECT_FALSE(bus.readFocusStatus(kNow, 10));
    EXPECT_TRUE(bus.readFocusStatus(kNow, 30)) << "an age equal to the maximum is accepted";
    // A negative or NaN maximum gives no record, not an unlimited age.
    EXPECT_FALSE(bus.readFocusStatus(kNow, -1));
    EXPECT_FALSE(bus.readFocusStatus(kNow, std::nan("")));

    const qint32 exited = reapedPID();
    // For kill() on POSIX systems, 0 and -1 stand for groups of processes and not for one, so an
    // existence probe could succeed for them. They are refused as senders, as is a process that
    // has ended.
    for (const qint32 sender : {0, -1, exited}) {
        bus.publishFocusStatus(focusStatus(kNow, sender), false);
        EXPECT_FALSE(bus.readFocusStatus(kNow, 10)) << sender;
    }
    // A sender of another user: the probe is refused, yet the process is there.
    VantoSuiteLiveness::setProbe([](qint32) { return Platform::ProcessProbe::notPermitted; });
    EXPECT_TRUE(bus.readFocusStatus(kNow, 10));
    EXPECT_TRUE(VantoSuiteTelemetryBus::isPIDAlive(exited));
    // Zero is turned down even though this probe reports a process for every number.
    EXPECT_FALSE(VantoSuiteTelemetryBus::isPIDAlive(0));
    // An empty probe restores the usual check. Without this the replacement would stay in force
    // for the lines below and for later tests in the same process.
    VantoSuiteLiveness::setProbe({});
    EXPECT_FALSE(VantoSuiteTelemetryBus::isPIDAlive(exited));
    EXPECT_TRUE(VantoSuiteTelemetryBus::isPIDAlive(kSelf));
}

TEST(TelemetryBus, TilesAreListedByPriorityThenNewestFirst)
{
    QTemporaryDir dir;
    const VantoSuiteTelemetryBus bus(dir.path());
    EXPECT_TRUE(bus.readLiveTiles(kNow, 60).isEmpty()) << "no folder yet";
    EXPECT_FALSE(bus.readRAMStatus(kNow, 60));

    // Writes past the bus, which allows file names that the bus itself does not use.
    const auto place = [&](const QString &name, const VantoLiveActivityTile &value) {
        Platform::writeFileAtomically(dir.filePath(u"LiveTiles/"_s + name), Json::encodeCompact(value.toJson()));
    };
    place(u"a.json"_s, tile(VantoSuiteApp::dravon, kNow.addSecs(-20), 5));      // older 5
    // The suffix is recognised in capitals too, so this tile is listed.
    place(u"b.JSON"_s, tile(VantoSuiteApp::sorrelin, kNow.addSecs(-10), 9));
    place(u"c.json"_s, tile(VantoSuiteApp::pellory, kNow.addSecs(-5), 5));      // newer 5
    place(u"d.json"_s, tile(VantoSuiteApp::corvath, kNow.addSecs(-5), 5));      // as new as c: listing order
    // This tile and the others meant to be left out have priority 99. If one were accepted, it
    // would stand at the head of the list and fail the comparison.
    place(u".e.json"_s, tile(VantoSuiteApp::thessin, kNow, 99));                // hidden
    place(u"f.json.bak"_s, tile(VantoSuiteApp::thessin, kNow, 99));
    // 100 seconds old, against a maximum of 60.
    place(u"g.json"_s, tile(VantoSuiteApp::pondrel, kNow.addSecs(-100), 99));   // stale
    QJsonObject purple = tile(VantoSuiteApp::dunmarrow, kNow, 99).toJson();
    // A tone that is not known makes the whole tile invalid, although everything else in it is in
    // order.
    purple.insert(u"tone"_s, u"purple"_s);
    Platform::writeFileAtomically(dir.filePath(u"LiveTiles/h.json"_s), Json::encodeCompact(purple));
    Platform::writeFileAtomically(dir.filePath(u"LiveTiles/i.json"_s), "not json");
    QJsonObject huge = tile(VantoSuiteApp::vaskel, kNow, 99).toJson();
    // Unknown keys do no harm by themselves. The padding alone has 1024 * 1024 characters, so with
    // the rest of the tile the file exceeds 1 MiB.
    huge.insert(u"padding"_s, QString(1024 * 1024, u'x'));
    Platform::writeFileAtomically(dir.filePath(u"LiveTiles/j.json"_s), Json::encodeCompact(huge));
    bus.publishLiveTile(tile(VantoSuiteApp::kilnor, kNow, 1), false);

    QStringList order;
    for (const VantoLiveActivityTile &listed : bus.readLiveTiles(kNow, 60))
        order << listed.id();
    // Priority 9 comes first, then the three tiles of priority 5, with the two that are 5 seconds
    // old before the one of 20 seconds, and priority 1 last. One bad file does not keep the others
    // from being listed.
    EXPECT_EQ(order, (QStringList{u"Sorrelin"_s, u"Pellory"_s, u"Corvath"_s, u"Dravon"_s, u"Kilnor"_s}));

    bus.clearLiveTile(VantoSuiteApp::kilnor);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"LiveTiles/kilnor.json"_s)));
    bus.clearLiveTile(VantoSuiteApp::kilnor);    // nothing there: nothing happens
}

TEST(TelemetryBus, ClearingAndMissingOrOversizedFiles)
{
    QTemporaryDir dir;
    // This folder does not exist yet, and reading from it must give nothing instead of failing.
    const QString base = dir.filePath(u"not yet"_s);
    const VantoSuiteTelemetryBus bus(base);
    EXPECT_FALSE(bus.readFocusStatus(kNow, 60));
    bus.publishFocusStatus(focusStatus(kNow, kSelf), false);
    EXPECT_TRUE(bus.readFocusStatus(kNow, 60)) << "the first publish makes the folder";
    // Without a folder of its own the bus uses the shared one. Only the path is compared, so
    // nothing is written there.
    EXPECT_EQ(VantoSuiteTelemetryBus(std::nullopt).baseDirectory(), vantoSuiteTelemetryDirectory());

    const QStringList before = QDir(base).entryList(QDir::Files);
    bus.clearStatus(VantoSuiteApp::thessin);
    EXPECT_EQ(QDir(base).entryList(QDir::Files), before) << "an application that publishes no status";
    bus.clearStatus(VantoSuiteApp::dunmarrow);
    EXPECT_FALSE(QFile::exists(base + u"/dunmarrow-live.json"_s));
    // The file is already gone, and clearing it again has no effect.
    bus.clearStatus(VantoSuiteApp::dunmarrow);

    // A status larger than 1 MiB is no status.
    QJsonObject big = focusStatus(kNow, kSelf).toJson();
    // The record is recent, its sender is alive and the key is a known one, which leaves the size
    // as the reason for refusing it.
    big.insert(u"currentIntention"_s, QString(1024 * 1024, u'x'));
    Platform::writeFileAtomically(base + u"/dunmarrow-live.json"_s, Json::encodeCompact(big));
    EXPECT_FALSE(bus.readFocusStatus(kNow, 60));
}

TEST(TelemetryBus, FocusHoverAndDropTarget)
{
    // Without a session bus just this block is left out, not the whole test, because the geometry
    // below needs no notifications.
    if (haveSessionBus()) {
        QStringList seen;
        const VantoSuiteObserverToken token = VantoSuiteTelemetryBus::observeFocusDockHover(
            [&](const std::optional<QString> &target) { seen << target.value_or(u"<none>"_s); });
        VantoSuiteTelemetryBus::postFocusDockHoverTarget(u"mini"_s);
        VantoSuiteTelemetryBus::postFocusDockHoverTarget(std::nullopt);
        VantoSuiteTelemetryBus::postFocusDockHoverTarget(u"studio"_s);
        // The target names respect case. An unknown word such as "Mini" arrives as no target.
        VantoSuiteTelemetryBus::postFocusDockHoverTarget(u"Mini"_s);
        ASSERT_TRUE(pumpUntil([&] { return seen.size() == 4; }));
        // The order counts as well as the content: each post has to arrive, in sequence, including
        // the one that carries no target.
        EXPECT_EQ(seen, (QStringList{u"mini"_s, u"<none>"_s, u"studio"_s, u"<none>"_s}));
    }

    const QRectF mini(0, 0, 100, 100);
    const QRectF studio(200, 0, 400, 400);
    // The centre of the dragged frame decides first: (150, 50) lies in the small panel, which wins
    // although it covers just over 1 % of the frame and the window a third. Otherwise at least 22
    // % of the dragged area must lie on a target. From x = 78 a frame 100 wide reaches 22 points
    // into a panel ending at 100 and is taken; from 79 it is 21 points and is not.
    const struct {
        const char *what;
        QRectF dragged;
        // An empty optional means that this target is not on the screen. Frames with negative
        // width or height are turned the right way round before use, and those 1 point wide or
        // high are ignored.
        std::optional<QRectF> mini, studio;
        std::optional<QString> expected;
    } cases[] = {
        {"centre in the mini panel, more of it over the window", QRectF(0, 0, 300, 100), QRectF(140, 40, 20, 20), studio,
         u"mini"_s},
        // The centre (50, 50) lies on the window's far edge, so outside it.
        {"21 % on the mini panel, 50 % on the window", QRectF(0, 0, 100, 100), QRectF(-200, 0, 221, 100),
         QRectF(0, -100, 100, 150), u"studio"_s},
        {"exactly 22 % on the mini panel", QRectF(78, 200, 100, 100), QRectF(0, 200, 100, 100), std::nullopt, u"mini"_s},
        {"21 % on the mini panel alone", QRectF(79, 200, 100, 100), QRectF(0, 200, 100, 100), std::nullopt, std::nullopt},
        {"a dragged frame 1 point wide", QRectF(50, 50, 1, 40), mini, studio, std::nullopt},
        {"a target 1 point high", QRectF(0, 0, 50, 50), QRectF(0, 0, 100, 1), std::nullopt, std::nullopt},
        {"no mini panel", QRectF(300, 100, 50, 50), std::nullopt, studio, u"studio"_s},
        {"a target given upside down", QRectF(10, 10, 20, 20), QRectF(100, 100, -100, -100), std::nullopt, u"mini"_s},
        {"nothing near", QRectF(1000, 1000, 50, 50), mini, studio, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VantoSuiteTelemetryBus::detectDockDropTarget(c.dragged, c.mini, c.studio), c.expected) << c.what;
}
