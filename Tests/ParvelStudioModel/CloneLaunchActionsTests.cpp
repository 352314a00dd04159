#include "StudioTesting.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QStringList stepDetailsOf(const CloneActionReport &report)
{
    QStringList details;
    for (const CloneActionStep &step : report.steps)
        details.append(step.detail.value_or(u"-"_s));
    return details;
}

class Launching : public CloneStudioTest {};

} // namespace

TEST_F(Launching, ACloneLaunchesRunsIsFocusedAndStops)
{
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({work});
    // The pauses after a launch and a stop last until the clone has started, or ended.
    sleeper->beforePause = [&](std::chrono::milliseconds pause) {
        if (pause == 500ms) {
            EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(work.shortcutBundlePath)).size(), 1);
        } else if (pause == 350ms) {
            for (const FixtureApps::Launch &launch : launchesOf(work))
                EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(qint32(launch.pid)); }));
        }
    };

    ASSERT_TRUE(finishes(studio.launchActions().launchClone(work)));
    EXPECT_EQ(report().actionTitle, u"Launch Work"_s);
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().summary, u"✓ Launched Work with isolated profile."_s);
    ASSERT_EQ(report().steps.size(), 1);
    EXPECT_EQ(report().steps.first().title, u"Opening Work.app…"_s);
    EXPECT_EQ(report().steps.first().detail, u"Launched"_s);
    EXPECT_EQ(studio.toastMessage(), u"Launched Work with isolated profile."_s);
    EXPECT_TRUE(studio.isRunning(work.id));
    EXPECT_EQ(studio.runningCount(), 1);
    EXPECT_GT(studio.runtimeStatus(work.id).memoryBytes, 0u);
    EXPECT_EQ(studio.totalRunningMemoryBytes(), studio.runtimeStatus(work.id).memoryBytes);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().launchCount, 1);
    EXPECT_TRUE(stored().first().lastLaunchedAt);

    // Again while it runs: focused, not counted.
    ASSERT_TRUE(finishes(studio.launchActions().launchClone(work)));
    EXPECT_EQ(report().steps.first().detail, u"Focused"_s);
    EXPECT_TRUE(report().summary.startsWith(u"✓ Work is already running (PID "_s)) << report().summary.toStdString();
    EXPECT_EQ(stored().first().launchCount, 1);
    EXPECT_EQ(studio.clones().first().launchCount, 1);

    ASSERT_TRUE(finishes(studio.launchActions().stopClone(work, false)));
    EXPECT_EQ(report().actionTitle, u"Stop Work"_s);
    EXPECT_EQ(report().summary, u"✓ Stopped Work"_s);
    EXPECT_EQ(report().steps.first().title,
              u"Asked Work to quit; waiting up to 10 s for it (it may be asking you to save), then up to 10 s for what it leaves running…"_s);
    EXPECT_EQ(report().steps.first().outcome, CloneStepOutcome::success);
    EXPECT_EQ(studio.toastMessage(), u"✓ Stopped Work"_s);
    EXPECT_FALSE(studio.isRunning(work.id));
    EXPECT_EQ(studio.runningCount(), 0);
    EXPECT_FALSE(QFile::exists(recordOf(work)));

    // Nothing left to stop: no toast this time.
    studio.setToastMessage(std::nullopt);
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(work, false)));
    EXPECT_EQ(report().summary, u"✓ Work was already stopped"_s);
    EXPECT_EQ(report().steps.first().detail, u"Already stopped"_s);
    EXPECT_EQ(studio.toastMessage(), std::nullopt);
}

