/*
 * Runs the built command line tool as a separate process and checks what its doctor command prints
 * and how it exits, then how the tool is split from its graphics program. Each doctor test
 * installs the tool into a temporary home and places or withholds a launcher beside it. Text and
 * JSON output are taken from the same state, so both forms must agree. The last two tests look at
 * the libraries the programs name and at a copied tool without its graphics program.
 */
#include "CliTesting.h"

#include "ParvelCore/Model/LauncherModuleFiles.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CliTesting {

namespace {

// Resolves links, and gives an empty string for a path that does not exist, so it has to be called
// while the file is still there.
QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

} // namespace

// A missing launcher alone gives exit code 3: there are no clones here and no issue is counted.
TEST(Doctor, WithoutALauncherItSaysSoAndEndsWithThree)
{
    const TempHome home;
    const QString cli = installCli(home.filePath(u"bin"_s));

    const VantoProcessResult text = run(cli, {u"doctor"_s});
    EXPECT_EQ(text.exitCode, 3);
    EXPECT_EQ(text.stdoutString(), u"Launcher : MISSING\nClones   : 0\nIssues   : 0\n"_s);
    EXPECT_EQ(text.stderrString(), QString());

    const VantoProcessResult json = run(cli, {u"doctor"_s, u"--json"_s});
    EXPECT_EQ(json.exitCode, 3);
    const QJsonObject payload = jsonOf(json);
    EXPECT_EQ(payload.value(u"summary"_s).toString(), u"Embedded parvel-launcher binary missing"_s);
    EXPECT_EQ(payload.value(u"launcherFound"_s), QJsonValue(false));
    // The path is left out altogether, not printed as null or as an empty string.
    EXPECT_FALSE(payload.contains(u"launcherPath"_s));
    EXPECT_EQ(payload.value(u"cloneCount"_s), QJsonValue(0));
    EXPECT_EQ(payload.value(u"issues"_s), QJsonValue(QJsonArray()));
    // Members in sorted order, each once.
    const QString printed = json.stdoutString();
    // Since indexOf gives -1 for an absent key, starting at -1 makes a missing key fail the same
    // comparison as one out of order.
    qsizetype previous = -1;
    for (const char *key : {"\"cloneCount\"", "\"issues\"", "\"launcherFound\"", "\"summary\""}) {
        const qsizetype at = printed.indexOf(QLatin1String(key));
        EXPECT_GT(at, previous) << key;
        previous = at;
    }
    EXPECT_EQ(payload.size(), 4);

    // The flag is compared exactly: another spelling is refused (OptionChecks).
    EXPECT_EQ(run(cli, {u"doctor"_s, u"--JSON"_s}).exitCode, 2);
}

TEST(Doctor, FindsTheLauncherBesideItselfOnly)
{
    const TempHome home;
    // Each row gives the folder of the tool, the place of the launcher and whether doctor should
    // find it; only the first row puts both in one folder.
    const struct {
        QString cliFolder;
        QString launcher;
        bool found;
    } layouts[] = {
        {home.filePath(u"loose"_s), home.filePath(u"loose/parvel-launcher"_s), true},
        // Folders of another system's application bundles are not searched.
        {home.filePath(u"Parvel.app/Contents/MacOS"_s), home.filePath(u"Parvel.app/Contents/Helpers/parvel-launcher"_s), false},
        {home.filePath(u"tools/bin"_s), home.filePath(u"tools/Helpers/parvel-launcher"_s), false},
        {home.filePath(u"other/bin"_s), home.filePath(u"Applications/Parvel.app/Contents/Helpers/parvel-launcher"_s), false},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.launcher.toStdString());
        const QString cli = installCli(layout.cliFolder);
        writeLauncher(layout.launcher);
        const VantoProcessResult text = run(cli, {u"doctor"_s});
        const VantoProcessResult json = run(cli, {u"doctor"_s, u"--json"_s});
        if (layout.found) {
            EXPECT_EQ(text.exitCode, 0);
            EXPECT_EQ(text.stdoutString(), u"Launcher : "_s + canonical(layout.launcher) + u"\nClones   : 0\nIssues   : 0\n"_s);
            EXPECT_EQ(json.exitCode, 0);
            EXPECT_EQ(jsonOf(json).value(u"summary"_s).toString(), u"All healthy (0 clones, 0 issues)"_s);
            EXPECT_EQ(jsonOf(json).value(u"launcherPath"_s).toString(), canonical(layout.launcher));
        } else {
            EXPECT_EQ(text.exitCode, 3);
            EXPECT_EQ(text.stdoutString(), u"Launcher : MISSING\nClones   : 0\nIssues   : 0\n"_s);
            EXPECT_EQ(json.exitCode, 3);
        }
        // Removed so that no later row can pick up this launcher; it comes last because
        // canonical() above needs the file to exist.
        QFile::remove(layout.launcher);
    }
    // A launcher that is not executable does not count.
    const QString cli = installCli(home.filePath(u"plain"_s));
    // Name and place match the row that succeeded, so the missing execute permission decides the
    // result.
    Platform::writeFileAtomically(home.filePath(u"plain/parvel-launcher"_s), "data");
    EXPECT_EQ(run(cli, {u"doctor"_s}).exitCode, 3);
}

