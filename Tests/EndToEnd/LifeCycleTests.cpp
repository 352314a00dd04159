/*
 * Drives the built parvel-cli through whole clone life cycles and compares its output with what is
 * found in the store, on disk, on the dock and in the process table. The fixture gives each test
 * its own home and three layers for running commands: run() reports, ok() also insists on success,
 * and okJson() parses. When a test ends, the fixture stops the clones still in the store. The
 * first test is one chain from creation to deletion, the second races launches of a web clone, and
 * the third damages a shortcut and repairs it. Waits that involve the local web server have to go
 * through whileServing(), or its pages are not answered.
 */
#include "EndToEndTesting.h"

#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FixtureApps.h"
#include "Support/LocalHttpServer.h"
#include "Support/QtPrinters.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"
#include "Support/TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
namespace EndToEnd {

namespace {

// Waits while the test's own event loop runs, so the local web server answers meanwhile.
template <class Condition>
bool whileServing(Condition condition, int rounds = 3000)
{
    // Bounded by rounds, not by a clock. Each round sleeps 10 ms and spends up to about 10 ms on
    // events, so 3000 rounds last at least 30 seconds, plus whatever the condition itself costs,
    // which is a whole process when it runs parvel-cli.
    for (int i = 0; i < rounds; ++i) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    // One more look after the last round, so a condition that came true during the final sleep
    // still counts.
    return condition();
}

struct LifeCycle : ::testing::Test {
    // Declared first because the two members below are initialised from it. It is also destroyed
    // last, so the home still exists while the destructor stops clones.
    TempHome home;
    QString records = home.filePath(u"launches"_s);
    // Goes along with every command that run() starts, so that a fixture application launched by
    // the command learns where to record its start.
    QMap<QString, QString> environment{{QString::fromLatin1(FixtureApps::recordFolderVariable), records}};