// A process of the clone that may not be signalled is no "already stopped": the engine
// raises the refusal, and the model reports its text, for one clone and for a member of a
// group.
TEST_F(StudioTest, ARefusedStopReportsTheEnginesText)
{
    const CloneInstance guarded = cloneNamed(u"Guarded"_s);
    class RefusingEngine : public CloneStudioEngine {
    public:
        CloneProcessCoordinator::StopOutcome stopClone(const CloneInstance &, bool, const QString &) const override
        {
            throw std::runtime_error("Process 4242 could not be signalled: Operation not permitted");
        }
    };
    engine = std::make_shared<RefusingEngine>();
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({guarded});
    const QString refusal = u"Process 4242 could not be signalled: Operation not permitted"_s;
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(guarded, false)));
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::failure);
    EXPECT_EQ(studio.activeActionReport()->summary, u"✕ "_s + refusal);
    EXPECT_EQ(studio.activeActionReport()->steps.first().outcome, CloneStepOutcome::failure);
    EXPECT_EQ(studio.activeActionReport()->steps.first().detail, refusal);
    EXPECT_EQ(studio.toastMessage(), refusal);
    EXPECT_TRUE(studio.toastIsError());

    studio.createGroup(u"Team"_s, u"#10B981"_s, {guarded.id});
    ASSERT_TRUE(finishes(studio.launchActions().stopGroup(studio.groups().first())));
    EXPECT_EQ(studio.activeActionReport()->steps.first().outcome, CloneStepOutcome::failure);
    EXPECT_EQ(studio.activeActionReport()->steps.first().detail, refusal);
}

// A clone that comes back, or that ignores the polite request (it may be asking its user to
// save), is never reported stopped and never ended the hard way: the report says so in plain
// words, in either language, and offers Force Stop, which ends it.
TEST_F(StudioTest, AStopIsReportedOnlyWhenTheCloneHasStopped)
{
    const CloneInstance stubborn = cloneNamed(u"Stubborn"_s);
    const CloneInstance plain = cloneNamed(u"Plain"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({stubborn, plain});

    auto unstoppable = runUnstoppable(stubborn);
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(stubborn, false)));
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::warning);
    EXPECT_EQ(studio.activeActionReport()->summary,
              u"⚠ Stubborn was asked to quit and is still running; it may be asking you to save. Force Stop ends it without saving."_s);
    EXPECT_EQ(studio.activeActionReport()->steps.first().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(studio.activeActionReport()->forceStopCloneIDs, QList<QUuid>{stubborn.id});
    EXPECT_EQ(studio.toastMessage(), std::nullopt);
    studio.setLanguage(VantoLanguage::tr);
    awaitUnstoppable();
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(stubborn, false)));
    EXPECT_EQ(studio.activeActionReport()->summary,
              u"⚠ Stubborn kapanması istendi ve hâlâ çalışıyor; kaydetmek isteyip istemediğinizi soruyor olabilir. Zorla Durdur, kaydetmeden kapatır."_s);
    studio.setLanguage(VantoLanguage::en);
    ASSERT_TRUE(finishes(studio.launchActions().forceStopReportedClones()));
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stopped Stubborn"_s);
    EXPECT_TRUE(studio.activeActionReport()->forceStopCloneIDs.isEmpty());
    EXPECT_FALSE(studio.isRunning(stubborn.id));
    unstoppable.reset();

    // Recorded as its launcher records the application, carrying the clone's identity, and
    // without children, which would carry the mark on.
    const auto ignoresRequests = std::make_unique<TestProcess>(
        u"env"_s, QStringList{u"PARVEL_ID="_s + stubborn.id.toString(QUuid::WithoutBraces), u"python3"_s, u"-c"_s,
                              u"import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                              u"print('ready', flush=True)\ntime.sleep(600)"_s});
    // Only once it says so does it ignore the request: on a busy machine that takes a while.
    ASSERT_TRUE(ignoresRequests->process().bytesAvailable() > 0 || ignoresRequests->process().waitForReadyRead(60000));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CloneProcessCoordinator::writeRuntimeRecord({stubborn.id, ignoresRequests->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                runtimeRoot);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(stubborn, false)));
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::warning);
    EXPECT_EQ(studio.activeActionReport()->forceStopCloneIDs, QList<QUuid>{stubborn.id});
    EXPECT_FALSE(ignoresRequests->process().waitForFinished(2000)); // alive seconds after the stop
    EXPECT_EQ(ignoresRequests->process().state(), QProcess::Running);
    ASSERT_TRUE(finishes(studio.launchActions().forceStopReportedClones()));
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::success);
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stopped Stubborn"_s);
    // Its end may have been seen already while the model's work ran the event loop.
    EXPECT_TRUE(ignoresRequests->process().state() == QProcess::NotRunning || ignoresRequests->process().waitForFinished(5000));
    EXPECT_EQ(ignoresRequests->process().exitStatus(), QProcess::CrashExit);
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(stubborn, false)));
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stubborn zaten kapalıydı"_s);

    studio.setLanguage(VantoLanguage::en);
    const auto obliging = runAs(plain);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(plain, true)));
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stopped Plain"_s);
    EXPECT_EQ(studio.toastMessage(), u"✓ Stopped Plain"_s);
    EXPECT_EQ(sleeper->count(350ms), 7);
}

