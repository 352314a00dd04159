/*
 * Runs several `parvel-cli` processes against one temporary home and checks what interrupted or
 * simultaneous writes leave in the clone store. One test kills creates partway, one starts ten
 * creates together over ten rounds, and one mixes deletes with creates. Each reads the store back
 * with `strictlyDecodedClones` and compares it with what the commands reported: exit codes,
 * printed ids or the doctor's issues. The home is set up before the first command, since the store
 * in it is the state that the processes share.
 */
#include "EndToEndTesting.h"

#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;
namespace EndToEnd {

// `parvel-cli create` killed at any moment leaves a store that decodes, and every clone the
// store lists has a finished shortcut, or doctor reports it.
TEST(StoreSafety, CreateKilledAtRandomMomentsLeavesADecodableStoreOfFinishedShortcuts)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::chromium(u"Browser"_s));
    std::mt19937 random(std::random_device{}());
    // A whole create of two clones takes a few hundred milliseconds here; kill within that.
    std::uniform_int_distribution<int> delay(0, 700);
    int killedWhileRunning = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess create;
        create.start(TestPrograms::path(u"parvel-cli"_s),
                     {u"create"_s, app, u"--count"_s, u"2"_s, u"--no-dock"_s, u"--name"_s, u"Round %1"_s.arg(round)});
        ASSERT_TRUE(create.waitForStarted());
        QThread::msleep(ulong(delay(random)));
        if (create.state() == QProcess::Running) {
            ::kill(pid_t(create.processId()), SIGKILL);
            ++killedWhileRunning;
        }
        // The create has ended, killed or not, before the store is read, so the decode below does
        // not race the process of its own round.
        create.waitForFinished();
        // Checked in every round, so a failure names the round that left the store undecodable and
        // the next create starts from a store that decoded.
        ASSERT_NO_THROW(strictlyDecodedClones()) << "round " << round;
    }
    EXPECT_GT(killedWhileRunning, 0);

    const QList<CloneInstance> clones = strictlyDecodedClones();
    const QJsonObject doctor = jsonOf(cli({u"doctor"_s, u"--json"_s}));
    QStringList reported;
    // An issue that names no clone adds an empty string, which matches no clone of this test, as
    // their names begin with "Round".
    for (const QJsonValue &issue : doctor.value(u"issues"_s).toArray())
        reported.append(issue.toObject().value(u"cloneName"_s).toString());
    for (const CloneInstance &clone : clones)
        EXPECT_TRUE(shortcutIsComplete(clone.shortcutBundlePath) || reported.contains(clone.name))
            << clone.name.toStdString() << " lists a half-built shortcut that doctor does not report";
    // The doctor must count the same records as the strict decode: a record it passed over could
    // be a half-built one that it never reported.
    EXPECT_EQ(doctor.value(u"cloneCount"_s).toInt(), clones.size());
}

namespace {

// Starts parvel-cli with each argument list at once and waits for all of them.
void runAtOnce(const QList<QStringList> &runs, std::vector<std::unique_ptr<QProcess>> &processes)
{
    for (const QStringList &arguments : runs) {
        // A QProcess can be neither copied nor moved, so the vector holds pointers. The caller
        // owns them and reads exit codes and output after the wait.
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(TestPrograms::path(u"parvel-cli"_s), arguments);
    }
    // Waiting in turn still lets the runs overlap, as all were started above. The two minutes
    // count anew for each wait.
    for (const auto &process : processes)
        ASSERT_TRUE(process->waitForFinished(120000));
}

// The ids in the order of the store, as the text that `delete` takes on the command line.
QStringList storedIDs()
{
    QStringList ids;
    for (const CloneInstance &clone : strictlyDecodedClones())
        ids.append(Json::formatUuid(clone.id));
    return ids;
}

} // namespace