    LifeCycle()
    {
        // The launchers parvel-cli starts inherit these: the web engine's sandbox cannot run as
        // root (CI does) and there is no GPU.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    // Runs after a failed ASSERT too, since the fixture is destroyed either way. The clones come
    // straight from the store and the results are ignored: stopping one that no longer runs is no
    // failure here.
    ~LifeCycle() override
    {
        // Whatever a failed step left running goes with the test.
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            run({u"stop"_s, clone.id.toString(QUuid::WithoutBraces), u"--force"_s});
    }

    // Passes no judgement, which makes it the one to use for commands that are expected to fail or
    // to write to standard error.
    VantoProcessResult run(const QStringList &arguments) const
    {
        return TestPrograms::run(u"parvel-cli"_s, arguments, environment);
    }
    // Runs a command that must succeed and returns its standard output.
    QString ok(const QStringList &arguments) const
    {
        // The checks are EXPECTs because a fatal assertion needs a function returning void; after
        // a failure the caller goes on with whatever output there was. Anything on standard error
        // counts as a failure, even with exit code 0.
        const VantoProcessResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << result.stderrString().toStdString();
        EXPECT_TRUE(result.stderrString().isEmpty()) << result.stderrString().toStdString();
        return result.stdoutString();
    }
    QJsonObject okJson(QStringList arguments) const
    {
        // The list is taken by value so that the flag can be appended. Output that is not a JSON
        // object comes back as an empty object, not as an error.
        arguments.append(u"--json"_s);
        return QJsonDocument::fromJson(ok(arguments).toUtf8()).object();
    }
    // The clone's row of `list --json`.
    QJsonObject listed(const QUuid &id) const
    {
        // Compares parsed ids, so braces or letter case in the printed id make no difference.
        for (const QJsonValue &row : okJson({u"list"_s}).value(u"clones"_s).toArray())
            if (QUuid(row.toObject().value(u"id"_s).toString()) == id)
                return row.toObject();
        return {};
    }
    static QStringList dockTiles() { return TestDesktop::favorites(); }
};

} // namespace

// The stages build on each other and cannot be reordered freely: the note written before the
// rebuild is the one looked for again after the import, and the later clone counts rest on the
// earlier creations and deletions.
TEST_F(LifeCycle, FromCreationThroughBackupAndRestoreToDeletion)
{
    // Has to live as long as the web clone is used, since the clone's address is this server's.
    LocalHttpServer server;
    server.route(u"/"_s, {200, "text/html", "<html><head><title>Site</title></head><body>x</body></html>"});
    const QString browserApp = FixtureApps::make(home.path(), FixtureApps::chromium(u"Browser"_s));
    const QString notesApp = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    const QString apps = home.filePath(u"Apps"_s);

    // Create: two app clones and a web clone.
    const QJsonObject browserCreate = okJson({u"create"_s, browserApp, u"--name"_s, u"Browser Work"_s, u"--strategy"_s,
                                              u"chromium"_s, u"--no-dock"_s, u"--output"_s, apps});
    EXPECT_EQ(browserCreate.value(u"summary"_s).toString(), u"Created 1 app clone of Browser Work"_s);
    const QJsonObject browser = browserCreate.value(u"created"_s).toArray().first().toObject();
    // No --name here, so the name is expected to come from the source application. This creation
    // is also the one checked through its text output.
    const QString notesText = ok({u"create"_s, notesApp, u"--no-dock"_s, u"--output"_s, apps});
    EXPECT_TRUE(notesText.contains(u"Notes Clone"_s)) << notesText.toStdString();
    const QJsonObject site = okJson({u"create-web"_s, server.baseUrl() + u"/"_s, u"--name"_s, u"Site"_s, u"--no-dock"_s,
                                     u"--output"_s, apps})
                                 .value(u"created"_s).toArray().first().toObject();

    // Reads the store file itself, not the tool's account of it. A damaged file throws and so
    // fails the test.
    const QList<CloneInstance> stored = strictlyDecodedClones();
    ASSERT_EQ(stored.size(), 3);
    QMap<QString, CloneInstance> clones;
    for (const CloneInstance &clone : stored) {
        clones.insert(clone.name, clone);
        EXPECT_TRUE(shortcutIsComplete(clone.shortcutBundlePath)) << clone.name.toStdString();
        EXPECT_TRUE(QFileInfo(clone.profileDirectoryPath).isDir()) << clone.name.toStdString();
        EXPECT_TRUE(QFile::exists(Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath)));
    }
    // QMap sorts its keys, so the expected names are alphabetical whatever the store's order. The
    // assertion is fatal because operator[] would quietly insert an empty clone for a missing name
    // in the lookups below.
    ASSERT_EQ(clones.keys(), (QStringList{u"Browser Work"_s, u"Notes Clone"_s, u"Site"_s}));
    EXPECT_EQ(QUuid(browser.value(u"id"_s).toString()), clones[u"Browser Work"_s].id);
    EXPECT_EQ(site.value(u"kind"_s).toString(), u"webApp"_s);

    // List: every clone stopped, in text and JSON.
    const QStringList lines = ok({u"list"_s}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(u"[STOPPED] "_s)) << line.toStdString();
    const QJsonObject list = okJson({u"list"_s});
    EXPECT_EQ(list.value(u"summary"_s).toString(), u"3 clones, 0 running"_s);
    EXPECT_EQ(ok({u"list"_s, u"--running"_s}), u"No clone is running.\n"_s);

    // Launch all three: the applications start isolated, the web app loads its site.
    for (const QString &name : clones.keys())
        EXPECT_EQ(ok({u"launch"_s, name}), u"Launched "_s + name + u" with isolated profile.\n"_s);
    // Two, not three: the web app is no fixture application and leaves no record. Its start shows
    // in the request for `/` that the server receives.
    const QList<FixtureApps::Launch> started = FixtureApps::waitForLaunches(records, 2);
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(whileServing([&] { return server.targets().contains(u"/"_s); }));
    QStringList userDataArguments;
    for (const FixtureApps::Launch &launch : started)
        userDataArguments += launch.arguments.filter(u"--user-data-dir="_s);
    // The list gathers matching arguments from both launches, so equality with a single entry says
    // two things: the browser got the folder in its own profile, and the plain application got no
    // such argument.
    EXPECT_EQ(userDataArguments, QStringList{u"--user-data-dir="_s + clones[u"Browser Work"_s].profileDirectoryPath + u"/user-data"_s});

