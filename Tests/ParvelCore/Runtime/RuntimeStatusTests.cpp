#include "../ModelTesting.h"
#include "RuntimeTesting.h"

#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/Unprivileged.h"

#include <QDir>
#include <QHash>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

#include <csignal>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
namespace CloneProcessCoordinator {

namespace {

class RuntimeStatus : public ::testing::Test {
protected:
    CloneInstance clone(const QString &bundleIdentifier = {}) const
    {
        CloneInstance c;
        c.name = u"Work"_s;
        c.shortcutBundleIdentifier = bundleIdentifier;
        return c;
    }
    QString recordPath(const CloneInstance &c) const { return ParvelPaths::runtimeFile(c.id, root); }
    // A running application whose bundle identifier is waiterID.
    std::unique_ptr<TestProcess> startWaiter()
    {
        FixtureApps::Recipe waiter = FixtureApps::plain(u"Waiter"_s);
        waiter.bundleIdentifier = waiterID;
        const QString bundle = FixtureApps::make(dir.path(), waiter);
        auto app = std::make_unique<TestProcess>(bundle + u"/Contents/MacOS/Waiter"_s, QStringList());
        FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(bundle));
        return app;
    }

    QTemporaryDir dir;
    const QString root = dir.filePath(u"runtime"_s);
    // Running applications are seen machine-wide: other tests' must not answer.
    const QString waiterID = u"com.example.waiter."_s + QUuid::createUuid().toString(QUuid::Id128);
    const QString otherID = u"com.example.other."_s + QUuid::createUuid().toString(QUuid::Id128);
};

} // namespace

TEST_F(RuntimeStatus, WritingCreatesAPrivateFolderAndEveryChangeIsAnnounced)
{
    RuntimeAnnouncements announcements;
    const CloneInstance c = clone();
    const CloneRuntimeRecord record = recordOf(c.id, 4242, 4343, *Json::parseDate(u"2025-01-31T09:15:00Z"_s), 2);
    writeRuntimeRecord(record, root);

    EXPECT_EQ(FileTesting::modeOf(root), mode_t(0700));
    ASSERT_TRUE(QFile::exists(root + u'/' + c.id.toString(QUuid::WithoutBraces).toLower() + u".json"_s));
    QFile file(recordPath(c));
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), Json::encodeCompact(record.toJson()));

    removeRuntimeRecord(c.id, root);
    EXPECT_FALSE(QFile::exists(recordPath(c)));
    removeRuntimeRecord(c.id, root); // nothing to remove: still announced

    if (!announcements.isReady())
        GTEST_SKIP() << "no session bus";
    EXPECT_TRUE(announcements.waitFor(Json::formatUuid(c.id), 3));
    EXPECT_EQ(announcements.countOf(Json::formatUuid(c.id)), 3);
}

TEST_F(RuntimeStatus, ALiveLauncherMakesTheCloneRunningWithItsTreeFigures)
{
    const CloneInstance c = clone();
    const auto launcher = cloneShell(c.id, u"sleep 600 & sleep 600 & wait"_s);
    ASSERT_TRUE(eventually([&] { return Platform::ProcessTable::snapshot().children(launcher->pid()).size() == 2; }));
    const QDateTime started = nowInWholeSeconds();
    writeRuntimeRecord(recordOf(c.id, launcher->pid(), std::nullopt, started, 3), root);

    const CloneRuntimeStatus status = runtimeStatus(c, root);
    EXPECT_TRUE(status.isRunning);
    EXPECT_EQ(status.launcherPID, launcher->pid());
    EXPECT_EQ(status.childPID, std::nullopt);
    EXPECT_EQ(status.startedAt, started);
    EXPECT_EQ(status.restartCount, 3);
    EXPECT_EQ(status.processCount, 3);
    EXPECT_GT(status.memoryBytes, residentMemoryBytes(launcher->pid()));
    EXPECT_EQ(processTreeStats(launcher->pid()).processCount, 3);
    EXPECT_TRUE(QFile::exists(recordPath(c)));
}