TEST(Doctor, ReportsTheAuditOfEveryClone)
{
    const TempHome home;
    const QString cli = installCli(home.filePath(u"bin"_s));
    // None of these three paths is ever created, and each absence gives one issue: source app,
    // shortcut, profile folder.
    CloneInstance gone;
    gone.name = u"Gone Mail"_s;
    gone.sourceAppPath = home.filePath(u"Applications/Mail.app"_s);
    gone.shortcutBundlePath = home.filePath(u"Parvel Apps/Gone Mail.app"_s);
    gone.profileDirectoryPath = home.filePath(u"ParvelData/Gone Mail-1"_s);
    CloneInstance healthy;
    healthy.name = u"Docs"_s;
    // The source path below does not exist either, yet no issue is expected: a web app is not
    // audited for a source app.
    healthy.kind = CloneKind::webApp;
    healthy.sourceAppPath = home.filePath(u"nowhere"_s);
    healthy.shortcutBundlePath = home.filePath(u"Parvel Apps/Docs.app"_s);
    healthy.profileDirectoryPath = home.filePath(u"ParvelData/Docs-2"_s);
    // With every launcher module in the shortcut, and the profile folder made below, neither of
    // the two warnings applies to this clone.
    for (const char *module : LauncherModuleFiles::all)
        Platform::writeFileAtomically(healthy.shortcutBundlePath + u"/Contents/MacOS/"_s + QLatin1String(module), "module");
    QDir().mkpath(healthy.profileDirectoryPath);
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({gone, healthy});
    // Taken after the save and before the first run, with hidden files included, so a lock or
    // temporary file left behind by doctor would show up at the end.
    const QStringList storeFiles = QDir(ParvelPaths::appSupportRoot()).entryList(QDir::Files | QDir::Hidden);

    const VantoProcessResult text = run(cli, {u"doctor"_s});
    EXPECT_EQ(text.exitCode, 3);
    // One failure and two warnings, all of the first clone. The missing launcher has its own line
    // and is not counted among the issues.
    EXPECT_EQ(text.stdoutString(),
              u"Launcher : MISSING\nClones   : 2\nIssues   : 3\n"
              "  [FAILURE] Gone Mail: Source app no longer exists at "_s + gone.sourceAppPath + u".\n"
              "  [WARNING] Gone Mail: Shortcut app bundle is missing; run Rebuild Shortcut to restore it.\n"
              "  [WARNING] Gone Mail: Isolated profile folder not yet initialized (will be created on next launch).\n"_s);

    const VantoProcessResult json = run(cli, {u"doctor"_s, u"--json"_s});
    // The issues are written out as they come, in the form of every other document printed.
    EXPECT_EQ(json.standardOutput, Json::encodePretty(Json::parse(json.standardOutput)) + '\n');
    const QJsonObject payload = jsonOf(json);
    EXPECT_EQ(payload.value(u"summary"_s).toString(), u"Embedded parvel-launcher binary missing"_s);
    const QJsonArray issues = payload.value(u"issues"_s).toArray();
    ASSERT_EQ(issues.size(), 3);
    EXPECT_EQ(issues.at(0).toObject(),
              (QJsonObject{{u"cloneName"_s, u"Gone Mail"_s},
                           {u"message"_s, u"Source app no longer exists at "_s + gone.sourceAppPath + u'.'},
                           {u"severity"_s, u"failure"_s}}));
    EXPECT_EQ(issues.at(1).toObject().value(u"severity"_s).toString(), u"warning"_s);

    writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    const VantoProcessResult withLauncher = run(cli, {u"doctor"_s, u"--json"_s});
    // The three issues, a failure among them, are still there, yet the code turns from 3 to 0: it
    // follows the launcher, not the audit.
    EXPECT_EQ(withLauncher.exitCode, 0);
    EXPECT_EQ(withLauncher.standardOutput, Json::encodePretty(Json::parse(withLauncher.standardOutput)) + '\n');
    EXPECT_EQ(jsonOf(withLauncher).value(u"summary"_s).toString(), u"3 issues across 2 clones"_s);
    // Doctor writes nothing.
    EXPECT_EQ(QDir(ParvelPaths::appSupportRoot()).entryList(QDir::Files | QDir::Hidden), storeFiles);
}

