#include "StudioTesting.h"

#include "Platform/Formats/Json.h"
#include "Support/Leftovers.h"
#include "Support/Programs.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

constexpr const char *operationVariable = "PARVEL_TEST_STUDIO_OPERATION";

// Studios killed (SIGKILL) at random moments of a batch create, a delete and a rename, and
// what the command line makes of what they left. The studio is this test program running
// one operation of the model (KilledStudioOperation.DISABLED_Run) on the same home.
struct KilledStudio : ::testing::Test {
    PrivateSessionBus bus;
    TempHome home;
    QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Notes"_s));
    QString output = home.filePath(u"Out"_s);
    QString records = home.filePath(u"launches"_s);
    quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random{seed};

    VantoProcessResult cli(const QStringList &arguments) const
    {
        return TestPrograms::run(u"parvel-cli"_s, arguments, {{QString::fromLatin1(FixtureApps::recordFolderVariable), records}});
    }
    static QList<CloneInstance> stored() { return ParvelStore(ParvelPaths::appSupportRoot()).loadClones(); }

    // The studio doing the operation, killed after `delayMs` unless it ends first; how long it ran.
    qint64 studioKilledAfter(const QStringList &operation, int delayMs) const
    {
        QProcess studio;
        studio.setProgram(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath());
        studio.setArguments({u"--gtest_filter=KilledStudioOperation.DISABLED_Run"_s, u"--gtest_also_run_disabled_tests"_s});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(operationVariable), operation.join(u'\n'));
        studio.setProcessEnvironment(environment);
        studio.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        studio.start();
        EXPECT_TRUE(studio.waitForStarted());
        if (studio.waitForFinished(delayMs)) {
            EXPECT_EQ(studio.exitCode(), 0) << operation.join(u' ').toStdString() << ": " << studio.readAll().toStdString();
        } else {
            ::kill(pid_t(studio.processId()), SIGKILL);
            EXPECT_TRUE(studio.waitForFinished(60000));
        }
        return clock.elapsed();
    }

    // Each operation's uninterrupted span first, then `rounds` runs killed within it.
    void killRepeatedly(const std::function<QStringList()> &operation, int rounds)
    {
        const qint64 span = studioKilledAfter(operation(), 120000);
        for (int round = 0; round < rounds; ++round) {
            const int delay = int(random.bounded(quint32(std::max<qint64>(span, 20) * 11 / 10)));
            SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
            studioKilledAfter(operation(), delay);
        }
    }

    // The next command finds nothing that no record names, and every listed clone starts.
    void expectListedClonesOnlyAndUsable()
    {
        const VantoProcessResult doctor = cli({u"doctor"_s, u"--json"_s});
        EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
        EXPECT_FALSE(Json::parse(doctor.standardOutput).toObject().contains(u"orphans"_s)) << doctor.stdoutString().toStdString();
        expectOnlyListedLeft(output);
        for (const CloneInstance &clone : stored()) {
            SCOPED_TRACE(clone.name.toStdString());
            EXPECT_TRUE(CloneBundleBuilder::isShortcutOf(clone.shortcutBundlePath, clone.id));
            const QString id = Json::formatUuid(clone.id);
            const qsizetype before = FixtureApps::launches(records).size();
            const VantoProcessResult launch = cli({u"launch"_s, id});
            EXPECT_EQ(launch.exitCode, 0) << launch.stderrString().toStdString();
            const QList<FixtureApps::Launch> launches = FixtureApps::waitForLaunches(records, before + 1);
            ASSERT_GT(launches.size(), before);
            EXPECT_EQ(launches.last().environment.value(u"PARVEL_ID"_s), id);
            EXPECT_EQ(cli({u"stop"_s, id}).exitCode, 0);
        }
    }
};

