#include "../ModelTesting.h"
#include "RuntimeTesting.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/LaunchFailureNote.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CloneProcessCoordinator {

namespace {

// A process that is no application and quits with status 3 when asked to; it carries the
// clone's identity, as everything a clone's launch plan starts does, when given one.
std::unique_ptr<TestProcess> politeProcess(const std::optional<QUuid> &cloneID = std::nullopt,
                                           const QString &handler = u"exit 3"_s)
{
    const QString script = u"trap '"_s + handler + u"' TERM; echo ready; while :; do sleep 1; done"_s;
    auto process = cloneID ? std::make_unique<TestProcess>(
                                 u"env"_s, QStringList{u"PARVEL_ID="_s + Json::formatUuid(*cloneID), u"/bin/sh"_s, u"-c"_s, script})
                           : TestProcess::shell(script);
    process->process().waitForReadyRead(15000);
    return process;
}

// Ended by its own handler of the polite request: status 3 for the processes above, 0 for a
// fixture application.
bool askedToQuit(TestProcess &process, int status = 3)
{
    return process.process().waitForFinished(15000) && process.process().exitStatus() == QProcess::NormalExit &&
           process.process().exitCode() == status;
}

// Whether the process wrote the line on its standard output (waiting for it a while).
bool said(TestProcess &process, const QByteArray &line)
{
    QByteArray output;
    return eventually([&] {
        process.process().waitForReadyRead(10);
        output += process.process().readAll();
        return output.contains(line);
    });
}

bool killed(TestProcess &process)
{
    return process.process().waitForFinished(15000) && process.process().exitStatus() == QProcess::CrashExit;
}

FixtureApps::Recipe workRecipe(const QString &bundleIdentifier)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(u"Work"_s);
    recipe.bundleIdentifier = bundleIdentifier;
    return recipe;
}

class LaunchAndStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedDisplay = qgetenv("DISPLAY");
        qunsetenv("DISPLAY"); // the texts below are those of a machine without X11
        clone.name = u"Work"_s;
        clone.shortcutBundlePath = bundle;
        clone.shortcutBundleIdentifier = bundleIdentifier;
    }
    void TearDown() override
    {
        for (const qint32 pid : launchedPIDs())
            ::kill(-pid, SIGKILL);
        if (!m_savedDisplay.isNull())
            qputenv("DISPLAY", m_savedDisplay);
    }

    // Every instance of the shortcut that has started, in order.
    QList<qint32> launchedPIDs() const
    {
        QList<qint32> pids;
        for (const FixtureApps::Launch &launch : FixtureApps::launches(FixtureApps::defaultRecordFolder(bundle)))
            pids.append(qint32(launch.pid));
        return pids;
    }
    // Returns once its quit handler is in place (it records its start after that).
    std::unique_ptr<TestProcess> startShortcutDirectly()
    {
        auto app = std::make_unique<TestProcess>(bundle + u"/Contents/MacOS/Work"_s, QStringList());
        FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle), launchedPIDs().size() + 1);
        return app;
    }
    QString recordPath() const { return ParvelPaths::runtimeFile(clone.id, root); }

    TempHome home;
    QTemporaryDir dir;
    const QString root = dir.filePath(u"runtime"_s);
    // Running applications are seen machine-wide: other tests' must not answer.
    const QString bundleIdentifier = u"com.example.work."_s + QUuid::createUuid().toString(QUuid::Id128);
    const QString bundle = FixtureApps::make(dir.path(), workRecipe(bundleIdentifier));
    CloneInstance clone;

private:
    QByteArray m_savedDisplay;
};

} // namespace

TEST_F(LaunchAndStop, LaunchOpensANewInstanceAndThenFindsItRunning)
{
    const LaunchOutcome opened = launchOrFocus(clone, VantoLanguage::en, root);
    EXPECT_FALSE(opened.alreadyRunning);
    EXPECT_EQ(opened.message, u"Launched Work with isolated profile."_s);
    ASSERT_TRUE(eventually([&] { return launchedPIDs().size() == 1; }));
    const qint32 pid = launchedPIDs().first();

    // No record: the running shortcut is found as an application, and not opened twice.
    ASSERT_TRUE(eventually([&] { return runtimeStatus(clone, root).launcherPID == pid; }));
    const LaunchOutcome again = launchOrFocus(clone, VantoLanguage::en, root);
    EXPECT_TRUE(again.alreadyRunning);
    EXPECT_EQ(again.message, u"Work is already running (PID %1) — none of its windows could be brought to the front."_s.arg(pid));
    EXPECT_EQ(launchedPIDs().size(), 1);
}

