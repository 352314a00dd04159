#include "LauncherTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace LauncherTesting {

namespace {

QJsonArray storedRecords()
{
    QFile file(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

void writeRecords(const QJsonArray &records)
{
    Platform::writeFileAtomically(ParvelPaths::appSupportRoot() + u"/clones.json"_s, Json::encodePretty(records));
}

// A claim as a run killed while it made `path` leaves it.
void leaveClaimOfEndedRun(const QString &path)
{
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    ASSERT_TRUE(ended.waitForFinished());
    QDir().mkpath(WorkInProgress::claimsFolder());
    QFile claim(WorkInProgress::claimsFolder() + u"/Left-1.claim"_s);
    ASSERT_TRUE(claim.open(QIODevice::WriteOnly));
    claim.write(QStringLiteral(R"({"path":"%1","pid":%2,"processStartedAt":1})").arg(path).arg(ended.processId()).toUtf8());
}

// A temporary home with a small fixture application and the tool run with launches recorded.
struct ToolHome {
    TempHome home;
    QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    QString records = home.filePath(u"launches"_s);

    VantoProcessResult cli(const QStringList &arguments) const
    {
        return TestPrograms::run(u"parvel-cli"_s, arguments,
                                 {{QString::fromLatin1(FixtureApps::recordFolderVariable), records}});
    }
    // The record of a clone of the application made by the tool; empty when that failed.
    QJsonObject created(const QString &name) const
    {
        const VantoProcessResult made =
            cli({u"create"_s, app, u"--name"_s, name, u"--no-dock"_s, u"--output"_s, home.filePath(u"Apps"_s)});
        EXPECT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
        const QJsonArray stored = storedRecords();
        return made.exitCode == 0 && !stored.isEmpty() ? stored.last().toObject() : QJsonObject();
    }
};

} // namespace

// Hand-edited records: one without an id, one repeating another's id and one whose
// dockEffects is no object, all naming the shortcut of the clone they were copied from, and
// a claim of a killed run naming the last one's profile. Each is listed, launched on its own
// shortcut and profile, and deleted by name; no profile a record names goes on the way.
TEST(ListedRecords, ClonesOfDamagedRecordsAreListedLaunchedOnTheirOwnAndDeleted)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    const QString records = home.filePath(u"launches"_s);
    const QMap<QString, QString> environment{{QString::fromLatin1(FixtureApps::recordFolderVariable), records}};
    const auto cli = [&](const QStringList &arguments) { return TestPrograms::run(u"parvel-cli"_s, arguments, environment); };

    const VantoProcessResult create = cli({u"create"_s, app, u"--name"_s, u"Notes One"_s, u"--no-dock"_s, u"--output"_s,
                                           home.filePath(u"Apps"_s), u"--json"_s});
    ASSERT_EQ(create.exitCode, 0) << create.stderrString().toStdString();
    const QJsonObject first = storedRecords().at(0).toObject();
    const QString profiles = QFileInfo(first.value(u"profileDirectoryPath"_s).toString()).path();

    QJsonObject repeated = first;
    repeated.insert(u"name"_s, u"Notes Copy"_s);
    QJsonObject withoutID = first;
    withoutID.remove(u"id"_s);
    withoutID.insert(u"name"_s, u"Notes Lost"_s);
    withoutID.insert(u"profileDirectoryPath"_s, profiles + u"/lost"_s);
    QJsonObject badOption = first;
    badOption.insert(u"id"_s, u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
    badOption.insert(u"name"_s, u"Notes Dock"_s);
    badOption.insert(u"profileDirectoryPath"_s, profiles + u"/dock"_s);
    badOption.insert(u"dockEffects"_s, 5);
    writeRecords({first, repeated, withoutID, badOption});
    const QString kept = profiles + u"/dock/Home/thesis.txt"_s;
    ASSERT_NO_THROW(Platform::writeFileAtomically(kept, "chapter one"));
    ASSERT_NO_THROW(Platform::writeFileAtomically(profiles + u"/dock/.parvel-profile"_s, badOption.value(u"id"_s).toString().toUtf8()));
    leaveClaimOfEndedRun(profiles + u"/dock"_s);

    const VantoProcessResult list = cli({u"list"_s, u"--json"_s});
    ASSERT_EQ(list.exitCode, 0) << list.stderrString().toStdString();
    QStringList ids;
    for (const QJsonValue &clone : jsonOf(list).value(u"clones"_s).toArray())
        ids.append(clone.toObject().value(u"id"_s).toString());
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), 4);
    EXPECT_TRUE(QFileInfo::exists(kept)) << "the claim's roll-back took a listed clone's profile";
    // The same ids at the next read, until a save stores them.
    EXPECT_EQ(jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray().at(2).toObject().value(u"id"_s).toString(),
              ids.at(2));