// A clone whose program is a terminal running a command cannot be asked to save: an unforced
// stop leaves it running, says why and offers Force Stop, which closes it.
TEST_F(StudioTest, AProgramInATerminalIsNotStoppedAsIfItCouldBeAsked)
{
    CloneInstance notes = cloneNamed(u"Notes"_s);
    // Cloned from an entry that runs its program in a terminal.
    notes.sourceAppPath = home.filePath(u"notes.desktop"_s);
    FileTesting::writeFile(notes.sourceAppPath, "[Desktop Entry]\nType=Application\nName=Notes\nExec=vim\nTerminal=true\n");
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({notes});
    // `script` is a terminal without a window: its command runs on a pseudo-terminal of its own.
    auto terminal = std::make_unique<TestProcess>(
        u"env"_s, QStringList{u"PARVEL_ID="_s + notes.id.toString(QUuid::WithoutBraces), u"script"_s, u"-q"_s, u"-c"_s,
                              u"sleep 600"_s, u"/dev/null"_s});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CloneProcessCoordinator::writeRuntimeRecord({notes.id, terminal->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                runtimeRoot);
    ASSERT_TRUE(eventually([&] { return CloneProcessCoordinator::cloneProcesses(notes, runtimeRoot).descendantPIDs.size() >= 1; }));
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));

    ASSERT_TRUE(finishes(studio.launchActions().stopClone(notes, false)));
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::warning);
    EXPECT_EQ(studio.activeActionReport()->summary, u"⚠ Notes runs in a terminal and cannot be asked to save; Force Stop closes the terminal."_s);
    EXPECT_EQ(studio.activeActionReport()->forceStopCloneIDs, QList<QUuid>{notes.id});
    EXPECT_EQ(terminal->process().state(), QProcess::Running);
    EXPECT_TRUE(studio.isRunning(notes.id));
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(notes, false)));
    EXPECT_EQ(studio.activeActionReport()->summary, u"⚠ Notes bir terminalde çalışıyor ve kaydetmesi istenemez; Zorla Durdur terminali kapatır."_s);
    studio.setLanguage(VantoLanguage::en);

    ASSERT_TRUE(finishes(studio.launchActions().forceStopReportedClones()));
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stopped Notes"_s);
    EXPECT_TRUE(terminal->process().state() == QProcess::NotRunning || terminal->process().waitForFinished(5000));
    EXPECT_FALSE(studio.isRunning(notes.id));
}