TEST_F(LaunchAndStop, ARecordedLauncherWithoutChildIsTheProcessToFocus)
{
    const auto app = startShortcutDirectly();
    clone.shortcutBundleIdentifier.clear(); // only the record can tell
    writeRuntimeRecord(recordOf(clone.id, app->pid()), root);
    const LaunchOutcome outcome = launchOrFocus(clone, VantoLanguage::en, root);
    EXPECT_TRUE(outcome.alreadyRunning);
    EXPECT_TRUE(outcome.message.startsWith(u"Work is already running (PID %1) — "_s.arg(app->pid())));
    EXPECT_EQ(launchedPIDs(), QList<qint32>{app->pid()});
}

// However it was found running (its record naming a process of the clone, or its shortcut
// running as an application), a clone is never started a second time: a second copy of an
// application that keeps one instance per profile would hand over to the first and end, and
// take its record along.
TEST_F(LaunchAndStop, ARunningCloneIsNeverStartedTwice)
{
    const auto recorded = politeProcess(clone.id);
    writeRuntimeRecord(recordOf(clone.id, recorded->pid()), root);
    const LaunchOutcome outcome = launchOrFocus(clone, VantoLanguage::en, root);
    EXPECT_TRUE(outcome.alreadyRunning);
    EXPECT_EQ(outcome.message,
              u"Work is already running (PID %1) — none of its windows could be brought to the front."_s.arg(recorded->pid()));
    EXPECT_TRUE(launchedPIDs().isEmpty());
}

