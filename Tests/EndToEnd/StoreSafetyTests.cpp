#include "EndToEndTesting.h"

#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QJsonArray>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

using namespace Qt::StringLiterals;
using namespace EndToEnd;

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
        create.waitForFinished();
        ASSERT_NO_THROW(strictlyDecodedClones()) << "round " << round;
    }
    EXPECT_GT(killedWhileRunning, 0);

    const QList<CloneInstance> clones = strictlyDecodedClones();
    const QJsonObject doctor = jsonOf(cli({u"doctor"_s, u"--json"_s}));
    QStringList reported;
    for (const QJsonValue &issue : doctor.value(u"issues"_s).toArray())
        reported.append(issue.toObject().value(u"cloneName"_s).toString());
    for (const CloneInstance &clone : clones)
        EXPECT_TRUE(shortcutIsComplete(clone.shortcutBundlePath) || reported.contains(clone.name))
            << clone.name.toStdString() << " lists a half-built shortcut that doctor does not report";
    EXPECT_EQ(doctor.value(u"cloneCount"_s).toInt(), clones.size());
}

// Two commands that create clones at the same time: each builds its own shortcut, whatever
// the store keeps. The store files have no lock between processes, so the last writer wins
// and one command's record can be replaced by the other's list; this test records how often.
TEST(StoreSafety, TwoCreatesAtOnceLoseNeitherShortcut)
{
    TempHome home;
    const QString first = FixtureApps::make(home.path(), FixtureApps::plain(u"First"_s));
    const QString second = FixtureApps::make(home.path(), FixtureApps::plain(u"Second"_s));
    int storeKeptBoth = 0;
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        QProcess a, b;
        a.start(TestPrograms::path(u"parvel-cli"_s), {u"create"_s, first, u"--no-dock"_s, u"--json"_s});
        b.start(TestPrograms::path(u"parvel-cli"_s), {u"create"_s, second, u"--no-dock"_s, u"--json"_s});
        ASSERT_TRUE(a.waitForFinished(60000) && b.waitForFinished(60000));
        ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
        ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

        QStringList created;
        for (QProcess *process : {&a, &b}) {
            const QJsonArray clones = QJsonDocument::fromJson(process->readAllStandardOutput()).object().value(u"created"_s).toArray();
            ASSERT_EQ(clones.size(), 1);
            const QString bundle = clones.first().toObject().value(u"shortcutBundlePath"_s).toString();
            EXPECT_TRUE(shortcutIsComplete(bundle)) << bundle.toStdString();
            created.append(clones.first().toObject().value(u"id"_s).toString());
        }
        EXPECT_NE(created.at(0), created.at(1));

        QStringList stored;
        for (const CloneInstance &clone : strictlyDecodedClones())
            stored.append(Json::formatUuid(clone.id));
        EXPECT_TRUE(stored.contains(created.at(0)) || stored.contains(created.at(1)));
        if (stored.contains(created.at(0)) && stored.contains(created.at(1)))
            ++storeKeptBoth;
    }
    RecordProperty("storeKeptBothRecords", storeKeptBoth);
    RecordProperty("rounds", rounds);
    std::printf("store kept both new records in %d of %d rounds\n", storeKeptBoth, rounds);
}
