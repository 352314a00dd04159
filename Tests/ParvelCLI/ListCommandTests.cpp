#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Support/FileTesting.h"
#include "Support/OwnProcessNamespace.h"
#include "Support/PrivateSessionBus.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"
#include "Support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Clones in a temporary home's store; their records live in the real runtime folder, which
// the tool cannot be told to move, and are removed again at the end.
class ListCommand : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const CloneInstance &clone : clones)
            CloneProcessCoordinator::removeRuntimeRecord(clone.id, ParvelPaths::runtimeRoot());
    }

    CloneInstance &add(const QString &name, IsolationStrategy strategy)
    {
        CloneInstance clone;
        clone.name = name;
        clone.strategy = strategy;
        clone.sourceAppPath = u"/Applications/"_s + name + u".app"_s;
        clone.shortcutBundlePath = home.filePath(u"Applications/Parvel Apps/"_s + name + u".app"_s);
        clones.append(clone);
        return clones.last();
    }
    void save()
    {
        ParvelStore store(ParvelPaths::appSupportRoot());
        store.saveClones(clones);
    }
    // A process carrying the clone's identity, as what its launcher starts does.
    static std::unique_ptr<TestProcess> processOf(const CloneInstance &clone)
    {
        return std::make_unique<TestProcess>(u"env"_s,
                                             QStringList{u"PARVEL_ID="_s + Json::formatUuid(clone.id), u"sleep"_s, u"600"_s});
    }
    void record(const CloneInstance &clone, qint32 launcher, std::optional<qint32> child = std::nullopt)
    {
        CloneProcessCoordinator::writeRuntimeRecord({clone.id, launcher, child, QDateTime::currentDateTimeUtc(), 0},
                                                    ParvelPaths::runtimeRoot());
    }
    static VantoProcessResult list(const QStringList &arguments = {})
    {
        return TestPrograms::run(u"parvel-cli"_s, QStringList{u"list"_s} + arguments);
    }

    TempHome home;
    QList<CloneInstance> clones;
};

QJsonObject row(const CloneInstance &clone, const QString &kind, const QString &source, const QString &strategy,
                std::optional<qint32> pid)
{
    QJsonObject object{{u"id"_s, Json::formatUuid(clone.id)}, {u"name"_s, clone.name}, {u"kind"_s, kind},
                       {u"source"_s, source}, {u"strategy"_s, strategy}, {u"shortcutPath"_s, clone.shortcutBundlePath},
                       {u"isRunning"_s, pid.has_value()}};
    if (pid)
        object.insert(u"pid"_s, *pid);
    return object;
}

QByteArray document(const QJsonObject &payload)
{
    return Json::encodePretty(payload) + '\n';
}

} // namespace

TEST_F(ListCommand, ShowsRunningAndStoppedClonesInStoreOrder)
{
    const CloneInstance mail = add(u"Mail"_s, IsolationStrategy::chromiumProfile);
    CloneInstance &web = add(u"Docs"_s, IsolationStrategy::homeOverride);
    web.kind = CloneKind::webApp;
    const CloneInstance docs = web;
    CloneInstance chat = add(u"Chat"_s, IsolationStrategy::electronProfile);
    // What a clone's launcher starts carries its identity.
    const auto mailLauncher = processOf(mail);
    const auto child = processOf(mail);
    const auto launcher = processOf(chat);
    save();
    record(mail, mailLauncher->pid(), child->pid());
    record(docs, reapedPID()); // stale: deleted by the listing
    record(chat, launcher->pid());

    const VantoProcessResult text = list();
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.stdoutString(),
              u"[RUNNING (PID %1)] Mail | Chromium | %2\n"_s.arg(child->pid()).arg(mail.shortcutBundlePath) +
                  u"[STOPPED] Docs | Web Engine | %1\n"_s.arg(docs.shortcutBundlePath) +
                  u"[RUNNING (PID %1)] Chat | Electron | %2\n"_s.arg(launcher->pid()).arg(chat.shortcutBundlePath));
    EXPECT_TRUE(text.stderrString().isEmpty()) << text.stderrString().toStdString();
    EXPECT_FALSE(QFile::exists(ParvelPaths::runtimeFile(docs.id, ParvelPaths::runtimeRoot())));

    const QJsonArray rows{row(mail, u"appInstance"_s, mail.sourceAppPath, u"chromiumProfile"_s, child->pid()),
                          row(docs, u"webApp"_s, QString(), u"homeOverride"_s, std::nullopt),
                          row(chat, u"appInstance"_s, chat.sourceAppPath, u"electronProfile"_s, launcher->pid())};
    const VantoProcessResult json = list({u"--json"_s});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.standardOutput, document({{u"clones"_s, rows}, {u"count"_s, 3}, {u"running"_s, 2}, {u"summary"_s, u"3 clones, 2 running"_s}}));
    EXPECT_TRUE(json.stdoutString().contains(Json::formatUuid(mail.id))); // upper-case identifiers

    const VantoProcessResult running = list({u"--json"_s, u"--running"_s});
    EXPECT_EQ(running.standardOutput, document({{u"clones"_s, QJsonArray{rows[0], rows[2]}}, {u"count"_s, 2}, {u"running"_s, 2},
                                        {u"summary"_s, u"2 clones, 2 running"_s}}));
    EXPECT_EQ(list({u"--running"_s}).stdoutString().count(u'\n'), 2);
}