// A start that ends at once is no launch: the error says so, with the line of the program's
// output that says why and the few after it. A web app's launcher runs for a while (it hosts
// the web engine) before the engine gives up: running for a second is no start until it has
// written its record.
TEST_F(LaunchAndStop, AStartThatEndsEarlyIsReportedWithWhatTheProgramSaid)
{
    const QByteArray said = "echo 'some noise' >&2\n"
                            "echo 'VLC is not supposed to be run as root. Sorry.' >&2\n"
                            "echo 'If you need to use real-time priorities and/or privileged TCP ports' >&2\n"
                            "echo 'you can use vlc-wrapper (make sure it is Set-UID root and' >&2\n"
                            "echo 'cannot be written or executed by anyone else first).' >&2\nexit 1\n";
    const struct {
        CloneKind kind;
        QByteArray program;
    } cases[] = {
        {CloneKind::appInstance, "#!/bin/sh\n" + said},
        {CloneKind::webApp, "#!/bin/sh\nsleep 2.5\n" + said},
    };
    for (const auto &[kind, program] : cases) {
        SCOPED_TRACE(int(kind));
        clone.kind = kind;
        QFile script(bundle + u"/Contents/MacOS/Work"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(program);
        script.close();
        try {
            launchOrFocus(clone, VantoLanguage::en, root);
            ADD_FAILURE() << "reported as launched";
        } catch (const Platform::ApplicationLaunchError &error) {
            EXPECT_TRUE(error.message().contains(u"ended right after it started"_s)) << error.what();
            EXPECT_TRUE(error.message().endsWith(u"saying:\nVLC is not supposed to be run as root. Sorry.\n"
                                                 u"If you need to use real-time priorities and/or privileged TCP ports\n"
                                                 u"you can use vlc-wrapper (make sure it is Set-UID root and"_s))
                << error.what();
        }
        EXPECT_EQ(FileTesting::modeOf(ParvelPaths::launchLogFile(clone.id, root)), 0600u);
    }
}

TEST(WhyItEnded, TheLineThatSaysWhyComesFirst)
{
    const struct {
        const char *name;
        QString output;
        QString expected;
    } cases[] = {
        {"nothing", u"\n  \n"_s, QString()},
        {"no cause: the first lines", u"one\ntwo\nthree\nfour\n"_s, u"one\ntwo\nthree"_s},
        {"a refusal over an earlier error", u"Fontconfig error: no config\nsome noise\nThis program must not be run as root.\nbye\n"_s,
         u"This program must not be run as root.\nbye"_s},
        {"what could not be done over an earlier error",
         u"Fontconfig error: ignoring font.conf\nGtk-WARNING **: cannot open display: :9\n"_s,
         u"Gtk-WARNING **: cannot open display: :9"_s},
        {"an error last", u"starting\nloading\nError: the profile is locked\n"_s, u"Error: the profile is locked"_s},
        {"lines trimmed", u"   indented\r\n\tFATAL: out of memory  \n"_s, u"FATAL: out of memory"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whyItEnded(c.output), c.expected);
    }
}

// A launcher that could not start the program leaves its words for the one who opened it, who
// reports them as the launch's failure; while it still runs (showing its alert) it is not the
// running clone.
TEST_F(LaunchAndStop, ALaunchersOwnFailureIsTheLaunchsFailure)
{
    QFile script(bundle + u"/Contents/MacOS/Work"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(("#!/bin/sh\n"
                  "printf '{\"launcherPID\":%d,\"writtenAt\":\"%s\",\"message\":\"Could Not Launch Work: its Home is missing\"}' "
                  "$$ \"$(date -u +%Y-%m-%dT%H:%M:%SZ)\" > '" +
                  ParvelPaths::launchFailureFile(clone.id, root) + u"'\nwhile :; do sleep 1; done\n"_s)
                     .toUtf8());
    script.close();
    try {
        launchOrFocus(clone, VantoLanguage::en, root);
        ADD_FAILURE() << "reported as launched";
    } catch (const LaunchFailed &error) {
        EXPECT_EQ(error.message(), u"Could Not Launch Work: its Home is missing"_s);
    }
    // Still up, as one showing an alert is: it keeps its note, and is no running clone.
    const std::optional<LaunchFailureNote> note = readLaunchFailure(clone.id, root);
    ASSERT_TRUE(note);
    EXPECT_TRUE(isProcessAlive(note->launcherPID));
    EXPECT_FALSE(runtimeStatus(clone, root).isRunning);
    ::kill(note->launcherPID, SIGKILL);
    ASSERT_TRUE(eventually([&] { return !isProcessAlive(note->launcherPID); }));
    // Gone, its note names nobody running.
    EXPECT_FALSE(failedLauncher(clone.id, root));
}

TEST_F(LaunchAndStop, AMissingShortcutFailsBeforeAnythingIsOpened)
{
    clone.shortcutBundlePath = dir.filePath(u"Gone.app"_s);
    try {
        launchOrFocus(clone, VantoLanguage::en, root);
        FAIL() << "launched";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.kind(), ParvelError::Kind::bundleCreationFailed);
        EXPECT_EQ(error.localizedDescription(VantoLanguage::en),
                  u"Failed to assemble the clone application bundle: Shortcut bundle missing at "_s + clone.shortcutBundlePath +
                      u". Click Rebuild Shortcut."_s);
    }
    EXPECT_TRUE(launchedPIDs().isEmpty());
}

TEST_F(LaunchAndStop, AnAppCloneWhoseSourceIsGoneIsNotReportedAsLaunched)
{
    clone.sourceAppPath = dir.filePath(u"Removed.app"_s);
    try {
        launchOrFocus(clone, VantoLanguage::en, root);
        FAIL() << "launched";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.kind(), ParvelError::Kind::targetAppNotFound);
        EXPECT_EQ(error.localizedDescription(VantoLanguage::en),
                  u"The source application could not be found at "_s + clone.sourceAppPath + u'.');
    }
    EXPECT_TRUE(launchedPIDs().isEmpty());
    // A web app has no source application to look for.
    clone.kind = CloneKind::webApp;
    EXPECT_FALSE(launchOrFocus(clone, VantoLanguage::en, root).alreadyRunning);
    EXPECT_TRUE(eventually([&] { return launchedPIDs().size() == 1; }));
}