CloneCreateSpec request(const QString &name, const QString &app, const QString &output)
{
    CloneCreateSpec request;
    request.name = name;
    request.sourceAppPath = app;
    request.outputDirectory = output;
    request.withDesktopEntry = true;
    return request;
}

} // namespace

// Not a test of its own: the studio's model doing one operation on the home it was given,
// for KilledStudio to kill. "create <app> <output>" makes three clones in one batch, "delete
// <id>" deletes a clone with its data, "rename <id> <name>" renames one and rebuilds it.
TEST(KilledStudioOperation, DISABLED_Run)
{
    const QStringList operation = qEnvironmentVariable(operationVariable).split(u'\n');
    ASSERT_GE(operation.size(), 2);
    FakeHotkeyGrabber::State hotkeys;
    CloneStudioServices services;
    services.hotkeyManager = std::make_unique<VantoGlobalHotkeyManager>(std::make_unique<FakeHotkeyGrabber>(hotkeys));
    services.prompts = std::make_shared<ScriptedPrompts>();
    services.applicationEvents = std::make_shared<FakeApplicationEvents>();
    CloneStudioViewModel studio(std::move(services));
    const auto listed = [&](const QString &id) {
        for (const CloneInstance &clone : studio.clones())
            if (Json::formatUuid(clone.id) == id)
                return clone;
        ADD_FAILURE() << "no clone " << id.toStdString();
        return CloneInstance();
    };
    if (operation.first() == u"create"_s) {
        ASSERT_EQ(operation.size(), 3);
        const StudioTaskOf<QList<CloneInstance>> batch = studio.createBatchClones(
            {request(u"Notes"_s, operation.at(1), operation.at(2)), request(u"Notes"_s, operation.at(1), operation.at(2)),
             request(u"Notes"_s, operation.at(1), operation.at(2))});
        ASSERT_TRUE(finishes(batch));
        EXPECT_EQ(batch.result().size(), 3);
    } else if (operation.first() == u"delete"_s) {
        ASSERT_TRUE(finishes(studio.executeDeleteClone(listed(operation.at(1)), true, std::nullopt)));
    } else {
        ASSERT_EQ(operation.size(), 3);
        CloneInstance renamed = listed(operation.at(1));
        renamed.name = operation.at(2);
        ASSERT_TRUE(finishes(studio.saveAndRebuildClone(renamed)));
    }
    EXPECT_EQ(studio.activeActionReport()->outcome, CloneStepOutcome::success);
    EXPECT_TRUE(eventuallyWithEvents([&] { return !studio.saveQueue().hasPendingSaves(); }));
}

TEST_F(KilledStudio, KilledBatchCreatesDeletesAndRenamesLeaveOnlyListedClonesThatStart)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Some weight, so a kill can land inside a copy.
    for (int i = 0; i < 3; ++i)
        FileTesting::writeFile(app + u"/Contents/Resources/blob%1.bin"_s.arg(i), QByteArray(1024 * 1024, char('a' + i)));
    killRepeatedly([&] { return QStringList{u"create"_s, app, output}; }, 8);
    expectListedClonesOnlyAndUsable();

    // The first listed clone, with profile data so a kill can land inside its erase; three
    // more made when none is left.
    const auto first = [&] {
        if (stored().isEmpty())
            studioKilledAfter({u"create"_s, app, output}, 120000);
        const CloneInstance clone = stored().first();
        for (int i = 0; i < 100; ++i)
            FileTesting::writeFile(clone.profileDirectoryPath + u"/data/%1.bin"_s.arg(i), QByteArray(4096, 'd'));
        return clone;
    };
    killRepeatedly([&] { return QStringList{u"delete"_s, Json::formatUuid(first().id)}; }, 8);
    expectListedClonesOnlyAndUsable();

    int renames = 0;
    killRepeatedly(
        [&] { return QStringList{u"rename"_s, Json::formatUuid(first().id), u"Renamed %1"_s.arg(++renames)}; }, 8);
    expectListedClonesOnlyAndUsable();
}
