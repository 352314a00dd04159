#include "CliTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CliTesting {
using FileTesting::writeFile;

namespace {

struct DoctorRemovals : ::testing::Test {
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    // Where doctor looks for shortcuts.
    QString output = ParvelStore(ParvelPaths::appSupportRoot()).loadSettings().defaultOutputDirectoryPath;

    VantoProcessResult tool(const QStringList &arguments) const { return run(cli, arguments); }
    static QString profilesRoot() { return ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory(); }
    QJsonObject createWeb(const QString &name) const
    {
        const VantoProcessResult made = tool({u"create-web"_s, u"https://example.org"_s, u"--name"_s, name, u"--output"_s,
                                              output, u"--no-dock"_s, u"--json"_s});
        EXPECT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
        return jsonOf(made).value(u"created"_s).toArray().first().toObject();
    }
    // The commands doctor prints for the user to run, each as written after "remove with: ".
    QStringList printedCommands() const
    {
        const VantoProcessResult doctor = tool({u"doctor"_s});
        EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
        QStringList commands;
        for (const QString &line : doctor.stdoutString().split(u'\n')) {
            const qsizetype at = line.indexOf(u"remove with: "_s);
            if (at >= 0 && line.endsWith(u')'))
                commands.append(line.sliced(at + 13).chopped(1));
        }
        return commands;
    }
    QJsonArray orphanRows() const { return jsonOf(tool({u"doctor"_s, u"--json"_s})).value(u"orphans"_s).toArray(); }
};

} // namespace

// Orphans named with what a terminal would not show as itself, and with what a shell reads
// as code: each printed command, run by dash, removes exactly its orphan, never the decoys
// named with the escapes' own text, and runs nothing. JSON keeps the raw path.
TEST_F(DoctorRemovals, EachPrintedCommandRemovesExactlyItsOrphan)
{
    const QString root = profilesRoot();
    const QString scratch = home.filePath(u"scratch"_s);
    QDir().mkpath(scratch);
    const QStringList names{u"evil\nname"_s,       u"esc\x1b[31mred"_s,  u"tab\there"_s,    u"rlo\u202Egnp.exe"_s,
                            u"it's"_s,             u"$(touch pwned)"_s, u"`touch pwned`"_s, u"-rf"_s,
                            u"nl\n\nafter"_s,      u"\u2067isolate\u2069"_s};
    const QStringList decoys{u"evil\\nname"_s, u"evil"_s,       u"name"_s,         u"esc\\x1b[31mred"_s, u"tab\\there"_s,
                             u"tab"_s,         u"rlo\\u202egnp.exe"_s, u"rlo"_s, u"nl\\n\\nafter"_s, u"it"_s,
                             u"\\u2067isolate\\u2069"_s};
    for (const QString &name : names)
        writeFile(root + u'/' + name + u'/' + QLatin1StringView(CloneProcessCoordinator::profileMarkerFilename), "0123ABCD-0000-4000-8000-000000000000");
    for (const QString &decoy : decoys)
        writeFile(root + u'/' + decoy + u"/keep.txt"_s, "the user's");

    const QStringList commands = printedCommands();
    ASSERT_EQ(commands.size(), names.size()) << commands.join(u'\n').toStdString();
    for (const QString &command : commands) {
        SCOPED_TRACE(command.toStdString());
        // One line of plain text: every special character is spelled out.
        EXPECT_FALSE(std::any_of(command.begin(), command.end(), [](QChar c) { return c < u' ' || c == QChar(0x202E); }));
        QProcess shell;
        shell.setWorkingDirectory(scratch);
        shell.start(u"dash"_s, {u"-c"_s, command});
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }
    for (const QString &name : names)
        EXPECT_FALSE(QFileInfo::exists(root + u'/' + name)) << name.toStdString();
    for (const QString &decoy : decoys)
        EXPECT_EQ(FileTesting::readFile(root + u'/' + decoy + u"/keep.txt"_s), "the user's") << decoy.toStdString();
    EXPECT_TRUE(QDir(scratch).isEmpty());
    EXPECT_TRUE(orphanRows().isEmpty());
}

// A name no command can write (its line break would be dropped by the shell's command
// substitution) gets no command, only what it is; JSON keeps its raw path and no command.
TEST_F(DoctorRemovals, ANameItCannotQuoteGetsNoCommand)
{
    const QString orphan = profilesRoot() + u"/ends in a break\n"_s;
    writeFile(orphan + u'/' + QLatin1StringView(CloneProcessCoordinator::profileMarkerFilename), "0123ABCD-0000-4000-8000-000000000000");
    const VantoProcessResult doctor = tool({u"doctor"_s});
    EXPECT_TRUE(doctor.stdoutString().contains(u"  [ORPHAN] profile "_s + profilesRoot() + u"/ends in a break\\n ("_s))
        << doctor.stdoutString().toStdString();
    EXPECT_TRUE(doctor.stdoutString().contains(u"named by no clone; its name cannot be written for a shell: remove it by hand)\n"_s))
        << doctor.stdoutString().toStdString();
    EXPECT_FALSE(doctor.stdoutString().contains(u"remove with:"_s));
    const QJsonArray rows = orphanRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"path"_s).toString(), orphan);
    EXPECT_FALSE(rows.first().toObject().contains(u"removeCommand"_s));
    EXPECT_TRUE(QFileInfo(orphan).isDir());
}

