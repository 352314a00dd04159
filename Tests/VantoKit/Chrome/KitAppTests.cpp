/*
 * Runs the kit's probe program as real child processes and checks how its application launches and
 * what a further start does while one is already running. KitApp starts a probe and collects its
 * standard output, so the tests follow a running instance by waiting for the lines it prints. A
 * second start reaches the first over the session bus, hands its items over and exits. The
 * temporary home and the bus therefore come first in a test, since a child takes its environment
 * at the moment it starts.
 */
#include "../KitProbe.h"
#include "Platform/System/ProjectVersion.h"
#include "Platform/System/OperatingSystem.h"
#include "Support/PrivateSessionBus.h"
#include "Support/Programs.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "Support/TestProcess.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A kit application started by the test; its output is read line by line as it comes.
class KitApp {
public:
    explicit KitApp(const QString &program, const QStringList &arguments = {})
        : m_process(program, QStringList{u"kit-app"_s} + arguments)
    {
    }

    // Waits until the application has printed `line` `count` times in all.
    bool waitFor(const QString &line, int count = 1)
    {
        // One deadline of 20 seconds covers the whole wait, however many pieces the output arrives
        // in.
        const QDeadlineTimer deadline(20000);
        // The count runs from the start of the process, so a line printed before this call counts
        // too, and waiting for a repeat means asking for 2.
        while (lines().count(line) < count) {
            // waitForReadyRead also gives false when the process ends. The lines are then counted
            // once more, so output that came with the exit is not missed.
            if (deadline.hasExpired() || !m_process.process().waitForReadyRead(int(deadline.remainingTime())))
                return lines().count(line) >= count;
        }
        return true;
    }
    QStringList lines()
    {
        // Reading empties the process's own buffer, so the text must be kept here. Splitting all
        // of it anew each time joins a line that arrived in two pieces.
        m_output += QString::fromUtf8(m_process.process().readAllStandardOutput());
        return m_output.split(u'\n', Qt::SkipEmptyParts);
    }
    bool isRunning() { return m_process.process().state() == QProcess::Running; }
    // SIGKILL cannot be caught, so the instance ends without answering a start that waits for it.
    void kill() { ::kill(pid_t(m_process.pid()), SIGKILL); }

private:
    TestProcess m_process;
    QString m_output;
};

// Opens the log of `appName` from the test process and returns the message the child left there. A
// wrong number of entries comes back as text, such as "0 entries", so the caller's comparison
// fails and shows it.
QString launchLine(const TempHome &home, const QString &appName)
{
    VantoAppLogger logger(appName, std::nullopt, 2097152, 5, {});
    EXPECT_TRUE(logger.currentLogFile().startsWith(home.path()));
    const auto entries = logger.recentEntries(10, VantoLogLevel::debug);
    if (entries.size() != 1)
        return u"%1 entries"_s.arg(entries.size());
    EXPECT_EQ(entries.first().level, VantoLogLevel::info);
    EXPECT_EQ(entries.first().category, u"lifecycle"_s);
    return entries.first().message;
}

} // namespace

TEST(KitApplication, LogsTheLaunchUnderTheBundlesName)
{
    TempHome home;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QString system = u" launched ("_s + Platform::OperatingSystem::prettyName() + u')';
    // A bundle without version keys reports the project's own version.
    const QString projectVersion = u"v%1 (%2)"_s.arg(QLatin1String(Platform::ProjectVersion::shortVersion),
                                                      QLatin1String(Platform::ProjectVersion::buildNumber));
    // The display name wins over the bundle name, but only as non-blank text: the number 12 is
    // passed over for "Named App". Version texts are trimmed, so " 2.5 " with build 7 gives "v2.5
    // (7)".
    const struct {
        QString bundle;
        QVariantMap info;
        QString name;
        QString version;
    } cases[] = {
        {u"Shown"_s, {{u"CFBundleDisplayName"_s, u"Shown App"_s}, {u"CFBundleName"_s, u"Hidden"_s},
                      {u"CFBundleShortVersionString"_s, u" 2.5 "_s}, {u"CFBundleVersion"_s, u"7"_s}},
         u"Shown App"_s, u"v2.5 (7)"_s},
        {u"Named"_s, {{u"CFBundleDisplayName"_s, 12}, {u"CFBundleName"_s, u"Named App"_s}}, u"Named App"_s, projectVersion},
        // Blank names fall through to the process name.
        {u"Blank"_s, {{u"CFBundleDisplayName"_s, u"  "_s}, {u"CFBundleName"_s, u""_s}}, u"blank-exe"_s, projectVersion},
    };
    for (const auto &c : cases) {
        // "Blank" gives "blank-exe", the process name that the last case expects in its log.
        const QString executable = c.bundle.toLower() + u"-exe"_s;
        const QString program = KitProbe::installInBundle(home.path(), c.bundle, executable, c.info);
        ASSERT_FALSE(program.isEmpty());
        KitApp app(program, {u"--no-window"_s});
        // The child writes its log in its own time, so the log is read only after the launch line
        // has appeared.
        ASSERT_TRUE(app.waitFor(u"launched"_s)) << app.lines().join(u'\n').toStdString();
        EXPECT_EQ(launchLine(home, c.name), c.name + u' ' + c.version + system);
    }
}