// A clone that stays up after a polite stop (its save question) and then ends on its own: the
// report that offered Force Stop goes with it.
TEST_F(StudioTest, TheStillRunningReportGoesOnceTheCloneHasEnded)
{
    const CloneInstance asking = cloneNamed(u"Asking"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({asking});
    auto answersLater = std::make_unique<TestProcess>(
        u"env"_s, QStringList{u"PARVEL_ID="_s + asking.id.toString(QUuid::WithoutBraces), u"python3"_s, u"-c"_s,
                              u"import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                              u"print('ready', flush=True)\ntime.sleep(600)"_s});
    answersLater->process().waitForReadyRead(15000);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CloneProcessCoordinator::writeRuntimeRecord({asking.id, answersLater->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                runtimeRoot);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    ASSERT_TRUE(finishes(studio.launchActions().stopClone(asking, false)));
    ASSERT_TRUE(studio.activeActionReport());
    EXPECT_EQ(studio.activeActionReport()->forceStopCloneIDs, QList<QUuid>{asking.id});

    // Still running: a look changes nothing.
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    ASSERT_TRUE(studio.activeActionReport());
    answersLater.reset(); // its user answered: it ended
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    EXPECT_FALSE(studio.isRunning(asking.id));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
}

// A clone whose launcher cannot start the program (gone from the clone's copy and from its
// source) is a failed launch told in the launcher's words, and never reads as running.
TEST_F(CloneStudioTest, ALauncherThatCannotStartTheProgramIsAFailedLaunch)
{
    const CloneInstance broken = build(u"Broken Work"_s);
    CloneStudioViewModel &studio = modelWith({broken});
    ASSERT_TRUE(QFile::remove(broken.shortcutBundlePath + u"/Contents/MacOS/Work"_s));
    ASSERT_TRUE(QFile::remove(app + u"/Contents/MacOS/Work"_s));
    ASSERT_TRUE(finishes(studio.launchActions().launchClone(broken)));
    const QString words = u"Could Not Launch Broken Work: Could not locate the main executable inside Work.app."_s;
    EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
    EXPECT_EQ(report().summary, u"✕ "_s + words);
    EXPECT_EQ(report().steps.first().detail, words);
    EXPECT_EQ(studio.toastMessage(), words);
    EXPECT_TRUE(studio.toastIsError());
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    EXPECT_FALSE(studio.isRunning(broken.id));
    EXPECT_EQ(stored().first().launchCount, 0);
    EXPECT_FALSE(QFile::exists(ParvelPaths::launchFailureFile(broken.id, runtimeRoot)));
}

TEST_F(StudioTest, AFailedLaunchIsReportedToastedAndLogged)
{
    const QString broken = home.filePath(u"Apps/Broken.app"_s); // a folder without a program
    QDir().mkpath(broken + u"/Contents"_s);
    CloneInstance missing = cloneNamed(u"Missing"_s);
    missing.shortcutBundlePath = home.filePath(u"Apps/Missing.app"_s);
    CloneInstance unstartable = cloneNamed(u"Broken"_s);
    unstartable.shortcutBundlePath = broken;
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({missing, unstartable});

    for (const CloneInstance &clone : {missing, unstartable}) {
        ASSERT_TRUE(finishes(studio.launchActions().launchClone(clone)));
        const CloneActionReport report = *studio.activeActionReport();
        const QString description = report.steps.first().detail.value_or(QString());
        EXPECT_FALSE(description.isEmpty());
        EXPECT_EQ(report.outcome, CloneStepOutcome::failure);
        EXPECT_EQ(report.steps.first().outcome, CloneStepOutcome::failure);
        EXPECT_EQ(report.summary, u"✕ "_s + description);
        EXPECT_EQ(studio.toastMessage(), description);
        EXPECT_TRUE(studio.toastIsError());
        const QList<VantoLogEntry> errors = logger.recentEntries(1, VantoLogLevel::error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.first().category, u"runtime"_s);
        EXPECT_EQ(errors.first().message, u"Launch failed for "_s + clone.name + u": "_s + description);
    }
    EXPECT_TRUE(studio.activeActionReport()->steps.first().detail->contains(broken));
    EXPECT_EQ(studio.clones(), (QList<CloneInstance>{missing, unstartable})); // nothing recorded
    EXPECT_FALSE(QFileInfo::exists(ParvelPaths::appSupportRoot() + u"/clones.json"_s));
    EXPECT_EQ(sleeper->count(500ms), 0); // no pause, no refresh after a failure
}

// The launch waits for the start: a launcher that ends in its first moments is a failure, told
// with the last lines it wrote, never "✓ Launched".
TEST_F(Launching, ALauncherThatEndsAtOnceIsAFailureWithItsLastWords)
{
    CloneInstance web = cloneNamed(u"Web"_s);
    web.kind = CloneKind::webApp;
    web.shortcutBundlePath = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"Web"_s));
    QFile script(web.shortcutBundlePath + u"/Contents/MacOS/Web"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\nsleep 1\necho 'The web engine could not start.' >&2\nexit 1\n");
    script.close();
    CloneStudioViewModel &studio = modelWith({web});
    ASSERT_TRUE(finishes(studio.launchActions().launchClone(web)));
    EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
    EXPECT_TRUE(report().summary.startsWith(u"✕ "_s)) << report().summary.toStdString();
    EXPECT_TRUE(report().summary.endsWith(u"saying:\nThe web engine could not start."_s)) << report().summary.toStdString();
    EXPECT_TRUE(studio.toastIsError());
    EXPECT_EQ(stored().constFirst().launchCount, 0);
}

TEST_F(Launching, AGroupLaunchesItsMembersInListOrderPausingAfterEachSuccessButTheLast)
{
    const CloneInstance a = build(u"Alpha"_s);
    const CloneInstance b = build(u"Beta"_s);
    const CloneInstance c = build(u"Gamma"_s);
    QDir(b.shortcutBundlePath).removeRecursively(); // Beta cannot start
    CloneStudioViewModel &studio = modelWith({a, b, c});
    CloneWorkspaceGroup team;
    team.name = u"Team"_s;
    team.cloneIDs = {c.id, QUuid::createUuid(), b.id, a.id, c.id};
    team.launchDelayMilliseconds = 1'000'000'000'000'000; // groups.json is outside input
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);

    ASSERT_TRUE(finishes(studio.launchActions().launchGroup(team)));
    EXPECT_EQ(report().actionTitle, u"Launch Group: Team"_s);
    QStringList titles;
    QList<CloneStepOutcome> outcomes;
    for (const CloneActionStep &step : report().steps) {
        titles.append(step.title);
        outcomes.append(step.outcome);
    }
    EXPECT_EQ(titles, (QStringList{u"[1/3] Alpha"_s, u"[2/3] Beta"_s, u"[3/3] Gamma"_s}));
    EXPECT_EQ(outcomes, (QList<CloneStepOutcome>{CloneStepOutcome::success, CloneStepOutcome::failure, CloneStepOutcome::success}));
    EXPECT_TRUE(report().steps.at(1).detail->contains(b.shortcutBundlePath));
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"✓ Launched 2/3 clones in \"Team\""_s);
    // One pause, after Alpha, at the longest delay allowed.
    EXPECT_EQ(sleeper->requested, QList<std::chrono::milliseconds>{60000ms});
    EXPECT_EQ(toasts.count(), 0);
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(a.shortcutBundlePath)).size(), 1);
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(c.shortcutBundlePath)).size(), 1);
    EXPECT_EQ(studio.clones().first().launchCount, 0); // group launches record nothing

    // A group with no clone of the list is refused before any report.
    studio.setActiveActionReport(std::nullopt);
    CloneWorkspaceGroup empty;
    empty.name = u"Empty"_s;
    empty.cloneIDs = {QUuid::createUuid()};
    ASSERT_TRUE(finishes(studio.launchActions().launchGroup(empty)));
    EXPECT_FALSE(studio.activeActionReport());
    EXPECT_EQ(studio.toastMessage(), u"Add at least one clone to this workspace group first."_s);
    EXPECT_TRUE(studio.toastIsError());
}