    // List: running, each with its process; the live status also measures its memory.
    ASSERT_TRUE(whileServing([&] { return okJson({u"list"_s}).value(u"running"_s).toInt() == 3; }));
    const QStringList running = ok({u"list"_s, u"--running"_s}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(running.size(), 3);
    for (const QString &line : running)
        EXPECT_TRUE(QRegularExpression(u"^\\[RUNNING \\(PID [1-9][0-9]*\\)\\] "_s).match(line).hasMatch()) << line.toStdString();
    // Asks the runtime code inside the test process, as a second opinion on what the command line
    // prints. Results are matched with `stored` by index, so both lists must keep the same order.
    const QList<CloneRuntimeStatus> statuses = CloneProcessCoordinator::runtimeStatuses(stored, ParvelPaths::runtimeRoot());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i].name.toStdString());
        // A row without a pid reads as 0 and a status without one as -1, so two missing values do
        // not pass for a match.
        EXPECT_EQ(listed(stored[i].id).value(u"pid"_s).toInteger(), statuses[i].primaryPID().value_or(-1));
        EXPECT_GT(statuses[i].memoryBytes, 0u);
    }

    // Stop all three.
    for (const QString &name : clones.keys())
        EXPECT_EQ(ok({u"stop"_s, name}), u"Stopped "_s + name + u"\n"_s);
    EXPECT_TRUE(whileServing([&] { return okJson({u"list"_s}).value(u"running"_s).toInt() == 0; }));
    // The list showing nothing running is not taken as proof; the recorded processes themselves
    // have to be gone as well.
    for (const FixtureApps::Launch &launch : started)
        EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(qint32(launch.pid)); }));

    // Rebuild keeps the clone and its data.
    const CloneInstance work = clones[u"Browser Work"_s];
    // Lies inside the profile, so it shows whether the data survives the rebuild and travels
    // through export and import. The folder is created if the launched application did not leave
    // one.
    const QString keepsake = work.profileDirectoryPath + u"/user-data/keepsake.txt"_s;
    QDir().mkpath(QFileInfo(keepsake).path());
    QFile note(keepsake);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly) && note.write("kept") == 4);
    // Closing flushes the note to disk before other processes look at the profile.
    note.close();
    // Damages the shortcut on purpose. The check that follows confirms the damage, so a complete
    // shortcut after the rebuild must be the rebuild's work.
    QFile::remove(work.shortcutBundlePath + u"/Contents/Resources/clone-config.json"_s);
    EXPECT_FALSE(shortcutIsComplete(work.shortcutBundlePath));
    EXPECT_EQ(ok({u"rebuild"_s, u"Browser Work"_s}), u"Rebuilt shortcut for Browser Work → "_s + work.shortcutBundlePath + u"\n"_s);
    EXPECT_TRUE(shortcutIsComplete(work.shortcutBundlePath));
    EXPECT_TRUE(QFile::exists(keepsake));
    EXPECT_EQ(strictlyDecodedClones().size(), 3);

    // Dock: one tile while pinned, none after.
    EXPECT_EQ(ok({u"dock-add"_s, u"Browser Work"_s}), u"Added Browser Work to the Dock\n"_s);
    // Repeating the command is a success with a different message, and the count below shows that
    // it added no second tile. Removing works the same way.
    EXPECT_EQ(ok({u"dock-add"_s, u"Browser Work"_s}), u"Browser Work was already pinned in the Dock\n"_s);
    EXPECT_EQ(dockTiles().size(), 1);
    EXPECT_EQ(ok({u"dock-remove"_s, u"Browser Work"_s}), u"Removed Browser Work from the Dock\n"_s);
    EXPECT_EQ(ok({u"dock-remove"_s, u"Browser Work"_s}), u"Browser Work was not in the Dock\n"_s);
    EXPECT_TRUE(dockTiles().isEmpty());

    // Export, then delete the clone with its data.
    const QString archive = home.filePath(u"Backups/Browser Work.zip"_s);
    QDir().mkpath(QFileInfo(archive).path());
    const QJsonObject exported = okJson({u"export"_s, u"Browser Work"_s, u"--output"_s, archive});
    EXPECT_EQ(exported.value(u"archivePath"_s).toString(), archive);
    // At least the note is in the profile, so one file is the least an export can have copied.
    EXPECT_GE(exported.value(u"copiedFileCount"_s).toInt(), 1);
    EXPECT_EQ(exported.value(u"archiveBytes"_s).toInteger(), QFileInfo(archive).size());
    // With --json the deletion keeps standard error empty, as ok() demands; the text form at the
    // end of this test does not.
    const QJsonObject deleted = okJson({u"delete"_s, u"Browser Work"_s});
    EXPECT_TRUE(deleted.value(u"summary"_s).toString().startsWith(u"Deleted clone Browser Work — freed "_s));
    EXPECT_TRUE(deleted.value(u"profileDataDeleted"_s).toBool());
    EXPECT_FALSE(QFileInfo::exists(work.shortcutBundlePath));
    EXPECT_FALSE(QFileInfo::exists(work.profileDirectoryPath));
    EXPECT_FALSE(QFileInfo::exists(Platform::ApplicationRegistry::entryPath(work.shortcutBundlePath)));
    EXPECT_EQ(strictlyDecodedClones().size(), 2);
    // The deleted name is no longer known, so launching it must fail; run() is used because ok()
    // would report that as an error.
    EXPECT_EQ(run({u"launch"_s, u"Browser Work"_s}).exitCode, 1);

    // Import brings it back as a new clone with its data, and it runs.
    const QJsonObject imported = okJson({u"import"_s, archive, u"--no-dock"_s});
    // The clone in the reply goes through the same decoder as the store's entries, so it has to be
    // a complete record.
    const CloneInstance restored = CloneInstance::fromJson(Json::Reader::of(imported.value(u"clone"_s)));
    EXPECT_EQ(imported.value(u"summary"_s).toString(), u"Imported "_s + restored.name + u" → "_s + restored.shortcutBundlePath);
    EXPECT_EQ(restored.name, u"Browser Work"_s);
    EXPECT_NE(restored.id, work.id);
    EXPECT_TRUE(shortcutIsComplete(restored.shortcutBundlePath));
    // The old profile folder was seen to be gone, so the note can only have come out of the
    // archive.
    EXPECT_TRUE(QFile::exists(restored.profileDirectoryPath + u"/user-data/keepsake.txt"_s));
    EXPECT_EQ(strictlyDecodedClones().size(), 3);
    // Launched by id this time, which covers the second way of naming a clone.
    EXPECT_EQ(ok({u"launch"_s, restored.id.toString(QUuid::WithoutBraces)}), u"Launched Browser Work with isolated profile.\n"_s);
    // The records folder still holds the two launches from before, so the third marks the new one.
    // It is read from the end of the list, and its argument must point into the new profile, not
    // the deleted one.
    const QList<FixtureApps::Launch> again = FixtureApps::waitForLaunches(records, 3);
    ASSERT_EQ(again.size(), 3);
    EXPECT_TRUE(again.last().arguments.contains(u"--user-data-dir="_s + restored.profileDirectoryPath + u"/user-data"_s));
    EXPECT_EQ(ok({u"stop"_s, u"Browser Work"_s}), u"Stopped Browser Work\n"_s);
    EXPECT_TRUE(eventually([&] { return !Platform::isProcessAlive(qint32(again.last().pid)); }));

    // Doctor finds nothing wrong.
    const QJsonObject doctor = okJson({u"doctor"_s});
    // The three are the plain application, the site and the imported browser clone.
    EXPECT_EQ(doctor.value(u"summary"_s).toString(), u"All healthy (3 clones, 0 issues)"_s);
    EXPECT_TRUE(doctor.value(u"launcherFound"_s).toBool());

    // Delete every clone with its data, naming the folder it erases: nothing of them is left.
    for (const CloneInstance &clone : strictlyDecodedClones()) {
        // run(), not ok(), because the text form names the folder it erases on standard error, and
        // that line is itself checked. The loop goes over a list read once beforehand, so deleting
        // clones does not disturb it.
        const VantoProcessResult deleted = run({u"delete"_s, clone.id.toString(QUuid::WithoutBraces)});
        EXPECT_EQ(deleted.exitCode, 0) << deleted.stderrString().toStdString();
        EXPECT_EQ(deleted.stderrString(), u"Erasing the profile data of "_s + clone.name + u" in "_s + clone.profileDirectoryPath + u'\n');
        EXPECT_TRUE(deleted.stdoutString().startsWith(u"Deleted clone "_s + clone.name));
        EXPECT_FALSE(QFileInfo::exists(clone.shortcutBundlePath));
        EXPECT_FALSE(QFileInfo::exists(clone.profileDirectoryPath));
    }
    EXPECT_TRUE(strictlyDecodedClones().isEmpty());
    EXPECT_EQ(ok({u"list"_s}), u"No clones found.\n"_s);
    // Covers the shortcuts created with --output. The imported clone was given no such folder, and
    // its shortcut is checked by its own path in the loop above.
    EXPECT_TRUE(QDir(apps).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

namespace {

// The running launchers of a shortcut (its own executable), each with its descendants: the
// process trees of a web app's copies.
QMap<qint32, QList<qint32>> processTreesOf(const QString &shortcut)
{
    // Canonical paths make the comparison hold through symbolic links. The bundle is dereferenced
    // without a test, so a caller must know that the shortcut opens; the test below asserts that
    // it is complete first.
    const QString launcher = QFileInfo(Platform::Bundle::open(shortcut)->executablePath()).canonicalFilePath();
    // Both passes use this one snapshot, so the parent links belong to a single moment.
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    QMap<qint32, QList<qint32>> trees;
    // A descendant that runs the launcher's own executable gets an entry of its own and so counts
    // as another copy.
    for (const Platform::ProcessInfo &info : table.processes())
        if (QFileInfo(Platform::processExecutable(info.pid)).canonicalFilePath() == launcher)
            trees.insert(info.pid, {});
    // The list serves as its own queue: -1 stands for the launcher, and each pid appended is
    // visited later for its children. If 100 has the children 101 and 102, and 101 has 103, the
    // list grows to 101, 102 and then 103. The launcher is the key and not part of the list.
    // Indexes are used because append() may move the elements.
    for (auto tree = trees.begin(); tree != trees.end(); ++tree)
        for (qsizetype next = -1; next < tree->size(); ++next) {
            const qint32 parent = next < 0 ? tree.key() : tree->at(next);
            for (const Platform::ProcessInfo &info : table.processes())
                if (info.parentPID == parent)
                    tree->append(info.pid);
        }
    return trees;
}

} // namespace

// Ten launches of one web app at once start one copy, on the session bus and without one (where
// no instance channel can tell the launches apart): one launcher whose web engine loads the page
// once, the others bring it forward or find it running; `list` names it running and `stop` ends
// all of it.
TEST_F(LifeCycle, TenLaunchesOfAWebAppAtOnceStartOneCopy)
{
    LocalHttpServer server;
    server.route(u"/"_s, {200, "text/html", "<html><head><title>Site</title></head><body>x</body></html>"});
    const QJsonObject site = okJson({u"create-web"_s, server.baseUrl() + u"/"_s, u"--name"_s, u"Site"_s, u"--no-dock"_s,
                                     u"--output"_s, home.filePath(u"Apps"_s)})
                                 .value(u"created"_s).toArray().first().toObject();
    const QUuid id(site.value(u"id"_s).toString());
    const QString shortcut = site.value(u"shortcutBundlePath"_s).toString();
    ASSERT_TRUE(shortcutIsComplete(shortcut));

    for (const bool sessionBus : {true, false}) {
        SCOPED_TRACE(sessionBus ? "on the session bus" : "without a session bus");
        // The server goes on collecting requests over both rounds, so each round counts from where
        // it began.
        const qsizetype pagesBefore = server.targets().count(u"/"_s);
        // The system environment already holds the web engine settings that the fixture put there
        // with qputenv(). Only the variable naming the session bus is taken out in the second
        // round.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!sessionBus)
            environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        // QProcess can be neither copied nor moved, hence the pointers. They also end with the
        // round, so the second starts with ten new processes.
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < 10; ++i) {
            launches.push_back(std::make_unique<QProcess>());
            launches.back()->setProcessEnvironment(environment);
            // start() does not wait for the command to finish, so the ten launches overlap; run()
            // would have made them follow one another.
            launches.back()->start(TestPrograms::path(u"parvel-cli"_s), {u"launch"_s, u"Site"_s});
        }
        // The server answers while they run.
        ASSERT_TRUE(whileServing([&] {
            return std::all_of(launches.cbegin(), launches.cend(), [](const auto &launch) { return launch->state() == QProcess::NotRunning; });
        }));
        // The page may be requested after the launch commands have returned, so it gets a wait of
        // its own.
        ASSERT_TRUE(whileServing([&] { return server.targets().count(u"/"_s) > pagesBefore; }));
        // Launches that found the clone running end on their own; a moment more for a second
        // copy to show itself by its page.
        ASSERT_TRUE(whileServing([&] { return processTreesOf(shortcut).size() == 1; }));
        // The condition never holds, so this is a plain pause of 100 rounds, a second or more, in
        // which the server keeps answering.
        whileServing([] { return false; }, 100);
        const QMap<qint32, QList<qint32>> trees = processTreesOf(shortcut);
        // Fatal, since firstKey() and first() below need an entry. The trees are read again after
        // the pause, so a copy that started late is counted.
        ASSERT_EQ(trees.size(), 1) << trees.size() << " copies run";
        const qint32 launcher = trees.firstKey();
        // Remembered before the stop: once the launcher has ended, its children are no longer
        // linked to it and could not be found through the tree.
        const QList<qint32> engine = trees.first();
        EXPECT_FALSE(engine.isEmpty()) << "the web engine runs no process of its own";
        // Exactly one more than before the round, so ten launches have loaded the page once.
        EXPECT_EQ(server.targets().count(u"/"_s), pagesBefore + 1) << server.targets().join(u' ').toStdString();

        // Each says it launched the clone or found it running (perhaps by a launch still deciding).
        for (const auto &launch : launches) {
            EXPECT_EQ(launch->exitCode(), 0) << launch->readAllStandardError().toStdString();
            const QString said = QString::fromUtf8(launch->readAllStandardOutput());
            EXPECT_TRUE(said == u"Launched Site with isolated profile.\n"_s || said.startsWith(u"Site is already running (PID "_s))
                << said.toStdString();
        }
        const QJsonObject row = listed(id);
        EXPECT_TRUE(row.value(u"isRunning"_s).toBool()) << QJsonDocument(row).toJson().toStdString();
        // The pid that the tool reports must be the launcher found independently in the process
        // table.
        EXPECT_EQ(row.value(u"pid"_s).toInteger(), launcher);

        EXPECT_EQ(ok({u"stop"_s, u"Site"_s}), u"Stopped Site\n"_s);
        EXPECT_TRUE(whileServing([&] {
            // An empty tree shows only that no launcher is left; the remembered pids show that the
            // engine's processes have ended too.
            return processTreesOf(shortcut).isEmpty() &&
                   std::none_of(engine.cbegin(), engine.cend(), [](qint32 pid) { return Platform::isProcessAlive(pid); });
        }));
        EXPECT_FALSE(listed(id).value(u"isRunning"_s).toBool());
    }
}

