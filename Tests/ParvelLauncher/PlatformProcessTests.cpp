/*
 * Checks the process watcher and the signal listener against real processes and signals. Both
 * report through Qt signals, so each test counts or collects these and waits for them with
 * waitUntil.
 */
#include "LauncherTesting.h"

#include "Platform/Processes/ProcessExitWatcher.h"
#include "Platform/Processes/QuitRequestListener.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

namespace LauncherTesting {

TEST(ProcessExitWatcher, ReportsTheEndOfAProcessThatIsNotItsChild)
{
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QString(), &pid));
    Platform::ProcessExitWatcher watcher{pid_t(pid)};
    int exited = 0;
    QObject::connect(&watcher, &Platform::ProcessExitWatcher::exited, [&] { ++exited; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.hasExited());
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return exited == 1; }));
    EXPECT_TRUE(watcher.hasExited());
}

TEST(ProcessExitWatcher, AProcessAlreadyGoneIsReportedFromTheEventLoop)
{
    // Neither value can be a process to watch: 0 names none, and (1 << 22) + 7 is 4194311, above
    // the Linux pid limit of 4194304.
    for (const pid_t pid : {pid_t(0), pid_t(1 << 22) + 7}) {
        Platform::ProcessExitWatcher watcher(pid);
        int exited = 0;
        QObject::connect(&watcher, &Platform::ProcessExitWatcher::exited, [&] { ++exited; });
        EXPECT_FALSE(watcher.hasExited());
        ASSERT_TRUE(waitUntil([&] { return exited == 1; })) << pid;
    }
}

TEST(QuitRequestListener, TerminationSignalsBecomeQuitRequests)
{
    // Must exist before the signals are raised, as their default action would end the test program
    // itself.
    Platform::QuitRequestListener listener;
    QList<int> requests;
    QObject::connect(&listener, &Platform::QuitRequestListener::quitRequested, [&](int signal) { requests.append(signal); });
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    ASSERT_TRUE(waitUntil([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests, (QList<int>{SIGTERM, SIGHUP}));
}

} // namespace LauncherTesting