TEST_F(StudioTest, StoppingGroupsAndEverythingRunning)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    const CloneInstance chat = cloneNamed(u"Chat"_s);
    const CloneInstance notes = cloneNamed(u"Notes"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail, chat, notes});

    ASSERT_TRUE(finishes(studio.launchActions().stopAllRunningClones()));
    EXPECT_FALSE(studio.activeActionReport());
    EXPECT_EQ(studio.toastMessage(), u"No clones are currently running."_s);
    EXPECT_FALSE(studio.toastIsError());

    CloneWorkspaceGroup idle;
    idle.name = u"Idle"_s;
    idle.cloneIDs = {notes.id, QUuid::createUuid()};
    ASSERT_TRUE(finishes(studio.launchActions().stopGroup(idle)));
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Stop Group: Idle"_s);
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ No running clones in \"Idle\""_s);
    ASSERT_EQ(studio.activeActionReport()->steps.size(), 1);
    EXPECT_EQ(studio.activeActionReport()->steps.first().detail, u"Already stopped"_s);

    // Two run; one of them ends by itself before its turn.
    auto mailProcess = runAs(mail);
    auto chatProcess = runAs(chat);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    ASSERT_EQ(studio.runningCount(), 2);
    chatProcess.reset();
    ASSERT_TRUE(finishes(studio.launchActions().stopAllRunningClones()));
    const CloneActionReport report = *studio.activeActionReport();
    EXPECT_EQ(report.actionTitle, u"Stop All Running Clones (2)"_s);
    ASSERT_EQ(report.steps.size(), 2);
    EXPECT_EQ(report.steps.at(0).title, u"Mail"_s);
    EXPECT_EQ(report.steps.at(0).detail, u"Stopped"_s);
    EXPECT_EQ(report.steps.at(1).detail, u"Already stopped"_s);
    EXPECT_EQ(report.summary, u"✓ Stopped 1 running clone"_s);
    EXPECT_EQ(studio.toastMessage(), u"✓ Stopped 1 running clone"_s);
    EXPECT_EQ(sleeper->count(400ms), 1);
    EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(mailProcess->pid()); }));

    auto again = runAs(mail);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    CloneWorkspaceGroup work;
    work.name = u"Work"_s;
    work.cloneIDs = {chat.id, mail.id};
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.launchActions().stopGroup(work)));
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ \"Work\" grubunda 1 klon durduruldu"_s);
    EXPECT_EQ(stepDetailsOf(*studio.activeActionReport()), (QStringList{u"Durduruldu"_s, u"Zaten kapalı"_s}));
}