TEST_F(RuntimeStatus, TheFiguresComeFromTheChildWhenItLives)
{
    const CloneInstance c = clone();
    const auto launcher = cloneShell(c.id, u"sleep 600 & sleep 600 & wait"_s);
    const auto child = cloneShell(c.id, u"exec sleep 600"_s);
    ASSERT_TRUE(eventually([&] { return residentMemoryBytes(child->pid()) > 0; }));
    const qint32 gone = reapedPID();
    const struct {
        const char *name;
        qint32 launcher;
        bool launcherAlive;
    } cases[] = {{"launcher alive", launcher->pid(), true}, {"launcher gone", gone, false}};
    for (const auto &k : cases) {
        writeRuntimeRecord(recordOf(c.id, k.launcher, child->pid()), root);
        const CloneRuntimeStatus status = runtimeStatus(c, root);
        EXPECT_TRUE(status.isRunning) << k.name;
        EXPECT_EQ(status.launcherPID, k.launcherAlive ? std::optional<qint32>(k.launcher) : std::nullopt) << k.name;
        EXPECT_EQ(status.childPID, child->pid()) << k.name;
        EXPECT_EQ(status.processCount, 1) << k.name;
        EXPECT_GT(status.memoryBytes, 0u) << k.name;
    }
}

TEST_F(RuntimeStatus, ARecordWhoseProcessesAreGoneIsDeleted)
{
    const qint32 gone = reapedPID();
    const auto app = startWaiter();
    ASSERT_TRUE(eventually([&] { return Platform::ProcessTable::snapshot().find(app->pid()) != nullptr; }));
    const struct {
        const char *name;
        qint32 launcher;
        std::optional<qint32> child;
    } cases[] = {
        {"launcher gone, no child", gone, std::nullopt},
        {"launcher and child gone", gone, gone},
        {"launcher 0", 0, std::nullopt},
        {"launcher 1, child 1", 1, 1},
        {"launcher 1, child 0", 1, 0},
    };
    for (const auto &k : cases) {
        const CloneInstance c = clone();
        writeRuntimeRecord(recordOf(c.id, k.launcher, k.child), root);
        EXPECT_EQ(runtimeStatus(c, root), CloneRuntimeStatus::stopped()) << k.name;
        EXPECT_FALSE(QFile::exists(recordPath(c))) << k.name;

        // With the stale record gone, a running application of the shortcut answers.
        const CloneInstance withApp = clone(waiterID);
        writeRuntimeRecord(recordOf(withApp.id, k.launcher, k.child), root);
        const CloneRuntimeStatus status = runtimeStatus(withApp, root);
        EXPECT_FALSE(QFile::exists(recordPath(withApp))) << k.name;
        EXPECT_TRUE(status.isRunning) << k.name;
        EXPECT_EQ(status.launcherPID, app->pid()) << k.name;
        EXPECT_EQ(status.childPID, std::nullopt) << k.name;
        EXPECT_EQ(status.restartCount, 0) << k.name;
        EXPECT_EQ(status.startedAt, Platform::processStartTime(app->pid())) << k.name;
        EXPECT_GE(status.processCount, 1) << k.name;
    }
}

