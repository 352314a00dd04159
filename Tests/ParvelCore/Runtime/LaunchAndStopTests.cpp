#include "../ModelTesting.h"
#include "RuntimeTesting.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CloneProcessCoordinator;

namespace {

// A process that is no application and quits with status 3 when asked to.
std::unique_ptr<TestProcess> politeProcess()
{
    auto process = TestProcess::shell(u"trap 'exit 3' TERM; echo ready; while :; do sleep 1; done"_s);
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
    const LaunchOutcome opened = launchOrFocus(clone, root);
    EXPECT_FALSE(opened.alreadyRunning);
    EXPECT_EQ(opened.message, u"Launched Work with isolated profile."_s);
    ASSERT_TRUE(eventually([&] { return launchedPIDs().size() == 1; }));
    const qint32 pid = launchedPIDs().first();

    // No record: the running shortcut is found as an application, and not opened twice.
    ASSERT_TRUE(eventually([&] { return runtimeStatus(clone, root).launcherPID == pid; }));
    const LaunchOutcome again = launchOrFocus(clone, root);
    EXPECT_TRUE(again.alreadyRunning);
    EXPECT_EQ(again.message, u"Work is already running (PID %1) — none of its windows could be brought to the front."_s.arg(pid));
    EXPECT_EQ(launchedPIDs().size(), 1);
}

TEST_F(LaunchAndStop, ARecordedLauncherWithoutChildIsTheProcessToFocus)
{
    const auto app = startShortcutDirectly();
    clone.shortcutBundleIdentifier.clear(); // only the record can tell
    writeRuntimeRecord(recordOf(clone.id, app->pid()), root);
    const LaunchOutcome outcome = launchOrFocus(clone, root);
    EXPECT_TRUE(outcome.alreadyRunning);
    EXPECT_TRUE(outcome.message.startsWith(u"Work is already running (PID %1) — "_s.arg(app->pid())));
    EXPECT_EQ(launchedPIDs(), QList<qint32>{app->pid()});
}

TEST_F(LaunchAndStop, ARunningCloneWhoseProcessIsNoApplicationIsOpenedAgain)
{
    const auto plain = TestProcess::sleeper();
    writeRuntimeRecord(recordOf(clone.id, plain->pid()), root);
    ASSERT_TRUE(runtimeStatus(clone, root).isRunning);
    const LaunchOutcome outcome = launchOrFocus(clone, root);
    EXPECT_FALSE(outcome.alreadyRunning);
    EXPECT_TRUE(eventually([&] { return launchedPIDs().size() == 1; }));
}

TEST_F(LaunchAndStop, AMissingShortcutFailsBeforeAnythingIsOpened)
{
    clone.shortcutBundlePath = dir.filePath(u"Gone.app"_s);
    try {
        launchOrFocus(clone, root);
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
        launchOrFocus(clone, root);
        FAIL() << "launched";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error.kind(), ParvelError::Kind::targetAppNotFound);
        EXPECT_EQ(error.localizedDescription(VantoLanguage::en),
                  u"The source application could not be found at "_s + clone.sourceAppPath + u'.');
    }
    EXPECT_TRUE(launchedPIDs().isEmpty());
    // A web app has no source application to look for.
    clone.kind = CloneKind::webApp;
    EXPECT_FALSE(launchOrFocus(clone, root).alreadyRunning);
    EXPECT_TRUE(eventually([&] { return launchedPIDs().size() == 1; }));
}

