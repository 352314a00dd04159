/*
 * Checks the process queries against real processes: the test itself, children it starts, a pid
 * already reaped and, where the user matters, processes of another user. Liveness, start time,
 * memory, parentage and environment are each compared with what the test knows of the process it
 * made. A fresh child may not have reached its final program yet, so checks that depend on that
 * are repeated through eventually().
 */
#include "Platform/Processes/Processes.h"
#include "Support/TestProcess.h"
#include "Support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(Processes, LivenessRule)
{
    // A pid that did exist and has been reaped, so nothing answers to it any more.
    const qint32 gone = reapedPID();
    const struct {
        qint32 pid;
        // Pid 1 exists but counts as not alive here, as do 0 and negative numbers, which kill()
        // would take for process groups.
        bool alive;
    } cases[] = {{-7, false}, {0, false}, {1, false}, {qint32(getpid()), true}, {gone, false}};
    for (const auto &c : cases)
        EXPECT_EQ(Platform::isProcessAlive(c.pid), c.alive) << c.pid;
    // Signal 0 delivers nothing and only asks whether the process could be signalled; pid 1 is
    // turned down even for that.
    EXPECT_FALSE(Platform::sendSignal(gone, 0));
    EXPECT_FALSE(Platform::sendSignal(1, 0));

    using Platform::ProcessProbe;
    EXPECT_EQ(Platform::probeProcess(qint32(getpid())), ProcessProbe::alive);
    for (const qint32 pid : {gone, 0, -7})
        EXPECT_EQ(Platform::probeProcess(pid), ProcessProbe::gone) << pid;
    // Another user's process (init, seen by an unprivileged child) is refused the signal, yet there.
    EXPECT_EQ(Unprivileged::run([] { return Platform::probeProcess(1) == ProcessProbe::notPermitted ? 0 : 1; }), 0);
}

TEST(Processes, StartTimeAndMemoryOfALiveAndAGoneProcess)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const qint32 pid = qint32(sleeper.processId());

    const std::optional<QDateTime> started = Platform::processStartTime(pid);
    ASSERT_TRUE(started);
    // Two seconds of slack on either side, as the reported start time need not match the wall
    // clock exactly.
    EXPECT_GE(*started, before.addSecs(-2));
    EXPECT_LE(*started, after.addSecs(2));
    // Between fork and exec the figure may read 0.
    EXPECT_TRUE(eventually([&] { return Platform::processResidentBytes(pid) > 0; }));
    EXPECT_GT(Platform::processResidentBytes(qint32(getpid())), Platform::processResidentBytes(pid));

    sleeper.kill();
    sleeper.waitForFinished();
    EXPECT_FALSE(Platform::processStartTime(pid));
    EXPECT_EQ(Platform::processResidentBytes(pid), 0u);
    EXPECT_EQ(Platform::processResidentBytes(0), 0u);
    EXPECT_FALSE(Platform::processStartTime(-1));
}

TEST(Processes, TableKnowsParentsAndChildren)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 600 & sleep 600 & wait")});
    ASSERT_TRUE(shell.waitForStarted());
    const qint32 pid = qint32(shell.processId());
    // The shell forks its two sleeps in its own time after it has started, so the snapshot is
    // retaken until both are there.
    ASSERT_TRUE(eventually([&] { return Platform::ProcessTable::snapshot().children(pid).size() == 2; }));

    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QList<qint32> children = table.children(pid);
    // Children are listed in ascending order of pid.
    EXPECT_LT(children[0], children[1]);
    ASSERT_TRUE(table.find(pid));
    EXPECT_EQ(table.find(pid)->parentPID, qint32(getpid()));
    EXPECT_GT(table.find(pid)->residentBytes, 0u);
    for (const qint32 child : children) {
        ASSERT_TRUE(table.find(child));
        EXPECT_EQ(table.find(child)->parentPID, pid);
        // Equal times are allowed: a child forked at once can share its parent's start time at the
        // clock's resolution.
        EXPECT_GE(table.find(child)->startTime, table.find(pid)->startTime);
    }
    EXPECT_TRUE(table.children(reapedPID()).isEmpty());
    EXPECT_FALSE(table.find(0));

    // Killing the shell would not end its sleeps; they would run on for ten minutes.
    for (const qint32 child : children)
        ::kill(child, SIGKILL);
    shell.kill();
    shell.waitForFinished();
}

