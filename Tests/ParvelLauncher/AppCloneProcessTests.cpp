/*
 * Drives the launcher as a separate process against small fixture applications and judges it from
 * outside: exit code, error output, the clone's runtime record, the launches the fixture notes
 * down, and what is left on disk. A test makes a TempHome, builds an AppClone on it, adjusts its
 * configuration, and then starts either the launcher with a written configuration or an in-place
 * bundle that holds a copy of it. Changes to the configuration must come before that start,
 * because that is when it is written to disk. Since the processes run on their own clocks, the
 * tests poll for launches and records instead of expecting them at once.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "ParvelCore/Model/LauncherModuleFiles.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/RunningApplications.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace LauncherTesting {

namespace {

// Looks for the record file itself and doesn't parse it, so a damaged record still counts as
// present. Tests use it to show that a run left nothing behind.
bool hasRecord(const CloneLaunchConfig &config)
{
    return QFile::exists(ParvelPaths::runtimeFile(config.cloneID, config.runtimeDirectoryPath));
}

// Creates missing parent folders and replaces what the file held. The assertion returns from this
// helper alone: if the file can't be opened, the calling test is marked failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An application clone of a fixture application, with a proxy, a variable of its own and a
// record folder for the fixture's launches.
struct AppClone {
    // The initialisers run in the order the members are declared: home, app, then records. The
    // name goes into the fixture's application, the record folder and the display name, so two
    // clones in one home need different names to keep their launches apart.
    explicit AppClone(const TempHome &home, const QString &name = QStringLiteral("Notes"))
        : home(home), app(FixtureApps::make(home.path(), FixtureApps::plain(name))),
          records(home.filePath(QStringLiteral("launches-") + name))
    {
        config.displayName = name + QStringLiteral(" Work");
        config.targetAppPath = app;
        config.strategy = IsolationStrategy::homeOverride;
        // The folder is derived from the clone's identifier and display name, so the name has to
        // be set before this line. A later change of name doesn't move the profile.
        config.profileDirectoryPath = ParvelPaths::profileDirectory(config.cloneID, config.displayName,
                                                                     home.filePath(QStringLiteral("ParvelData")));
        config.runtimeDirectoryPath = home.filePath(QStringLiteral("run"));
        config.proxy = CloneProxyConfig(true, CloneProxyScheme::http, QStringLiteral("127.0.0.1"), 3128, QStringLiteral("localhost"));
        config.environmentVariables = {EnvVarEntry{QUuid::createUuid(), QStringLiteral("CLONE_FLAVOUR"), QStringLiteral("work")}};
        environment.insert(QString::fromLatin1(FixtureApps::recordFolderVariable), records);
    }

    // The file is named after the display name, so repeated starts of one clone share one
    // configuration file, as launches of a real clone would.
    QString configPath() const { return home.filePath(config.displayName + QStringLiteral(".json")); }

    // The configuration is written anew at each start, so a test can change it between two
    // launches and the second one sees the change. The extra arguments follow the configuration
    // path and carry the documents or addresses to open.
    std::unique_ptr<BackgroundProcess> startLauncher(const QStringList &extra = {})
    {
        writeConfig(configPath(), config);
        auto launcher = std::make_unique<BackgroundProcess>(launcherPath(),
                                                            QStringList{QStringLiteral("--config"), configPath()} + extra, environment);
        // An EXPECT, because the fatal ASSERT form can't be used in a function that returns a
        // value. The launcher is handed back even when the start failed.
        EXPECT_TRUE(launcher->start());
        return launcher;
    }

    // Returns what has been noted when the wait ends, which may be fewer launches than asked for
    // after a timeout, or more. Callers therefore check the size before they index the list, and
    // an exact size also rules out surplus launches.
    QList<FixtureApps::Launch> waitForLaunches(qsizetype count) const
    {
        waitUntil([&] { return FixtureApps::launches(records).size() >= count; });
        return FixtureApps::launches(records);
    }

    // A reference, so the TempHome must be declared before the clone and outlive it.
    const TempHome &home;
    QString app;
    QString records;
    CloneLaunchConfig config;
    // The launchers', and so the application's, environment beside the test's own.
    QMap<QString, QString> environment;
};

// Compares the environment the application reports with what the configuration asks for: a home
// inside the profile, the XDG folders below it, the proxy, the clone's identity and its own
// variable. It holds only for clones that keep the proxy and the CLONE_FLAVOUR variable set by
// AppClone.
void expectIsolated(const FixtureApps::Launch &launch, const CloneLaunchConfig &config)
{
    const QString virtualHome = config.profileDirectoryPath + QStringLiteral("/Home");
    EXPECT_EQ(launch.environment.value(QStringLiteral("HOME")), virtualHome);
    EXPECT_EQ(launch.environment.value(QStringLiteral("XDG_CONFIG_HOME")), virtualHome + QStringLiteral("/.config"));
    EXPECT_EQ(launch.environment.value(QStringLiteral("HTTP_PROXY")), QStringLiteral("http://127.0.0.1:3128"));
    EXPECT_EQ(launch.environment.value(QStringLiteral("NO_PROXY")), QStringLiteral("localhost"));
    EXPECT_EQ(launch.environment.value(QStringLiteral("PARVEL_ID")), Json::formatUuid(config.cloneID));
    EXPECT_EQ(launch.environment.value(QStringLiteral("PARVEL_NAME")), config.displayName);
    EXPECT_EQ(launch.environment.value(QStringLiteral("CLONE_FLAVOUR")), QStringLiteral("work"));
    EXPECT_EQ(launch.environment.value(QStringLiteral("XDG_STATE_HOME")), virtualHome + QStringLiteral("/.local/state"));
    // Folders are checked on disk as well as by variable: the cache folder must have been made by
    // the time the application ran, and a macOS-style Library folder must not appear in a Linux
    // home.
    EXPECT_TRUE(QDir(virtualHome + QStringLiteral("/.cache")).exists());
    EXPECT_FALSE(QDir(virtualHome + QStringLiteral("/Library")).exists());
}

} // namespace

// A resident launcher stays as the parent of the application: the two have different pids, the
// record names both, and ending the launcher ends the application.
TEST(AppProxyRunner, AResidentLauncherStartsTheIsolatedApplicationAndEndsItOnQuit)
{
    TempHome home;
    AppClone clone(home);
    const QString document = home.filePath(QStringLiteral("letter.txt"));
    writeFile(document, "hello");
    auto launcher = clone.startLauncher({document});
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(1);
    ASSERT_EQ(launches.size(), 1) << launcher->standardError().toStdString();
    expectIsolated(launches[0], clone.config);
    EXPECT_EQ(launches[0].arguments, QStringList{document});
    EXPECT_NE(launches[0].pid, launcher->pid());

    // The launch is noted by the application and the record is kept for the launcher's side, so
    // seeing the first doesn't mean the second is already there. The wait closes that gap before
    // the record is dereferenced.
    ASSERT_TRUE(waitUntil([&] { return readRecord(clone.config).has_value(); }));
    const CloneRuntimeRecord record = *readRecord(clone.config);
    EXPECT_EQ(record.launcherPID, launcher->pid());
    EXPECT_EQ(record.childPID, qint32(launches[0].pid));
    EXPECT_EQ(record.restartCount, 0);

    launcher->signal(SIGTERM);
    ASSERT_TRUE(launcher->waitForExit());
    EXPECT_EQ(launcher->exitCode(), 0) << launcher->standardError().toStdString();
    // Checked without waiting: the launcher must have seen the application end, and removed the
    // record, before it exits itself.
    EXPECT_FALSE(Platform::isProcessAlive(qint32(launches[0].pid)));
    EXPECT_FALSE(hasRecord(clone.config));
}

// The live processes that carry the clone's identity: its program and its bus.
QList<qint32> carryingIdentityOf(const CloneLaunchConfig &config)
{
    // Works from the PARVEL_ID value in each process's environment, so it also finds helpers that
    // no record names. A process may end after the snapshot was taken, hence the second look at
    // whether it is still alive.
    QList<qint32> found;
    const QHash<qint32, QByteArray> identities = Platform::ProcessTable::snapshot().environmentValues("PARVEL_ID");
    for (auto it = identities.begin(); it != identities.end(); ++it)
        if (it.value() == Json::formatUuid(config.cloneID).toLatin1() && Platform::isProcessAlive(it.key()))
            found.append(it.key());
    return found;
}

// A clone's own bus: without dbus-daemon the launch fails saying so and how to do without, and
// starts nothing; what a killed run left is cleared by the next launch, whose program gets
// the clone's bus in place of an address among the clone's own variables, and says so; the
// bus ends with the clone.
TEST(CloneSessionBus, AMissingDaemonFailsTheLaunchAndAStaleBusIsCleared)
{
    TempHome home;
    AppClone clone(home);
    const QString folder = ParvelPaths::sessionBusFolder(clone.config.cloneID, clone.config.runtimeDirectoryPath);
    // PATH points to a folder that doesn't exist, so a search for dbus-daemon finds nothing
    // whatever the machine has installed.
    clone.environment.insert(QStringLiteral("PATH"), home.filePath(QStringLiteral("no-programs")));
    auto failed = clone.startLauncher();
    ASSERT_TRUE(failed->waitForExit());
    EXPECT_EQ(failed->exitCode(), 1);
    const QString said = failed->standardError();
    EXPECT_TRUE(said.contains(QStringLiteral("dbus-daemon is not installed"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("turn off \"A session bus of its own\""))) << said.toStdString();
    // The failure has to come before anything is started or written: no launch noted, no record,
    // no bus folder.
    EXPECT_TRUE(FixtureApps::launches(clone.records).isEmpty());
    EXPECT_FALSE(hasRecord(clone.config));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Polled, because a helper of the failed launch may take a moment to disappear after the
    // launcher has exited.
    EXPECT_TRUE(waitUntil([&] { return carryingIdentityOf(clone.config).isEmpty(); }));

    // A killed run's folder: its host is gone.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForFinished());
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/ready"), QByteArray::number(gone.processId()));
    // An ordinary file stands where the socket belongs. A launch that merely checked that the path
    // exists would take it for a working bus; the later comparison of its contents shows that it
    // was replaced.
    writeFile(folder + QStringLiteral("/bus"), "not a socket");
    // Without the override the launcher gets the test's own PATH again, and with it a dbus-daemon
    // it can find.
    clone.environment.remove(QStringLiteral("PATH"));
    // The clone's own variables normally reach the application, as CLONE_FLAVOUR does. This one
    // competes with the address of the clone's bus and must lose, or the application would talk to
    // a bus outside the clone.
    clone.config.environmentVariables.append(
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/tmp/mine")});
    auto launcher = clone.startLauncher();
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(1);
    ASSERT_EQ(launches.size(), 1) << launcher->standardError().toStdString();
    const QString address = launches[0].environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_EQ(address, QStringLiteral("unix:path=") + folder + QStringLiteral("/bus"));
    EXPECT_NE(FileTesting::readFile(folder + QStringLiteral("/bus")), QByteArray("not a socket"));
    // Qt reports the rights of the owner and of the current user separately, so both sets are
    // listed for a folder the test's user owns. Comparing for equality, not testing single bits,
    // also proves that group and others have no access.
    EXPECT_TRUE(QFileInfo(folder).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    EXPECT_TRUE(launcher->standardError().contains(QStringLiteral("Replaced by the clone's own session bus: DBUS_SESSION_BUS_ADDRESS")))
        << launcher->standardError().toStdString();
    // The bus answers: the relay owns the names the desktop must still hear.
    QProcess names;
    // Asks the bus daemon at the address the application was given for its list of names. That
    // needs a live daemon behind the socket, which the presence of a file at the path wouldn't
    // show.
    names.start(QStringLiteral("dbus-send"), {QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                                              QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus.ListNames")});
    ASSERT_TRUE(names.waitForFinished());
    const QByteArray listed = names.readAllStandardOutput();
    EXPECT_TRUE(listed.contains("org.freedesktop.Notifications")) << listed.toStdString();
    // The tray watcher's name must stay unowned on this bus, unlike the notification service just
    // checked.
    EXPECT_FALSE(listed.contains("org.kde.StatusNotifierWatcher"));

    launcher->signal(SIGTERM);
    ASSERT_TRUE(launcher->waitForExit());
    // The bus processes and their folder may outlast the launcher briefly, so both are polled for
    // instead of being checked once.
    EXPECT_TRUE(waitUntil([&] { return carryingIdentityOf(clone.config).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder); }));
}

// With keepDockProxy off and no restart asked for, the launcher has nothing to stay for: it starts
// the application, records it and exits with 0 while the application runs on.
TEST(AppProxyRunner, ALauncherThatIsNotResidentLeavesTheApplicationRunning)
{
    TempHome home;
    AppClone clone(home);
    clone.config.keepDockProxy = false;
    auto launcher = clone.startLauncher();
    ASSERT_TRUE(launcher->waitForExit());
    EXPECT_EQ(launcher->exitCode(), 0) << launcher->standardError().toStdString();
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(1);
    ASSERT_EQ(launches.size(), 1);
    const qint32 app = qint32(launches[0].pid);
    EXPECT_TRUE(Platform::isProcessAlive(app));
    // Read without waiting: the launcher has already exited, so nobody would be left to write the
    // record later.
    const std::optional<CloneRuntimeRecord> record = readRecord(clone.config);
    ASSERT_TRUE(record.has_value());
    // With the launcher gone, the application's pid stands in both fields. The launcher's own pid
    // would name a process that has ended, and the clone would look stopped.
    EXPECT_EQ(record->launcherPID, app);
    EXPECT_EQ(record->childPID, app);
    // No launcher is left to end the application, so the test does it; otherwise it would outlive
    // the temporary home.
    Platform::sendSignal(app, SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(app); }));
}

// Ten launches of one clone at once start one program: the first holds the others back until
// its program is recorded, and they find the clone running.
TEST(AppProxyRunner, LaunchesOfOneCloneAtOnceStartOneProgram)
{
    TempHome home;
    AppClone clone(home);
    clone.config.keepDockProxy = false;
    std::vector<std::unique_ptr<BackgroundProcess>> launchers;
    for (int i = 0; i < 10; ++i)
        launchers.push_back(clone.startLauncher());
    // All ten must have exited before launches are counted. Counting earlier could miss a second
    // program started by a launcher that was still on its way.
    for (const auto &launcher : launchers) {
        ASSERT_TRUE(launcher->waitForExit());
        EXPECT_EQ(launcher->exitCode(), 0) << launcher->standardError().toStdString();
    }
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(1);
    // The helper returns all launches noted so far, not just the one waited for, so a size of 1
    // means that none of the other nine started a program.
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(Platform::isProcessAlive(qint32(launches[0].pid)));
    Platform::sendSignal(qint32(launches[0].pid), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(launches[0].pid)); }));
}

// A launch and a document opened with the clone at the same moment, both by launchers that
// leave: at most one program without the document starts, and the document's program runs on
// after both launchers have left (a launcher that leaves takes no later starts, so none of
// them ends a program it started for another).
TEST(AppProxyRunner, ADocumentOpenedAsTheCloneStartsStaysOpenAfterTheLaunchersLeave)
{
    TempHome home;
    AppClone clone(home);
    clone.config.keepDockProxy = false;
    const QString document = home.filePath(QStringLiteral("letter.txt"));
    writeFile(document, "hello");
    // The two are started back to back without waiting, so either may get there first. The checks
    // below have to hold for both orders.
    auto plain = clone.startLauncher();
    auto opening = clone.startLauncher({document});
    for (BackgroundProcess *launcher : {plain.get(), opening.get()}) {
        ASSERT_TRUE(launcher->waitForExit());
        EXPECT_EQ(launcher->exitCode(), 0) << launcher->standardError().toStdString();
    }
    QList<FixtureApps::Launch> launches;
    // The lambda refreshes the outer list at each poll, so after the wait it holds the launches of
    // the last look, including the one with the document.
    ASSERT_TRUE(waitUntil([&] {
        launches = FixtureApps::launches(clone.records);
        return std::any_of(launches.begin(), launches.end(),
                           [&](const FixtureApps::Launch &launch) { return launch.arguments == QStringList{document}; });
    }));
    // Both launchers have left, so nothing else ends these programs. The guard is set up before
    // the remaining checks and runs whichever way the test ends.
    const auto cleanup = qScopeGuard([&launches] {
        for (const FixtureApps::Launch &launch : std::as_const(launches))
            Platform::sendSignal(qint32(launch.pid), SIGKILL);
    });
    // If the plain launch comes first there are two programs, one without arguments and one with
    // the document. If the document comes first, the plain launch can find the clone running and
    // start none, so the count may be 0 or 1.
    EXPECT_LE(std::count_if(launches.begin(), launches.end(),
                            [](const FixtureApps::Launch &launch) { return launch.arguments.isEmpty(); }),
              1);
    for (const FixtureApps::Launch &launch : std::as_const(launches))
        EXPECT_TRUE(Platform::isProcessAlive(qint32(launch.pid))) << launch.arguments.join(u' ').toStdString();
}

// A program that hands itself to a server in a session of its own and ends: the server carries
// the clone's identity and key, so the clone runs on in it, a stop asks it to quit, and the
// profile is erased on exit only once the server has ended.
TEST(AppProxyRunner, AProgramThatGoesToTheBackgroundStaysTheClonesAndItsDataWaitsForIt)
{
    TempHome home;
    AppClone clone(home);
    clone.config.eraseDataOnExit = true;
    const QString serverPID = home.filePath(QStringLiteral("server.pid"));
    const QString said = home.filePath(QStringLiteral("server said"));
    clone.environment.insert(QStringLiteral("SERVER_PID"), serverPID);
    clone.environment.insert(QStringLiteral("SERVER_SAID"), said);
    // The fixture's executable is replaced by a shell script, so this application notes no
    // launches; the test follows it through the server's pid file instead.
    const QString executable = clone.app + QStringLiteral("/Contents/MacOS/Notes");
    QFile::remove(executable);
    // The script starts a second shell in a new session and exits with 0 at once. That shell
    // writes its own pid to SERVER_PID, then loops; on TERM it appends a line to SERVER_SAID and
    // exits. Its trap runs only after the current sleep returns, so a stop can take up to about a
    // second. The standard streams go to /dev/null so that the server doesn't hold the launcher's
    // pipes open.
    writeFile(executable, "#!/bin/sh\nsetsid sh -c 'echo $$ > \"$SERVER_PID\"; trap \"echo TERM >> \\\"$SERVER_SAID\\\"; exit 0\" TERM; "
                          "while :; do sleep 1; done' </dev/null >/dev/null 2>&1 &\nexit 0\n");
    // The file was created anew, so it has no execute permission until it is given here.
    QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
    auto launcher = clone.startLauncher();
    // Waits for content, not for existence: the shell creates the file empty when it opens the
    // redirection and writes the pid afterwards. Reading in between would give an empty text,
    // which converts to pid 0.
    ASSERT_TRUE(waitUntil([&] { return QFile(serverPID).size() > 0; })) << launcher->standardError().toStdString();
    QFile pidFile(serverPID);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint32 server = pidFile.readAll().trimmed().toInt();
    // The server lives in its own session, so a test that stops early at a failed assertion would
    // otherwise leave it looping.
    const auto cleanup = qScopeGuard([server] { ::kill(server, SIGKILL); });
    writeFile(clone.config.profileDirectoryPath + QStringLiteral("/Home/Documents/notes.db"), "data");

    // The coordinator takes an instance, not a launch configuration. Identifier, name and profile
    // must match the launcher's, or the lookups below would be about another clone.
    CloneInstance instance;
    instance.id = clone.config.cloneID;
    instance.name = clone.config.displayName;
    instance.profileDirectoryPath = clone.config.profileDirectoryPath;
    const QString root = clone.config.runtimeDirectoryPath;
    // The program has ended; the clone runs on in its server, and its data stays meanwhile.
    ASSERT_TRUE(waitUntil([&] {
        const CloneProcessCoordinator::CloneProcesses processes = CloneProcessCoordinator::cloneProcesses(instance, root);
        // The size limit keeps the wait going until the processes of the start have settled. The
        // server's current sleep inherits its environment and may be counted beside it.
        return processes.all().contains(server) && processes.all().size() <= 3;
    }));
    // The program the launcher started has ended, yet the launcher must not take that for the end
    // of the clone: it stays, and the erase waits with it.
    EXPECT_TRUE(launcher->isRunning());
    EXPECT_TRUE(CloneProcessCoordinator::runtimeStatus(instance, root).isRunning);
    EXPECT_TRUE(QFile::exists(clone.config.profileDirectoryPath + QStringLiteral("/Home/Documents/notes.db")));

    const CloneProcessCoordinator::StopOutcome stopped = CloneProcessCoordinator::stopClone(instance, false, root);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.stillRunning);
    ASSERT_TRUE(launcher->waitForExit());
    EXPECT_EQ(launcher->exitCode(), 0) << launcher->standardError().toStdString();
    QFile told(said);
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    // The line comes from the trap, so it proves that the server was asked to quit and did so
    // itself. A SIGKILL can't be trapped and would have left no such file.
    EXPECT_EQ(told.readAll(), QByteArray("TERM\n"));
    EXPECT_FALSE(Platform::isProcessAlive(server));
    EXPECT_FALSE(hasRecord(clone.config));
    // The erase empties the profile but keeps its marker file. Hidden entries are listed too, so a
    // forgotten dot folder would show up here.
    EXPECT_EQ(QDir(clone.config.profileDirectoryPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".parvel-profile")});
}

// Covers the restart limit, the count kept in the record, and the erase that must wait for the
// final end. The launcher stays although keepDockProxy is off, because it has to watch for ends
// and start the application again.
TEST(AppProxyRunner, AutoRestartBringsTheApplicationBackUpToItsLimitThenErasesTheProfile)
{
    TempHome home;
    AppClone clone(home);
    clone.config.keepDockProxy = false;
    clone.config.autoRestartOnExit = true;
    clone.config.eraseDataOnExit = true;
    // Lies directly in the folder that holds the profiles, beside this clone's own. An erase that
    // reached one level too high would take it.
    const QString outside = home.filePath(QStringLiteral("ParvelData/keep.txt"));
    writeFile(outside, "not the clone's");
    auto launcher = clone.startLauncher();

    // Four ends within 20 seconds are each followed by a restart, 1.2 seconds later.
    for (int restarts = 0; restarts < 4; ++restarts) {
        // Round 0 waits for the first start and round 3 for the fourth, each time for one launch
        // more than there have been restarts.
        const QList<FixtureApps::Launch> launches = clone.waitForLaunches(restarts + 1);
        ASSERT_EQ(launches.size(), restarts + 1) << launcher->standardError().toStdString();
        // The new application may note its launch before the record names it. Killing it only
        // after the record has caught up keeps the pid and the restart count of this round
        // consistent for the checks below.
        ASSERT_TRUE(waitUntil([&] { return readRecord(clone.config) && readRecord(clone.config)->childPID == qint32(launches.last().pid); }));
        EXPECT_EQ(readRecord(clone.config)->restartCount, restarts);
        // The pid of the application changes from round to round, but the launcher's stays the
        // same: restarts happen inside one launcher process, which isn't replaced.
        EXPECT_EQ(readRecord(clone.config)->launcherPID, launcher->pid());
        expectIsolated(launches.last(), clone.config);
        // Written once, during the first run, so the listing at the end shows that the erase also
        // takes data older than the restarts.
        if (restarts == 0)
            writeFile(clone.config.profileDirectoryPath + QStringLiteral("/Home/Documents/notes.db"), "data");
        Platform::sendSignal(qint32(launches.last().pid), SIGKILL);
    }
    const QList<FixtureApps::Launch> fifth = clone.waitForLaunches(5);
    ASSERT_EQ(fifth.size(), 5);
    ASSERT_TRUE(waitUntil([&] { return readRecord(clone.config) && readRecord(clone.config)->childPID == qint32(fifth.last().pid); }));
    // Five launches make four restarts: the first start counts as 0.
    EXPECT_EQ(readRecord(clone.config)->restartCount, 4);
    Platform::sendSignal(qint32(fifth.last().pid), SIGKILL);

    // The fifth end within the window ends the launcher, after the erase.
    ASSERT_TRUE(launcher->waitForExit());
    EXPECT_EQ(launcher->exitCode(), 0) << launcher->standardError().toStdString();
    EXPECT_FALSE(hasRecord(clone.config));
    // Still five after the launcher has gone, so the last end brought no sixth start.
    EXPECT_EQ(FixtureApps::launches(clone.records).size(), 5);
    EXPECT_EQ(QDir(clone.config.profileDirectoryPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".parvel-profile")});
    EXPECT_TRUE(QFile::exists(outside));
}

// The erase is bounded by the profile folder: the clone's data inside it goes, while the marker in
// it and the user's file beside it stay.
TEST(AppProxyRunner, EraseOnExitNeverTouchesAFolderThatIsNotThisClonesProfile)
{
    TempHome home;
    // A profile in a user's folder outside the profiles root: erased only under its own marker.
    AppClone mine(home, QStringLiteral("Mine"));
    mine.config.keepDockProxy = false;
    mine.config.eraseDataOnExit = true;
    mine.config.profileDirectoryPath = home.filePath(QStringLiteral("Projects/mine-profile"));
    writeFile(home.filePath(QStringLiteral("Projects/keep.txt")), "user data");
    // The marker holds this clone's identifier and makes the folder its own. A folder with
    // contents but another clone's marker is refused at launch, as the next test shows.
    writeFile(mine.config.profileDirectoryPath + QStringLiteral("/.parvel-profile"),
              Json::formatUuid(mine.config.cloneID).toUtf8());
    writeFile(mine.config.profileDirectoryPath + QStringLiteral("/cache.bin"), "clone data");

    auto launcher = mine.startLauncher();
    const QList<FixtureApps::Launch> launches = mine.waitForLaunches(1);
    ASSERT_EQ(launches.size(), 1) << launcher->standardError().toStdString();
    // The application is ended, not the launcher, so the launcher has to notice the exit and run
    // the erase before it leaves.
    Platform::sendSignal(qint32(launches[0].pid), SIGTERM);
    ASSERT_TRUE(launcher->waitForExit());
    EXPECT_FALSE(hasRecord(mine.config));
    EXPECT_FALSE(QFile::exists(mine.config.profileDirectoryPath + QStringLiteral("/cache.bin")));
    EXPECT_TRUE(QFile::exists(mine.config.profileDirectoryPath + QStringLiteral("/.parvel-profile")));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Projects/keep.txt"))));
}

// A configuration that names a folder Parvel did not make (a user's pictures, another clone's
// profile) never starts: its marker would let erase-on-exit empty that folder.
TEST(AppProxyRunner, AFolderTheCloneDidNotMakeIsRefusedAndLeftAsItIs)
{
    TempHome home;
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    writeFile(pictures + QStringLiteral("/holiday.jpg"), "photo");
    const QString shared = home.filePath(QStringLiteral("Work/shared"));
    // A well-formed marker with a fresh identifier: it is recognisable as a profile, but not as
    // this clone's. The bytes are kept to compare them at the end.
    const QByteArray otherMarker = Json::formatUuid(QUuid::createUuid()).toUtf8();
    writeFile(shared + QStringLiteral("/.parvel-profile"), otherMarker);
    writeFile(shared + QStringLiteral("/report.doc"), "user data");

    int n = 0;
    for (const QString &folder : {pictures, shared}) {
        SCOPED_TRACE(folder.toStdString());
        // A new name for each round, Hostile1 and then Hostile2, gives each its own application,
        // configuration file and record folder. The check that nothing was launched then speaks
        // for that round alone.
        AppClone clone(home, QStringLiteral("Hostile") + QString::number(++n));
        // With the erase turned on, a wrongly accepted folder would lose its files, so the checks
        // after the loop would notice.
        clone.config.eraseDataOnExit = true;
        clone.config.profileDirectoryPath = folder;
        auto launcher = clone.startLauncher();
        ASSERT_TRUE(launcher->waitForExit());
        EXPECT_EQ(launcher->exitCode(), 1);
        const QString error = launcher->standardError();
        // The user's pictures are theirs whatever they hold; another clone's folder is not empty.
        EXPECT_TRUE(error.contains(folder == pictures ? folder + QStringLiteral(" is one of your own folders, not a clone's profile")
                                                      : QStringLiteral("The chosen profile folder is not empty: ") + folder +
                                                            QStringLiteral(". Choose an empty or new folder.")))
            << error.toStdString();
        EXPECT_TRUE(FixtureApps::launches(clone.records).isEmpty());
        EXPECT_FALSE(hasRecord(clone.config));
    }
    // The exact listing shows that the photo survived and also that the refused launch put no
    // marker or home folder there.
    EXPECT_EQ(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("holiday.jpg")});
    QFile photo(pictures + QStringLiteral("/holiday.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), "photo");
    QFile marker(shared + QStringLiteral("/.parvel-profile"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), otherMarker);
    EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/report.doc")));
}

// An absent application must end in a message with the clone's name and the path searched, not in
// a crash: the process ends normally, with exit code 1.
TEST(AppProxyRunner, AMissingApplicationIsReportedAndLeavesNoRecord)
{
    TempHome home;
    AppClone clone(home);
    // Removed after the clone was set up, so the configuration still names a path that was valid
    // when it was made.
    QDir(clone.app).removeRecursively();
    auto launcher = clone.startLauncher();
    ASSERT_TRUE(launcher->waitForExit());
    EXPECT_FALSE(launcher->crashed());
    EXPECT_EQ(launcher->exitCode(), 1);
    const QString error = launcher->standardError();
    EXPECT_TRUE(error.contains(QStringLiteral("Could Not Launch Notes Work"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("could not be found at ") + clone.app)) << error.toStdString();
    EXPECT_FALSE(hasRecord(clone.config));
}

// A second launcher for a running clone passes its items on and leaves. Delivery goes over the
// session bus, so the test is skipped where there is none.
TEST(AppProxyRunner, ItemsOpenedLaterGoToTheRunningApplication)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus";
    TempHome home;
    const QString document = home.filePath(QStringLiteral("later.txt"));
    writeFile(document, "later");
    const QString address = QStringLiteral("https://example.org/page?q=1");

    // An application with the desktop's interface takes them while it runs: no second process.
    AppClone clone(home);
    // Giving the fixture an application identifier turns on its side of the desktop's interface.
    // Without this variable it can't be handed items while it runs, which is the case of the next
    // test.
    clone.environment.insert(QString::fromLatin1(FixtureApps::applicationIdVariable), QStringLiteral("org.example.NotesFixture"));
    auto first = clone.startLauncher();
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(1);
    ASSERT_EQ(launches.size(), 1) << first->standardError().toStdString();
    auto second = clone.startLauncher({document, address});
    ASSERT_TRUE(second->waitForExit());
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return !FixtureApps::openings(clone.records).isEmpty(); })) << first->standardError().toStdString();
    const QList<FixtureApps::Launch> openings = FixtureApps::openings(clone.records);
    ASSERT_EQ(openings.size(), 1);
    // The pid is that of the first launch, so the running application took the items itself.
    EXPECT_EQ(openings[0].pid, launches[0].pid);
    // The local path arrives as a file URL while the web address is unchanged, query included.
    // Both come in one opening and in the order given.
    EXPECT_EQ(openings[0].arguments, (QStringList{QUrl::fromLocalFile(document).toString(), address}));
    EXPECT_EQ(FixtureApps::launches(clone.records).size(), 1);
    qsizetype running = 0;
    // The comparison adds 1 for each running application whose bundle is this clone's and 0 for
    // others, so the sum counts its entries.
    for (const Platform::RunningApplication &application : Platform::RunningApplications::all())
        running += application.bundlePath == clone.app;
    EXPECT_EQ(running, 1);
    first->signal(SIGTERM);
    EXPECT_TRUE(first->waitForExit());
    EXPECT_FALSE(Platform::isProcessAlive(qint32(launches[0].pid)));
}

// The fallback for applications that can't be handed items: the second launcher still leaves with
// 0, but a second process of the application is started with the document as its argument.
TEST(AppProxyRunner, WithoutTheDesktopsInterfaceANewStartTakesTheItemsAndEndsWithTheLauncher)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus";
    TempHome home;
    AppClone clone(home);
    auto first = clone.startLauncher();
    ASSERT_EQ(clone.waitForLaunches(1).size(), 1);
    const QString document = home.filePath(QStringLiteral("later.txt"));
    writeFile(document, "later");
    auto second = clone.startLauncher({document});
    ASSERT_TRUE(second->waitForExit());
    EXPECT_EQ(second->exitCode(), 0);
    // An application that keeps one instance per profile would take them from this start.
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(2);
    ASSERT_EQ(launches.size(), 2);
    EXPECT_EQ(launches[1].arguments, QStringList{document});
    expectIsolated(launches[1], clone.config);
    EXPECT_TRUE(first->isRunning());
    // The extra process doesn't displace the first one in the record. An absent record yields a
    // default one here, which fails the comparison instead of dereferencing an empty optional.
    EXPECT_EQ(readRecord(clone.config).value_or(CloneRuntimeRecord()).childPID, qint32(launches[0].pid));
    first->signal(SIGTERM);
    EXPECT_TRUE(first->waitForExit());
    // The record names only the first process, yet both must end with the launcher, so the later
    // start has to be ended along with it.
    for (const FixtureApps::Launch &launch : launches)
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(launch.pid)); })) << launch.pid;
}

namespace {

// An in-place copy: the launcher is the bundle's main executable and the application's own
// executable lies beside it.
QString makeInPlaceBundle(const TempHome &home, const AppClone &clone, CloneLaunchConfig config)
{
    // The configuration comes by value, so the executable name set below doesn't reach the
    // caller's copy. Returns the path of the launcher inside the bundle. QFile::copy doesn't
    // overwrite, so an earlier bundle at this place must be removed before a second call.
    const QString bundle = home.filePath(QStringLiteral("Notes Work.app"));
    const QString macOS = bundle + QStringLiteral("/Contents/MacOS");
    QDir().mkpath(macOS);
    EXPECT_TRUE(QFile::copy(launcherPath(), macOS + QStringLiteral("/ParvelLauncher")));
    // As the builder installs it: the session module beside it announces the record.
    const QString session = QLatin1String(LauncherModuleFiles::session);
    EXPECT_TRUE(QFile::copy(QFileInfo(launcherPath()).absolutePath() + u'/' + session, macOS + u'/' + session));
    EXPECT_TRUE(QFile::copy(clone.app + QStringLiteral("/Contents/MacOS/Notes"), macOS + QStringLiteral("/Notes")));
    for (const QString &program : {QStringLiteral("/ParvelLauncher"), QStringLiteral("/Notes")})
        QFile::setPermissions(macOS + program, QFile::permissions(macOS + program) | QFileDevice::ExeOwner);
    Platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                      QVariantMap{{QStringLiteral("CFBundleExecutable"), QStringLiteral("ParvelLauncher")},
                                                  {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.inplace")}});
    // Names the application's executable by its bare file name, which lies beside the launcher in
    // Contents/MacOS.
    config.inPlaceExecutableName = QStringLiteral("Notes");
    // The launcher in a bundle is started without a --config argument and takes its configuration
    // from this place in Resources.
    writeConfig(bundle + QStringLiteral("/Contents/Resources/clone-config.json"), config);
    return macOS + QStringLiteral("/ParvelLauncher");
}

} // namespace

// In place, the launcher doesn't start a child but turns into the application by exec, so it must
// prepare the isolation, write the record and announce it beforehand.
TEST(InPlaceLauncher, BecomesTheApplicationWithTheClonesIsolation)
{
    TempHome home;
    AppClone clone(home);
    clone.config.customArguments = {QStringLiteral("--from-plan")};
    const QString launcher = makeInPlaceBundle(home, clone, clone.config);
    // The first argument has the form macOS adds when it opens an application. It must be dropped,
    // while the other one follows the configured arguments: --from-plan, then extra.
    BackgroundProcess process(launcher, {QStringLiteral("-psn_0_4711"), QStringLiteral("extra")},
                              {{QString::fromLatin1(FixtureApps::recordFolderVariable), clone.records}});
    QStringList announced;
    QObject observer;
    // The observer is registered before the process starts. The announcement is sent once, during
    // the start, and would be missed by a later one.
    Platform::DistributedNotificationCenter::instance().observe(
        QLatin1String(ParvelPaths::distributedRuntimeChangedNotification), &observer,
        [&announced](const QString &object) { announced.append(object); });
    ASSERT_TRUE(process.start());
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(1);
    ASSERT_EQ(launches.size(), 1) << process.standardError().toStdString();
    // An exec keeps the pid, so the application reports the very pid the test started. A child
    // process would have another.
    EXPECT_EQ(launches[0].pid, process.pid());
    // The session module, loaded for the post alone, announced the record before the exec.
    EXPECT_TRUE(waitUntil([&] { return announced.contains(Json::formatUuid(clone.config.cloneID)); }));
    EXPECT_EQ(QFileInfo(launches[0].executable).fileName(), QStringLiteral("Notes"));
    EXPECT_EQ(launches[0].arguments, (QStringList{QStringLiteral("--from-plan"), QStringLiteral("extra")}));
    expectIsolated(launches[0], clone.config);
    const std::optional<CloneRuntimeRecord> record = readRecord(clone.config);
    ASSERT_TRUE(record.has_value());
    // One process is both launcher and application, so both fields of the record hold the same
    // pid.
    EXPECT_EQ(record->launcherPID, qint32(process.pid()));
    EXPECT_EQ(record->childPID, qint32(process.pid()));
    process.signal(SIGTERM);
    EXPECT_TRUE(process.waitForExit());
    EXPECT_EQ(process.standardError(), QString());
}

// "Copy Command" of an in-place clone with a forced dark appearance, a variable whose name
// merely holds a secret's letters, two names the launch refuses and right-to-left overrides:
// run through /bin/sh -c, it starts the same program with the same arguments and the same
// environment as the launch, and the line holds no override that would reorder it.
TEST(InPlaceLauncher, TheCopiedCommandRunsWhatTheLaunchRuns)
{
    TempHome home;
    AppClone clone(home);
    clone.config.appearance = AppearanceOverride::dark;
    // A copied command runs on the session bus of the shell it is pasted into, not on a bus of
    // the clone's own, which only its launcher starts.
    clone.config.ownSessionBus = false;
    // U+202E makes the text after it display from right to left, so a pasted line could read
    // differently from what it runs. The second argument holds a space, to test the quoting.
    clone.config.customArguments = {QStringLiteral("--title=\u202Egnp.exe"), QStringLiteral("two words")};
    // Two entries are usable and two are not. The third would join up in an environment block as
    // NODE_OPTIONS=--import=/nowhere/hook.mjs, which splits at the first equals sign into a
    // genuine NODE_OPTIONS with a value nobody entered under that name.
    clone.config.environmentVariables += {
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("AUTHOR"), QStringLiteral("Ada Lovelace")},
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("EVIL\u202E_NAME"), QStringLiteral("x")},
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("NODE_OPTIONS=--import"), QStringLiteral("/nowhere/hook.mjs")},
        EnvVarEntry{QUuid::createUuid(), QStringLiteral("NOTE"), QStringLiteral("abc\u202Edef")}};
    clone.environment.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Yaru"));
    const QString launcher = makeInPlaceBundle(home, clone, clone.config);
    BackgroundProcess launched(launcher, {}, clone.environment);
    ASSERT_TRUE(launched.start());
    ASSERT_EQ(clone.waitForLaunches(1).size(), 1) << launched.standardError().toStdString();

    // Rebuilds the environment the launched process was given: the test's own, with the clone's
    // entries laid over it. The preview needs the same starting point, or values derived from it,
    // such as the theme, would differ.
    QMap<QString, QString> base = CloneProcessCoordinator::processEnvironment();
    base.insert(clone.environment);
    const QString command =
        CloneProcessCoordinator::shellPreviewCommand(clone.config, VantoLanguage::en,
                                                     home.filePath(QStringLiteral("Notes Work.app")), base);
    // Refused names are reported in a leading shell comment, with the override spelled out as an
    // escape so that the report itself can't be reordered.
    EXPECT_TRUE(command.startsWith(QStringLiteral("# Left out, not a variable name: EVIL\\u202e_NAME, NODE_OPTIONS=--import\n")))
        << command.toStdString();
    EXPECT_FALSE(command.contains(QChar(0x202E)));
    // The value is shown in full, since AUTHOR is no secret despite its first letters. It is
    // quoted because of its space, while the theme on the next line needs no quotes.
    EXPECT_TRUE(command.contains(QStringLiteral(" AUTHOR='Ada Lovelace' ")));
    // The dark variant is added to the theme already set, Yaru, which gives Yaru:dark; the user's
    // choice of theme isn't replaced.
    EXPECT_TRUE(command.contains(QStringLiteral(" GTK_THEME=Yaru:dark ")));
    BackgroundProcess copied(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, clone.environment);
    ASSERT_TRUE(copied.start());
    // The first launch was already noted before the copied command started, so index 0 is the
    // launch and index 1 the command.
    const QList<FixtureApps::Launch> launches = clone.waitForLaunches(2);
    ASSERT_EQ(launches.size(), 2) << copied.standardError().toStdString();
    EXPECT_EQ(launches[1].executable, launches[0].executable);
    EXPECT_TRUE(launches[0].executable.startsWith(home.filePath(QStringLiteral("Notes Work.app/Contents/MacOS/"))));
    EXPECT_EQ(launches[1].arguments, launches[0].arguments);
    // The shell keeps a few variables of its own.
    const auto withoutShellVariables = [](QMap<QString, QString> environment) {
        // These are set or changed by the shell itself. They are removed from both sides, since
        // the test's own environment may hold them too.
        for (const char *name : {"PWD", "OLDPWD", "SHLVL", "_"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    };
    // Only the launch gives its program the clone's key: what the copied command starts is the
    // user's own.
    QMap<QString, QString> launchedEnvironment = launches[0].environment;
    // Taking the key out checks its length of 32 characters and removes it in one step, so the
    // comparison of the two environments below isn't upset by the one variable that is meant to
    // differ.
    EXPECT_EQ(launchedEnvironment.take(QString::fromLatin1(CloneProcessCoordinator::cloneKeyVariable)).size(), 32);
    EXPECT_FALSE(launches[1].environment.contains(QString::fromLatin1(CloneProcessCoordinator::cloneKeyVariable)));
    EXPECT_EQ(withoutShellVariables(launches[1].environment), withoutShellVariables(launchedEnvironment));
    EXPECT_EQ(launches[0].environment.value(QStringLiteral("GTK_THEME")), QStringLiteral("Yaru:dark"));
    // The override is escaped only in the text of the command. The value that reaches the program
    // still holds the real character, in the launch and, by the comparison above, in the copied
    // command as well.
    EXPECT_EQ(launches[0].environment.value(QStringLiteral("NOTE")), QStringLiteral("abc\u202Edef"));
    // Looks for the path and not for the variable, because the test's own environment may hold a
    // NODE_OPTIONS of its own.
    EXPECT_FALSE(launches[0].environment.value(QStringLiteral("NODE_OPTIONS")).contains(QStringLiteral("/nowhere")));
    for (const QString &key : launches[0].environment.keys())
        EXPECT_TRUE(isVariableName(key)) << key.toStdString();
    // The shell may wait for the program rather than become it: the programs are ended by their pids.
    for (const FixtureApps::Launch &launch : launches)
        ::kill(pid_t(launch.pid), SIGTERM);
    EXPECT_TRUE(launched.waitForExit());
    EXPECT_TRUE(copied.waitForExit());
}

// The bundle has its own copy of the executable and could run it, but without the source
// application the isolation can't be set up. It must then refuse, because running anyway would use
// the user's real home.
TEST(InPlaceLauncher, WithoutItsSourceApplicationItRefusesToRunUnisolated)
{
    TempHome home;
    AppClone clone(home);
    const QString launcher = makeInPlaceBundle(home, clone, clone.config);
    // Done after the bundle was made, since its executable is copied from this application.
    QDir(clone.app).removeRecursively();
    BackgroundProcess process(launcher, {}, {{QString::fromLatin1(FixtureApps::recordFolderVariable), clone.records}});
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(process.waitForExit());
    EXPECT_EQ(process.exitCode(), 1);
    const QString error = process.standardError();
    EXPECT_TRUE(error.contains(QStringLiteral("Could Not Launch Notes Work"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("could not be found at"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("not started without its isolation"))) << error.toStdString();
    EXPECT_TRUE(FixtureApps::launches(clone.records).isEmpty());
    EXPECT_FALSE(hasRecord(clone.config));
}

// The in-place path must refuse a folder of the user's just as the ordinary launcher does, and
// before the exec, after which no launcher code is left to step in.
TEST(InPlaceLauncher, AConfigurationNamingTheUsersPicturesStartsNothing)
{
    TempHome home;
    AppClone clone(home);
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    writeFile(pictures + QStringLiteral("/holiday.jpg"), "photo");
    clone.config.eraseDataOnExit = true;
    clone.config.profileDirectoryPath = pictures;
    const QString launcher = makeInPlaceBundle(home, clone, clone.config);
    BackgroundProcess process(launcher, {}, {{QString::fromLatin1(FixtureApps::recordFolderVariable), clone.records}});
    ASSERT_TRUE(process.start());
    ASSERT_TRUE(process.waitForExit());
    EXPECT_EQ(process.exitCode(), 1);
    const QString error = process.standardError();
    EXPECT_TRUE(error.contains(QStringLiteral("Could Not Launch Notes Work: ") + pictures +
                               QStringLiteral(" is one of your own folders, not a clone's profile")))
        << error.toStdString();
    EXPECT_TRUE(FixtureApps::launches(clone.records).isEmpty());
    // Neither the erase nor the preparation of a profile has touched the folder: the photo is its
    // one entry, hidden ones included.
    EXPECT_EQ(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("holiday.jpg")});
}

// With a display the refusal appears as a window, and the process waits for the user to dismiss
// it. A private X server keeps the alert and the simulated key press away from the desktop the
// tests run on.
TEST(InPlaceLauncher, OnADisplayTheRefusalIsAnAlert)
{
    if (!PrivateXServer::isInstalled() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    PrivateXServer server;
    ASSERT_FALSE(server.display().isEmpty());
    TempHome home;
    AppClone clone(home);
    const QString launcher = makeInPlaceBundle(home, clone, clone.config);
    QDir(clone.app).removeRecursively();
    BackgroundProcess process(launcher, {},
                              {{QString::fromLatin1(FixtureApps::recordFolderVariable), clone.records},
                               {QStringLiteral("DISPLAY"), QString::fromLatin1(server.display())},
                               {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
    ASSERT_TRUE(process.start());
    QStringList alerts;
    ASSERT_TRUE(waitUntil([&] {
        // The pattern is anchored at both ends, so only a window with exactly this title counts,
        // not one that merely contains it.
        alerts = xdotool(server.display(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                            QStringLiteral("^Could Not Launch Notes Work$")});
        // Also stops when the process has ended, so a refusal without a window fails at once at
        // the next check, with its error output, and doesn't use up the whole wait.
        return !alerts.isEmpty() || !process.isRunning();
    }));
    ASSERT_EQ(alerts.size(), 1) << process.standardError().toStdString();
    EXPECT_TRUE(process.isRunning());
    // "OK" ends it.
    xdotool(server.display(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), alerts.constFirst()});
    // The key goes to the focused window, so the focus has to be set, and waited for, first.
    xdotool(server.display(), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(process.waitForExit());
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(FixtureApps::launches(clone.records).isEmpty());
    EXPECT_FALSE(hasRecord(clone.config));
}

// The configured name must be a plain file name. The first case leads back to the real executable
// and is refused all the same; the second is an absolute path to another program.
TEST(InPlaceLauncher, AnExecutableNameThatLeadsOutOfMacOSStartsNothing)
{
    TempHome home;
    AppClone clone(home);
    for (const QString &name : {QStringLiteral("../MacOS/Notes"), QStringLiteral("/bin/true")}) {
        SCOPED_TRACE(name.toStdString());
        // Clears the bundle of the previous round; the copies made by makeInPlaceBundle would fail
        // on files that already exist.
        QDir(home.filePath(QStringLiteral("Notes Work.app"))).removeRecursively();
        const QString launcher = makeInPlaceBundle(home, clone, clone.config);
        CloneLaunchConfig config = clone.config;
        config.inPlaceExecutableName = name;
        // Overwrites the configuration the helper has just written, which always names Notes.
        writeConfig(home.filePath(QStringLiteral("Notes Work.app/Contents/Resources/clone-config.json")), config);
        BackgroundProcess process(launcher, {}, {{QString::fromLatin1(FixtureApps::recordFolderVariable), clone.records}});
        ASSERT_TRUE(process.start());
        ASSERT_TRUE(process.waitForExit());
        // This is the telling check for /bin/true: it would exit with 0 and, not being the
        // fixture, would note no launch even if it had been run.
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.standardError().contains(QStringLiteral("lies outside the bundle"))) << process.standardError().toStdString();
        EXPECT_TRUE(FixtureApps::launches(clone.records).isEmpty());
        EXPECT_FALSE(hasRecord(clone.config));
    }
}

} // namespace LauncherTesting
