#include "CliTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
namespace CliTesting {
using FileTesting::writeFile;

namespace {

// Runs of the tool killed (SIGKILL) at random moments, and what the next run makes of what they left.
struct InterruptedRuns : ::testing::Test {
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    QString output = home.filePath(u"Out"_s);
    QString exports = home.filePath(u"Exports"_s);

    VantoProcessResult tool(const QStringList &arguments) const { return run(cli, arguments); }
    static QList<CloneInstance> stored() { return ParvelStore(ParvelPaths::appSupportRoot()).loadClones(); }
    static QString profilesRoot() { return ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory(); }

    // A web clone "Source" whose profile holds `megabytes` of data, exported with it; the
    // archive's path, empty when that failed.
    QString exportedSource(int megabytes) const
    {
        const VantoProcessResult made = tool({u"create-web"_s, u"https://example.org"_s, u"--name"_s, u"Source"_s,
                                              u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
        EXPECT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
        const QString profile = jsonOf(made).value(u"created"_s).toArray().first().toObject()
                                    .value(u"profileDirectoryPath"_s).toString();
        for (int i = 0; i < megabytes; ++i)
            writeFile(profile + u"/Default/data%1.bin"_s.arg(i), QByteArray(1024 * 1024, char('k' + i % 16)));
        const QString archive = exports + u"/source.zip"_s;
        return tool({u"export"_s, u"Source"_s, u"--output"_s, archive}).exitCode == 0 ? archive : QString();
    }

    // The run, killed after `delayMs` (or left to finish when it is quicker); how long it ran.
    qint64 runKilledAfter(const QStringList &arguments, int delayMs) const
    {
        QProcess process;
        process.setProgram(cli);
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start();
        EXPECT_TRUE(process.waitForStarted());
        if (!process.waitForFinished(delayMs)) {
            ::kill(pid_t(process.processId()), SIGKILL);
            EXPECT_TRUE(process.waitForFinished(60000));
        }
        return clock.elapsed();
    }

    // Every entry below the folder that is named neither by a record nor inside one's folders.
    static QStringList unlisted(const QString &folder, const QList<CloneInstance> &clones)
    {
        QSet<QString> owned;
        for (const CloneInstance &clone : clones)
            owned << clone.shortcutBundlePath << clone.profileDirectoryPath << clone.previewIconPath;
        QStringList found;
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = QDir(folder).filePath(name);
            if (!owned.contains(path))
                found.append(path);
        }
        return found;
    }
};

} // namespace

TEST_F(InterruptedRuns, KilledCreatesImportsAndExportsLeaveNothingBehindDoctorFinds)
{
    // An application with some weight, so an in-place copy takes a while, and a clone with
    // profile data to export and import.
    FixtureApps::Recipe recipe = FixtureApps::plain(u"K3"_s);
    const QString app = FixtureApps::make(home.path(), recipe);
    for (int i = 0; i < 8; ++i)
        writeFile(app + u"/Contents/Resources/blob%1.bin"_s.arg(i), QByteArray(4 * 1024 * 1024, char('a' + i)));
    const QString archive = exportedSource(36);
    ASSERT_FALSE(archive.isEmpty());

    const QList<QStringList> runs{
        {u"create"_s, app, u"--name"_s, u"K3"_s, u"--output"_s, output, u"--no-dock"_s},
        {u"import"_s, archive, u"--no-dock"_s, u"--output"_s, output},
        {u"export"_s, u"Source"_s, u"--output"_s, exports + u"/again.zip"_s},
    };
    // How long each takes uninterrupted: the moments to kill at are drawn from that span.
    QList<qint64> spans;
    for (const QStringList &arguments : runs)
        spans.append(std::max<qint64>(runKilledAfter(arguments, 60000), 20));
    const QList<CloneInstance> finished = stored();

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    for (int round = 0; round < 20; ++round) {
        const int which = round % 3;
        const int delay = int(random.bounded(quint32(spans.at(which) * 11 / 10)));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        runKilledAfter(runs.at(which), delay);
    }

    const VantoProcessResult doctor = tool({u"doctor"_s, u"--json"_s});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    const QList<CloneInstance> clones = stored();
    for (const QJsonValue &removed : jsonOf(doctor).value(u"removedLeftovers"_s).toArray())
        EXPECT_FALSE(FileTesting::existsNoFollow(removed.toString())) << removed.toString().toStdString();

    // Only what records name is left: bundles, profiles, preview icons; no staging folder, no
    // partial archive, no claim.
    EXPECT_EQ(unlisted(output, clones), QStringList());
    EXPECT_EQ(unlisted(profilesRoot(), clones), QStringList());
    EXPECT_EQ(unlisted(ParvelStore(ParvelPaths::appSupportRoot()).thumbnailsDirectory(), clones), QStringList());
    for (const QString &name : QDir(exports).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.contains(u".part"_s)) << name.toStdString();
    // Menu entries and their icons only for stored clones.
    QSet<QString> registered;
    QSet<QString> expectedRegistered;
    for (const CloneInstance &clone : clones)
        expectedRegistered << Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath)
                           << Platform::ApplicationRegistry::iconPath(clone.shortcutBundlePath);
    for (const QString &sample : {Platform::ApplicationRegistry::entryPath(output), Platform::ApplicationRegistry::iconPath(output)}) {
        const QDir folder = QFileInfo(sample).absoluteDir();
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            registered << folder.filePath(name);
    }
    EXPECT_EQ(registered, expectedRegistered);
    EXPECT_EQ(QDir(WorkInProgress::claimsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    for (const CloneInstance &clone : clones) {
        EXPECT_TRUE(QFileInfo(clone.shortcutBundlePath).isDir()) << clone.name.toStdString();
        EXPECT_TRUE(QFileInfo(clone.profileDirectoryPath).isDir()) << clone.name.toStdString();
    }
    EXPECT_GE(clones.size(), finished.size());

    // Leftovers no longer push a new clone to "K3 (2)" and the like.
    QStringList before;
    for (const CloneInstance &clone : clones)
        before.append(clone.shortcutBundlePath);
    for (const CloneInstance &clone : clones) {
        if (clone.name == u"K3"_s) {
            ASSERT_EQ(tool({u"delete"_s, clone.id.toString(QUuid::WithoutBraces)}).exitCode, 0);
        }
    }
    const VantoProcessResult made = tool({u"create"_s, app, u"--name"_s, u"K3"_s, u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
    EXPECT_EQ(jsonOf(made).value(u"created"_s).toArray().first().toObject().value(u"shortcutBundlePath"_s).toString(),
              output + u"/K3.app"_s);
}

// A run that is still alive keeps its work, whatever else starts meanwhile.
TEST_F(InterruptedRuns, TheWorkOfARunThatIsAliveIsNeverRemoved)
{
    const QString archive = exportedSource(64);
    ASSERT_FALSE(archive.isEmpty());

    QProcess import;
    import.setProgram(cli);
    import.setArguments({u"import"_s, archive, u"--no-dock"_s, u"--output"_s, output});
    import.setStandardOutputFile(QProcess::nullDevice());
    import.start();
    ASSERT_TRUE(import.waitForStarted());
    // Held still once its staging folder is there.
    QString staging;
    QElapsedTimer clock;
    clock.start();
    while (staging.isEmpty() && clock.elapsed() < 30000 && import.state() == QProcess::Running) {
        const QStringList found = QDir(profilesRoot()).entryList({u".parvel-import-*"_s}, QDir::Dirs | QDir::Hidden);
        if (!found.isEmpty())
            staging = QDir(profilesRoot()).filePath(found.first());
        else
            QThread::msleep(1);
    }
    ::kill(pid_t(import.processId()), SIGSTOP);
    if (staging.isEmpty()) {
        ::kill(pid_t(import.processId()), SIGCONT);
        import.waitForFinished();
        GTEST_SKIP() << "the import ended before it could be held";
    }

    const VantoProcessResult doctor = tool({u"doctor"_s, u"--json"_s});
    EXPECT_FALSE(jsonOf(doctor).contains(u"removedLeftovers"_s)) << doctor.stdoutString().toStdString();
    EXPECT_TRUE(QFileInfo(staging).isDir());
    EXPECT_EQ(tool({u"list"_s}).exitCode, 0); // any other command clears too

    ::kill(pid_t(import.processId()), SIGCONT);
    ASSERT_TRUE(import.waitForFinished(60000));
    EXPECT_EQ(import.exitCode(), 0);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
}

// What a live run has claimed is no orphan, however long it takes; once nobody makes it,
// doctor names it with the command that removes it, and removes nothing itself.
TEST_F(InterruptedRuns, DoctorNeverCallsLiveWorkAnOrphan)
{
    const QString profile = profilesRoot() + u"/Big-0123abcd"_s;
    writeFile(profile + u"/.parvel-profile"_s, "0123ABCD-0000-4000-8000-000000000000");
    writeFile(profile + u"/data.bin"_s, QByteArray(4096, 'd'));
    WorkInProgress::claim(profile);
    const QJsonObject during = jsonOf(tool({u"doctor"_s, u"--json"_s}));
    EXPECT_FALSE(during.contains(u"orphans"_s)) << QJsonDocument(during).toJson().toStdString();

    WorkInProgress::release(profile);
    const VantoProcessResult after = tool({u"doctor"_s});
    EXPECT_TRUE(after.stdoutString().contains(u"[ORPHAN] profile "_s + profile)) << after.stdoutString().toStdString();
    EXPECT_TRUE(after.stdoutString().contains(u"remove with: rm -r -- "_s)) << after.stdoutString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(profile + u"/data.bin"_s));
}

// A run killed after naming a shortcut folder but before making it: its claim reaches only an
// empty folder, so a folder of the same name that holds something (the user's, or another
// run's) stays.
TEST_F(InterruptedRuns, AFolderNamedBeforeItWasMadeIsRemovedOnlyWhileEmpty)
{
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 pid = ended.processId() > 0 ? ended.processId() : 999999;
    const QString mine = output + u"/Mine.app"_s;
    const QString left = output + u"/Left.app"_s;
    writeFile(mine + u"/Contents/Info.plist"_s, "kept");
    QDir().mkpath(left);
    QDir().mkpath(WorkInProgress::claimsFolder());
    for (const QString &path : {mine, left})
        writeFile(WorkInProgress::claimsFolder() + u'/' + QFileInfo(path).baseName() + u"-1.claim"_s,
                  QStringLiteral(R"({"path":"%1","pid":%2,"processStartedAt":1,"emptyFolderOnly":true})")
                      .arg(path)
                      .arg(pid)
                      .toUtf8());

    const VantoProcessResult doctor = tool({u"doctor"_s, u"--json"_s});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    EXPECT_TRUE(QFileInfo(mine + u"/Contents/Info.plist"_s).isFile());
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
}

// A delete killed after the record went, where a save also kept the record beside the store:
// the profile stays while that file lies there, and doctor names the file and how to remove
// it; once it is gone, the next run finishes the delete.
TEST_F(InterruptedRuns, DoctorNamesTheKeptFileThatHoldsBackADeletesRemoval)
{
    const VantoProcessResult made = tool({u"create-web"_s, u"https://example.org"_s, u"--name"_s, u"Work"_s,
                                          u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
    const QString profile = jsonOf(made).value(u"created"_s).toArray().first().toObject().value(u"profileDirectoryPath"_s).toString();
    writeFile(profile + u"/thesis.txt"_s, "chapter one");
    const QString root = ParvelPaths::appSupportRoot();
    const QString kept = root + u"/clones.json.set-aside-20260101T000000Z"_s;
    ASSERT_TRUE(QFile::copy(root + u"/clones.json"_s, kept));
    ParvelStore(root).saveClones({});
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    ASSERT_TRUE(ended.waitForFinished());
    writeFile(WorkInProgress::claimsFolder() + u"/deleted-1.claim"_s,
              QStringLiteral(R"({"path":"%1","pid":%2,"processStartedAt":1})").arg(profile).arg(ended.processId()).toUtf8());

    const VantoProcessResult doctor = tool({u"doctor"_s});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    EXPECT_TRUE(doctor.stdoutString().contains(u"  [KEPT] "_s + profile + u" (a deleted clone's; "_s + kept +
                                               u" still names it, so it stays; to let the next run remove it, remove that "
                                               "file with: rm -- "_s + CloneProcessCoordinator::shellQuote(kept) + u")\n"_s))
        << doctor.stdoutString().toStdString();
    const QJsonArray held = jsonOf(tool({u"doctor"_s, u"--json"_s})).value(u"heldRemovals"_s).toArray();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().toObject().value(u"keptFile"_s).toString(), kept);
    EXPECT_EQ(FileTesting::readFile(profile + u"/thesis.txt"_s), "chapter one");

    ASSERT_TRUE(QFile::remove(kept));
    EXPECT_EQ(tool({u"list"_s}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
}

// Creations of a desktop entry's clone killed at random moments: the bundle made for the entry
// is built aside under a claim, so nothing half-made stays in "Desktop Applications"; the
// bundle goes with the last clone that runs it.
TEST_F(InterruptedRuns, DesktopEntryBundlesLeaveNoStagingAndGoWithTheirLastClone)
{
    const DesktopEntries entries(home.path());
    const QString program = writeLauncher(home.filePath(u"opt/viewer/viewer"_s));
    const QString entry = entries.write(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + " %U\n");
    const QStringList create{u"create"_s, u"viewer.desktop"_s, u"--output"_s, output, u"--no-dock"_s};

    const qint64 span = std::max<qint64>(runKilledAfter(create, 60000), 20);
    const QString folder = ParvelPaths::desktopEntryBundlesFolder();
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    for (int round = 0; round < 10; ++round) {
        // A changed entry makes the next creation build the bundle again.
        entries.write(u"viewer.desktop"_s,
                      "Name=Viewer\nComment=" + QByteArray::number(round) + "\nExec=" + program.toUtf8() + " %U\n");
        runKilledAfter(create, int(random.bounded(quint32(span * 11 / 10))));
    }
    ASSERT_EQ(tool({u"doctor"_s}).exitCode, 0);
    EXPECT_EQ(QDir(folder).entryList({u".staging-*"_s}, QDir::AllEntries | QDir::Hidden), QStringList());
    const QString bundle = ParvelPaths::desktopEntryBundle(entry);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(bundle).fileName()});

    // Kept while a clone runs it; removed with the last one.
    const QList<CloneInstance> clones = stored();
    ASSERT_FALSE(clones.isEmpty());
    for (qsizetype i = 0; i < clones.size(); ++i) {
        EXPECT_TRUE(QFileInfo(bundle).isDir()) << i;
        ASSERT_EQ(tool({u"delete"_s, Json::formatUuid(clones.at(i).id)}).exitCode, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(bundle));
}

} // namespace CliTesting
