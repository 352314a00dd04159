#include "LauncherTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

namespace LauncherTesting {

namespace {

// The run, killed (SIGKILL) after `delayMs` unless it ends first; whether it was killed.
bool rebuildKilledAfter(const QString &cloneID, int delayMs, qint64 *elapsed = nullptr)
{
    QProcess process;
    process.setProgram(TestPrograms::path(QStringLiteral("parvel-cli")));
    process.setArguments({QStringLiteral("rebuild"), cloneID});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start();
    EXPECT_TRUE(process.waitForStarted());
    const bool killed = !process.waitForFinished(delayMs);
    if (killed) {
        ::kill(pid_t(process.processId()), SIGKILL);
        EXPECT_TRUE(process.waitForFinished(60000));
    } else {
        EXPECT_EQ(process.exitCode(), 0);
    }
    if (elapsed)
        *elapsed = clock.elapsed();
    return killed;
}

} // namespace

// An in-place clone of a 96 MB application, its rebuild killed at random moments of its
// run: the clone keeps one whole shortcut at its own path, never moves to "Name (2)", doctor
// leaves nothing unlisted, and the clone still starts.
TEST(InterruptedRebuilds, AKilledRebuildLeavesTheLastWholeShortcutAndNothingElse)
{
    TempHome home;
    FixtureApps::Recipe recipe = FixtureApps::plain(QStringLiteral("Heavy"));
    const QString app = FixtureApps::make(home.path(), recipe);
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
    const CloneInstance clone =
        CloneInstance::fromJson(Json::Reader::of(jsonOf(made).value(QStringLiteral("created")).toArray().first()));
    ASSERT_TRUE(CloneBundleBuilder::shouldUseUnifiedInPlaceBundle(clone));
    const QString id = Json::formatUuid(clone.id);

    qint64 span = 0;
    ASSERT_FALSE(rebuildKilledAfter(id, 120000, &span));
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int killed = 0;
    for (int round = 0; round < 20; ++round) {
        const int delay = int(random.bounded(quint32(std::max<qint64>(span, 20) * 11 / 10)));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        killed += rebuildKilledAfter(id, delay) ? 1 : 0;
    }
    EXPECT_GE(killed, 10) << "a rebuild of " << span << " ms was seldom caught";

    const VantoProcessResult doctor = cli({QStringLiteral("doctor"), QStringLiteral("--json")});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.stderrString().toStdString();
    EXPECT_EQ(jsonOf(doctor).value(QStringLiteral("issues")).toArray(), QJsonArray());
    const QList<CloneInstance> stored = ParvelStore(ParvelPaths::appSupportRoot()).loadClones();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().shortcutBundlePath, clone.shortcutBundlePath);
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Heavy.app")});
    EXPECT_TRUE(CloneBundleBuilder::isShortcutOf(clone.shortcutBundlePath, clone.id));
    EXPECT_EQ(QFileInfo(clone.shortcutBundlePath + QStringLiteral("/Contents/Resources/blob23.bin")).size(),
              4 * 1024 * 1024);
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

} // namespace LauncherTesting