// A record that cannot be read is left alone; the clone is then running only when its
// shortcut runs as an application.
TEST_F(RuntimeStatus, UnreadableRecordsStayAndFallBackToRunningApplications)
{
    const auto live = TestProcess::sleeper();
    const auto app = startWaiter();
    const QByteArray validTail = ",\"restartCount\":0,\"startedAt\":\"2025-01-31T09:15:00Z\"}";
    const QByteArray pid = QByteArray::number(live->pid());
    const QByteArray cases[] = {
        "",
        "not json",
        "[]",
        "{}",
        "{\"cloneID\":\"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D\",\"launcherPID\":" + pid + "}",
        "{\"cloneID\":\"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D\",\"launcherPID\":\"" + pid + "\"" + validTail,
        "{\"cloneID\":\"not-a-uuid\",\"launcherPID\":" + pid + validTail,
        "{\"cloneID\":\"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D\",\"launcherPID\":" + pid +
            ",\"restartCount\":0,\"startedAt\":\"2025-01-31T09:15:00.5Z\"}",
        "{\"cloneID\":\"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D\",\"launcherPID\":" + pid + ",\"childPID\":1.5" + validTail,
    };
    Platform::makePrivateFolder(root);
    for (const QByteArray &bytes : cases) {
        for (const QString &identifier : {QString(), waiterID, otherID}) {
            const CloneInstance c = clone(identifier);
            const QString path = plantRecord(root, c.id, bytes);
            const CloneRuntimeStatus status = runtimeStatus(c, root);
            EXPECT_TRUE(QFile::exists(path)) << bytes.constData();
            if (identifier == waiterID) {
                EXPECT_TRUE(status.isRunning) << bytes.constData();
                EXPECT_EQ(status.launcherPID, app->pid()) << bytes.constData();
            } else {
                EXPECT_EQ(status, CloneRuntimeStatus::stopped()) << bytes.constData();
            }
        }
    }
    // A folder where the record should be is no record either.
    const CloneInstance c = clone();
    QDir().mkpath(recordPath(c));
    EXPECT_EQ(runtimeStatus(c, root), CloneRuntimeStatus::stopped());
    EXPECT_TRUE(QFileInfo(recordPath(c)).isDir());
}

// Records in a runtime folder that another user could write into are never trusted: they
// are not read, deleted or written, whatever process they name.
TEST_F(RuntimeStatus, RecordsOutsideAPrivateFolderAreIgnored)
{
    const auto live = TestProcess::sleeper();
    const QString privateFolder = dir.filePath(u"private"_s);
    Platform::makePrivateFolder(privateFolder);
    const QString link = dir.filePath(u"link"_s);
    QFile::link(privateFolder, link);
    const QString open = dir.filePath(u"open"_s);
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString foreign = dir.filePath(u"foreign"_s);
    QDir().mkpath(foreign);
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    const bool gaveAway = ::geteuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    const QString file = dir.filePath(u"file"_s);
    QFile(file).open(QIODevice::WriteOnly);

    for (const QString &folder : {link, open, foreign}) {
        if (folder == foreign && !gaveAway)
            continue;
        const CloneInstance planted = clone();
        const QString plantedPath = plantRecord(folder, planted.id, Json::encodeCompact(recordOf(planted.id, live->pid()).toJson()));
        EXPECT_EQ(runtimeStatus(planted, folder), CloneRuntimeStatus::stopped()) << folder.toStdString();
        EXPECT_EQ(runtimeStatuses({planted}, folder), QList<CloneRuntimeStatus>{CloneRuntimeStatus::stopped()});
        removeRuntimeRecord(planted.id, folder);
        EXPECT_TRUE(QFile::exists(plantedPath)) << folder.toStdString();

        const CloneInstance written = clone();
        writeRuntimeRecord(recordOf(written.id, live->pid()), folder);
        EXPECT_FALSE(QFile::exists(ParvelPaths::runtimeFile(written.id, folder))) << folder.toStdString();
    }
    EXPECT_EQ(FileTesting::modeOf(open), mode_t(0755));

    // A file where the folder should be: nothing is written, nothing breaks.
    const CloneInstance c = clone();
    writeRuntimeRecord(recordOf(c.id, live->pid()), file);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(runtimeStatus(c, file), CloneRuntimeStatus::stopped());
}