// A record is only a file: one naming a process of another clone (another clone of the same
// application, say) does not make its clone running, and neither does a process that only
// carries the clone's identity.
TEST_F(ListCommand, OnlyTheClonesOwnProcessesMakeItRunning)
{
    const CloneInstance mail = add(u"Mail"_s, IsolationStrategy::chromiumProfile);
    const CloneInstance chat = add(u"Chat"_s, IsolationStrategy::chromiumProfile);
    save();
    const auto chats = processOf(chat);
    const auto pretender = processOf(mail);
    record(mail, chats->pid());
    const QJsonObject payload = Json::parse(list({u"--json"_s}).standardOutput).toObject();
    EXPECT_EQ(payload.value(u"running"_s).toInt(), 0);
    EXPECT_EQ(list({u"--running"_s}).stdoutString(), u"No clone is running.\n"_s);
    const VantoProcessResult stop = TestPrograms::run(u"parvel-cli"_s, {u"stop"_s, u"Mail"_s, u"--force"_s});
    EXPECT_EQ(stop.stdoutString(), u"Mail was not running\n"_s);
    EXPECT_EQ(chats->process().state(), QProcess::Running);
    EXPECT_EQ(pretender->process().state(), QProcess::Running);
}

TEST_F(ListCommand, AWebAppListsItsAddressAndAnEmptyStoreSaysSo)
{
    const VantoProcessResult empty = list();
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.stdoutString(), u"No clones found.\n"_s);
    EXPECT_EQ(list({u"--json"_s}).standardOutput,
              document({{u"clones"_s, QJsonArray()}, {u"count"_s, 0}, {u"running"_s, 0}, {u"summary"_s, u"0 clones, 0 running"_s}}));

    CloneInstance &web = add(u"Board"_s, IsolationStrategy::homeOverride);
    web.kind = CloneKind::webApp;
    web.webURL = u"https://board.example.com"_s;
    save();
    EXPECT_EQ(list({u"--running"_s}).stdoutString(), u"No clone is running.\n"_s);
    const QJsonObject payload = Json::parse(list({u"--json"_s}).standardOutput).toObject();
    EXPECT_EQ(payload.value(u"clones"_s).toArray().at(0).toObject().value(u"source"_s), u"https://board.example.com"_s);
}

// A broken record is no record: the clone is listed as stopped and the file stays.
TEST_F(ListCommand, ABrokenRecordListsTheCloneAsStopped)
{
    const CloneInstance clone = add(u"Notes"_s, IsolationStrategy::geckoProfile);
    save();
    CloneProcessCoordinator::writeRuntimeRecord({clone.id, 0, std::nullopt, QDateTime::currentDateTimeUtc(), 0},
                                                ParvelPaths::runtimeRoot()); // makes the folder
    const QString path = ParvelPaths::runtimeFile(clone.id, ParvelPaths::runtimeRoot());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"cloneID\":");
    file.close();
    EXPECT_EQ(list().stdoutString(), u"[STOPPED] Notes | Gecko | %1\n"_s.arg(clone.shortcutBundlePath));
    EXPECT_TRUE(QFile::exists(path));
}