TEST(CommandLineSplit, TheToolItselfLoadsNeitherQtGuiNorWidgets)
{
    // readelf -d lists the libraries a program names itself, not those that its libraries load in
    // turn.
    const VantoProcessResult dynamic = run(u"/usr/bin/readelf"_s, {u"-d"_s, TestPrograms::path(u"parvel-cli"_s)});
    ASSERT_EQ(dynamic.exitCode, 0);
    // Shows that the listing was really read; empty output would satisfy the three checks that
    // follow.
    EXPECT_TRUE(dynamic.stdoutString().contains(u"libQt6Core"_s));
    EXPECT_FALSE(dynamic.stdoutString().contains(u"libQt6Gui"_s));
    EXPECT_FALSE(dynamic.stdoutString().contains(u"libQt6Widgets"_s));
    EXPECT_FALSE(dynamic.stdoutString().contains(u"libQt6Network"_s));
    const VantoProcessResult graphics =
        run(u"/usr/bin/readelf"_s, {u"-d"_s, TestPrograms::path(u"parvel-cli-graphics"_s)});
    EXPECT_TRUE(graphics.stdoutString().contains(u"libQt6Gui"_s));
    EXPECT_FALSE(graphics.stdoutString().contains(u"libQt6Widgets"_s));
}

// A creation draws its icons there too: it stops before it copies, and keeps nothing.
TEST(CommandLineSplit, WithoutTheGraphicsProgramDrawingCommandsFailCleanly)
{
    const TempHome home;
    const QString folder = home.filePath(u"alone"_s);
    QDir().mkpath(folder);
    // The copy leaves parvel-cli-graphics behind, while the launcher is put in place so that its
    // absence cannot be the cause of the failure.
    ASSERT_TRUE(QFile::copy(TestPrograms::path(u"parvel-cli"_s), folder + u"/parvel-cli"_s));
    writeLauncher(folder + u"/parvel-launcher"_s);
    const QString app = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"X"_s));
    const QString output = home.filePath(u"Out"_s);
    // X.zip is never created, yet import must give the same message as the others: the graphics
    // program is looked for before the archive is.
    for (const QStringList &arguments : {QStringList{u"create"_s, app, u"--output"_s, output, u"--no-dock"_s},
                                         QStringList{u"create-web"_s, u"example.com"_s, u"--output"_s, output},
                                         QStringList{u"import"_s, home.filePath(u"X.zip"_s)}}) {
        SCOPED_TRACE(arguments.first().toStdString());
        const VantoProcessResult result = run(folder + u"/parvel-cli"_s, arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(),
                  u"Error: The command '"_s + arguments.first() + u"' needs parvel-cli-graphics beside parvel-cli.\n"_s);
    }
    EXPECT_FALSE(QFileInfo::exists(ParvelPaths::clonesManifestPath()));
    // An absent folder lists as empty too, so this holds whether or not the output folder was
    // made.
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(run(folder + u"/parvel-cli"_s, {u"--version"_s}).exitCode, 0);
}

} // namespace CliTesting