TEST_F(LaunchAndStop, TextsFollowTheInterfaceLanguage)
{
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), u"tr"_s);
    const LaunchOutcome opened = launchOrFocus(clone, root);
    EXPECT_EQ(opened.message, u"Work izole profil ile başlatıldı."_s);
    // The application shows as running before it has written its own record of the start.
    ASSERT_TRUE(eventually([&] { return runtimeStatus(clone, root).isRunning && !launchedPIDs().isEmpty(); }));
    EXPECT_EQ(launchOrFocus(clone, root).message,
              u"Work zaten çalışıyor (PID %1) — pencerelerinden hiçbiri öne getirilemedi."_s.arg(launchedPIDs().value(0)));

    CloneInstance missing;
    missing.shortcutBundlePath = dir.filePath(u"Gone.app"_s);
    try {
        launchOrFocus(missing, root);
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
    EXPECT_FALSE(stopClone(clone, false, root));
    EXPECT_FALSE(stopClone(clone, true, root));
    EXPECT_FALSE(QFile::exists(recordPath())); // the status found it stale

    if (!announcements.isReady())
        GTEST_SKIP() << "no session bus";
    // Announcements of one sender arrive in order: once the marker is in, any of the stops' would be too.
    const QUuid marker = QUuid::createUuid();
    removeRuntimeRecord(marker, root);
    ASSERT_TRUE(announcements.waitFor(Json::formatUuid(marker), 1));
    EXPECT_EQ(announcements.countOf(Json::formatUuid(clone.id)), 1);
}

TEST_F(LaunchAndStop, AnUnforcedStopAsksBothProcessesAndLeavesTheRecord)
{
    const auto launcher = politeProcess();
    const auto child = politeProcess();
    writeRuntimeRecord(recordOf(clone.id, launcher->pid(), child->pid()), root);
    EXPECT_TRUE(stopClone(clone, false, root));
    EXPECT_TRUE(askedToQuit(*child));
    EXPECT_TRUE(askedToQuit(*launcher));
    EXPECT_TRUE(QFile::exists(recordPath()));
}

TEST_F(LaunchAndStop, AForcedStopKillsBothProcessesAndRemovesTheRecord)
{
    RuntimeAnnouncements announcements;
    const auto launcher = politeProcess();
    const auto child = politeProcess();
    writeRuntimeRecord(recordOf(clone.id, launcher->pid(), child->pid()), root);
    EXPECT_TRUE(stopClone(clone, true, root));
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
    launchOrFocus(clone, root);
    ASSERT_TRUE(eventually([&] { return runtimeStatus(clone, root).isRunning && !launchedPIDs().isEmpty(); }));
    const qint32 pid = launchedPIDs().value(0);
    EXPECT_TRUE(stopClone(clone, false, root));
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(pid); }));

    // A recorded launcher that is an application, with a child that is not.
    const auto app = startShortcutDirectly();
    const auto child = politeProcess();
    writeRuntimeRecord(recordOf(clone.id, app->pid(), child->pid()), root);
    EXPECT_TRUE(stopClone(clone, false, root));
    EXPECT_TRUE(askedToQuit(*child));
    EXPECT_TRUE(askedToQuit(*app, 0));
}

// A process that started after its record was written holds an identifier the recorded
// process has given up; it is never signalled. One that started before is the recorded one,
// however long before (a launcher rewrites its record at each restart).
TEST_F(LaunchAndStop, AReusedProcessIdentifierIsNeverSignalled)
{
    const auto stranger = politeProcess();
    writeRuntimeRecord(recordOf(clone.id, stranger->pid(), stranger->pid(), nowInWholeSeconds().addSecs(-60)), root);
    ASSERT_TRUE(runtimeStatus(clone, root).isRunning);
    EXPECT_FALSE(stopClone(clone, false, root));
    EXPECT_TRUE(QFile::exists(recordPath()));
    EXPECT_FALSE(stopClone(clone, true, root));
    EXPECT_FALSE(QFile::exists(recordPath())); // a forced stop still clears the record
    EXPECT_TRUE(Platform::isProcessAlive(stranger->pid()));
    EXPECT_EQ(stranger->process().state(), QProcess::Running);

    const auto restarted = politeProcess();
    writeRuntimeRecord(recordOf(clone.id, restarted->pid(), std::nullopt, nowInWholeSeconds().addSecs(3600)), root);
    EXPECT_TRUE(stopClone(clone, true, root));
    EXPECT_TRUE(killed(*restarted));
}