// A record whose pid now belongs to a process that started after it (a reused identifier) is
// no sign of the clone: it lists as stopped, and a stop signals nothing.
TEST_F(ListCommand, AStaleRecordNamingAnUnrelatedProcessIsStopped)
{
    const auto stranger = TestProcess::sleeper();
    const CloneInstance clone = add(u"Mail"_s, IsolationStrategy::chromiumProfile);
    save();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    CloneProcessCoordinator::writeRuntimeRecord({clone.id, stranger->pid(), stranger->pid(), before, 0},
                                                ParvelPaths::runtimeRoot());
    EXPECT_EQ(list().stdoutString(), u"[STOPPED] Mail | Chromium | %1\n"_s.arg(clone.shortcutBundlePath));

    CloneProcessCoordinator::writeRuntimeRecord({clone.id, stranger->pid(), stranger->pid(), before, 0},
                                                ParvelPaths::runtimeRoot());
    const VantoProcessResult stop = TestPrograms::run(u"parvel-cli"_s, {u"stop"_s, u"Mail"_s, u"--force"_s});
    EXPECT_EQ(stop.exitCode, 0);
    EXPECT_EQ(stop.stdoutString(), u"Mail was not running\n"_s);
    EXPECT_EQ(stranger->process().state(), QProcess::Running);
}

// The tool loads the session bus only when a command needs it: a stop still tells the studio
// on the bus that the clone's runtime changed.
TEST_F(ListCommand, AStopAnnouncesTheRuntimeChangeOnTheBus)
{
    const PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const CloneInstance clone = add(u"Mail"_s, IsolationStrategy::chromiumProfile);
    const auto launcher = processOf(clone);
    save();
    record(clone, launcher->pid());
    QProcess observer;
    observer.start(TestPrograms::path(u"notify-probe"_s),
                   {u"observe"_s, QString::fromLatin1(ParvelPaths::distributedRuntimeChangedNotification), u"60000"_s});
    ASSERT_TRUE(observer.waitForReadyRead(10000));
    ASSERT_EQ(observer.readLine().trimmed(), QByteArray("ready"));

    const VantoProcessResult stop = TestPrograms::run(u"parvel-cli"_s, {u"stop"_s, u"Mail"_s, u"--force"_s});
    EXPECT_EQ(stop.exitCode, 0) << stop.stderrString().toStdString();
    EXPECT_EQ(stop.stdoutString(), u"Stopped Mail\n"_s);
    while (!observer.canReadLine())
        ASSERT_TRUE(observer.waitForReadyRead(10000));
    EXPECT_EQ(QString::fromUtf8(observer.readLine().trimmed()), Json::formatUuid(clone.id));
    observer.kill();
    observer.waitForFinished();
}

// Names from a store or an archive are shown as text: they can neither move the cursor nor
// fake a line. JSON carries them as they are, escaped by JSON itself.
TEST_F(ListCommand, TextOutputShowsControlCharactersEscaped)
{
    CloneInstance &evil = add(u"Evil\x1b[2J\nFake"_s, IsolationStrategy::chromiumProfile);
    evil.shortcutBundlePath = home.filePath(u"Applications/Évil \"quoted\" \\ 🙂.app"_s);
    const CloneInstance clone = evil;
    save();
    EXPECT_EQ(list().stdoutString(),
              u"[STOPPED] Evil\\x1b[2J\\nFake | Chromium | %1\n"_s.arg(clone.shortcutBundlePath));
    const QByteArray json = list({u"--json"_s}).standardOutput;
    const QJsonObject payload = Json::parse(json).toObject();
    EXPECT_EQ(payload.value(u"clones"_s).toArray().at(0).toObject().value(u"name"_s).toString(), clone.name);
    EXPECT_EQ(json, document(payload));
}

