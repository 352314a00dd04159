/*
 * Pins down what parvel-cli prints and returns for launch and stop when there is nothing to start
 * or end. Records are written straight into the store of a temporary home, without building any
 * bundle, and the tool is then run as a separate process that reads them. Errors are expected as
 * plain text on stderr with exit code 1 and an empty stdout, even with --json, while stopping an
 * idle clone counts as success.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace LauncherTesting {

namespace {

VantoProcessResult cli(const QStringList &arguments)
{
    return TestPrograms::run(QStringLiteral("parvel-cli"), arguments);
}

// Fills in a record only; no bundle is created at `shortcut`. The identifier ends in the first
// eight hex digits of the id, as Id128 writes it without braces or dashes: an id starting
// 1234abcd-56ef gives 1234abcd.
CloneInstance storedClone(const QString &name, const QString &shortcut)
{
    CloneInstance clone;
    clone.name = name;
    clone.shortcutBundlePath = shortcut;
    clone.shortcutBundleIdentifier = QStringLiteral("com.tavenmoor.parvel.instance.test.") + clone.id.toString(QUuid::Id128).left(8);
    return clone;
}

} // namespace

// Options do not count as a name, and neither does an argument made of blanks, so these calls end
// in the usage line of their own command.
TEST(LaunchStopCommands, WithoutACloneNameTheyFailWithTheirUsage)
{
    TempHome home;
    const struct {
        QStringList arguments;
        const char *usage;
    } cases[] = {
        {{QStringLiteral("launch")}, "Usage: parvel-cli launch <id-or-name> [--json]"},
        {{QStringLiteral("launch"), QStringLiteral("--json")}, "Usage: parvel-cli launch <id-or-name> [--json]"},
        {{QStringLiteral("stop"), QStringLiteral("--force")}, "Usage: parvel-cli stop <id-or-name> [--force] [--json]"},
        {{QStringLiteral("stop"), QStringLiteral("  "), QStringLiteral("--json")}, "Usage: parvel-cli stop <id-or-name> [--force] [--json]"},
    };
    for (const auto &entry : cases) {
        const VantoProcessResult result = cli(entry.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), QStringLiteral("Error: ") + QLatin1String(entry.usage) + QLatin1Char('\n'));
        EXPECT_TRUE(result.stdoutString().isEmpty());
    }
}

TEST(LaunchStopCommands, UnknownClonesAndMissingShortcutsAreErrors)
{
    TempHome home;
    // Nothing creates this bundle, which is what makes the launch at the end fail.
    const QString shortcut = home.filePath(QStringLiteral("Applications/Gone.app"));
    ParvelStore store(ParvelPaths::appSupportRoot());
    store.saveClones({storedClone(QStringLiteral("Gone"), shortcut)});

    for (const QString &command : {QStringLiteral("launch"), QStringLiteral("stop")}) {
        const VantoProcessResult result = cli({command, QStringLiteral("nothing"), QStringLiteral("--json")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), QStringLiteral("Error: No clone matched 'nothing'.\n"));
        EXPECT_TRUE(result.stdoutString().isEmpty());
    }
    // Lower-case gone finds the record named Gone. The error is about the missing bundle and not
    // about an unmatched name, which shows that the lookup worked.
    const VantoProcessResult launch = cli({QStringLiteral("launch"), QStringLiteral("gone"), QStringLiteral("--json")});
    EXPECT_EQ(launch.exitCode, 1);
    EXPECT_EQ(launch.stderrString(), QStringLiteral("Error: Failed to assemble the clone application bundle: Shortcut bundle missing at ") +
                                         shortcut + QStringLiteral(". Click Rebuild Shortcut.\n"));
    EXPECT_TRUE(launch.stdoutString().isEmpty());
}

// The bundle does not exist here either, yet stop succeeds: unlike launch, it does not need the
// shortcut on disk.
TEST(LaunchStopCommands, StoppingACloneThatDoesNotRunSaysSo)
{
    TempHome home;
    ParvelStore store(ParvelPaths::appSupportRoot());
    store.saveClones({storedClone(QStringLiteral("Idle Notes"), home.filePath(QStringLiteral("Idle.app")))});
    // Part of the name in another case, idle for Idle Notes, is enough to find the clone.
    const VantoProcessResult text = cli({QStringLiteral("stop"), QStringLiteral("idle")});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.stdoutString(), QStringLiteral("Idle Notes was not running\n"));
    const VantoProcessResult json = cli({QStringLiteral("stop"), QStringLiteral("Idle Notes"), QStringLiteral("--force"), QStringLiteral("--json")});
    EXPECT_EQ(json.exitCode, 0);
    // The whole object is compared, so an added or missing key fails as well as a wrong value.
    EXPECT_EQ(jsonOf(json), (QJsonObject{{QStringLiteral("summary"), QStringLiteral("Idle Notes was not running")},
                                         {QStringLiteral("stopped"), false},
                                         {QStringLiteral("stillRunning"), false}}));
}

} // namespace LauncherTesting