// Ten thousand clones make a list of megabytes, shared by the store's read and the model: a
// pass that only reads it must not copy it.
TEST_F(StudioTest, LaunchAndStopPassesReadTheListWithoutCopyingIt)
{
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({cloneNamed(u"Mail"_s), cloneNamed(u"Chat"_s)});
    const QList<CloneInstance> held = studio.clones();
    ASSERT_TRUE(finishes(studio.launchActions().launchStartupClonesIfNeeded()));
    ASSERT_TRUE(finishes(studio.launchActions().stopAllRunningClones()));
    EXPECT_EQ(studio.clones().constData(), held.constData());
}

TEST_F(Launching, StartUpLaunchesRunOnceApartSkippingRunningClones)
{
    CloneInstance first = build(u"First"_s);
    CloneInstance running = build(u"Running"_s);
    CloneInstance second = build(u"Second"_s);
    const CloneInstance manual = build(u"Manual"_s);
    first.launchAtStartup = running.launchAtStartup = second.launchAtStartup = true;
    CloneStudioViewModel &studio = modelWith({first, running, manual, second});
    const auto alreadyRunning = runAs(running);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));

    ASSERT_TRUE(finishes(studio.launchActions().launchStartupClonesIfNeeded()));
    EXPECT_EQ(sleeper->requested, QList<std::chrono::milliseconds>{450ms});
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(first.shortcutBundlePath)).size(), 1);
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(second.shortcutBundlePath)).size(), 1);
    EXPECT_TRUE(launchesOf(running).isEmpty());
    EXPECT_TRUE(launchesOf(manual).isEmpty());
    EXPECT_FALSE(studio.activeActionReport());
    EXPECT_EQ(studio.toastMessage(), std::nullopt);
    EXPECT_EQ(stored().first().launchCount, 0);

    ASSERT_TRUE(finishes(studio.launchActions().launchStartupClonesIfNeeded()));
    EXPECT_EQ(sleeper->requested.size(), 1);
    EXPECT_EQ(launchesOf(first).size() + launchesOf(second).size(), 2);
}

