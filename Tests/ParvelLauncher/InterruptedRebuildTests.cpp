/*
 * Kills parvel-cli with SIGKILL partway through rebuilds, migrations, creates and deletes, then
 * checks that the store, the shortcut bundles and the profile data still agree. Most tests first
 * time one whole run, then draw kill moments at random from that span, so the kills follow the
 * speed of the machine. The migration test that needs a kill in one exact gap polls the stored
 * record instead. State passes between the test process and the tool only through files: tests
 * read and edit records through ParvelStore while no tool run is under way, except for that
 * polling. Later tool runs, a doctor, a list or a launch, come before the final checks, because
 * they may finish or clear what a kill left.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/Leftovers.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace LauncherTesting {

namespace {

// parvel-cli with the arguments, killed (SIGKILL) after `delayMs` unless it ends first;
// whether it was killed.
bool cliKilledAfter(const QStringList &arguments, int delayMs, qint64 *elapsed = nullptr)
{
    // The child inherits this process's environment and gets no launch record folder, unlike runs
    // made through KilledRuns::cli.
    QProcess process;
    process.setProgram(TestPrograms::path(QStringLiteral("parvel-cli")));
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The clock starts before the process does, so the elapsed time includes start-up, while
    // `delayMs` counts only from the moment the process has started.
    QElapsedTimer clock;
    clock.start();
    process.start();
    EXPECT_TRUE(process.waitForStarted());
    // The answer is settled here, before the signal goes out. A delay of 0 is allowed and kills
    // the tool about as soon as it has started.
    const bool killed = !process.waitForFinished(delayMs);
    if (killed) {
        ::kill(pid_t(process.processId()), SIGKILL);
        // Waiting again reaps the killed process, so it is gone before the caller looks at the
        // files or starts the next run.
        EXPECT_TRUE(process.waitForFinished(60000));
    } else {
        // A run that was left to finish must also succeed, so a caller that ignores the result
        // still notices a failing command.
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString();
    }
    // Filled in for killed runs too, where it is only the time until the kill. Callers take it as
    // a span only when the result is false.
    if (elapsed)
        *elapsed = clock.elapsed();
    return killed;
}

bool rebuildKilledAfter(const QString &cloneID, int delayMs, qint64 *elapsed = nullptr)
{
    return cliKilledAfter({QStringLiteral("rebuild"), cloneID}, delayMs, elapsed);
}

// A temporary home with a small fixture application, the tool run with launches recorded.
struct KilledRuns : ::testing::Test {
    // Members are initialised in the order they are declared: `home` must come first because the
    // application and both folders are placed in it, and `seed` must come before `random`.
    TempHome home;
    QString app = FixtureApps::make(home.path(), FixtureApps::plain(QStringLiteral("Notes")));
    QString records = home.filePath(QStringLiteral("launches"));
    QString output = home.filePath(QStringLiteral("Out"));
    // Kept beside the generator so that a test can print it in its trace. Setting the traced value
    // here repeats the draws, although the delays still scale with the measured span.
    quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random{seed};

    // Runs the tool to its end, for the steps that are not meant to be killed, and hands it the
    // folder in which the fixture application records its launches.
    VantoProcessResult cli(const QStringList &arguments) const
    {
        return TestPrograms::run(QStringLiteral("parvel-cli"), arguments,
                                 {{QString::fromLatin1(FixtureApps::recordFolderVariable), records}});
    }
    // Reads the records afresh from disk at each call, so it shows what the last tool run stored.
    // Lists taken earlier go stale as soon as the tool runs again.
    static QList<CloneInstance> stored() { return ParvelStore(ParvelPaths::appSupportRoot()).loadClones(); }
    QStringList create(int count) const
    {
        return {QStringLiteral("create"), app, QStringLiteral("--name"), QStringLiteral("Notes"), QStringLiteral("--count"),
                QString::number(count), QStringLiteral("--no-dock"), QStringLiteral("--output"), output};
    }
    // A moment within the run's span, a little past its end at most.
    int momentWithin(qint64 span) { return int(random.bounded(quint32(std::max<qint64>(span, 20) * 11 / 10))); }

    // Launches the clone and stops it again; the HOME it was given, empty when it did not start.
    QString launchedHome(const CloneInstance &clone)
    {
        const QString id = Json::formatUuid(clone.id);
        // Records pile up over a test, so the new one is found by count: with 2 present, 3 are
        // waited for and the last is taken. If there are still 2, the clone did not start and the
        // result is empty.
        const qsizetype before = FixtureApps::launches(records).size();
        const VantoProcessResult launch = cli({QStringLiteral("launch"), id});
        EXPECT_EQ(launch.exitCode, 0) << clone.name.toStdString() << ": " << launch.stderrString().toStdString();
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, before + 1);
        if (launches.size() <= before)
            return {};
        const FixtureApps::Launch &last = launches.last();
        // Shows that the record belongs to this clone and not to another one launched earlier in
        // the same test.
        EXPECT_EQ(last.environment.value(QStringLiteral("PARVEL_ID")), id);
        EXPECT_EQ(cli({QStringLiteral("stop"), id}).exitCode, 0);
        // The process must be gone before returning, because callers go on to move, rebuild or
        // write into the profile it was using.
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(last.pid)); }));
        return last.environment.value(QStringLiteral("HOME"));
    }
    // The leading :: is required: inside the class this member hides the free function of the same
    // name.
    void expectOnlyListedLeft() const { ::expectOnlyListedLeft(output); }
};

} // namespace

// An in-place clone of a 96 MB application, its rebuild killed at random moments of its
// run: the clone keeps one whole shortcut at its own path, never moves to "Name (2)", doctor
// leaves nothing unlisted, and the clone still starts.
TEST(InterruptedRebuilds, AKilledRebuildLeavesTheLastWholeShortcutAndNothingElse)
{
    TempHome home;
    FixtureApps::Recipe recipe = FixtureApps::plain(QStringLiteral("Heavy"));
    const QString app = FixtureApps::make(home.path(), recipe);
    // 24 files of 4 MiB make the 96 MB. They must exist before the create below, which copies the
    // application into the clone.
    for (int i = 0; i < 24; ++i)
        FileTesting::writeFile(app + QStringLiteral("/Contents/Resources/blob%1.bin").arg(i),
                               QByteArray(4 * 1024 * 1024, char('a' + i)));
    const QString records = home.filePath(QStringLiteral("launches"));
    const QMap<QString, QString> environment{{QString::fromLatin1(FixtureApps::recordFolderVariable), records}};
    const auto cli = [&](const QStringList &arguments) {
        return TestPrograms::run(QStringLiteral("parvel-cli"), arguments, environment);
    };
    const QString output = home.filePath(QStringLiteral("Out"));
    const VantoProcessResult made = cli({QStringLiteral("create"), app, QStringLiteral("--name"), QStringLiteral("Heavy"),
                                         QStringLiteral("--no-dock"), QStringLiteral("--output"), output,
                                         QStringLiteral("--json")});
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
    // A snapshot from before the kills. Its shortcut path is later compared with the stored one to
    // show that the clone never moved.
    const CloneInstance clone =
        CloneInstance::fromJson(Json::Reader::of(jsonOf(made).value(QStringLiteral("created")).toArray().first()));
    // The blob check at the end looks inside the shortcut bundle, which only makes sense when the
    // bundle is itself a copy of the application.
    ASSERT_TRUE(CloneBundleBuilder::shouldUseUnifiedInPlaceBundle(clone));
    const QString id = Json::formatUuid(clone.id);

    qint64 span = 0;
    // One rebuild left to finish gives the first span. If it takes more than two minutes the test
    // stops here, since there would be no span to draw from.
    ASSERT_FALSE(rebuildKilledAfter(id, 120000, &span));
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int killed = 0;
    for (int round = 0; round < 20; ++round) {
        // With a span of 1000 ms the bound is 1100, giving delays from 0 to 1099 ms, so roughly
        // one in eleven falls past the end. Spans under 20 ms count as 20, giving 0 to 21 ms.
        const int delay = int(random.bounded(quint32(std::max<qint64>(span, 20) * 11 / 10)));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        // The span is the quickest whole run seen: one measured while the machine was busy
        // would draw most moments after the end of the runs that follow.
        qint64 elapsed = 0;
        // The span can only shrink. If it was 2000 ms and a run finishes in 1500 ms, later delays
        // stay below 1650 ms instead of 2200 ms.
        if (rebuildKilledAfter(id, delay, &elapsed))
            ++killed;
        else
            span = std::min(span, elapsed);
    }
    // Guards the test itself: if fewer than half of the 20 rebuilds were really interrupted, the
    // checks below would prove little.
    EXPECT_GE(killed, 10) << "a rebuild of " << span << " ms was seldom caught";

    // Doctor has to run before the folder checks below, which describe the state after it and not
    // the state straight after the last kill.
    const VantoProcessResult doctor = cli({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    EXPECT_EQ(jsonOf(doctor).value(QStringLiteral("issues")).toArray(), QJsonArray());
    const QList<CloneInstance> stored = ParvelStore(ParvelPaths::appSupportRoot()).loadClones();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().shortcutBundlePath, clone.shortcutBundlePath);
    // Hidden and System bring dot files and broken links into the listing, so a leftover under
    // such a name fails the comparison as well.
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Heavy.app")});
    EXPECT_TRUE(CloneBundleBuilder::isShortcutOf(clone.shortcutBundlePath, clone.id));
    // blob23 is the last of the 24 files written above. A missing file has size 0 here, so an
    // absent copy fails just as a shortened one does.
    EXPECT_EQ(QFileInfo(clone.shortcutBundlePath + QStringLiteral("/Contents/Resources/blob23.bin")).size(),
              4 * 1024 * 1024);
    // No claim on unfinished work may outlive the runs. A claims folder that does not exist lists
    // as empty and passes too.
    EXPECT_EQ(QDir(WorkInProgress::claimsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());

    const VantoProcessResult launch = cli({QStringLiteral("launch"), id});
    ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, 1);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches.first().environment.value(QStringLiteral("PARVEL_ID")), id);
    EXPECT_EQ(cli({QStringLiteral("stop"), id}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(launches.first().pid)); }));
}

// Migrations of three clones with data killed at random moments: after each, every clone's
// record names the folder that holds its data, and after all of them each clone, rebuilt and
// launched, finds its files in its HOME.
TEST_F(KilledRuns, AKilledMigrationLeavesEveryCloneWhollyWhereItWasOrWhollyMoved)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    const VantoProcessResult made = cli(create(3));
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
    // Where each clone's HOME lies in its profile folder, and a file of its own there.
    QMap<QUuid, QString> homeInProfile;
    for (const CloneInstance &clone : stored()) {
        const QString launched = launchedHome(clone);
        // The HOME has to lie inside the profile folder. Otherwise the relative path stored next
        // would climb out of it and would not follow the profile when it moves.
        ASSERT_TRUE(launched.startsWith(clone.profileDirectoryPath)) << launched.toStdString();
        homeInProfile.insert(clone.id, QDir(clone.profileDirectoryPath).relativeFilePath(launched));
        // Each file holds its own clone's id, so two profiles swapped by a migration would be
        // noticed, not just a lost one. The notes are bulk only; no later check reads them.
        FileTesting::writeFile(launched + QStringLiteral("/thesis.txt"), Json::formatUuid(clone.id).toUtf8());
        for (int i = 0; i < 40; ++i)
            FileTesting::writeFile(launched + QStringLiteral("/notes/%1.txt").arg(i), QByteArray(2048, 'n'));
    }
    // Joins the profile path from the current record with the HOME path remembered relative to it,
    // so the check holds whether the clone was moved or stayed.
    const auto expectDataWhereRecorded = [&] {
        for (const CloneInstance &clone : stored()) {
            const QString thesis =
                QDir(clone.profileDirectoryPath).filePath(homeInProfile.value(clone.id) + QStringLiteral("/thesis.txt"));
            EXPECT_EQ(FileTesting::readFile(thesis), Json::formatUuid(clone.id).toUtf8()) << thesis.toStdString();
        }
    };
    // Puts every clone's profile back into the protected folder, under a new name each round.
    const auto protectAll = [](int round) {
        ParvelStore store(ParvelPaths::appSupportRoot());
        store.updateClones([round](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones) {
                // A killed migration may have left this profile where it was. It is then already
                // in the state the round needs and keeps its name.
                if (ParvelPaths::isInsideProtectedAppSupport(clone.profileDirectoryPath))
                    continue;
                // In round 3 a folder named abc becomes r3-abc. The round number keeps the rename
                // from running into a folder of an earlier round.
                const QString protectedPath = ParvelPaths::legacyAppSupportProfilesRoot() + QStringLiteral("/r%1-").arg(round) +
                                              QFileInfo(clone.profileDirectoryPath).fileName();
                QDir().mkpath(ParvelPaths::legacyAppSupportProfilesRoot());
                // The folder moves first and the record follows. If the rename fails, the
                // assertion leaves only this inner function, and the record still names the place
                // where the data is.
                ASSERT_TRUE(QDir().rename(clone.profileDirectoryPath, protectedPath));
                clone.profileDirectoryPath = protectedPath;
            }
        }, VantoLanguage::en);
    };

    protectAll(0);
    qint64 span = 0;
    // Times a migration that really has three profiles to move, which is why protectAll(0) comes
    // before it.
    ASSERT_FALSE(cliKilledAfter({QStringLiteral("migrate-profiles")}, 120000, &span));
    expectDataWhereRecorded();
    for (int round = 1; round <= 10; ++round) {
        protectAll(round);
        const int delay = momentWithin(span);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        cliKilledAfter({QStringLiteral("migrate-profiles")}, delay);
        // The tool must still be able to read its records after the kill. Because this run comes
        // before the data check, the check sees what the next ordinary command leaves behind.
        EXPECT_EQ(cli({QStringLiteral("list")}).exitCode, 0);
        expectDataWhereRecorded();
    }

    const VantoProcessResult doctor = cli({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    // The key itself must be absent; an empty list under it would fail.
    EXPECT_FALSE(jsonOf(doctor).contains(QStringLiteral("orphans"))) << doctor.stdoutString().toStdString();
    expectDataWhereRecorded();
    for (const CloneInstance &clone : stored()) {
        SCOPED_TRACE(clone.name.toStdString());
        // Rebuilding first makes the launch below use a shortcut built from the record as it now
        // stands.
        EXPECT_EQ(cli({QStringLiteral("rebuild"), Json::formatUuid(clone.id)}).exitCode, 0);
        const QString launched = launchedHome(clone);
        EXPECT_EQ(FileTesting::readFile(launched + QStringLiteral("/thesis.txt")), Json::formatUuid(clone.id).toUtf8());
    }
}

// A migration killed right after it stored the moved record, while it built the shortcut again
// (an in-place copy of 96 MB, so there is time to catch it): the shortcut still names the old
// folder. Doctor finds and repairs that, and so does the next launch, which starts the clone on
// the folder its data is in.
TEST_F(KilledRuns, AMigrationKilledBeforeTheShortcutWasBuiltIsFinishedByTheNextRun)
{
    for (int i = 0; i < 24; ++i)
        FileTesting::writeFile(app + QStringLiteral("/Contents/Resources/blob%1.bin").arg(i), QByteArray(4 * 1024 * 1024, char('a' + i)));
    ASSERT_EQ(cli(create(1)).exitCode, 0);
    const CloneInstance made = stored().first();
    ASSERT_TRUE(CloneBundleBuilder::shouldUseUnifiedInPlaceBundle(made));
    // The clone is launched once just to learn where its HOME lies in the profile. The relative
    // form stays valid through the moves that follow.
    const QString homeInProfile = QDir(made.profileDirectoryPath).relativeFilePath(launchedHome(made));
    FileTesting::writeFile(made.profileDirectoryPath + u'/' + homeInProfile + QStringLiteral("/thesis.txt"), "chapter one");
    // Reads which profile folder the built shortcut will use, as opposed to the one in the record.
    // A config without the key gives an empty string, which killedBetween counts as different.
    const auto configuredProfile = [](const CloneInstance &clone) {
        return Json::parse(FileTesting::readFile(clone.shortcutBundlePath + QStringLiteral("/Contents/Resources/clone-config.json")))
            .toObject()
            .value(QStringLiteral("profileDirectoryPath"))
            .toString();
    };
    // Moves the profile into the protected folder; runs migrate-profiles and kills it once the
    // moved record is stored. Whether the kill came before the shortcut named the new folder.
    const auto killedBetween = [&](int round) {
        ParvelStore store(ParvelPaths::appSupportRoot());
        store.updateClones([round](QList<CloneInstance> &clones) {
            CloneInstance &clone = clones.first();
            // Each round has its own folder name, such as k0 or k1, so the rename never meets the
            // folder of an earlier round.
            const QString protectedPath = ParvelPaths::legacyAppSupportProfilesRoot() + QStringLiteral("/k%1").arg(round);
            QDir().mkpath(ParvelPaths::legacyAppSupportProfilesRoot());
            ASSERT_TRUE(QDir().rename(clone.profileDirectoryPath, protectedPath));
            clone.profileDirectoryPath = protectedPath;
        }, VantoLanguage::en);
        // Makes the shortcut name the protected folder before the migration starts. Only then does
        // a difference between shortcut and record afterwards show that the migration was cut off
        // between its two steps.
        EXPECT_EQ(cli({QStringLiteral("rebuild"), Json::formatUuid(made.id)}).exitCode, 0);
        QProcess migrate;
        migrate.setProgram(TestPrograms::path(QStringLiteral("parvel-cli")));
        migrate.setArguments({QStringLiteral("migrate-profiles")});
        // Nothing would read the output while the loop below polls, so it goes to the null device,
        // where it cannot fill a pipe and stall the tool.
        migrate.setStandardOutputFile(QProcess::nullDevice());
        migrate.setStandardErrorFile(QProcess::nullDevice());
        migrate.start();
        EXPECT_TRUE(migrate.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // Waits for the stored path to leave the protected folder, which is the sign that the
        // moved record was written. The short sleep matters because the gap before the shortcut is
        // done is brief; the 60 second limit stops a stuck run from hanging the test.
        while (migrate.state() == QProcess::Running && clock.elapsed() < 60000 &&
               ParvelPaths::isInsideProtectedAppSupport(stored().first().profileDirectoryPath))
            QThread::usleep(200);
        ::kill(pid_t(migrate.processId()), SIGKILL);
        EXPECT_TRUE(migrate.waitForFinished(60000));
        const CloneInstance clone = stored().first();
        // Both halves are needed. A record still in the protected folder means the kill came too
        // early; a shortcut that already names the recorded folder means it came too late. Either
        // gives false and the caller tries another round.
        return !ParvelPaths::isInsideProtectedAppSupport(clone.profileDirectoryPath) &&
               configuredProfile(clone) != clone.profileDirectoryPath;
    };
    const auto expectStartsOnItsData = [&] {
        // The launch comes before the comparison below, since in the second half of the test it is
        // the launch that has to repair the shortcut. The record is then read again for the same
        // reason.
        EXPECT_EQ(FileTesting::readFile(launchedHome(stored().first()) + QStringLiteral("/thesis.txt")), "chapter one");
        const CloneInstance clone = stored().first();
        EXPECT_EQ(configuredProfile(clone), clone.profileDirectoryPath);
    };

    // Hitting the gap depends on timing, so up to five rounds are tried. `round` keeps the number
    // of the one that succeeded.
    int round = 0;
    while (round < 5 && !killedBetween(round))
        ++round;
    ASSERT_LT(round, 5) << "no kill landed between the stored record and the shortcut";
    const VantoProcessResult doctor = cli({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    // There is one clone, so exactly one repair is expected. Doctor must run before any launch
    // here, or the launch could have made the repair already.
    EXPECT_EQ(jsonOf(doctor).value(QStringLiteral("repairedShortcuts")).toArray().size(), 1) << doctor.stdoutString().toStdString();
    expectStartsOnItsData();

    // Second half, without doctor: the launch alone must mend the shortcut. Counting up first
    // avoids reusing a folder name; after a success in round 2, rounds 3 to 9 remain.
    while (++round < 10 && !killedBetween(round)) {
    }
    ASSERT_LT(round, 10) << "no kill landed between the stored record and the shortcut";
    expectStartsOnItsData();
    expectOnlyListedLeft();
}

// Batch creations and deletes killed at random moments: afterwards nothing is left that no
// record names, and every listed clone starts.
TEST_F(KilledRuns, KilledBatchCreatesAndDeletesLeaveOnlyListedClonesThatStart)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Some weight, so a kill can land inside a copy.
    for (int i = 0; i < 3; ++i)
        FileTesting::writeFile(app + QStringLiteral("/Contents/Resources/blob%1.bin").arg(i), QByteArray(1024 * 1024, char('a' + i)));
    qint64 createSpan = 0;
    // The timed run also leaves three whole clones, so the rounds below work beside existing ones.
    ASSERT_FALSE(cliKilledAfter(create(3), 120000, &createSpan));
    for (int round = 0; round < 20; ++round) {
        const int delay = momentWithin(createSpan);
        SCOPED_TRACE("create round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        // The result is ignored on purpose: a batch that finished before its delay is as valid a
        // state as a killed one. Nothing is deleted between rounds, so the list can grow by up to
        // three each time.
        cliKilledAfter(create(3), delay);
    }
    EXPECT_EQ(cli({QStringLiteral("doctor")}).exitCode, 0);
    expectOnlyListedLeft();

    // Profiles with some files, so a kill can land inside an erase.
    const auto withData = [](const CloneInstance &clone) {
        for (int i = 0; i < 100; ++i)
            FileTesting::writeFile(clone.profileDirectoryPath + QStringLiteral("/data/%1.bin").arg(i), QByteArray(4096, 'd'));
    };
    QList<CloneInstance> clones = stored();
    ASSERT_FALSE(clones.isEmpty());
    // The timed delete gets the same 100 files as the deletes in the rounds, so its span fits
    // them.
    withData(clones.first());
    qint64 deleteSpan = 0;
    ASSERT_FALSE(cliKilledAfter({QStringLiteral("delete"), Json::formatUuid(clones.first().id)}, 120000, &deleteSpan));
    for (int round = 0; round < 20; ++round) {
        // Read again each round, because a killed delete may or may not have removed its record.
        // If it stayed, the same clone can be first again and is simply deleted once more.
        clones = stored();
        // The deletes can use up the list, and taking the first of an empty list is not allowed,
        // so a new batch is created and read back.
        if (clones.isEmpty()) {
            ASSERT_EQ(cli(create(3)).exitCode, 0);
            clones = stored();
        }
        withData(clones.first());
        const int delay = momentWithin(deleteSpan);
        SCOPED_TRACE("delete round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        cliKilledAfter({QStringLiteral("delete"), Json::formatUuid(clones.first().id)}, delay);
    }

    const VantoProcessResult doctor = cli({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    EXPECT_FALSE(jsonOf(doctor).contains(QStringLiteral("orphans"))) << doctor.stdoutString().toStdString();
    expectOnlyListedLeft();
    for (const CloneInstance &clone : stored()) {
        SCOPED_TRACE(clone.name.toStdString());
        // The recorded path must hold a shortcut carrying this clone's own id; a bundle that
        // merely exists there is not enough.
        EXPECT_TRUE(CloneBundleBuilder::isShortcutOf(clone.shortcutBundlePath, clone.id));
        EXPECT_FALSE(launchedHome(clone).isEmpty());
    }
}

// Rebuilds of a renamed clone killed at random moments: the clone keeps the one bundle its
// record names, whole, and the other goes with the next run.
TEST_F(KilledRuns, AKilledRenameLeavesOneBundleTheRecordNames)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int i = 0; i < 3; ++i)
        FileTesting::writeFile(app + QStringLiteral("/Contents/Resources/blob%1.bin").arg(i), QByteArray(1024 * 1024, char('a' + i)));
    ASSERT_EQ(cli(create(1)).exitCode, 0);
    const QUuid id = stored().first().id;
    // Changes only the name in the record and leaves `shortcutBundlePath` alone. Bringing the
    // bundle into line is left to the rebuild that follows.
    const auto rename = [id](const QString &name) {
        ParvelStore(ParvelPaths::appSupportRoot()).updateClones([&](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                if (clone.id == id)
                    clone.name = name;
        }, VantoLanguage::en);
    };
    // The timed rebuild includes a rename, as those in the rounds do, so that its span is
    // comparable.
    rename(QStringLiteral("Renamed"));
    qint64 span = 0;
    ASSERT_FALSE(cliKilledAfter({QStringLiteral("rebuild"), Json::formatUuid(id)}, 120000, &span));
    for (int round = 0; round < 10; ++round) {
        // A new name each time, Renamed 0 to Renamed 9, gives each rebuild a rename to carry out
        // even if the one before it finished.
        rename(QStringLiteral("Renamed %1").arg(round));
        const int delay = momentWithin(span);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        cliKilledAfter({QStringLiteral("rebuild"), Json::formatUuid(id)}, delay);
        // This is the next run that clears the other bundle, so it has to come between the kill
        // and the check for leftovers.
        EXPECT_EQ(cli({QStringLiteral("list")}).exitCode, 0);
        expectOnlyListedLeft();
        // The path is taken from the record as it is now, since the kill may have left it at
        // either the old or the new bundle.
        EXPECT_TRUE(CloneBundleBuilder::isShortcutOf(stored().first().shortcutBundlePath, id));
    }
    EXPECT_FALSE(launchedHome(stored().first()).isEmpty());
}

} // namespace LauncherTesting