    const QStringList names{u"Notes One"_s, u"Notes Copy"_s, u"Notes Lost"_s, u"Notes Dock"_s};
    QSet<QString> homes;
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const VantoProcessResult launch = cli({u"launch"_s, names[i]});
        ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
        const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, i + 1);
        ASSERT_EQ(launches.size(), i + 1);
        const FixtureApps::Launch &started = launches.last();
        EXPECT_EQ(started.environment.value(u"PARVEL_ID"_s), ids[i]);
        homes.insert(started.environment.value(u"HOME"_s));
        if (i == 3) {
            EXPECT_TRUE(launch.stderrString().contains(u"dockEffects"_s)) << launch.stderrString().toStdString();
        }
        const VantoProcessResult stop = cli({u"stop"_s, ids[i]});
        EXPECT_EQ(stop.exitCode, 0) << stop.stderrString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(started.pid)); }));
    }
    EXPECT_EQ(homes.size(), 4);
    EXPECT_TRUE(homes.contains(profiles + u"/dock/Home"_s));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // Each launched on a shortcut of its own, which the store now names.
    QSet<QString> shortcuts;
    for (const QJsonValue &record : storedRecords())
        shortcuts.insert(record.toObject().value(u"shortcutBundlePath"_s).toString());
    EXPECT_EQ(shortcuts.size(), 4);
    // The option that did not read is kept in the file as it was.
    EXPECT_EQ(storedRecords().at(3).toObject().value(u"dockEffects"_s), QJsonValue(5));

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const VantoProcessResult removed = cli({u"delete"_s, name, u"--keep-data"_s});
        EXPECT_EQ(removed.exitCode, 0) << removed.stderrString().toStdString();
    }
    EXPECT_TRUE(storedRecords().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// Two records with one id: the second is read with an id of its own and still names the first
// one's shortcut until it is launched or rebuilt. Only the clone that was launched runs; once
// the other is launched too, both run, each with its own process.
TEST(ListedRecords, ARenumberedCloneNeverCountsTheOthersProcesses)
{
    const ToolHome tool;
    const auto cli = [&tool](const QStringList &arguments) { return tool.cli(arguments); };
    const QJsonObject first = tool.created(u"Notes One"_s);
    ASSERT_FALSE(first.isEmpty());
    QJsonObject twin = first;
    twin.insert(u"name"_s, u"Notes Twin"_s);
    writeRecords({first, twin});
    const auto running = [&] {
        QMap<QString, qint64> pids;
        for (const QJsonValue &clone : jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray())
            if (clone.toObject().value(u"isRunning"_s).toBool())
                pids.insert(clone.toObject().value(u"name"_s).toString(), clone.toObject().value(u"pid"_s).toInteger());
        return pids;
    };

    // A process of the shared shortcut that carries no identity (one the desktop started from
    // the bundle) is the clone's the shortcut names.
    const QString resident = first.value(u"shortcutBundlePath"_s).toString() + u"/Contents/MacOS/resident"_s;
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, resident));
    BackgroundProcess sleeper(resident, {u"60"_s});
    ASSERT_TRUE(sleeper.start());
    EXPECT_TRUE(waitUntil([&] { return running().size() == 1; })) << cli({u"list"_s}).stdoutString().toStdString();
    EXPECT_EQ(running().keys(), QStringList{u"Notes One"_s});
    sleeper.signal(SIGKILL);
    ASSERT_TRUE(sleeper.waitForExit());
    QFile::remove(resident);

    const VantoProcessResult launch = cli({u"launch"_s, u"Notes One"_s});
    ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
    ASSERT_EQ(FixtureApps::waitForLaunches(tool.records, 1).size(), 1);
    EXPECT_EQ(running().keys(), QStringList{u"Notes One"_s});

    const VantoProcessResult other = cli({u"launch"_s, u"Notes Twin"_s});
    ASSERT_EQ(other.exitCode, 0) << other.stderrString().toStdString();
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(tool.records, 2);
    ASSERT_EQ(launches.size(), 2);
    const QMap<QString, qint64> both = running();
    EXPECT_EQ(both.keys(), (QStringList{u"Notes One"_s, u"Notes Twin"_s}));
    EXPECT_NE(both.value(u"Notes One"_s), both.value(u"Notes Twin"_s));
    for (const QString &name : {u"Notes One"_s, u"Notes Twin"_s})
        EXPECT_EQ(cli({u"stop"_s, name}).exitCode, 0);
    for (const FixtureApps::Launch &started : launches)
        EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(started.pid)); }));
}

