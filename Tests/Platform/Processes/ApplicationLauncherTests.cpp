#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/BackgroundThreads.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TestProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Ends a started application with everything it started (its session's process group).
struct Group {
    qint32 leader;
    ~Group() { ::kill(-leader, SIGKILL); }
};

QString standardStream(qint32 pid, int fd)
{
    return QFileInfo(u"/proc/%1/fd/%2"_s.arg(pid).arg(fd)).symLinkTarget();
}

// A program that says one line on its standard error and then sleeps, started with `log`.
Platform::ApplicationLauncher::OpenedInstance startSleeper(const QTemporaryDir &dir, const QString &log)
{
    const QString bundle = FixtureApps::make(dir.path(), FixtureApps::plain(u"Sleeper"_s));
    FileTesting::writeFile(bundle + u"/Contents/MacOS/Sleeper"_s, "#!/bin/sh\necho started >&2\nexec sleep 60\n");
    return Platform::ApplicationLauncher::openAsNewInstance(bundle, {}, {}, log);
}

} // namespace

TEST(ApplicationLauncher, StartsTheBundleDetachedWithArgumentsAndEnvironment)
{
    QTemporaryDir dir;
    const QString bundle = FixtureApps::make(dir.path(), FixtureApps::plain(u"Recorder"_s));
    qputenv("LAUNCHER_TEST_INHERITED", "kept");
    qputenv("LAUNCHER_TEST_OVERRIDDEN", "old");
    const qint32 pid = Platform::ApplicationLauncher::openAsNewInstance(
        bundle, {u"--flag"_s, u"two words"_s, QString()},
        {{u"LAUNCHER_TEST_OVERRIDDEN"_s, u"new"_s}, {u"LAUNCHER_TEST_ADDED"_s, u"yes"_s}}).pid;
    qunsetenv("LAUNCHER_TEST_INHERITED");
    qunsetenv("LAUNCHER_TEST_OVERRIDDEN");
    const Group group{pid};
    ASSERT_GT(pid, 1);
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle));
    ASSERT_EQ(launches.size(), 1);
    const FixtureApps::Launch &launch = launches.first();

    EXPECT_EQ(launch.pid, pid);
    EXPECT_EQ(launch.executable, bundle + u"/Contents/MacOS/Recorder"_s);
    EXPECT_EQ(launch.arguments, (QStringList{u"--flag"_s, u"two words"_s, QString()}));
    EXPECT_EQ(launch.environment.value(u"LAUNCHER_TEST_INHERITED"_s), u"kept"_s);
    EXPECT_EQ(launch.environment.value(u"LAUNCHER_TEST_OVERRIDDEN"_s), u"new"_s);
    EXPECT_EQ(launch.environment.value(u"LAUNCHER_TEST_ADDED"_s), u"yes"_s);
    EXPECT_EQ(launch.environment.value(u"HOME"_s), qEnvironmentVariable("HOME"));
    EXPECT_EQ(launch.workingDirectory, u"/"_s);
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(standardStream(pid, fd), u"/dev/null"_s) << fd;

    // Its own session, and not a child of the caller.
    EXPECT_EQ(::getsid(pid), pid);
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    ASSERT_TRUE(table.find(pid));
    EXPECT_NE(table.find(pid)->parentPID, qint32(getpid()));

    // A second open makes a second instance.
    const qint32 second = Platform::ApplicationLauncher::openAsNewInstance(bundle).pid;
    const Group secondGroup{second};
    EXPECT_NE(second, pid);
    EXPECT_EQ(FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle), 2).size(), 2);
}

