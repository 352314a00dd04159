/*
 * Damages the clone manifest by hand and checks through the command-line tool that the damage is
 * reported and no readable clone is lost. Each test writes a manifest, runs list on it, then runs
 * create-web, which loads the store and saves it again, and last looks at the saved records and at
 * the files kept beside the manifest. Reports go to standard error for list and to standard output
 * for doctor. The store under the temporary home is the state these steps share, so their order
 * matters.
 */
#include "CliTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CliTesting {

namespace {

// Members are initialised in the order they are declared, so home must stay first: the tool, the
// launcher and the store root are set up after it and build on it.
struct DamagedStore : ::testing::Test {
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    QString root = ParvelPaths::appSupportRoot();

    // The same index gives the same id and paths on each call, so a test can ask for clone(2)
    // again to find its folder. The id text has room for one digit, so index must stay within 0 to
    // 9.
    CloneInstance clone(int index) const
    {
        CloneInstance c;
        c.id = QUuid(u"00000000-0000-4000-8000-00000000000%1"_s.arg(index));
        c.name = u"Clone %1"_s.arg(index);
        c.profileDirectoryPath = home.filePath(u"ParvelData/clone-%1"_s.arg(index));
        c.shortcutBundlePath = home.filePath(u"Applications/Parvel Apps/Clone %1.app"_s.arg(index));
        return c;
    }
    // Five clones with the record at 2 replaced; returns that record's bytes.
    QByteArray writeStore(const QJsonObject &third) const
    {
        // The array is joined by hand, not encoded whole, so that the exact bytes of the damaged
        // record are known and can be compared with the side file later.
        QByteArray file = "[";
        QByteArray bad;
        for (int i = 0; i < 5; ++i) {
            const QByteArray record = Json::encodePretty(i == 2 ? third : clone(i).toJson(), 1);
            if (i == 2)
                bad = record;
            file += (i == 0 ? "\n  " : ",\n  ") + record;
        }
        QDir().mkpath(root);
        Platform::writeFileAtomically(ParvelPaths::clonesManifestPath(), file + "\n]");
        return bad;
    }
    // Stands for any command that changes the store. The new clone goes to the front, so records
    // that were there move down by one.
    VantoProcessResult createWeb() const
    {
        return run(cli, {u"create-web"_s, u"example.com"_s, u"--output"_s, home.filePath(u"Out"_s), u"--no-dock"_s});
    }
    QStringList listed() const
    {
        QStringList lines = run(cli, {u"list"_s}).stdoutString().split(u'\n', Qt::SkipEmptyParts);
        return lines;
    }
    // Matches names such as clones.json.set-aside-1 for the tag ".set-aside-"; returns bare file
    // names, without the folder.
    QStringList keptFiles(const char *tag) const
    {
        return QDir(root).entryList({u"clones.json"_s + QLatin1String(tag) + u'*'}, QDir::Files);
    }
};

} // namespace

TEST_F(DamagedStore, AMistypedRecordIsNamedSetAsideAndCostsNoOtherClone)
{
    QJsonObject mistyped = clone(2).toJson();
    mistyped.insert(u"launchCount"_s, u"many"_s);
    const QByteArray bad = writeStore(mistyped);

    const VantoProcessResult list = run(cli, {u"list"_s});
    EXPECT_EQ(list.exitCode, 0);
    // Five records less the damaged one leave four rows.
    EXPECT_EQ(list.stdoutString().count(u"[STOPPED]"_s), 4) << list.stdoutString().toStdString();
    EXPECT_FALSE(list.stdoutString().contains(u"Clone 2"_s));
    EXPECT_TRUE(list.stderrString().contains(u"\"Clone 2\""_s)) << list.stderrString().toStdString();
    EXPECT_TRUE(list.stderrString().contains(u"launchCount"_s));
    EXPECT_TRUE(list.stderrString().contains(ParvelPaths::clonesManifestPath()));
    // The JSON document keeps its form; the note goes to standard error.
    const VantoProcessResult json = run(cli, {u"list"_s, u"--json"_s});
    EXPECT_EQ(jsonOf(json).value(u"count"_s).toInt(), 4);
    EXPECT_TRUE(json.stderrString().contains(u"launchCount"_s));

    ASSERT_EQ(createWeb().exitCode, 0);
    const QList<CloneInstance> stored = ParvelStore(root).loadClones();
    // Four readable records plus the new web clone make five; the damaged one is no longer in the
    // manifest.
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[0].name, u"Web App"_s);
    const QStringList aside = keptFiles(".set-aside-");
    ASSERT_EQ(aside.size(), 1);
    QFile kept(root + u'/' + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The side file is itself a JSON array, holding the record byte for byte, wrong value
    // included, so it can be repaired by hand.
    EXPECT_EQ(kept.readAll(), "[\n  " + bad + "\n]\n");

    // Listed and doctored afterwards, the side file is named; doctor counts it, and the
    // set-aside clone's profile is still that clone's, no orphan.
    EXPECT_TRUE(run(cli, {u"list"_s}).stderrString().contains(aside[0]));
    // Gives the set-aside clone a profile folder with its id in the marker file and some data.
    // With its record gone from the manifest, doctor could take this folder for an orphan.
    QDir().mkpath(clone(2).profileDirectoryPath);
    Platform::writeFileAtomically(clone(2).profileDirectoryPath + u'/' + QLatin1String(CloneProcessCoordinator::profileMarkerFilename),
                                  Json::formatUuid(clone(2).id).toUtf8());
    Platform::writeFileAtomically(clone(2).profileDirectoryPath + u"/data"_s, QByteArray(5000, 'x'));
    const VantoProcessResult doctor = run(cli, {u"doctor"_s});
    EXPECT_TRUE(doctor.stdoutString().contains(u"[STORE] "_s)) << doctor.stdoutString().toStdString();
    EXPECT_TRUE(doctor.stdoutString().contains(aside[0]));
    EXPECT_FALSE(doctor.stdoutString().contains(u"[ORPHAN]"_s)) << doctor.stdoutString().toStdString();
    const QJsonObject report = jsonOf(run(cli, {u"doctor"_s, u"--json"_s}));
    EXPECT_FALSE(report.contains(u"orphans"_s));
    EXPECT_TRUE(QFileInfo::exists(clone(2).profileDirectoryPath + u"/data"_s));
    EXPECT_EQ(report.value(u"storeProblems"_s).toArray().size(), 1);
}