// The caller's language, not the one the interface has stored.
TEST_F(LaunchAndStop, TextsFollowTheCallersLanguage)
{
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), u"en"_s);
    const LaunchOutcome opened = launchOrFocus(clone, VantoLanguage::tr, root);
    EXPECT_EQ(opened.message, u"Work izole profil ile başlatıldı."_s);
    // The application shows as running before it has written its own record of the start.
    ASSERT_TRUE(eventually([&] { return runtimeStatus(clone, root).isRunning && !launchedPIDs().isEmpty(); }));
    EXPECT_EQ(launchOrFocus(clone, VantoLanguage::tr, root).message,
              u"Work zaten çalışıyor (PID %1) — pencerelerinden hiçbiri öne getirilemedi."_s.arg(launchedPIDs().value(0)));

    CloneInstance missing;
    missing.shortcutBundlePath = dir.filePath(u"Gone.app"_s);
    try {
        launchOrFocus(missing, VantoLanguage::tr, root);
        FAIL() << "launched";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.payload(), u"Kısayol paketi bulunamadı ("_s + missing.shortcutBundlePath +
                                       u"). 'Kısayolu Yeniden Oluştur'a tıklayın."_s);
    }
}

TEST_F(LaunchAndStop, StoppingACloneThatIsNotRunningDoesNothing)
{
    RuntimeAnnouncements announcements;
    const qint32 gone = reapedPID();
    writeRuntimeRecord(recordOf(clone.id, gone), root); // announced once
    EXPECT_FALSE(stopClone(clone, false, root).stopped);
    EXPECT_FALSE(stopClone(clone, true, root).stopped);
    EXPECT_FALSE(QFile::exists(recordPath())); // the status found it stale

    if (!announcements.isReady())
        GTEST_SKIP() << "no session bus";
    // Announcements of one sender arrive in order: once the marker is in, any of the stops' would be too.
    const QUuid marker = QUuid::createUuid();
    removeRuntimeRecord(marker, root);
    ASSERT_TRUE(announcements.waitFor(Json::formatUuid(marker), 1));
    EXPECT_EQ(announcements.countOf(Json::formatUuid(clone.id)), 1);
}

// The launcher removes the record once its application has ended: a stop leaves it to it.
TEST_F(LaunchAndStop, AnUnforcedStopAsksBothProcessesAndLeavesTheRecord)
{
    const auto launcher = politeProcess(clone.id, u"echo asked"_s);
    const auto child = politeProcess(clone.id);
    writeRuntimeRecord(recordOf(clone.id, launcher->pid(), child->pid()), root);
    const StopOutcome outcome = stopClone(clone, false, root);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.failure.isEmpty());
    EXPECT_TRUE(outcome.stillRunning); // the launcher, which here stays
    EXPECT_TRUE(askedToQuit(*child));
    EXPECT_TRUE(said(*launcher, "asked"));
    EXPECT_TRUE(QFile::exists(recordPath()));
}

TEST_F(LaunchAndStop, AForcedStopKillsBothProcessesAndRemovesTheRecord)
{
    RuntimeAnnouncements announcements;
    const auto launcher = politeProcess(clone.id);
    const auto child = politeProcess(clone.id);
    writeRuntimeRecord(recordOf(clone.id, launcher->pid(), child->pid()), root);
    EXPECT_TRUE(stopClone(clone, true, root).stopped);
    EXPECT_TRUE(killed(*child));
    EXPECT_TRUE(killed(*launcher));
    EXPECT_FALSE(QFile::exists(recordPath()));
    if (announcements.isReady()) {
        EXPECT_TRUE(announcements.waitFor(Json::formatUuid(clone.id), 2)); // written, removed
    }
}