TEST(ApplicationLauncher, ReportsWhyABundleCannotBeStarted)
{
    enum class Break { noInfoPlist, noExecutable, notExecutable, noInterpreter };
    const struct {
        Break breakage;
        const char *reason;
    } cases[] = {
        {Break::noInfoPlist, "CFBundleExecutable"},
        {Break::noExecutable, "No such file or directory"},
        {Break::notExecutable, "Permission denied"},
        {Break::noInterpreter, "No such file or directory"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        FixtureApps::Recipe recipe = FixtureApps::plain(u"Broken"_s);
        recipe.infoPlist = c.breakage == Break::noInfoPlist ? FixtureApps::InfoPlist::missing : FixtureApps::InfoPlist::xml;
        recipe.withExecutable = c.breakage != Break::noExecutable;
        const QString bundle = FixtureApps::make(dir.path(), recipe);
        QFile executable(bundle + u"/Contents/MacOS/Broken"_s);
        if (c.breakage == Break::notExecutable)
            executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (c.breakage == Break::noInterpreter) {
            executable.open(QIODevice::WriteOnly | QIODevice::Truncate);
            executable.write("#!/nonexistent/shell\n");
            executable.close();
        }
        try {
            Platform::ApplicationLauncher::openAsNewInstance(bundle);
            ADD_FAILURE() << c.reason << ": started";
        } catch (const Platform::ApplicationLaunchError &error) {
            EXPECT_EQ(error.bundlePath(), bundle);
            EXPECT_TRUE(error.message().startsWith(u"The application at "_s + bundle)) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.what();
        }
        EXPECT_TRUE(FixtureApps::launches(FixtureApps::defaultRecordFolder(bundle)).isEmpty());
    }
    QTemporaryDir dir;
    EXPECT_THROW(Platform::ApplicationLauncher::openAsNewInstance(dir.filePath(u"Missing.app"_s)),
                 Platform::ApplicationLaunchError);
}

// The start of what a program says on its standard error is kept; the rest is read and
// dropped, so a talkative program never blocks, and the log never grows past its limit.
TEST(ApplicationLauncher, KeepsTheStartOfTheStandardErrorInALog)
{
    QTemporaryDir dir;
    const QString bundle = FixtureApps::make(dir.path(), FixtureApps::plain(u"Talker"_s));
    QFile script(bundle + u"/Contents/MacOS/Talker"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A first line, then a megabyte, then a last line: far more than a pipe holds. It ends in
    // an error, so its log stays.
    script.write("#!/bin/sh\necho first words >&2\nhead -c 1048576 /dev/zero | tr '\\0' x >&2\necho last words >&2\nexit 3\n");
    script.close();
    const QString log = dir.filePath(u"talker.log"_s);
    const Platform::ApplicationLauncher::OpenedInstance opened =
        Platform::ApplicationLauncher::openAsNewInstance(bundle, {}, {}, log);
    ASSERT_GT(opened.logWriterPID, 1);
    EXPECT_EQ(::getsid(opened.logWriterPID), opened.logWriterPID); // out of reach of the caller's terminal
    // The program ends (it was never blocked) and so, with the last writer gone, does the log's.
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(opened.pid); }));
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(opened.logWriterPID); }));
    const QByteArray kept = FileTesting::readFile(log);
    EXPECT_EQ(kept.size(), Platform::ApplicationLauncher::standardErrorLogLimit);
    EXPECT_TRUE(kept.startsWith("first words\nxxx"));
    EXPECT_EQ(FileTesting::modeOf(log), 0600u);

    // A link in the log's place is never written through.
    const QString elsewhere = dir.filePath(u"elsewhere"_s);
    FileTesting::writeFile(elsewhere, "untouched");
    QFile::remove(log);
    FileTesting::makeLink(elsewhere, log);
    const Platform::ApplicationLauncher::OpenedInstance again = Platform::ApplicationLauncher::openAsNewInstance(bundle, {}, {}, log);
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(again.pid) && !Platform::isProcessAlive(again.logWriterPID); }));
    EXPECT_EQ(FileTesting::readFile(elsewhere), QByteArray("untouched"));
}

