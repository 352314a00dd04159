/*
 * Watches the view model react to start-up, to other processes and to applications starting or
 * ending. An engine that notes its calls stands between the model and the real work, so the tests
 * can compare the order of steps and count status refreshes. Outside news reaches the model only
 * as its event loop turns, so the tests wait for a condition while events are handled, then turn
 * the loop some more to show that nothing further follows. Observation has to be started before
 * such news is sent.
 */
#include "StudioTesting.h"

#include "Platform/Files/Files.h"
#include "Support/Programs.h"

#include <QMutex>

using namespace Qt::StringLiterals;

namespace {

// The real engine, writing down each call as it begins (and a scan as it ends too).
class RecordingEngine : public HoldingEngine {
public:
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot) const override
    {
        note(u"statuses"_s);
        return HoldingEngine::runtimeStatuses(clones, runtimeRoot);
    }
    bool isPinned(const CloneInstance &clone) const override
    {
        note(u"pin"_s);
        return HoldingEngine::isPinned(clone);
    }
    CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone) const override
    {
        note(u"size"_s);
        return HoldingEngine::calculateStorageBreakdown(clone);
    }
    QList<InstalledApp> scanInstalledApps() const override
    {
        note(u"scan"_s);
        // The result is kept in a variable so that the second note is written after the scan has
        // really ended.
        QList<InstalledApp> apps = HoldingEngine::scanInstalledApps();
        note(u"scanned"_s);
        return apps;
    }
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot) const override
    {
        note(u"launch "_s + clone.name);
        return HoldingEngine::launchOrFocus(clone, runtimeRoot);
    }

    // Const because the overrides that call it are const, hence the mutable members. The lock lets
    // calls from several threads be added one at a time.
    void note(const QString &call) const
    {
        const QMutexLocker locker(&m_lock);
        m_calls.append(call);
    }
    // Returns a copy made under the lock, so a test can examine it while the engine goes on
    // noting.
    QStringList calls() const
    {
        const QMutexLocker locker(&m_lock);
        return m_calls;
    }

private:
    mutable QMutex m_lock;
    mutable QStringList m_calls;
};

class Observing : public CloneStudioTest {
protected:
    Observing() { engine = recording; }

    const std::shared_ptr<RecordingEngine> recording = std::make_shared<RecordingEngine>();
};

// Only the key code varies; modifier and label are the same for each key made here.
CloneHotkeyConfig hotkey(quint32 keyCode)
{
    CloneHotkeyConfig key;
    key.keyCode = keyCode;
    key.modifierMask = 0x100;
    key.displayLabel = u"⌘K"_s;
    return key;
}

} // namespace

TEST_F(Observing, StartUpRunsInItsOrder)
{
    CloneInstance work = build(u"Work"_s);
    work.launchAtStartup = true;
    work.globalHotkey = hotkey(40);
    CloneInstance idle = build(u"Idle"_s);
    CloneStudioViewModel &studio = modelWith({work, idle});
    // Grabbing a key is not an engine call, so it is written into the same list by hand. That is
    // what lets its place be compared with the other steps.
    hotkeys.onGrab = [&](const FakeHotkeyGrabber::Grab &) { recording->note(u"hot key"_s); };

    ASSERT_TRUE(finishes(studio.refreshAllOnStartup()));
    const QStringList calls = recording->calls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), u"hot key"_s);
    // One look for each of the two clones. Status looks are only given a lower bound, as their
    // number is not part of the order tested here.
    EXPECT_EQ(calls.count(u"pin"_s), 2);
    EXPECT_GE(calls.count(u"statuses"_s), 1);
    // Every size before the scan, the scan over before the start-up launch, which comes last.
    EXPECT_EQ(calls.count(u"size"_s), 2);
    // The last size is compared with the first scan, so both sizes must come before it.
    EXPECT_LT(calls.lastIndexOf(u"size"_s), calls.indexOf(u"scan"_s));
    EXPECT_LT(calls.indexOf(u"scanned"_s), calls.indexOf(u"launch Work"_s));
    EXPECT_FALSE(calls.contains(u"launch Idle"_s));
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(work.shortcutBundlePath)).size(), 1);
    EXPECT_EQ(studio.storageBreakdowns().size(), 2);

    // Once per run.
    ASSERT_TRUE(finishes(studio.refreshAllOnStartup()));
    // The list is read afresh after the second start-up; its count still stands at the one launch
    // from the first.
    EXPECT_EQ(recording->calls().count(u"launch Work"_s), 1);
}