// The name field may hold spaces and parentheses; the fields after it must still be found.
TEST(Processes, NamesWithParenthesesDoNotConfuseTheParser)
{
    QTemporaryDir dir;
    // The kernel puts the name in parentheses, so the stat line reads "pid (odd) name (x) S
    // parent". A parser that stopped at the first closing parenthesis would take "name" for the
    // state; the last one is the true end. At 12 characters the name fits the 15 the kernel keeps.
    const QString program = dir.filePath(QStringLiteral("odd) name (x"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess odd;
    odd.start(program, {QStringLiteral("600")});
    ASSERT_TRUE(odd.waitForStarted());
    const qint32 pid = qint32(odd.processId());
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    ASSERT_TRUE(table.find(pid));
    EXPECT_EQ(table.find(pid)->parentPID, qint32(getpid()));
    EXPECT_TRUE(Platform::processStartTime(pid));
    odd.kill();
    odd.waitForFinished();
}

// A child that has ended but was not reaped still answers signal 0; it is not alive.
TEST(Processes, AZombieIsNotAlive)
{
    const pid_t child = ::fork();
    // _exit() skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(child); }));
    // The pid stays taken until waitpid() below, so kill() still succeeds; liveness therefore
    // can't rest on signal 0 alone.
    EXPECT_EQ(::kill(child, 0), 0);
    EXPECT_EQ(Platform::probeProcess(child), Platform::ProcessProbe::gone);
    ::waitpid(child, nullptr, 0);
}

// An entry counts only whole, as one of the process's own variables, wherever it lies in its
// environment; another user's process carrying it counts not even for root.
TEST(Processes, CarriersOfAnEnvironmentEntry)
{
    // The random part makes the entry unique to this run, so no unrelated process can carry it.
    const QString entry = u"PARVEL_TEST_KEY="_s + QUuid::createUuid().toString(QUuid::Id128);
    // Large, yet below the 128 KiB that Linux allows for a single argument string.
    const QString padding = u"PADDING="_s + QString(100000, u'x');
    // The entry with a 0 after it rules out matching by prefix, the one with X before it matching
    // by suffix, and the one inside the value of OTHER matching anywhere in a variable.
    const struct {
        QStringList environment;
        bool carries;
    } cases[] = {
        {{entry}, true},
        {{u"A=1"_s, entry, u"B=2"_s}, true},
        // Far beyond the first read of an environment.
        {{padding, entry}, true},
        {{entry + u'0'}, false},
        {{u"X"_s + entry}, false},
        {{u"OTHER="_s + entry}, false},
        {{u"PARVEL_TEST_KEY=other"_s}, false},
    };
    std::vector<std::unique_ptr<TestProcess>> processes;
    QList<qint32> carriers;
    for (const auto &c : cases) {
        // With -i, env drops the inherited environment, so the process gets just the variables of
        // its case. It then becomes sleep under the same pid, and only from then on are they its
        // environment.
        processes.push_back(std::make_unique<TestProcess>(
            u"env"_s, QStringList{u"-i"_s} + c.environment + QStringList{u"sleep"_s, u"600"_s}));
        if (c.carries)
            carriers.append(processes.back()->pid());
    }
    // The result is compared as a list, in ascending order of pid, while pids may wrap round
    // between starts.
    std::sort(carriers.begin(), carriers.end());
    const QByteArray wanted = entry.toUtf8();
    EXPECT_TRUE(eventually([&] { return Platform::processesCarrying(wanted) == carriers; }))
        << Platform::processesCarrying(wanted).size() << " of " << carriers.size();
    EXPECT_TRUE(Platform::processesCarrying("").isEmpty());

    if (::getuid() == 0) {
        // The user "nobody": its process is there, carrying the entry, and not this user's.
        TestProcess other(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"env"_s,
                                         u"-i"_s, entry, u"sleep"_s, u"600"_s});
        const QString sleep = QFileInfo(QStandardPaths::findExecutable(u"sleep"_s)).canonicalFilePath();
        // Until sleep is running, the entry is only an argument of setpriv or env. Checking
        // earlier would pass merely because no environment held it yet.
        ASSERT_TRUE(eventually([&] {
            return QFileInfo(u"/proc/%1/exe"_s.arg(other.pid())).canonicalFilePath() == sleep;
        }));
        EXPECT_EQ(Platform::processesCarrying(wanted), carriers);
    }
}