TEST_F(DamagedStore, ARepeatedIdIsListedWithANewIdThatACreateKeeps)
{
    // The twin shares the id and both paths of clone 0 and differs in name alone.
    QJsonObject repeated = clone(0).toJson();
    repeated.insert(u"name"_s, u"Twin"_s);
    writeStore(repeated);

    const VantoProcessResult list = run(cli, {u"list"_s, u"--json"_s});
    const QJsonArray rows = jsonOf(list).value(u"clones"_s).toArray();
    ASSERT_EQ(rows.size(), 5);
    const QString twinId = rows[2].toObject().value(u"id"_s).toString();
    EXPECT_NE(twinId, Json::formatUuid(clone(0).id));
    EXPECT_TRUE(list.stderrString().contains(twinId)) << list.stderrString().toStdString();

    ASSERT_EQ(createWeb().exitCode, 0);
    const QList<CloneInstance> stored = ParvelStore(root).loadClones();
    ASSERT_EQ(stored.size(), 6);
    // Six records now: the web clone at 0, clone 0 at 1, clone 1 at 2 and the twin at 3. The id
    // that list printed in an earlier run must be the one stored.
    EXPECT_EQ(Json::formatUuid(stored[3].id), twinId);
    // Two clones with one profile folder would share their data, so the twin gets a folder of its
    // own too.
    EXPECT_NE(stored[3].profileDirectoryPath, stored[1].profileDirectoryPath);
    EXPECT_TRUE(run(cli, {u"list"_s}).stderrString().isEmpty());
    EXPECT_TRUE(keptFiles(".set-aside-").isEmpty());
}

// A file that cannot be read at all is kept aside, as before, but never silently.
TEST_F(DamagedStore, AnUnreadableFileIsNamedBeforeAndAfterItIsKeptAside)
{
    QDir().mkpath(root);
    // The text stops in the middle of the first record, so no single record can be saved from it.
    Platform::writeFileAtomically(ParvelPaths::clonesManifestPath(), "[{\"id\": ");
    const VantoProcessResult before = run(cli, {u"list"_s});
    EXPECT_EQ(before.stdoutString(), u"No clones found.\n"_s);
    EXPECT_TRUE(before.stderrString().contains(ParvelPaths::clonesManifestPath() + u" could not be read"_s))
        << before.stderrString().toStdString();

    ASSERT_EQ(createWeb().exitCode, 0);
    const QStringList kept = keptFiles(".corrupt-");
    ASSERT_EQ(kept.size(), 1);
    // The new manifest is readable, yet list still names the old file, so the loss stays visible.
    EXPECT_TRUE(run(cli, {u"list"_s}).stderrString().contains(root + u'/' + kept[0]));
    const VantoProcessResult doctor = run(cli, {u"doctor"_s});
    EXPECT_TRUE(doctor.stdoutString().contains(u"[STORE] "_s));
    EXPECT_TRUE(doctor.stdoutString().contains(kept[0]));
}

} // namespace CliTesting