TEST_F(LifeCycle, DoctorFindsAMissingLauncherModuleThatRebuildRestores)
{
    const QString apps = home.filePath(u"Apps"_s);
    // This clone is created but not launched: the test is about the files in its shortcut.
    const QJsonObject site = okJson({u"create-web"_s, u"https://example.org/"_s, u"--name"_s, u"Site"_s, u"--no-dock"_s,
                                     u"--output"_s, apps})
                                 .value(u"created"_s).toArray().first().toObject();
    const QString module = site.value(u"shortcutBundlePath"_s).toString() + u"/Contents/MacOS/libparvel-webapp.so"_s;
    // A successful removal also shows that creation had put the module there.
    ASSERT_TRUE(QFile::remove(module));

    const QJsonObject doctor = okJson({u"doctor"_s});
    EXPECT_EQ(doctor.value(u"summary"_s).toString(), u"1 issue across 1 clone"_s);
    // The whole array is compared, so there must be exactly one issue with exactly these fields,
    // and a change to the wording of the message has to be made here as well. The order of the
    // keys in the object does not matter.
    EXPECT_EQ(doctor.value(u"issues"_s).toArray(),
              (QJsonArray{QJsonObject{{u"cloneName"_s, u"Site"_s},
                                      {u"message"_s, u"The launcher's module libparvel-webapp.so is missing from the "
                                                     "shortcut; run Rebuild Shortcut to restore it."_s},
                                      {u"severity"_s, u"warning"_s}}}));

    // The returned text is not needed; ok() itself checks that the rebuild succeeded without
    // anything on standard error.
    ok({u"rebuild"_s, u"Site"_s});
    EXPECT_TRUE(QFileInfo(module).isFile());
    EXPECT_EQ(okJson({u"doctor"_s}).value(u"summary"_s).toString(), u"All healthy (1 clone, 0 issues)"_s);
}

} // namespace EndToEnd