TEST(KitApplication, ASecondStartRaisesTheShownWindowAndHandsOverItsItems)
{
    TempHome home;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QString probe = TestPrograms::path(u"kit-probe"_s);
    KitApp first(probe);
    ASSERT_TRUE(first.waitFor(u"launched"_s));
    ASSERT_TRUE(first.waitFor(u"raised Probe"_s)); // brought forward once launching has finished

    // The run returns when the second process has ended, which shows that it did not stay beside
    // the first.
    const VantoProcessResult second = TestPrograms::run(u"kit-probe"_s, {u"kit-app"_s});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(first.waitFor(u"raised Probe"_s, 2));

    // Items go over as addresses; a relative path is taken from the second start's folder.
    VantoProcessOptions inHome;
    inHome.workingDirectory = home.path();
    const VantoProcessResult third = VantoProcessRunner::run(
        probe, {u"kit-app"_s, u"parvel://launch/My%20Clone"_s, u"notes.txt"_s, u"--no-window"_s}, inHome);
    EXPECT_EQ(third.exitCode, 0);
    // The file was the later of the two items, so once its line is here the address before it can
    // be checked without waiting. The test never creates notes.txt: the path is handed over all
    // the same.
    EXPECT_TRUE(first.waitFor(u"open file://"_s + home.filePath(u"notes.txt"_s)));
    EXPECT_TRUE(first.lines().contains(u"open parvel://launch/My%20Clone"_s)) << first.lines().join(u'\n').toStdString();

    EXPECT_FALSE(first.lines().contains(u"reopen-notification"_s));
    // One raise came from the launch and one from the start without items. The start that brought
    // items added none.
    EXPECT_EQ(first.lines().count(u"raised Probe"_s), 2);
    EXPECT_TRUE(first.isRunning());
}

TEST(KitApplication, AReopenWithoutAShownWindowPostsTheNotificationOnce)
{
    TempHome home;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    KitApp first(TestPrograms::path(u"kit-probe"_s), {u"--no-window"_s});
    ASSERT_TRUE(first.waitFor(u"launched"_s));
    EXPECT_EQ(TestPrograms::run(u"kit-probe"_s, {u"kit-app"_s, u"--no-window"_s}).exitCode, 0);
    EXPECT_TRUE(first.waitFor(u"reopen-notification"_s));
    // The whole output is compared, so a second notification or a raised window would fail here.
    EXPECT_EQ(first.lines(), (QStringList{u"launched"_s, u"reopen-notification"_s}));
    EXPECT_TRUE(first.isRunning());
}

// A running instance whose main thread is busy for longer than a hand-over used to be waited
// for: the second start waits for its answer and never runs beside it. Only when the busy
// instance ends before it answers does the waiting start take over, with its items.
TEST(KitApplication, ASecondStartWaitsForABusyInstanceAndTakesOverOnlyWhenItEnds)
{
    TempHome home;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QString probe = TestPrograms::path(u"kit-probe"_s);
    {
        // The block ends this instance before the second half starts one of its own.
        KitApp first(probe, {u"--no-window"_s, u"--busy-seconds"_s, u"8"_s});
        ASSERT_TRUE(first.waitFor(u"busy"_s));
        QElapsedTimer waited;
        waited.start();
        const VantoProcessResult second =
            VantoProcessRunner::run(probe, {u"kit-app"_s, u"--no-window"_s, u"parvel://launch/Busy"_s});
        EXPECT_EQ(second.exitCode, 0) << second.stderrString().toStdString();
        EXPECT_FALSE(second.stdoutString().contains(u"launched"_s)) << second.stdoutString().toStdString();
        // The clock starts after "busy" is printed, so of the 8 busy seconds more than 5 must
        // still pass in the second start.
        EXPECT_GT(waited.elapsed(), 5000);
        EXPECT_TRUE(first.waitFor(u"open parvel://launch/Busy"_s));
        EXPECT_EQ(first.lines(), (QStringList{u"launched"_s, u"busy"_s, u"free"_s, u"open parvel://launch/Busy"_s}));
    }

    // 60 busy seconds outlast the 20 that waitFor allows, so the item below can only be opened by
    // a takeover, not by a late answer.
    KitApp first(probe, {u"--no-window"_s, u"--busy-seconds"_s, u"60"_s});
    ASSERT_TRUE(first.waitFor(u"busy"_s));
    KitApp second(probe, {u"--no-window"_s, u"parvel://launch/Waiting"_s});
    // Gives the second start time to launch wrongly; silence afterwards means it is still waiting.
    QThread::msleep(1500);
    EXPECT_TRUE(second.lines().isEmpty()) << second.lines().join(u'\n').toStdString();
    first.kill();
    EXPECT_TRUE(second.waitFor(u"open parvel://launch/Waiting"_s));
    EXPECT_EQ(second.lines(), (QStringList{u"launched"_s, u"open parvel://launch/Waiting"_s}));
    EXPECT_TRUE(second.isRunning());
}

TEST(KitApplication, WithoutASessionBusEveryStartRunsOnItsOwn)
{
    TempHome home;
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        KitApp first(TestPrograms::path(u"kit-probe"_s), {u"--no-window"_s});
        KitApp second(TestPrograms::path(u"kit-probe"_s), {u"--no-window"_s});
        EXPECT_TRUE(first.waitFor(u"launched"_s));
        EXPECT_TRUE(second.waitFor(u"launched"_s));
        EXPECT_TRUE(first.isRunning());
        EXPECT_TRUE(second.isRunning());
    }
    // A null value means the variable was not set at all. One that was set but empty is put back
    // as empty.
    if (!saved.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}