TEST_F(Observing, AnOutsideWriterIsReloadedAndRuntimeNewsRefreshesOnce)
{
    ASSERT_TRUE(bus.isRunning());
    CloneInstance work = build(u"Work"_s);
    work.globalHotkey = hotkey(40);
    CloneStudioViewModel &studio = modelWith({work});
    // An id that belongs to no clone, to show that reading the list again leaves the selected id
    // alone.
    const QUuid gone = QUuid::createUuid();
    studio.setSelectedCloneID(gone);
    // Registers the stored key now, so that the count taken next already includes it and any
    // growth later would come from the reload.
    studio.desktopActions().syncGlobalHotkeys();
    const qsizetype grabsBefore = hotkeys.grabbed.size();
    studio.startObservingRuntimeEvents();
    EXPECT_TRUE(applicationEvents->started);

    // The command-line tool adds a clone and says so.
    const VantoProcessResult created = TestPrograms::run(
        u"parvel-cli"_s, {u"create"_s, app, u"--name"_s, u"Outside"_s, u"--output"_s, home.filePath(u"Apps"_s), u"--no-dock"_s});
    ASSERT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.clones().size() == 2; }));
    EXPECT_EQ(studio.clones().first().name, u"Outside"_s);
    EXPECT_EQ(studio.selectedCloneID(), gone);
    // Synced with the list read: the key it holds unchanged is not registered again.
    EXPECT_EQ(hotkeys.grabbed.size(), grabsBefore);
    EXPECT_TRUE(hotkeys.ungrabbed.isEmpty());
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.storageBreakdowns().size() == 2; }));

    // A runtime record changed, as any sender may say: one status refresh.
    const int looks = recording->statusLooks;
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.parvel.runtimeChanged"_s, u"not a clone"_s});
    ASSERT_TRUE(eventuallyWithEvents([&] { return recording->statusLooks == looks + 1; }));
    // The wait above ends at the first refresh. These extra turns give a second one the chance to
    // show before the count is checked again.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(recording->statusLooks, looks + 1);

    // A damaged store is shown as empty, and kept aside when the studio next saves.
    const QString clonesFile = ParvelPaths::appSupportRoot() + u"/clones.json"_s;
    // The file is damaged first and announced second, so that the reload set off by the message
    // finds the broken text.
    Platform::writeFileAtomically(clonesFile, "{ not json");
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.dataChanged.parvel"_s});
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.clones().isEmpty(); }));
    CloneCreateSpec request;
    request.name = u"After"_s;
    request.sourceAppPath = app;
    request.outputDirectory = home.filePath(u"Apps"_s);
    request.withDesktopEntry = false;
    ASSERT_TRUE(finishes(studio.createBatchClones({request})));
    // The save runs on a worker: the file is set aside once it has landed.
    ASSERT_TRUE(savesLand());
    const QStringList aside = QDir(ParvelPaths::appSupportRoot()).entryList({u"clones.json.corrupt-*"_s}, QDir::Files);
    // One damaged file gives one file set aside, and its bytes must be the damaged text unchanged,
    // so that its content can still be recovered by hand.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(ParvelPaths::appSupportRoot() + u'/' + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
    // Only the new clone is stored. The two from before the damage are not brought back.
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(Observing, ABurstOfApplicationNewsGivesOneRefresh)
{
    CloneStudioViewModel &studio = makeModel();
    studio.startObservingRuntimeEvents();
    studio.startObservingRuntimeEvents(); // once is all it takes
    const int looks = recording->statusLooks;
    // The three events are sent without a turn of the event loop between them, so they fall into
    // one refresh. The single event sent after that refresh gets its own, which makes two in all.
    applicationEvents->launch();
    applicationEvents->terminate();
    applicationEvents->launch();
    ASSERT_TRUE(eventuallyWithEvents([&] { return recording->statusLooks == looks + 1; }));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(recording->statusLooks, looks + 1);
    applicationEvents->terminate();
    ASSERT_TRUE(eventuallyWithEvents([&] { return recording->statusLooks == looks + 2; }));

    // News that arrives after the model is gone reaches nothing.
    model.reset();
    applicationEvents->launch();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(recording->statusLooks, looks + 2);
}