// A log is there while its program runs and for a run that went wrong; one that ended well,
// or said nothing, leaves none behind.
TEST(ApplicationLauncher, ALogStaysOnlyWhileItsProgramRunsOrAfterItEndedInAnError)
{
    const struct {
        const char *program;
        bool kept;
    } cases[] = {
        {"echo words >&2\nexit 0\n", false},
        {"echo words >&2\nkill -TERM $$\n", false},
        {"exit 4\n", false},
        {"echo words >&2\nexit 4\n", true},
        {"echo words >&2\nkill -SEGV $$\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        QTemporaryDir dir;
        const QString bundle = FixtureApps::make(dir.path(), FixtureApps::plain(u"Ender"_s));
        FileTesting::writeFile(bundle + u"/Contents/MacOS/Ender"_s, QByteArray("#!/bin/sh\n") + c.program);
        const QString log = dir.filePath(u"ender.log"_s);
        const Platform::ApplicationLauncher::OpenedInstance opened =
            Platform::ApplicationLauncher::openAsNewInstance(bundle, {}, {}, log);
        EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(opened.logWriterPID); }));
        EXPECT_FALSE(Platform::isProcessAlive(opened.pid));
        EXPECT_EQ(QFileInfo::exists(log), c.kept);
    }

    QTemporaryDir dir;
    const QString log = dir.filePath(u"sleeper.log"_s);
    const Platform::ApplicationLauncher::OpenedInstance opened = startSleeper(dir, log);
    const Group group{opened.pid};
    EXPECT_TRUE(eventually([&] { return FileTesting::readFile(log) == "started\n"; }));
    ASSERT_EQ(::kill(opened.pid, SIGTERM), 0);
    // Its end is seen at once: the process that keeps the log reaps it.
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(opened.pid); }));
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(opened.logWriterPID); }));
    EXPECT_FALSE(QFileInfo::exists(log));
}

// The process that keeps a log lives as long as the program. It holds none of the caller's
// memory: pages shared since the fork would be copied at each first write of the caller's.
TEST(ApplicationLauncher, TheLogKeeperHoldsNoneOfTheCallersMemory)
{
    const auto anonymousKilobytes = [](qint32 pid) {
        const QByteArray status = FileTesting::readFile(u"/proc/%1/status"_s.arg(pid));
        const qsizetype at = status.indexOf("RssAnon:");
        return at < 0 ? -1 : status.mid(at + 8, status.indexOf('\n', at) - at - 8).trimmed().split(' ').first().toLongLong();
    };
    // Touched in a buffer of its own and in the heap, as a window's thread does.
    std::vector<char> buffer(64 << 20, 'x');
    std::vector<std::vector<char>> pieces(4096, std::vector<char>(4096, 'y'));
    QTemporaryDir dir;
    const QString log = dir.filePath(u"sleeper.log"_s);
    const Platform::ApplicationLauncher::OpenedInstance opened = startSleeper(dir, log);
    const Group group{opened.pid};
    EXPECT_TRUE(eventually([&] { return FileTesting::readFile(log) == "started\n"; }));
    EXPECT_GT(anonymousKilobytes(::getpid()), 64 * 1024 + 16 * 1024);
    EXPECT_GE(anonymousKilobytes(opened.logWriterPID), 0);
    EXPECT_LT(anonymousKilobytes(opened.logWriterPID), 8 * 1024);
    // It still keeps the log and ends with its program.
    ASSERT_EQ(::kill(opened.pid, SIGKILL), 0);
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(opened.logWriterPID); }));
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(buffer.back() + pieces.back().back(), 'x' + 'y');
}

// A worker that gives way to the window's thread runs as a batch thread, and only it: the
// applications it starts, with a log or without, run with the usual scheduling, as they would
// from any other thread.
TEST(ApplicationLauncher, AProgramStartedFromAWorkerThatGivesWayRunsAsUsual)
{
    QTemporaryDir dir, other;
    int workerPolicy = -1;
    Platform::ApplicationLauncher::OpenedInstance logged, plain;
    std::thread worker([&] {
        Platform::yieldToInteractiveThreads();
        Platform::yieldToInteractiveThreads();
        workerPolicy = ::sched_getscheduler(0);
        logged = startSleeper(dir, dir.filePath(u"sleeper.log"_s));
        plain = startSleeper(other, QString());
    });
    worker.join();
    const Group loggedGroup{logged.pid}, plainGroup{plain.pid};
    EXPECT_EQ(workerPolicy, SCHED_BATCH);
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
    ASSERT_GT(logged.pid, 1);
    ASSERT_GT(plain.pid, 1);
    EXPECT_EQ(::sched_getscheduler(logged.pid), SCHED_OTHER);
    EXPECT_EQ(::sched_getscheduler(plain.pid), SCHED_OTHER);
}