// Commands that write the store at the same moment apply their changes one after the other:
// every record of every command is kept, each naming its own finished shortcut.
TEST(StoreSafety, TenCreatesAtOnceKeepEveryRecord)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    constexpr int rounds = 10;
    constexpr int creates = 10;
    int roundsKeepingAll = 0;
    for (int round = 0; round < rounds; ++round) {
        QList<QStringList> runs;
        // Names differ across rounds and creates: round 2 with i = 7 gives "R2 N7".
        for (int i = 0; i < creates; ++i)
            runs.append({u"create"_s, app, u"--no-dock"_s, u"--json"_s, u"--name"_s, u"R%1 N%2"_s.arg(round).arg(i)});
        std::vector<std::unique_ptr<QProcess>> processes;
        runAtOnce(runs, processes);
        QStringList created;
        for (const auto &process : processes) {
            ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            // The exit code is checked first because this takes the first entry of `created`, and
            // `first()` needs an array that is not empty.
            const QJsonObject clone =
                QJsonDocument::fromJson(process->readAllStandardOutput()).object().value(u"created"_s).toArray().first().toObject();
            created.append(clone.value(u"id"_s).toString());
        }
        // Declared outside the macro, whose statement has a scope of its own, so that the list can
        // be used below.
        QList<CloneInstance> stored;
        ASSERT_NO_THROW(stored = strictlyDecodedClones()) << "round " << round;
        int kept = 0;
        for (const CloneInstance &clone : stored) {
            // Clones of earlier rounds are still stored: after the round numbered 3 there are 40
            // records, of which only the 10 just created count here.
            if (!created.contains(Json::formatUuid(clone.id)))
                continue;
            ++kept;
            EXPECT_TRUE(shortcutIsComplete(clone.shortcutBundlePath)) << clone.shortcutBundlePath.toStdString();
        }
        EXPECT_EQ(kept, creates) << "round " << round;
        roundsKeepingAll += kept == creates;
    }
    // The rounds look only at their own ids. The total of 100 shows that no later round dropped or
    // doubled an earlier round's records.
    EXPECT_EQ(strictlyDecodedClones().size(), rounds * creates);
    std::printf("the store kept all %d new records in %d of %d rounds\n", creates, roundsKeepingAll, rounds);
}

// A delete that races creates never brings its record back, and no create is lost to it.
TEST(StoreSafety, DeletesRacingCreatesBringNothingBack)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    for (const char *name : {"Old A", "Old B", "Old C"})
        ASSERT_EQ(cli({u"create"_s, app, u"--no-dock"_s, u"--name"_s, QString::fromLatin1(name)}).exitCode, 0);
    const QStringList old = storedIDs();
    // The race below takes entries 0 to 2, so it needs all three ids.
    ASSERT_EQ(old.size(), 3);

    std::vector<std::unique_ptr<QProcess>> processes;
    // Processes start in list order, so each delete starts right beside a create.
    runAtOnce({{u"delete"_s, old.at(0)}, {u"create"_s, app, u"--no-dock"_s, u"--name"_s, u"New A"_s},
               {u"delete"_s, old.at(1)}, {u"create"_s, app, u"--no-dock"_s, u"--name"_s, u"New B"_s},
               {u"delete"_s, old.at(2)}, {u"create"_s, app, u"--no-dock"_s, u"--name"_s, u"New C"_s}},
              processes);
    for (const auto &process : processes)
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();

    QStringList names;
    for (const CloneInstance &clone : strictlyDecodedClones())
        names.append(clone.name);
    // Which create writes first is left to chance, so the names are sorted before the comparison.
    names.sort();
    // One comparison covers both failures: an "Old" name would be a deleted record brought back,
    // and a missing "New" name a lost create.
    EXPECT_EQ(names, (QStringList{u"New A"_s, u"New B"_s, u"New C"_s}));
    std::printf("after 3 deletes racing 3 creates the store holds %lld records: %s\n", qlonglong(names.size()),
                qPrintable(names.join(u", "_s)));
}

} // namespace EndToEnd