// What a link asks for happens only once the user has seen it and confirmed: the sheet names
// the clones that will be asked to quit, Cancel signals nothing, "Stop" asks them, never
// harder, and the program that stays up to ask about saving keeps running until the user
// chooses Force Stop. The same for one clone's link, and for cleaning caches.
TEST_F(StudioTest, ALinkThatChangesThingsAsksFirstAndNeverForces)
{
    const CloneInstance keeper = cloneNamed(u"Keeper"_s);
    const CloneInstance idle = cloneNamed(u"Idle"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({keeper, idle});
    const QString said = home.filePath(u"keeper-said"_s);
    const auto program = std::make_unique<TestProcess>(
        u"env"_s, QStringList{u"PARVEL_ID="_s + keeper.id.toString(QUuid::WithoutBraces), u"/bin/sh"_s, u"-c"_s,
                              u"trap 'echo TERM >> \"$0\"' TERM; : > \"$0\"; while :; do sleep 1; done"_s, said});
    ASSERT_TRUE(eventually([&] { return QFile::exists(said); }));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CloneProcessCoordinator::writeRuntimeRecord({keeper.id, program->pid(), std::nullopt, now.addMSecs(-now.time().msec()), 0},
                                                runtimeRoot);

    // Return answers Cancel; the same link sent 30 times while the question shows asks once.
    prompts->alertAnswers = {1};
    // (A question on show runs the event loop, as a modal one does.)
    bool repeatsFinished = true;
    prompts->whileAlertShows = [&] {
        std::vector<StudioTask> repeated;
        for (int i = 0; i < 29; ++i)
            repeated.push_back(studio.launchActions().stopAllRunningClonesFromLink());
        for (const StudioTask &task : repeated)
            repeatsFinished = finishes(task) && repeatsFinished;
    };
    ASSERT_TRUE(finishes(studio.launchActions().stopAllRunningClonesFromLink()));
    prompts->whileAlertShows = {};
    EXPECT_TRUE(repeatsFinished);
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_TRUE(prompts->alerts.first().isDestructive);
    EXPECT_EQ(prompts->alerts.first().message, u"Stop All Running Clones?"_s);
    EXPECT_EQ(prompts->alerts.first().informativeText,
              u"A link asks to stop all running clones. These will be asked to quit: \"Keeper\""_s);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Stop"_s, u"Cancel"_s}));
    QThread::msleep(1500);
    EXPECT_EQ(bytesOf(said), QByteArray());
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);

    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.launchActions().stopAllRunningClonesFromLink()));
    EXPECT_TRUE(eventually([&] { return bytesOf(said) == "TERM\n"; }));
    ASSERT_TRUE(studio.activeActionReport());
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::warning);
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stopped 0 running clones"_s);
    EXPECT_EQ(studio.activeActionReport()->steps.first().detail,
              u"Keeper was asked to quit and is still running; it may be asking you to save. Force Stop ends it without saving."_s);
    EXPECT_EQ(studio.activeActionReport()->forceStopCloneIDs, QList<QUuid>{keeper.id});
    EXPECT_FALSE(program->process().waitForFinished(3000)); // alive seconds after the stop
    EXPECT_EQ(program->process().state(), QProcess::Running);

    // One clone's link names it; Cancel leaves it alone.
    prompts->alertAnswers = {1};
    ASSERT_TRUE(finishes(studio.launchActions().stopCloneFromLink(keeper)));
    EXPECT_EQ(prompts->alerts.last().message, u"Stop \"Keeper\"?"_s);
    EXPECT_EQ(prompts->alerts.last().informativeText,
              u"A link asks to stop this clone. It will be asked to quit: \"Keeper\""_s);
    EXPECT_EQ(bytesOf(said), "TERM\n");
    // Cleaning names every clone, and Cancel cleans nothing.
    prompts->alertAnswers = {1};
    ASSERT_TRUE(finishes(studio.cleanAllCachesFromLink()));
    EXPECT_EQ(prompts->alerts.last().message, u"Clean Caches of All Clones?"_s);
    EXPECT_EQ(prompts->alerts.last().informativeText,
              u"A link asks to clean caches. The disposable caches of these clones will be emptied, logins kept: \"Keeper\", \"Idle\""_s);
    EXPECT_EQ(prompts->alerts.last().buttons, (QStringList{u"Clean"_s, u"Cancel"_s}));
    EXPECT_EQ(studio.activeActionReport()->forceStopCloneIDs, QList<QUuid>{keeper.id});

    ASSERT_TRUE(finishes(studio.launchActions().forceStopReportedClones()));
    EXPECT_EQ(studio.activeActionReport()->summary, u"✓ Stopped Keeper"_s);
    EXPECT_TRUE(program->process().state() == QProcess::NotRunning || program->process().waitForFinished(5000));
    EXPECT_EQ(program->process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(bytesOf(said), "TERM\n");
}