// A clone whose record a save set aside, or whose record does not decode, is still a clone:
// doctor calls none of its files orphans. One whose record is gone leaves its shortcut, its
// profile and its menu entry, and doctor names all three with the commands that remove them.
TEST_F(DoctorRemovals, ASetAsideClonesFilesAreNoOrphansALostOnesMenuEntryIs)
{
    const QJsonObject aside = createWeb(u"Aside"_s);
    const QString root = ParvelPaths::appSupportRoot();
    const QString kept = root + u"/clones.json.set-aside-20260101T000000Z"_s;
    ASSERT_TRUE(QFile::copy(root + u"/clones.json"_s, kept));
    ParvelStore(root).saveClones({});
    const QString menuEntry = Platform::ApplicationRegistry::entryPath(aside.value(u"shortcutBundlePath"_s).toString());
    ASSERT_TRUE(QFileInfo(menuEntry).isFile());
    EXPECT_TRUE(orphanRows().isEmpty()) << tool({u"doctor"_s}).stdoutString().toStdString();

    // A record in the store that does not decode names its folders all the same.
    const QJsonArray broken{aside.value(u"name"_s), aside.value(u"shortcutBundlePath"_s), aside.value(u"profileDirectoryPath"_s)};
    QFile::remove(kept);
    writeFile(root + u"/clones.json"_s, QJsonDocument(QJsonArray{broken}).toJson());
    const VantoProcessResult doctor = tool({u"doctor"_s});
    EXPECT_FALSE(doctor.stdoutString().contains(u"[ORPHAN]"_s)) << doctor.stdoutString().toStdString();

    // Nothing names it any more.
    ParvelStore(root).saveClones({});
    QFile::remove(root + u"/clones.json"_s);
    for (const QString &name : QDir(root).entryList({u"clones.json.*"_s}, QDir::Files))
        QFile::remove(root + u'/' + name);
    const QJsonArray rows = orphanRows();
    QStringList kinds;
    for (const QJsonValue &row : rows)
        kinds.append(row.toObject().value(u"kind"_s).toString());
    EXPECT_EQ(kinds, (QStringList{u"shortcut"_s, u"profile"_s, u"menuEntry"_s}));
    const QStringList commands = printedCommands();
    ASSERT_EQ(commands.size(), 3);
    EXPECT_TRUE(commands.last().startsWith(u"rm -- "_s + CloneProcessCoordinator::shellQuote(menuEntry)))
        << commands.last().toStdString();
    for (const QString &command : commands)
        EXPECT_EQ(run(u"/usr/bin/dash"_s, {u"-c"_s, command}).exitCode, 0) << command.toStdString();
    EXPECT_FALSE(QFileInfo::exists(menuEntry));
    EXPECT_FALSE(QFileInfo::exists(aside.value(u"shortcutBundlePath"_s).toString()));
    EXPECT_FALSE(QFileInfo::exists(aside.value(u"profileDirectoryPath"_s).toString()));
    EXPECT_TRUE(orphanRows().isEmpty());
}

// A run killed while it made a folder, whose process nobody has reaped yet (a zombie): its
// claim is a dead run's, so doctor takes back what it left.
TEST_F(DoctorRemovals, AZombiesClaimIsADeadRuns)
{
    // The background child ends after its shell has become sleep, which never reaps it (a child
    // that ended before could be reaped by the shell itself).
    QProcess parent;
    parent.start(u"sh"_s, {u"-c"_s, u"sleep 2 & echo $!; exec sleep 60"_s});
    ASSERT_TRUE(parent.waitForReadyRead(10000));
    const qint32 zombie = parent.readLine().trimmed().toInt();
    ASSERT_GT(zombie, 1);
    QDeadlineTimer deadline(10000);
    while (Platform::isProcessAlive(zombie) && !deadline.hasExpired())
        QThread::msleep(20);
    const std::optional<QDateTime> started = Platform::processStartTime(zombie);
    ASSERT_TRUE(started) << "the ended child was reaped";

    const QString half = home.filePath(u"Out/Half.app"_s);
    writeFile(half + u"/Contents/Info.plist"_s, "half made");
    writeFile(WorkInProgress::claimsFolder() + u"/half-1.claim"_s,
              QStringLiteral(R"({"path":"%1","pid":%2,"processStartedAt":%3})")
                  .arg(half)
                  .arg(zombie)
                  .arg(started->toMSecsSinceEpoch())
                  .toUtf8());
    const VantoProcessResult doctor = tool({u"doctor"_s});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    EXPECT_TRUE(doctor.stdoutString().contains(u"Removed  : 1 leftover of interrupted runs\n  "_s + half + u'\n'))
        << doctor.stdoutString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(half));
    EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
    parent.kill();
    parent.waitForFinished();
}

} // namespace CliTesting