// Seen from an unprivileged user: a process of another user is alive, but never the user's
// clone, and a record the user cannot read is no record.
TEST_F(RuntimeStatus, OtherUsersProcessesAndUnreadableRecords)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const auto rootsProcess = TestProcess::sleeper();
    Unprivileged::handOver(dir.path());
    const CloneInstance unreadable = clone();
    const CloneInstance foreign = clone();
    const int failures = Unprivileged::run([&] {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no bus traffic from a forked copy
        int failed = 0;
        if (!isProcessAlive(rootsProcess->pid()))
            failed |= 1;
        writeRuntimeRecord(recordOf(unreadable.id, rootsProcess->pid()), root);
        ::chmod(QFile::encodeName(recordPath(unreadable)).constData(), 0);
        if (runtimeStatus(unreadable, root) != CloneRuntimeStatus::stopped() || !QFile::exists(recordPath(unreadable)))
            failed |= 2;
        // Recorded and running, but not this user's: not the clone, and never signalled.
        writeRuntimeRecord(recordOf(foreign.id, rootsProcess->pid()), root);
        if (runtimeStatus(foreign, root).isRunning)
            failed |= 4;
        writeRuntimeRecord(recordOf(foreign.id, rootsProcess->pid()), root);
        if (stopClone(foreign, true, root).stopped)
            failed |= 8;
        return failed;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(rootsProcess->process().state(), QProcess::Running);
}

TEST_F(RuntimeStatus, TreeWalkLimits)
{
    EXPECT_EQ(processTreeStats(0), ProcessTreeStats{});
    EXPECT_EQ(processTreeStats(1), ProcessTreeStats{});
    EXPECT_EQ(processTreeStats(-4), ProcessTreeStats{});
    EXPECT_EQ(processTreeStats(reapedPID()), (ProcessTreeStats{0, 1}));
    EXPECT_EQ(residentMemoryBytes(0), 0u);
    EXPECT_EQ(residentMemoryBytes(reapedPID()), 0u);
    EXPECT_GT(residentMemoryBytes(qint32(getpid())), 0u);

    // 70 children: only 64 are read.
    const auto wide = TestProcess::shell(u"for i in $(seq 70); do sleep 600 & done; wait"_s);
    ASSERT_TRUE(eventually([&] { return Platform::ProcessTable::snapshot().children(wide->pid()).size() == 70; }));
    EXPECT_EQ(processTreeStats(wide->pid()).processCount, 65);

    // 10 children with 15 each: the walk stops after the pass that passes 128 (11 + 8 * 15).
    const auto deep = TestProcess::shell(u"for i in $(seq 10); do sh -c 'for j in $(seq 15); do sleep 600 & done; wait' & done; wait"_s);
    ASSERT_TRUE(eventually([&] {
        const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
        const QList<qint32> children = table.children(deep->pid());
        qsizetype grandchildren = 0;
        for (const qint32 child : children)
            grandchildren += table.children(child).size();
        return children.size() == 10 && grandchildren == 150;
    }));
    EXPECT_EQ(processTreeStats(deep->pid()).processCount, 131);
}

TEST_F(RuntimeStatus, ManyClonesAtOnceMatchOneByOne)
{
    QList<CloneInstance> clones{clone(), clone(waiterID), clone(otherID), clone()};
    const auto launcher = cloneShell(clones[0].id, u"sleep 600 & wait"_s);
    const auto app = startWaiter();
    ASSERT_TRUE(eventually([&] { return Platform::ProcessTable::snapshot().children(launcher->pid()).size() == 1; }));
    writeRuntimeRecord(recordOf(clones[0].id, launcher->pid()), root);
    plantRecord(root, clones[3].id, "broken");
    // Launch logs lie beside the records, of these clones and of others: never taken for one.
    for (const CloneInstance &c : clones + QList<CloneInstance>{clone(), clone()}) {
        QFile log(ParvelPaths::launchLogFile(c.id, root));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(Json::encodeCompact(recordOf(c.id, launcher->pid()).toJson()));
    }

    const QList<CloneRuntimeStatus> together = runtimeStatuses(clones, root);
    ASSERT_EQ(together.size(), clones.size());
    EXPECT_TRUE(together[0].isRunning);
    EXPECT_EQ(together[0].processCount, 2);
    EXPECT_EQ(together[1].launcherPID, app->pid());
    EXPECT_FALSE(together[2].isRunning);
    EXPECT_FALSE(together[3].isRunning);
    for (qsizetype i = 0; i < clones.size(); ++i) {
        CloneRuntimeStatus alone = runtimeStatus(clones[i], root);
        EXPECT_EQ(alone.isRunning, together[i].isRunning) << i;
        EXPECT_EQ(alone.launcherPID, together[i].launcherPID) << i;
        EXPECT_EQ(alone.processCount, together[i].processCount) << i;
    }
    // The same from a look at the processes taken beforehand, on another thread.
    const QList<CloneRuntimeStatus> lookedAhead =
        runtimeStatuses(clones, root, std::async(std::launch::async, lookAtProcesses).get());
    ASSERT_EQ(lookedAhead.size(), clones.size());
    for (qsizetype i = 0; i < clones.size(); ++i) {
        EXPECT_EQ(lookedAhead[i].isRunning, together[i].isRunning) << i;
        EXPECT_EQ(lookedAhead[i].launcherPID, together[i].launcherPID) << i;
        EXPECT_EQ(lookedAhead[i].processCount, together[i].processCount) << i;
    }
    EXPECT_TRUE(runtimeStatuses({}, root).isEmpty());
}

} // namespace CloneProcessCoordinator