// The attack itself: the clone's recorded process ends and its identifier goes to a terminal's
// shell started later (a session leader, even one opened from the clone and carrying its
// identity) with a process in its session naming the profile, as `tail -f` of the clone's log
// does. The clone lists as stopped and a forced stop signals neither; the shell records every
// signal it gets.
TEST_F(ListCommand, AnIdentifierReusedByALaterSessionLeaderNamingTheProfileIsNotTheClone)
{
    if (!OwnProcessNamespace::enter())
        return;
    QFile lastPid(u"/proc/sys/kernel/ns_last_pid"_s);
    if (!lastPid.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "identifiers cannot be placed here (no process namespace of our own)";
    lastPid.close();
    CloneInstance &mail = add(u"Mail"_s, IsolationStrategy::chromiumProfile);
    mail.profileDirectoryPath = home.filePath(u"ParvelData/Mail"_s);
    const CloneInstance clone = mail;
    ASSERT_TRUE(QDir().mkpath(clone.profileDirectoryPath));
    QFile log(clone.profileDirectoryPath + u"/app.log"_s);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    save();

    // The clone's process, recorded with its start as a launch records it, then gone.
    qint32 recorded = 0;
    {
        const auto original = processOf(clone);
        recorded = original->pid();
        ASSERT_TRUE(CloneProcessCoordinator::claimRuntimeRecord(
            {clone.id, recorded, recorded, QDateTime::currentDateTimeUtc().addSecs(-5), 0}, ParvelPaths::runtimeRoot()));
    }
    ASSERT_TRUE(QFile::exists(ParvelPaths::runtimeFile(clone.id, ParvelPaths::runtimeRoot())));

    // The next process made gets the recorded identifier: the shell, in a session of its own.
    const QString received = home.filePath(u"signals"_s);
    QProcess shell;
    for (int attempt = 0; attempt < 5 && shell.processId() != recorded; ++attempt) {
        if (shell.state() != QProcess::NotRunning) {
            shell.kill();
            shell.waitForFinished();
        }
        ASSERT_TRUE(lastPid.open(QIODevice::WriteOnly));
        lastPid.write(QByteArray::number(recorded - 1));
        lastPid.close();
        shell.start(u"setsid"_s,
                    {u"env"_s, u"PARVEL_ID="_s + Json::formatUuid(clone.id), u"sh"_s, u"-c"_s,
                     u"for s in HUP INT QUIT TERM USR1 USR2 CONT; do trap \"echo $s >> '%1'\" $s; done; "
                     "tail -f '%2' & while :; do sleep 1; done"_s.arg(received, log.fileName())});
        ASSERT_TRUE(shell.waitForStarted());
    }
    ASSERT_EQ(shell.processId(), recorded);
    const TestSession session(recorded);
    const auto tailRuns = [&] {
        QProcess pgrep;
        pgrep.start(u"pgrep"_s, {u"-s"_s, QString::number(recorded), u"-x"_s, u"tail"_s});
        return pgrep.waitForFinished() && pgrep.exitCode() == 0;
    };
    ASSERT_TRUE(eventually(tailRuns));

    EXPECT_EQ(list().stdoutString(), u"[STOPPED] Mail | Chromium | %1\n"_s.arg(clone.shortcutBundlePath));
    const VantoProcessResult stop = TestPrograms::run(u"parvel-cli"_s, {u"stop"_s, u"Mail"_s, u"--force"_s});
    EXPECT_EQ(stop.exitCode, 0) << stop.stderrString().toStdString();
    EXPECT_EQ(stop.stdoutString(), u"Mail was not running\n"_s);

    // A signal of our own after the stop: once the shell says it got it, it has said all it got before.
    ::kill(recorded, SIGUSR2);
    ASSERT_TRUE(eventually([&] { return QFile(received).exists() && FileTesting::readFile(received).contains("USR2"); }));
    EXPECT_EQ(FileTesting::readFile(received), QByteArray("USR2\n"));
    EXPECT_EQ(shell.state(), QProcess::Running);
    EXPECT_TRUE(tailRuns());
}