// The engine's launch and stop run on a worker: while one hangs (a launcher that does not
// answer, a program slow to quit) the main thread goes on with its events, and the report
// says the action is under way until the engine answers.
TEST_F(StudioTest, ALaunchOrStopThatHangsLeavesTheMainThreadFree)
{
    class HangingEngine : public CloneStudioEngine {
    public:
        CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &, const QString &) const override
        {
            hang();
            return {false, u"Launched"_s};
        }
        CloneProcessCoordinator::StopOutcome stopClone(const CloneInstance &, bool, const QString &) const override
        {
            hang();
            return {};
        }
        void hang() const
        {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++onMainThread;
            ++entered;
            gate.acquire();
        }
        mutable std::atomic<int> entered{0};
        mutable std::atomic<int> onMainThread{0};
        mutable QSemaphore gate;
    };
    const auto hanging = std::make_shared<HangingEngine>();
    engine = hanging;
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneStudioViewModel &studio = makeModel();
    studio.setClones({mail});

    const std::function<StudioTask()> actions[] = {
        [&] { return studio.launchActions().launchClone(mail); },
        [&] { return studio.launchActions().stopClone(mail, false); },
        [&] { return studio.launchActions().stopClone(mail, true); },
    };
    int entered = 0;
    for (const std::function<StudioTask()> &action : actions) {
        const StudioTask task = action();
        ++entered;
        int beats = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
        heartbeat.start(2ms);
        // The engine is in the call and holds it, and the main thread beats on meanwhile.
        ASSERT_TRUE(eventuallyWithEvents([&] { return hanging->entered == entered && beats >= 20; }));
        EXPECT_FALSE(task.isFinished());
        ASSERT_TRUE(studio.activeActionReport());
        EXPECT_TRUE(studio.activeActionReport()->isRunning);
        hanging->gate.release();
        ASSERT_TRUE(finishes(task));
        EXPECT_FALSE(studio.activeActionReport()->isRunning);
    }
    EXPECT_EQ(hanging->onMainThread, 0);
}