TEST_F(LaunchAndStop, AnApplicationIsAskedToQuit)
{
    // Found without a record: the shortcut opened as a new instance.
    launchOrFocus(clone, VantoLanguage::en, root);
    ASSERT_TRUE(eventually([&] { return runtimeStatus(clone, root).isRunning && !launchedPIDs().isEmpty(); }));
    const qint32 pid = launchedPIDs().value(0);
    EXPECT_TRUE(stopClone(clone, false, root).stopped);
    EXPECT_FALSE(Platform::isProcessAlive(pid)); // the stop waited for the end

    // A recorded launcher that is an application, with a child that is not.
    const auto app = startShortcutDirectly();
    const auto child = politeProcess(clone.id);
    writeRuntimeRecord(recordOf(clone.id, app->pid(), child->pid()), root);
    EXPECT_TRUE(stopClone(clone, false, root).stopped);
    EXPECT_TRUE(askedToQuit(*child));
    EXPECT_TRUE(askedToQuit(*app, 0));
}

// A stop that is not forced asks and never kills: a program that stays up (it may be asking
// its user to save) is reported as still running, keeps running and keeps its record; only a
// forced stop ends it.
TEST_F(LaunchAndStop, AnUnforcedStopNeverKills)
{
    const auto stubborn = politeProcess(clone.id, u"echo asked"_s);
    writeRuntimeRecord(recordOf(clone.id, stubborn->pid()), root);
    const StopOutcome asked = stopClone(clone, false, root);
    EXPECT_TRUE(asked.stopped);
    EXPECT_TRUE(asked.stillRunning);
    EXPECT_TRUE(asked.failure.isEmpty());
    EXPECT_TRUE(said(*stubborn, "asked"));
    // Some seconds after the stop returned, it still runs, as does its record.
    EXPECT_FALSE(stubborn->process().waitForFinished(3000));
    EXPECT_EQ(stubborn->process().state(), QProcess::Running);
    EXPECT_TRUE(runtimeStatus(clone, root).isRunning);
    EXPECT_TRUE(QFile::exists(recordPath()));
    EXPECT_EQ(stillRunningMessage(u"Work"_s, VantoLanguage::en),
              u"Work was asked to quit and is still running; it may be asking you to save. Force Stop ends it without saving."_s);

    const StopOutcome forced = stopClone(clone, true, root);
    EXPECT_TRUE(forced.stopped);
    EXPECT_FALSE(forced.stillRunning);
    EXPECT_TRUE(killed(*stubborn));
    EXPECT_FALSE(QFile::exists(recordPath()));
}

// An application that quits when asked can leave a helper that takes its time to end (a
// browser's content process on a busy machine), here past the polite wait. That is no program asking to save: the stop
// waits for it past the polite wait and reports the clone stopped.
TEST_F(LaunchAndStop, AHelperOfAnApplicationThatQuitIsWaitedFor)
{
    const QString ended = dir.filePath(u"helper-ended"_s);
    const auto app = cloneShell(clone.id, u"(trap '' TERM; sleep 12; touch '"_s + ended +
                                              u"') & trap 'exit 3' TERM; echo ready; while :; do sleep 1; done"_s);
    app->process().waitForReadyRead(15000);
    writeRuntimeRecord(recordOf(clone.id, app->pid()), root);
    ASSERT_FALSE(cloneProcesses(clone, root).descendantPIDs.isEmpty());

    const StopOutcome outcome = stopClone(clone, false, root);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.stillRunning);
    EXPECT_TRUE(askedToQuit(*app));
    EXPECT_TRUE(QFile::exists(ended));
    EXPECT_TRUE(cloneProcesses(clone, root).isEmpty());
}