namespace CloneProcessCoordinator {
namespace {

// The processes whose command line is one of `commands`, by command.
QHash<QString, qint32> byCommand(const QList<qint32> &pids)
{
    QHash<QString, qint32> found;
    for (const qint32 pid : pids) {
        QStringList words;
        for (const QByteArray &argument : Platform::processArguments(pid))
            words.append(QString::fromLocal8Bit(argument));
        found.insert(words.join(u' '), pid);
    }
    return found;
}

} // namespace

// A clone's processes are the ones its launcher started. Its identity alone, without a record,
// makes no process the clone's, and a record never makes one that carries another clone's
// identity (another clone of the same program) the clone's. Of what the clone's processes
// started, what another clone's launch started is that clone's, however far down; what left
// the tree but stays in the session the clone's process began is still the clone's, also once
// that process has ended.
TEST_F(RuntimeStatus, AProcessIsTheClonesOnlyWhenItsLauncherStartedIt)
{
    const CloneInstance a = clone();
    const CloneInstance b = clone();
    const auto pretender = cloneShell(a.id, u"exec sleep 600"_s);
    EXPECT_FALSE(runtimeStatus(a, root).isRunning);
    EXPECT_TRUE(cloneProcesses(a, root).isEmpty());
    const auto other = cloneShell(b.id, u"exec sleep 600"_s);
    writeRuntimeRecord(recordOf(a.id, other->pid()), root);
    EXPECT_FALSE(runtimeStatus(a, root).isRunning);
    EXPECT_FALSE(stopClone(a, true, root).stopped);
    EXPECT_EQ(other->process().state(), QProcess::Running);
    EXPECT_EQ(pretender->process().state(), QProcess::Running);

    // A's application, begun in a session of its own and with A's key, as its launcher starts it.
    const QString leaderFile = dir.filePath(u"leader"_s);
    const QString idB = Json::formatUuid(b.id);
    const QString script = u"echo $$ > '"_s + leaderFile + u"'; sleep 601 & (sleep 602 &); "_s +
                           u"env PARVEL_ID="_s + idB + u" sh -c 'env -u PARVEL_ID sleep 603 & wait' & "_s +
                           u"(env PARVEL_ID="_s + idB + u" sleep 604 &); trap 'exit 0' TERM; while :; do sleep 1; done"_s;
    QProcess::execute(u"setsid"_s, {u"-f"_s, u"env"_s, u"PARVEL_ID="_s + Json::formatUuid(a.id),
                                    u"PARVEL_CLONE_KEY="_s + QString::fromLatin1(makeCloneKey(a.id, root)), u"sh"_s, u"-c"_s, script});
    ASSERT_TRUE(eventually([&] { return !FileTesting::readFile(leaderFile).trimmed().isEmpty(); }));
    const qint32 leader = FileTesting::readFile(leaderFile).trimmed().toInt();
    const auto cleanup = qScopeGuard([leader] { ::kill(-leader, SIGKILL); });
    ASSERT_TRUE(eventually([&] {
        const QHash<QString, qint32> running = byCommand(Platform::processIdentifiers());
        return running.contains(u"sleep 601"_s) && running.contains(u"sleep 602"_s) && running.contains(u"sleep 603"_s) &&
               running.contains(u"sleep 604"_s);
    }));
    writeRuntimeRecord(recordOf(a.id, leader, leader), root);
    const CloneProcesses processes = cloneProcesses(a, root);
    const QHash<QString, qint32> members = byCommand(processes.all());
    EXPECT_TRUE(members.contains(u"sleep 601"_s));
    EXPECT_TRUE(members.contains(u"sleep 602"_s)); // left the tree, stays in the session
    EXPECT_FALSE(members.contains(u"sleep 603"_s));
    EXPECT_FALSE(members.contains(u"sleep 604"_s));
    const QStringList expected{u"sleep 601"_s, u"sleep 602"_s, u"sleep 1"_s};
    for (auto it = members.begin(); it != members.end(); ++it)
        EXPECT_TRUE(it.value() == leader || expected.contains(it.key())) << it.key().toStdString();
    // The polite request goes to what began the application, not to what it started.
    EXPECT_TRUE(processes.applicationPIDs.contains(leader));
    EXPECT_FALSE(processes.applicationPIDs.contains(members.value(u"sleep 601"_s)));
    EXPECT_EQ(runtimeStatus(a, root).childPID, leader);

    // The leader quits when asked; what it started runs on, carrying A's identity and key:
    // still A, which a stop reports, and which a forced stop ends without touching B's.
    const StopOutcome asked = stopClone(a, false, root);
    EXPECT_TRUE(asked.stopped);
    EXPECT_TRUE(asked.stillRunning);
    EXPECT_FALSE(Platform::isProcessAlive(leader));
    EXPECT_TRUE(runtimeStatus(a, root).isRunning);
    EXPECT_FALSE(QFile::exists(recordPath(a))); // its process gone, the record goes at once
    const StopOutcome forced = stopClone(a, true, root);
    EXPECT_TRUE(forced.stopped);
    EXPECT_FALSE(forced.stillRunning);
    EXPECT_FALSE(runtimeStatus(a, root).isRunning);
    EXPECT_FALSE(QFile::exists(recordPath(a)));
    const QHash<QString, qint32> left = byCommand(Platform::processIdentifiers());
    EXPECT_FALSE(left.contains(u"sleep 601"_s));
    EXPECT_FALSE(left.contains(u"sleep 602"_s));
    EXPECT_TRUE(left.contains(u"sleep 603"_s));
    EXPECT_TRUE(left.contains(u"sleep 604"_s));
    for (const QString &command : {u"sleep 603"_s, u"sleep 604"_s})
        ::kill(left.value(command), SIGKILL);
}

// A record names a process only while that process is the one recorded: an identifier given
// to a process started later (a user's terminal, whose shell began its own session and runs a
// `tail -f` of the clone's log) names another process, however much it shows of the clone. The
// next look drops the record, and a forced stop signals nothing.
TEST_F(RuntimeStatus, ARecordNamesAProcessOnlyWhileItIsTheOneRecorded)
{
    const CloneInstance a = clone();
    FileTesting::writeFile(a.profileDirectoryPath + u"/launch.log"_s, "log");
    const QString leaderFile = dir.filePath(u"terminal"_s);
    const QString said = dir.filePath(u"said"_s);
    const QString script = u"echo $$ > '"_s + leaderFile + u"'; trap 'echo TERM >> \""_s + said + u"\"' TERM; tail -f '"_s +
                           a.profileDirectoryPath + u"/launch.log' & while :; do sleep 1; done"_s;
    QProcess::execute(u"setsid"_s, {u"-f"_s, u"sh"_s, u"-c"_s, script});
    ASSERT_TRUE(eventually([&] { return !FileTesting::readFile(leaderFile).trimmed().isEmpty(); }));
    const qint32 terminal = FileTesting::readFile(leaderFile).trimmed().toInt();
    const auto cleanup = qScopeGuard([terminal] { ::kill(-terminal, SIGKILL); });
    ASSERT_TRUE(eventually([&] { return byCommand(Platform::processIdentifiers()).contains(u"tail -f "_s + a.profileDirectoryPath + u"/launch.log"_s); }));

    const std::optional<QString> mark = Platform::processStartMark(terminal);
    ASSERT_TRUE(mark);
    // The mark of the process that held the identifier before: the same boot, an earlier tick.
    const QString earlier = mark->section(u':', 0, 0) + u":1"_s;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime before = now.addSecs(-3600);
    const struct {
        const char *name;
        CloneRuntimeRecord record;
    } stale[] = {
        {"another start mark", {a.id, terminal, terminal, now.addMSecs(-now.time().msec()), 0, earlier, earlier}},
        {"written before marks, dated before the process", {a.id, terminal, terminal, before.addMSecs(-before.time().msec()), 0}},
    };
    for (const auto &c : stale) {
        SCOPED_TRACE(c.name);
        writeRuntimeRecord(c.record, root);
        EXPECT_FALSE(runtimeStatus(a, root).isRunning);
        EXPECT_FALSE(QFile::exists(recordPath(a)));
        writeRuntimeRecord(c.record, root);
        EXPECT_TRUE(cloneProcesses(a, root).isEmpty());
        const StopOutcome forced = stopClone(a, true, root);
        EXPECT_FALSE(forced.stopped);
        EXPECT_FALSE(stopClone(a, false, root).stopped);
        EXPECT_TRUE(Platform::isProcessAlive(terminal));
    }
    EXPECT_EQ(FileTesting::readFile(said), QByteArray());
}

// What a clone's launch started and let go keeps the clone's identity and key, whatever it runs
// and whoever its parent is now: a server the application handed itself to is the clone's, with
// no record. The identity without the key (a shell where a user typed it), or the key under
// another clone's identity, is not.
TEST_F(RuntimeStatus, WhatCarriesTheClonesIdentityAndKeyIsTheClones)
{
    const CloneInstance a = clone();
    const CloneInstance b = clone();
    const QString key = QString::fromLatin1(makeCloneKey(a.id, root));
    ASSERT_EQ(key.size(), 32);
    EXPECT_EQ(makeCloneKey(a.id, root), key.toLatin1()); // made once, then kept
    const QString said = dir.filePath(u"server said"_s);
    const QString pidFile = dir.filePath(u"server"_s);
    const auto startServer = [&](const QString &id, const QString &withKey) {
        QFile::remove(pidFile);
        const QString script = u"echo $$ > '"_s + pidFile + u"'; trap 'echo TERM >> \""_s + said +
                               u"\"; exit 0' TERM; while :; do sleep 1; done"_s;
        QProcess::execute(u"setsid"_s, {u"-f"_s, u"env"_s, u"PARVEL_ID="_s + id, u"PARVEL_CLONE_KEY="_s + withKey, u"sh"_s, u"-c"_s, script});
        EXPECT_TRUE(eventually([&] { return !FileTesting::readFile(pidFile).trimmed().isEmpty(); }));
        return FileTesting::readFile(pidFile).trimmed().toInt();
    };
    const qint32 typed = startServer(Json::formatUuid(a.id), u"0123456789abcdef0123456789abcdef"_s);
    const qint32 anothers = startServer(Json::formatUuid(b.id), key);
    const auto cleanup = qScopeGuard([&] {
        ::kill(-typed, SIGKILL);
        ::kill(-anothers, SIGKILL);
    });
    EXPECT_FALSE(runtimeStatus(a, root).isRunning);

    const qint32 server = startServer(Json::formatUuid(a.id), key);
    const auto serverCleanup = qScopeGuard([server] { ::kill(-server, SIGKILL); });
    EXPECT_TRUE(runtimeStatus(a, root).isRunning);
    EXPECT_TRUE(cloneProcesses(a, root).applicationPIDs.contains(server));
    EXPECT_FALSE(runtimeStatus(b, root).isRunning);
    // Asked to quit, it does.
    EXPECT_TRUE(stopClone(a, false, root).stopped);
    EXPECT_EQ(FileTesting::readFile(said), QByteArray("TERM\n"));
    EXPECT_FALSE(Platform::isProcessAlive(server));
    EXPECT_TRUE(Platform::isProcessAlive(typed));
    EXPECT_TRUE(Platform::isProcessAlive(anothers));
}

} // namespace CloneProcessCoordinator
