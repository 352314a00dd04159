/*
 * Drives real launchers, and the coordinator that starts and stops clones, against a private X
 * server, and judges them by what a user would see: window titles, the focused window and error
 * messages. The fixture supplies the server, a temporary home and xdotool calls bound to that
 * display. Launchers run as child processes, while the last two tests call the coordinator inside
 * the test process. Progress is awaited by polling, which also serves the event loop that D-Bus
 * calls and process output depend on.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateSessionBus.h"
#include "Support/PrivateXServer.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <csignal>
#include <future>
#include <optional>

#include <gtest/gtest.h>

namespace LauncherTesting {
using namespace Qt::StringLiterals;

namespace {

// The desktop's tray host as the launcher's tray icon meets it on the session bus: the icon
// registers with it and the test clicks it by calling Activate on the icon.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    // Constant, so a client that asks whether the tray has a host is told yes although none has to
    // register.
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_items; }

public slots:
    // Keeps the string just as the icon sent it; the tray test later uses the first entry as the
    // bus name to call.
    void RegisterStatusNotifierItem(const QString &service) { m_items.append(service); }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList m_items;
};

// Launchers on an X server of the test's own, drawn by the xcb platform as on a desktop.
class LauncherOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the bodies can use the server
        // without checking that it was made.
        if (!PrivateXServer::isInstalled() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        server.emplace(QSize(1600, 1000));
        ASSERT_FALSE(server->display().isEmpty());
    }

    QMap<QString, QString> environment() const
    {
        return {{u"DISPLAY"_s, QString::fromLatin1(server->display())}, {u"QT_QPA_PLATFORM"_s, u"xcb"_s}};
    }

    // The qualified name is needed because this member hides the free function of the same name.
    QStringList xdotool(const QStringList &arguments) const { return LauncherTesting::xdotool(server->display(), arguments); }

    // The titles of the shown windows whose title holds `text`.
    QStringList shownTitles(const QString &text) const
    {
        // The search yields window ids, and each id is then asked for its title. A window that
        // goes away between the two steps prints no title and so adds nothing.
        QStringList titles;
        for (const QString &window : xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, text}))
            titles += xdotool({u"getwindowname"_s, window});
        return titles;
    }

    // Members are destroyed in reverse order, so the X server goes before the home folder.
    TempHome home;
    std::optional<PrivateXServer> server;
};

} // namespace

TEST_F(LauncherOnX11, AWebAppsWindowTitleCarriesTheClonesNameOnce)
{
    LocalHttpServer site([](const LocalHttpServer::Request &) {
        LocalHttpServer::Response response;
        response.body = "<html><head><title>Inbox</title></head><body>x</body></html>";
        return response;
    });
    const CloneLaunchConfig config = webClone(home, u"Mail"_s, site.url(u"/inbox"_s));
    writeConfig(home.filePath(u"mail.json"_s), config);
    BackgroundProcess launcher(launcherPath(), {u"--config"_s, home.filePath(u"mail.json"_s)}, environment());
    ASSERT_TRUE(launcher.start());
    // Also stops waiting once the launcher has ended, so an early exit fails at once instead of
    // after the full limit. The comparison is with the whole list: a second matching window, or a
    // title such as "Mail — Inbox — Mail", does not pass.
    EXPECT_TRUE(waitUntil([&] { return shownTitles(u"Inbox"_s) == QStringList{u"Mail — Inbox"_s} || !launcher.isRunning(); }))
        << shownTitles(u"Inbox"_s).join(u" | "_s).toStdString() << launcher.standardError().toStdString();
    EXPECT_EQ(shownTitles(u"Inbox"_s), QStringList{u"Mail — Inbox"_s});
    launcher.signal(SIGTERM);
    EXPECT_TRUE(launcher.waitForExit());
    EXPECT_EQ(launcher.exitCode(), 0);
}

TEST_F(LauncherOnX11, AWebAppWhoseStartPageFailsKeepsItsWindowAndRecordUntilClosed)
{
    // Listening on port 0 lets the system pick a free port. Closing the socket again leaves an
    // address where nothing listens, so the connection is refused without any outside network.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString unreachable = u"http://127.0.0.1:%1/"_s.arg(closed.serverPort());
    closed.close();
    const struct {
        std::optional<QString> address;
        const char *logged;
    } cases[] = {
        {unreachable, "could not be loaded"},
        {std::nullopt, "is not usable"},
        {u"not an address"_s, "is not usable"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.address.value_or(u"(none)"_s).toStdString());
        // The address is set afterwards because webClone takes a plain string, which cannot
        // express the row that has no address at all.
        CloneLaunchConfig config = webClone(home, u"Offline"_s, QString());
        config.webURL = entry.address;
        writeConfig(home.filePath(u"offline.json"_s), config);
        BackgroundProcess launcher(launcherPath(), {u"--config"_s, home.filePath(u"offline.json"_s)}, environment());
        ASSERT_TRUE(launcher.start());
        // Either the message or the end of the launcher stops the wait; the check that follows
        // tells the two apart.
        ASSERT_TRUE(waitUntil([&] {
            return launcher.standardError().contains(QLatin1String(entry.logged)) || !launcher.isRunning();
        }));
        EXPECT_TRUE(launcher.isRunning()) << launcher.standardError().toStdString();
        // The main window, titled with the clone's name (and the engine's error page's title).
        EXPECT_TRUE(waitUntil([&] { return shownTitles(u"Offline"_s).size() == 1; }))
            << shownTitles(u"Offline"_s).join(u" | "_s).toStdString();
        // The record must be seen before the stop, or its absence afterwards would not show that
        // the launcher removed it.
        EXPECT_TRUE(waitUntil([&] { return readRecord(config).has_value(); }));
        launcher.signal(SIGTERM);
        ASSERT_TRUE(launcher.waitForExit());
        EXPECT_EQ(launcher.exitCode(), 0) << launcher.standardError().toStdString();
        EXPECT_FALSE(readRecord(config).has_value());
    }
}

TEST_F(LauncherOnX11, AClickOnTheTrayTileBringsTheApplicationForward)
{
    // Qt opens the shared session connection on first use and then keeps it, so the private bus
    // has to be up before sessionBus() is called.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection connection = QDBusConnection::sessionBus();
    StatusNotifierWatcher watcher;
    // The object is exported before the name is claimed, so a client that sees the name finds the
    // object behind it.
    ASSERT_TRUE(connection.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(connection.registerService(u"org.kde.StatusNotifierWatcher"_s));

    // An application with a window: the window probe as the bundle's executable.
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Viewer"_s));
    const QString executable = app + u"/Contents/MacOS/Viewer"_s;
    // QFile::copy does not overwrite, so the fixture's own executable has to go first.
    ASSERT_TRUE(QFile::remove(executable));
    ASSERT_TRUE(QFile::copy(TestPrograms::path(u"window-probe"_s), executable));
    CloneLaunchConfig config;
    config.displayName = u"Viewer Work"_s;
    config.targetAppPath = app;
    config.strategy = IsolationStrategy::homeOverride;
    config.profileDirectoryPath = home.filePath(u"ParvelData/Viewer Work"_s);
    config.runtimeDirectoryPath = home.filePath(u"run"_s);
    config.keepDockProxy = true;
    config.dockEffects.isEnabled = true;
    writeConfig(home.filePath(u"viewer.json"_s), config);
    BackgroundProcess launcher(launcherPath(), {u"--config"_s, home.filePath(u"viewer.json"_s)}, environment());
    ASSERT_TRUE(launcher.start());

    // The registration call is delivered to the watcher by this thread's event loop, which
    // waitUntil serves between checks.
    ASSERT_TRUE(waitUntil([&] { return !watcher.registeredItems().isEmpty() || !launcher.isRunning(); }));
    ASSERT_FALSE(watcher.registeredItems().isEmpty()) << launcher.standardError().toStdString();
    // The empty record stands in while no file can be read, so a missing record and one without a
    // child process both mean to keep waiting.
    ASSERT_TRUE(waitUntil([&] { return readRecord(config).value_or(CloneRuntimeRecord()).childPID.has_value(); }));
    const QString child = QString::number(*readRecord(config)->childPID);
    QStringList windows;
    // The process id is recorded independently of the window, so the window is awaited separately.
    ASSERT_TRUE(waitUntil([&] {
        windows = xdotool({u"search"_s, u"--pid"_s, child});
        return !windows.isEmpty();
    }));
    // The window must not have the focus yet, otherwise the click below would prove nothing.
    ASSERT_NE(xdotool({u"getwindowfocus"_s}), QStringList{windows.constLast()});

    QDBusMessage click = QDBusMessage::createMethodCall(watcher.registeredItems().constFirst(), u"/StatusNotifierItem"_s,
                                                        u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
    // Activate takes the x and y screen position of the click as two integers.
    click << 0 << 0;
    // The call blocks for the answer; an icon that is gone or lacks the method gives an error
    // message instead of a reply.
    EXPECT_EQ(connection.call(click).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] { return xdotool({u"getwindowfocus"_s}) == QStringList{windows.constLast()}; }))
        << launcher.standardError().toStdString();

    launcher.signal(SIGTERM);
    EXPECT_TRUE(launcher.waitForExit());
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.standardError().toStdString();
}

// A program that hands itself over to its running instance (a start that finds one ends at
// once without a word) is reported as such, naming that instance, not as a start that could
// not be opened.
TEST_F(LauncherOnX11, AStartThatHandsItselfOverNamesTheInstanceItWentTo)
{
    // The probe and the coordinator are not given environment() here, so the private server has to
    // be made the current one first.
    server->makeCurrent();
    const QString probe = TestPrograms::path(u"window-probe"_s);
    const QString lock = home.filePath(u"single.lock"_s);
    // The original, started outside Parvel, with its window up.
    QProcess original;
    // The shortcut's script below passes the same lock path, which is what makes the second start
    // find this one.
    original.start(probe, {u"--single"_s, lock});
    ASSERT_TRUE(original.waitForReadyRead(15000));
    // The clone's source is the probe; its shortcut starts it as a single-instance program.
    const QString source = FixtureApps::make(home.path(), FixtureApps::plain(u"Probe"_s));
    ASSERT_TRUE(QFile::remove(source + u"/Contents/MacOS/Probe"_s));
    // A link instead of a copy, so that the bundle's executable resolves to the same file the
    // original is running.
    ASSERT_TRUE(QFile::link(probe, source + u"/Contents/MacOS/Probe"_s));
    const QString shortcut = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"Probe"_s));
    QFile script(shortcut + u"/Contents/MacOS/Probe"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncating replaces the content but keeps the file's permissions, so it stays executable.
    // With exec the probe replaces the shell and keeps its process id, and the quotes hold paths
    // with spaces together.
    script.write((u"#!/bin/sh\nexec '"_s + probe + u"' --single '"_s + lock + u"'\n"_s).toUtf8());
    script.close();
    CloneInstance clone;
    clone.name = u"Probe Work"_s;
    clone.sourceAppPath = source;
    clone.shortcutBundlePath = shortcut;
    // A normal return is a failure here, and an exception of another type is not caught, so it
    // fails the test as well.
    try {
        CloneProcessCoordinator::launchOrFocus(clone, VantoLanguage::en, home.filePath(u"run"_s));
        ADD_FAILURE() << "reported as launched";
    } catch (const CloneProcessCoordinator::LaunchFailed &error) {
        // The whole message is compared, with the process id of the original and not that of the
        // short-lived second start.
        EXPECT_EQ(error.message(), u"Probe Work handed itself over to window-probe, already running outside Parvel (PID %1): it "
                                   u"opened there instead of as an instance of its own."_s.arg(original.processId()));
    }
    original.kill();
    original.waitForFinished();
}

// A polite stop whose program stays up (here too busy to answer, as one showing its question
// about unsaved work is to the stop) brings its window forward at once, not once the wait is
// over.
TEST_F(LauncherOnX11, APoliteStopBringsAProgramThatStaysUpForwardAtOnce)
{
    server->makeCurrent();
    const QString probe = TestPrograms::path(u"window-probe"_s);
    CloneInstance clone;
    clone.name = u"Busy"_s;
    QProcess other;
    other.start(probe, {});
    ASSERT_TRUE(other.waitForReadyRead(15000));
    // The probe prints the id of its window, which is trimmed so that it can be compared with
    // xdotool's output.
    const QString otherWindow = QString::fromLatin1(other.readAllStandardOutput()).trimmed();
    QProcess busy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This marks the process as the clone's, in the variable that launched clones carry too.
    environment.insert(u"PARVEL_ID"_s, Json::formatUuid(clone.id));
    busy.setProcessEnvironment(environment);
    busy.start(probe, {});
    ASSERT_TRUE(busy.waitForReadyRead(15000));
    const QString busyWindow = QString::fromLatin1(busy.readAllStandardOutput()).trimmed();
    // The focus starts on the other window, so that its later move to the busy one can be noticed.
    xdotool({u"windowfocus"_s, u"--sync"_s, otherWindow});
    ASSERT_EQ(xdotool({u"getwindowfocus"_s}), QStringList{otherWindow});

    // A process halted by SIGSTOP cannot act on a polite request to end; an ordinary signal stays
    // pending until SIGCONT.
    const qint32 pid = qint32(busy.processId());
    ::kill(pid, SIGSTOP);
    const QString root = home.filePath(u"run"_s);
    ASSERT_TRUE(QDir().mkpath(root));
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The start time is cut to whole seconds: at 12:00:05.678 the 678 milliseconds are taken off,
    // which leaves 12:00:05.000.
    CloneProcessCoordinator::writeRuntimeRecord({clone.id, pid, std::nullopt, now.addMSecs(-now.time().msec()), 0}, root);
    // The stop blocks, so it runs on its own thread while this one watches the focus. The lambda
    // refers to local variables; they outlive it because the future, declared after them, waits
    // for the task when it is destroyed.
    std::future<CloneProcessCoordinator::StopOutcome> stopping =
        std::async(std::launch::async, [&] { return CloneProcessCoordinator::stopClone(clone, false, root); });
    // This wait and the poll after it belong together: the focus has moved while the stop has not
    // yet returned.
    EXPECT_TRUE(waitUntil([&] { return xdotool({u"getwindowfocus"_s}) == QStringList{busyWindow}; }, 8000));
    EXPECT_EQ(stopping.wait_for(std::chrono::seconds(0)), std::future_status::timeout); // still waiting for it
    ::kill(pid, SIGCONT);
    // Once continued, the probe can act on the pending request. get() waits for the stop to return
    // and passes on any exception it threw.
    EXPECT_TRUE(stopping.get().stopped);
    EXPECT_TRUE(busy.waitForFinished(15000));
    other.kill();
    other.waitForFinished();
}

} // namespace LauncherTesting

#include "LauncherOnX11Tests.moc"