// A record that lost its id keeps the profile whose marker carries the id it had, which no
// record holds any more: the clone takes it over, so it launches on its own data, is renamed
// and rebuilt, and is deleted with its data.
TEST(ListedRecords, ACloneThatLostItsIdKeepsItsProfile)
{
    const ToolHome tool;
    const auto cli = [&tool](const QStringList &arguments) { return tool.cli(arguments); };
    QJsonObject record = tool.created(u"Thesis"_s);
    ASSERT_FALSE(record.isEmpty());
    const QString profile = record.value(u"profileDirectoryPath"_s).toString();
    const QString thesis = profile + u"/Home/thesis.txt"_s;
    ASSERT_NO_THROW(Platform::writeFileAtomically(thesis, "chapter one"));
    ASSERT_NO_THROW(Platform::writeFileAtomically(profile + u"/.parvel-profile"_s, record.value(u"id"_s).toString().toUtf8()));
    record.remove(u"id"_s);
    writeRecords({record});

    const QJsonArray listed = jsonOf(cli({u"list"_s, u"--json"_s})).value(u"clones"_s).toArray();
    ASSERT_EQ(listed.size(), 1);
    const QString id = listed.at(0).toObject().value(u"id"_s).toString();

    const VantoProcessResult launch = cli({u"launch"_s, u"Thesis"_s});
    ASSERT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
    EXPECT_TRUE(launch.stderrString().contains(u"Thesis took over its profile folder "_s + profile)) << launch.stderrString().toStdString();
    const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(tool.records, 1);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches.first().environment.value(u"PARVEL_ID"_s), id);
    const QString launchedHome = launches.first().environment.value(u"HOME"_s);
    EXPECT_EQ(launchedHome, profile + u"/Home"_s);
    EXPECT_TRUE(QFileInfo::exists(launchedHome + u"/thesis.txt"_s));
    EXPECT_EQ(cli({u"stop"_s, id}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return !Platform::isProcessAlive(qint32(launches.first().pid)); }));

    // Renamed in the store, rebuilt under its new name: still the same clone.
    QJsonObject renamed = storedRecords().at(0).toObject();
    EXPECT_EQ(renamed.value(u"id"_s).toString(), id) << "the id made for it is stored by the first save";
    renamed.insert(u"name"_s, u"Thesis Final"_s);
    writeRecords({renamed});
    const VantoProcessResult rebuilt = cli({u"rebuild"_s, id});
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.stderrString().toStdString();
    EXPECT_TRUE(storedRecords().at(0).toObject().value(u"shortcutBundlePath"_s).toString().endsWith(u"/Thesis Final.app"_s));

    const VantoProcessResult removed = cli({u"delete"_s, u"Thesis Final"_s});
    EXPECT_EQ(removed.exitCode, 0) << removed.stderrString().toStdString();
    EXPECT_TRUE(storedRecords().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
}

// A value option takes the next word whatever it looks like; one without a value is a usage
// error before anything is done.
TEST(ListedRecords, AnOptionsValueIsTheNextWordAndAMissingOneIsAUsageError)
{
    TempHome home;
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    const auto cli = [&](const QStringList &arguments) { return TestPrograms::run(u"parvel-cli"_s, arguments); };
    const VantoProcessResult create = cli({u"create"_s, app, u"--no-dock"_s, u"--output"_s, home.filePath(u"Apps"_s),
                                           u"--name"_s, u"--erase-on-exit"_s});
    ASSERT_EQ(create.exitCode, 0) << create.stderrString().toStdString();
    const QJsonObject stored = storedRecords().at(0).toObject();
    EXPECT_EQ(stored.value(u"name"_s).toString(), u"--erase-on-exit"_s);
    EXPECT_FALSE(stored.value(u"eraseDataOnExit"_s).toBool());
    EXPECT_TRUE(create.stdoutString().startsWith(u"Created: --erase-on-exit"_s)) << create.stdoutString().toStdString();

    // A value option the command does not take is an unknown option (OptionChecks).
    for (const QStringList &arguments : {QStringList{u"create"_s, app, u"--name"_s}, QStringList{u"migrate-profiles"_s, u"--dest"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const VantoProcessResult result = cli(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.stderrString().startsWith(u"Error: The option "_s + arguments.last() + u" of "_s + arguments.first() +
                                                     u" needs a value. Usage: parvel-cli "_s + arguments.first()))
            << result.stderrString().toStdString();
        EXPECT_TRUE(result.stdoutString().isEmpty());
    }
    EXPECT_EQ(storedRecords().size(), 1);
}

} // namespace LauncherTesting