// A process that started after its record was written holds an identifier the recorded
// process has given up, and a record dated in the future proves nothing: such a clone is not
// running, a launch starts it, and a stop signals nothing it does not own. A process that
// started before its record is the recorded one, however long before (a launcher rewrites
// its record at each restart).
TEST_F(LaunchAndStop, AStaleRecordNeverMakesAnotherProcessTheClones)
{
    const auto stranger = politeProcess();
    for (const QDateTime &startedAt : {nowInWholeSeconds().addSecs(-60), nowInWholeSeconds().addSecs(3600)}) {
        writeRuntimeRecord(recordOf(clone.id, stranger->pid(), stranger->pid(), startedAt), root);
        EXPECT_FALSE(runtimeStatus(clone, root).isRunning);
        EXPECT_FALSE(QFile::exists(recordPath())); // stale
        writeRuntimeRecord(recordOf(clone.id, stranger->pid(), stranger->pid(), startedAt), root);
        EXPECT_FALSE(stopClone(clone, true, root).stopped);
    }
    EXPECT_EQ(stranger->process().state(), QProcess::Running);

    writeRuntimeRecord(recordOf(clone.id, stranger->pid(), std::nullopt, nowInWholeSeconds().addSecs(-60)), root);
    EXPECT_FALSE(launchOrFocus(clone, VantoLanguage::en, root).alreadyRunning);
    ASSERT_EQ(launchedPIDs().size(), 1);
    EXPECT_TRUE(stopClone(clone, false, root).stopped);
    EXPECT_FALSE(Platform::isProcessAlive(launchedPIDs().first()));
    EXPECT_EQ(stranger->process().state(), QProcess::Running);

    const auto restarted = politeProcess(clone.id);
    writeRuntimeRecord(recordOf(clone.id, restarted->pid(), std::nullopt, nowInWholeSeconds()), root);
    EXPECT_TRUE(stopClone(clone, true, root).stopped);
    EXPECT_TRUE(killed(*restarted));
}

// A record is a file anyone of the user's programs can write: one naming older processes of
// the user that run no program of the clone (not its shortcut, not its application, without
// its identity) makes a stop signal nothing, forced or not.
TEST_F(LaunchAndStop, ACraftedRecordNeverMakesAStopSignalAnotherProgram)
{
    const auto stranger = politeProcess();
    const auto sleeper = TestProcess::sleeper();
    for (const bool force : {false, true}) {
        writeRuntimeRecord(recordOf(clone.id, stranger->pid(), sleeper->pid(), nowInWholeSeconds()), root);
        EXPECT_FALSE(stopClone(clone, force, root).stopped) << force;
    }
    EXPECT_EQ(stranger->process().state(), QProcess::Running);
    EXPECT_EQ(sleeper->process().state(), QProcess::Running);

    // A recorded program started on the clone's profile (a browser told its folder, which may
    // have written over its environment since) is the clone's; one on a folder of a similar
    // name is not.
    CloneInstance entryClone = clone;
    entryClone.sourceAppPath = dir.filePath(u"shell.desktop"_s);
    FileTesting::writeFile(entryClone.sourceAppPath, "[Desktop Entry]\nType=Application\nName=Shell\nExec=/bin/sh\n");
    entryClone.profileDirectoryPath = dir.filePath(u"Profiles/Work"_s);
    const QString script = u"trap 'exit 3' TERM; echo ready; while :; do sleep 1; done"_s;
    const auto started = [&](const QString &program, const QStringList &arguments) {
        auto process = std::make_unique<TestProcess>(program, arguments);
        process->process().waitForReadyRead(15000);
        return process;
    };
    const auto lookalike =
        started(u"/bin/sh"_s, {u"-c"_s, script, u"sh"_s, u"--user-data-dir="_s + entryClone.profileDirectoryPath + u"-other"_s});
    writeRuntimeRecord(recordOf(clone.id, lookalike->pid(), std::nullopt, nowInWholeSeconds()), root);
    EXPECT_FALSE(stopClone(entryClone, false, root).stopped);
    EXPECT_EQ(lookalike->process().state(), QProcess::Running);
    const auto browser =
        started(u"/bin/sh"_s, {u"-c"_s, script, u"sh"_s, u"--user-data-dir="_s + entryClone.profileDirectoryPath + u"/user-data"_s});
    writeRuntimeRecord(recordOf(clone.id, browser->pid(), std::nullopt, nowInWholeSeconds()), root);
    EXPECT_TRUE(stopClone(entryClone, false, root).stopped);
    EXPECT_TRUE(askedToQuit(*browser));

    // The same record naming the clone's own shortcut is obeyed.
    const auto app = startShortcutDirectly();
    writeRuntimeRecord(recordOf(clone.id, app->pid(), sleeper->pid(), nowInWholeSeconds()), root);
    EXPECT_TRUE(stopClone(clone, false, root).stopped);
    EXPECT_TRUE(askedToQuit(*app, 0));
    EXPECT_EQ(sleeper->process().state(), QProcess::Running);
}

} // namespace CloneProcessCoordinator
