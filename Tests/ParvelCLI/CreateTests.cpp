/*
 * Runs the parvel-cli program as a separate process and checks what its create and create-web
 * commands print, store and leave on disk. The fixture gives each test a new home folder with the
 * tool, a launcher and a sample application; a test then runs the tool and compares its JSON or
 * plain output with the manifest, read through ParvelStore in the test's own process, and with the
 * files themselves. The drawing tests start the tool's graphics program directly or put a shell
 * script in its place, and compare icon bytes with CloneIconComposer run in-process. Runs within
 * one test share the home, so their effects add up.
 */
#include "CliTesting.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Builder/CloneIconRequest.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/LauncherModuleFiles.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Formats/Icns.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/UserDefaults.h"
#include "Support/DesktopFiles.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateSessionBus.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"
#include "Support/Unprivileged.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace CliTesting {

namespace {

// Members are initialised in the order they are declared, and the later ones take their paths from
// home, so home has to stay first. GoogleTest builds a new fixture for each test, so no clone or
// setting passes from one test to the next through these folders.
struct CreateCommand : ::testing::Test {
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    // Written into the same bin folder as the tool: a copy of the tool installed without a
    // launcher refuses to create anything, as WithoutALauncherNothingIsStored shows.
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    QString app = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"Notes"_s));
    QString output = home.filePath(u"Out"_s);

    // Takes the list by value, so putting the command in front changes this copy and not the
    // caller's. The run starts in the home folder, which is what relative arguments such as
    // Apps/Notes.app and Profiles/Solo are resolved against. The full output is asked for because
    // a cut JSON document could not be parsed.
    VantoProcessResult create(QStringList arguments) const
    {
        VantoProcessOptions options;
        options.captureFullStdout = true;
        options.workingDirectory = home.path();
        arguments.prepend(u"create"_s);
        return VantoProcessRunner::run(cli, arguments, options);
    }
    // Unlike create, this sets no working folder of its own, so a test that needs a relative path
    // has to go through create or fill in its own options.
    VantoProcessResult createWeb(QStringList arguments) const
    {
        arguments.prepend(u"create-web"_s);
        return run(cli, arguments);
    }
    // parvel-cli in the folder, whose drawing program first runs the shell line and then the
    // real one in its place.
    QString cliWithDrawingStandIn(const QString &folder, const QByteArray &line) const
    {
        const QString path = installCli(folder);
        writeLauncher(folder + u"/parvel-launcher"_s);
        // The real program has to be moved away before the script is written, because the script
        // takes over its name. The script finds it again through the folder of its own path, so
        // the two must stay side by side.
        QFile::rename(folder + u"/parvel-cli-graphics"_s, folder + u"/real-graphics"_s);
        // The exec at the end matters: it replaces the shell without starting a new process, so
        // the real program keeps the same parent, the tool. Started as a child of the shell it
        // would see another parent and refuse to draw. The quoted argument list passes the JSON
        // request on as one argument.
        const QString standIn = FileTesting::writeFile(
            folder + u"/parvel-cli-graphics"_s, "#!/bin/sh\n" + line + "\nexec \"$(dirname \"$0\")/real-graphics\" \"$@\"\n");
        // The tool starts the script as a program, so it needs the execute right. setPermissions
        // replaces the whole mode, which leaves group and others with no rights.
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Builds a new ParvelStore on each call, so the answer comes from what the tool has left on
    // disk by then and not from an object made before the run.
    QList<CloneInstance> stored() const { return ParvelStore(ParvelPaths::appSupportRoot()).loadClones(); }
    QByteArray storeBytes() const
    {
        // The raw bytes show any change to the manifest, even one that would load as the same
        // clones. A manifest that cannot be opened reads as (none), which keeps a missing file
        // apart from an empty one.
        QFile file(ParvelPaths::clonesManifestPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
};

QList<CloneInstance> createdIn(const VantoProcessResult &result)
{
    // A run that failed gives no clones to look at. Tests that then call value(0) get a
    // default-constructed clone, so the failure appears as a wrong field and not as a crash; those
    // that use at(0) check the size first.
    return Json::records<CloneInstance>(jsonOf(result).value(u"created"_s), &CloneInstance::fromJson);
}

// The first eight hex digits of the identifier in lower case:
// {1B4E28BA-2FA1-11D2-883F-0016D3CCA427} gives 1b4e28ba. The tool puts the same short form into
// bundle identifiers and into the names of profile folders that would otherwise collide.
QString shortID(const CloneInstance &clone) { return clone.id.toString(QUuid::WithoutBraces).toLower().left(8); }

} // namespace

// Checks one batch in full, including the defaults of the options that were not given, so a
// changed default shows up here first.
TEST_F(CreateCommand, SeveralCopiesGetNamesBadgesColoursAndIdentifiers)
{
    const VantoProcessResult result = create({app, u"--count"_s, u"3"_s, u"--output"_s, output, u"--json"_s, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(jsonOf(result).value(u"summary"_s).toString(), u"Created 3 app clones of Notes"_s);
    const QList<CloneInstance> created = createdIn(result);
    ASSERT_EQ(created.size(), 3);
    const QStringList &palette = IconStyleConfig::presetPaletteHexes();
    for (int i = 0; i < 3; ++i) {
        const CloneInstance &clone = created.at(i);
        // Numbering of application copies starts at 2: the indexes 0, 1 and 2 give the badges 2, 3
        // and 4, while the colours are taken from the palette at 0, 1 and 2.
        const QString badge = QString::number(i + 2);
        SCOPED_TRACE(badge.toStdString());
        EXPECT_EQ(clone.name, u"Notes — "_s + badge);
        // Compares the whole style and not single fields: members left out of the initialiser keep
        // their defaults, so a stray custom picture, for example, would fail here too.
        EXPECT_EQ(clone.iconStyle, (IconStyleConfig{.badgeText = badge,
                                                    .badgeColorHex = palette.at(i),
                                                    .badgeStyle = IconBadgeStyle::outlinedLabel,
                                                    .showRing = false}));
        // For the first copy this reads like com.tavenmoor.parvel.instance.notes-2.1b4e28ba. The
        // short identifier at the end tells apart clones of two batches that share a name and a
        // badge.
        EXPECT_EQ(clone.shortcutBundleIdentifier, u"com.tavenmoor.parvel.instance.notes-"_s + badge + u'.' + shortID(clone));
        EXPECT_EQ(clone.shortcutBundlePath, output + u"/Notes — "_s + badge + u".app"_s);
        EXPECT_EQ(clone.strategy, IsolationStrategy::homeOverride);
        EXPECT_EQ(clone.sourceAppPath, app);
        // The flags are checked in groups, so a failure says that one of the group is wrong but
        // not which one.
        EXPECT_TRUE(clone.keepDockProxy && clone.shareVSCodeExtensions && clone.isolateHomeAndKeyring);
        EXPECT_FALSE(clone.autoRestartOnExit || clone.eraseDataOnExit || clone.enableOpenWithAndURLForwarding);
        EXPECT_EQ(clone.appearance, AppearanceOverride::followSystem);
        // By default a clone shares the ordinary document folders of the user, while the SSH, Git,
        // Docker and shell settings checked next stay separate.
        EXPECT_TRUE(clone.symlinkShare.shareDesktop && clone.symlinkShare.shareDocuments &&
                    clone.symlinkShare.shareDownloads);
        EXPECT_FALSE(clone.symlinkShare.shareSSH || clone.symlinkShare.shareGitConfig ||
                     clone.symlinkShare.shareDocker || clone.symlinkShare.shareShellRC);
        EXPECT_FALSE(clone.proxy.isEnabled);
        EXPECT_EQ(clone.proxy.port, 8080);
        EXPECT_EQ(clone.proxy.bypassList, u"localhost,127.0.0.1,::1"_s);
        // The effects are off, yet their stored values are checked all the same, because they are
        // what a clone shows or offers once the effects are switched on.
        EXPECT_FALSE(clone.dockEffects.isEnabled);
        EXPECT_TRUE(clone.dockEffects.useSeparateClosedSettings);
        EXPECT_FALSE(clone.dockEffects.useSeparateBatterySettings);
        EXPECT_EQ(clone.dockEffects.runningAC, DockEffectSettings::defaultSettings());
        // Running and closed clones have different defaults: the closed ones below differ in three
        // of the numbers, and the same values hold on mains power and on battery.
        EXPECT_EQ(clone.dockEffects.runningBattery,
                  DockEffectSettings(DockAnimationStyle::none, 5, 100, 100, 0, 100, IconMaskStyle::none, false));
        for (const DockEffectSettings &closed : {clone.dockEffects.closedAC, clone.dockEffects.closedBattery})
            EXPECT_EQ(closed, DockEffectSettings(DockAnimationStyle::none, 10, 100, 85, 30, 100, IconMaskStyle::none, false));
        // Registered: its desktop entry is there and valid.
        const QString entry = Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath);
        EXPECT_EQ(DesktopFiles::read(entry).value(u"Name"_s), clone.name);
        // Compared as text with an empty string, so that a failure prints the validator's messages
        // and not just that there were some.
        EXPECT_EQ(DesktopFiles::validationErrors(entry).toStdString(), "");
    }
    // The JSON the tool prints and the manifest must hold equal clones in the same order, so a
    // script may use either.
    EXPECT_EQ(stored(), created);
}

// The three runs write into one store, and the last check reads the order of the clones from all
// of them, so adding or moving a run changes that expected list.
TEST_F(CreateCommand, OneCopyAndTheBadgeAndColourOptions)
{
    VantoProcessResult result = create({app, u"--output"_s, output, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    QList<CloneInstance> clones = stored();
    ASSERT_EQ(clones.size(), 1);
    // A single copy without a name gets the suffix Clone and not a number, but its badge is still
    // 2, like the first of a batch.
    EXPECT_EQ(clones.at(0).name, u"Notes Clone"_s);
    EXPECT_EQ(clones.at(0).iconStyle.badgeText, u"2"_s);
    EXPECT_EQ(clones.at(0).iconStyle.badgeColorHex, u"#3B82F6"_s);
    // Without --json each clone is one line with its name, its bundle path and, for an
    // application, the strategy in brackets.
    EXPECT_EQ(result.stdoutString(),
              u"Created: Notes Clone → "_s + output + u"/Notes Clone.app [Virtual HOME Override]\n"_s);

    // With a label of the user's, the copies are numbered from 1 and not from 2: W gives W1, W2
    // and W3. The colour is stored just as typed for each copy, even when it is no colour at all.
    result = create({app, u"--count"_s, u"3"_s, u"--badge"_s, u"W"_s, u"--color"_s, u"not a colour"_s, u"--json"_s,
                     u"--output"_s, output, u"--no-dock"_s});
    QStringList names, badges, colours;
    for (const CloneInstance &clone : createdIn(result)) {
        names << clone.name;
        badges << clone.iconStyle.badgeText;
        colours << clone.iconStyle.badgeColorHex;
    }
    EXPECT_EQ(names, (QStringList{u"Notes — W1"_s, u"Notes — W2"_s, u"Notes — W3"_s}));
    EXPECT_EQ(badges, (QStringList{u"W1"_s, u"W2"_s, u"W3"_s}));
    EXPECT_EQ(colours, QStringList(3, u"not a colour"_s));

    // The strategy is given in capitals to show that case does not matter: SYSTEM selects
    // systemLaunch. A single copy keeps its label as it is, B and not B1, and the name given
    // replaces Notes Clone.
    result = create({app, u"--name"_s, u"Work"_s, u"--badge"_s, u"B"_s, u"--json"_s, u"--output"_s, output, u"--no-dock"_s,
                     u"--strategy"_s, u"SYSTEM"_s, u"--appearance"_s, u"dark"_s, u"--no-dock-proxy"_s,
                     u"--erase-on-exit"_s, u"--auto-restart"_s});
    const QList<CloneInstance> work = createdIn(result);
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(work.at(0).name, u"Work"_s);
    EXPECT_EQ(work.at(0).iconStyle.badgeText, u"B"_s);
    EXPECT_EQ(work.at(0).strategy, IsolationStrategy::systemLaunch);
    EXPECT_EQ(work.at(0).appearance, AppearanceOverride::dark);
    EXPECT_FALSE(work.at(0).keepDockProxy);
    EXPECT_TRUE(work.at(0).eraseDataOnExit && work.at(0).autoRestartOnExit);
    // Newest first, each batch in creation order.
    QStringList order;
    for (const CloneInstance &clone : stored())
        order << clone.name;
    EXPECT_EQ(order, (QStringList{u"Work"_s, u"Notes — W1"_s, u"Notes — W2"_s, u"Notes — W3"_s, u"Notes Clone"_s}));
}

// A count outside the range, or one that is no number, is not an error: the tool brings it into
// the range or falls back to one copy.
TEST_F(CreateCommand, CopyCountsAreHeldToOneToTen)
{
    // Whole numbers are clamped: 50 becomes 10, and 0 and -3 become 1. Text that does not read as
    // a whole number counts as 1, and that includes 2.5, a number with a leading space, and one
    // too large for the integer type, which therefore gives 1 and not 10.
    const struct {
        QString count;
        qsizetype created;
    } cases[] = {
        {u"50"_s, 10}, {u"0"_s, 1}, {u"-3"_s, 1}, {u"+3"_s, 3}, {u"2.5"_s, 1}, {u"two"_s, 1},
        {u"99999999999999999999"_s, 1}, {u" 2"_s, 1},
    };
    QList<CloneInstance> ten;
    for (const auto &c : cases) {
        // With --auto-restart a shortcut holds the launcher and not a copy of the application, as
        // the next test shows. The table makes 10 + 1 + 1 + 3 + 1 + 1 + 1 + 1 = 19 clones, so this
        // keeps them small.
        const VantoProcessResult result = create({app, u"--count"_s, c.count, u"--auto-restart"_s, u"--json"_s,
                                                  u"--output"_s, output, u"--no-dock"_s});
        EXPECT_EQ(createdIn(result).size(), c.created) << c.count.toStdString();
        // Keeps the full batch for the colour checks after the loop; if no case gave ten clones,
        // the size check there stops the test before the list is indexed.
        if (c.created == 10)
            ten = createdIn(result);
    }
    // Copies nine and ten take the first two colours again.
    ASSERT_EQ(ten.size(), 10);
    EXPECT_EQ(ten.at(8).iconStyle.badgeColorHex, IconStyleConfig::presetPaletteHexes().at(0));
    EXPECT_EQ(ten.at(9).iconStyle.badgeColorHex, IconStyleConfig::presetPaletteHexes().at(1));
    // The badge number goes on when the colours start over: index 9 plus 2 gives 11.
    EXPECT_EQ(ten.at(9).name, u"Notes — 11"_s);
}

// Covers the two shapes a shortcut can take: by default it contains the application's own program,
// and with --auto-restart it contains the launcher in its place.
TEST_F(CreateCommand, InPlaceOrLauncherOnlyAndARelativeApplicationPath)
{
    VantoProcessResult result = create({u"Apps/Notes.app"_s, u"--json"_s, u"--output"_s, output, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const CloneInstance inPlace = createdIn(result).value(0);
    // The path was given relative to the home folder but is stored in full, because a relative one
    // would mean nothing once the run and its working folder are gone.
    EXPECT_EQ(inPlace.sourceAppPath, app);
    EXPECT_TRUE(QFileInfo(inPlace.shortcutBundlePath + u"/Contents/MacOS/Notes"_s).isFile());

    result = create({app, u"--auto-restart"_s, u"--json"_s, u"--output"_s, output, u"--no-dock"_s});
    // The option alone makes the difference from the run above; application and output folder are
    // the same. The file list checked next is compared whole, so an extra file in the bundle fails
    // as much as a missing one.
    const CloneInstance launcherOnly = createdIn(result).value(0);
    // The launcher alone, with those of its modules that lie beside it (the session's, which
    // the tool uses too).
    EXPECT_EQ(QDir(launcherOnly.shortcutBundlePath + u"/Contents/MacOS"_s).entryList(QDir::Files),
              (QStringList{QLatin1String(LauncherModuleFiles::session), u"ParvelLauncher"_s}));
}

// An option the command does not take ends with exit code 2, unlike a request that is understood
// but cannot be carried out, which ends with 1.
TEST_F(CreateCommand, WebApps)
{
    // What only an app clone takes is refused for a web app.
    for (const QStringList &appOnly : {QStringList{u"--strategy"_s, u"system"_s}, QStringList{u"--auto-restart"_s},
                                       QStringList{u"--no-dock-proxy"_s}})
        EXPECT_EQ(createWeb(QStringList{u"example.com/start"_s, u"--output"_s, output} + appOnly).exitCode, 2);
    VantoProcessResult result = createWeb({u"example.com/start"_s, u"--json"_s, u"--output"_s, output, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(jsonOf(result).value(u"summary"_s).toString(), u"Created 1 isolated web app for example.com/start"_s);
    const CloneInstance web = createdIn(result).value(0);
    EXPECT_EQ(web.name, u"Web App"_s);
    EXPECT_EQ(web.webURL, u"https://example.com/start"_s);
    // Web apps are numbered from 1, where copies of an application start at 2.
    EXPECT_EQ(web.iconStyle.badgeText, u"1"_s);
    EXPECT_EQ(web.strategy, IsolationStrategy::homeOverride);
    EXPECT_TRUE(web.keepDockProxy);
    EXPECT_FALSE(web.autoRestartOnExit);
    EXPECT_EQ(web.sourceAppPath, QString());

    // Two copies without a name are called after the host, with 1 and 2 behind it, where the
    // single one above was just called Web App. The plain output has its own prefix and names no
    // strategy.
    result = createWeb({u"https://docs.example.org"_s, u"--count"_s, u"2"_s, u"--output"_s, output, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(),
              u"Created Web App: docs.example.org — 1 → "_s + output + u"/docs.example.org — 1.app\n"
              "Created Web App: docs.example.org — 2 → "_s + output + u"/docs.example.org — 2.app\n"_s);
}

// The icons are drawn by parvel-cli-graphics while the clone is copied: they come out byte for
// byte as the studio composes them in its own process, from the application's picture and, for
// a web app, as a lettered tile (the fonts).
TEST_F(CreateCommand, IconsComeOutAsComposedInOneProcess)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(u"Painter"_s);
    // The recipe names a PNG file, which is then drawn and put into the bundle's Resources folder
    // under the same name.
    recipe.extraInfo.insert(u"CFBundleIconFile"_s, u"AppIcon.png"_s);
    const QString pictured = FixtureApps::make(home.filePath(u"Apps"_s), recipe);
    QImage picture(300, 300, QImage::Format_ARGB32);
    // Red grows with x and blue with y, so a picture that is flipped, shifted or scaled
    // differently changes the bytes. At x = 150 red is 150 * 255 / 300 = 127 in whole numbers.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 255 / 300, 40, y * 255 / 300, 255));
    ASSERT_TRUE(picture.save(pictured + u"/Contents/Resources/AppIcon.png"_s));

    QList<CloneInstance> clones;
    for (const QStringList &arguments :
         {QStringList{u"create"_s, pictured, u"--badge"_s, u"W"_s, u"--color"_s, u"#10B981"_s},
          QStringList{u"create-web"_s, u"mail.example.com"_s}}) {
        const VantoProcessResult result = run(cli, arguments + QStringList{u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        // Gathers one application clone and one web app, so the loop below can put both kinds
        // through the same comparison.
        clones.append(createdIn(result));
    }
    ASSERT_EQ(clones.size(), 2);
    for (const CloneInstance &clone : std::as_const(clones)) {
        SCOPED_TRACE(clone.name.toStdString());
        // Named by the clone's short identifier, so the expected files of the two clones do not
        // overwrite each other.
        const QString expected = home.filePath(u"expected/"_s + shortID(clone));
        // Composed from the values the tool reported, not from the arguments, so defaults the tool
        // chose are part of the comparison. A web app has an empty source path, which is passed as
        // no path at all.
        CloneIconComposer::writeICNS(clone.kind,
                                     clone.kind == CloneKind::appInstance ? std::optional(clone.sourceAppPath) : std::nullopt,
                                     clone.name, clone.webURL, clone.iconStyle, DockEffectSettings::defaultSettings(),
                                     expected + u".icns"_s, expected + u".png"_s);
        const QString iconFile = clone.kind == CloneKind::appInstance ? u"ParvelIcon.icns"_s : u"AppIcon.icns"_s;
        const QByteArray icon = FileTesting::readFile(clone.shortcutBundlePath + u"/Contents/Resources/"_s + iconFile);
        // Needed before the comparison: two empty byte arrays would be equal, and a missing icon
        // could pass as a match.
        EXPECT_FALSE(icon.isEmpty());
        EXPECT_EQ(icon, FileTesting::readFile(expected + u".icns"_s));
        EXPECT_EQ(FileTesting::readFile(clone.previewIconPath), FileTesting::readFile(expected + u".png"_s));
        EXPECT_EQ(QImage(clone.previewIconPath).size(), QSize(256, 256));
    }
}

// A drawing that fails ends the creation with its reason, and the creation takes back all it
// made: a drawing program that crashes, one that hands back no icon file, an icon that cannot
// be written.
TEST_F(CreateCommand, AFailedDrawingIsReportedAndLeavesNothingBehind)
{
    // Each broken installation has its own folder and its own launcher, so the run gets past the
    // launcher check and fails at the drawing.
    const QString crashing = installCli(home.filePath(u"crashing"_s));
    writeLauncher(home.filePath(u"crashing/parvel-launcher"_s));
    // The shell sends the signal to its own process, so the drawing program ends as a real crash
    // would, by a signal and not with an exit code.
    const QString standIn = FileTesting::writeFile(home.filePath(u"crashing/parvel-cli-graphics"_s), "#!/bin/sh\nkill -SEGV $$\n");
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString garbled = installCli(home.filePath(u"garbled"_s));
    writeLauncher(home.filePath(u"garbled/parvel-launcher"_s));
    // This one ends with success but prints text that is no icon file, so the tool has to look at
    // the output and cannot go by the exit code.
    const QString garbledStandIn =
        FileTesting::writeFile(home.filePath(u"garbled/parvel-cli-graphics"_s), "#!/bin/sh\necho 'icns, honestly'\n");
    QFile::setPermissions(garbledStandIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A plain file used as TMPDIR makes it impossible to create anything below it. This works for
    // root as well, which a folder without write permission would not.
    const QString notAFolder = FileTesting::writeFile(home.filePath(u"not-a-folder"_s), "x");
    const struct {
        const char *what;
        QString program;
        QMap<QString, QString> environment;
        // Compared with the start of the message, so what follows the given text is left open. The
        // first case includes the line break, which means that nothing may come after the
        // program's name on that line.
        QString error;
    } cases[] = {
        {"crashed", crashing, {}, u"Error: Could not compose the custom app icon: parvel-cli-graphics\n"_s},
        {"no icon handed back", garbled, {}, u"Error: Could not compose the custom app icon: "_s},
        {"unwritable", cli, {{u"TMPDIR"_s, notAFolder}}, u"Error: "_s + notAFolder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VantoProcessOptions options;
        options.environment = c.environment;
        const VantoProcessResult result =
            VantoProcessRunner::run(c.program, {u"create"_s, app, u"--output"_s, output, u"--no-dock"_s}, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.stderrString().startsWith(c.error)) << result.stderrString().toStdString();
        EXPECT_EQ(result.stdoutString(), QString());
        // Hidden entries and those Qt counts as system files, broken symbolic links among them,
        // are listed too, so a forgotten temporary file cannot escape the checks.
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // The cases share one home and each must end with nothing in it, so what one case leaves
        // behind would make the following ones fail as well.
        EXPECT_EQ(storeBytes(), QByteArray("(none)"));
        EXPECT_EQ(QDir(output).entryList(all), QStringList());
        EXPECT_EQ(QDir(ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory()).entryList(all), QStringList());
        EXPECT_EQ(QDir(ParvelStore(ParvelPaths::appSupportRoot()).thumbnailsDirectory()).entryList(all), QStringList());
        EXPECT_EQ(QDir(WorkInProgress::claimsFolder()).entryList(all), QStringList());
    }
}

// The drawing program draws only for the process that started it: one whose creating run was
// killed before it began (its parent is another by then) hands back nothing. It writes no file
// itself, not even where its request names one: the icon file comes back on standard output.
TEST_F(CreateCommand, TheDrawingProgramDrawsOnlyForItsParent)
{
    const QString icon = home.filePath(u"drawn.icns"_s);
    // Both file paths are filled in so that the checks at the end mean something: the program is
    // told where files could go and must still not write them.
    CloneIconRequest request;
    request.sourceAppPath = app;
    request.displayName = u"Notes"_s;
    request.icnsPath = icon;
    request.previewPNGPath = home.filePath(u"drawn.png"_s);
    const QString graphics = home.filePath(u"bin/parvel-cli-graphics"_s);
    const QString json = QString::fromUtf8(Json::encodeCompact(request.toJson()));
    // Names process 1 as the parent while the program is really started from this test, so the two
    // do not agree and it must give no output at all.
    const VantoProcessResult foreign = run(graphics, {u"--draw-icon"_s, u"1"_s, json});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_EQ(foreign.standardOutput, QByteArray());
    // Its own parent asking, it draws.
    const VantoProcessResult drawn =
        run(u"/bin/sh"_s, {u"-c"_s, u"\"$0\" --draw-icon $$ \"$1\"; exit $?"_s, graphics, json});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.stderrString().toStdString();
    // The style and effect come from the same request, left at their defaults, so both sides draw
    // from equal input.
    EXPECT_EQ(drawn.standardOutput, CloneIconComposer::composeIconFile(CloneKind::appInstance, app, u"Notes"_s, std::nullopt,
                                                                       request.style, request.effect));
    EXPECT_FALSE(QFileInfo::exists(icon));
    EXPECT_FALSE(QFileInfo::exists(*request.previewPNGPath));
}

// The drawing program looks for no image plugin where every picture it reads is an icon file,
// and for all of them elsewhere: each kind of picture comes out as one process draws it with
// every plugin at hand, and a picture of the user's is drawn, not passed over.
TEST_F(CreateCommand, TheDrawingProgramDrawsEveryKindOfPictureAsOneProcessDoes)
{
    QImage picture(300, 300, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 255 / 300, 90, y * 255 / 300, 255));
    QDir().mkpath(home.filePath(u"Pictures"_s));
    const QString jpeg = home.filePath(u"Pictures/photo.jpg"_s);
    const QString png = home.filePath(u"Pictures/picture.png"_s);
    // Saving returns false when Qt has no plugin for the format, so a system without JPEG support
    // stops here with a clear failure and not later at a comparison.
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    // Wraps the bytes of the PNG as the one entry of an icon file, so the icon file cases and the
    // PNG case start from the same picture and differ in the format to be read.
    const QByteArray iconFile = Platform::Icns::encode({{"ic08", FileTesting::readFile(png)}});
    const QString icns = FileTesting::writeFile(home.filePath(u"Pictures/picture.icns"_s), iconFile);
    FixtureApps::Recipe iconedRecipe = FixtureApps::plain(u"Iconed"_s);
    // Named without its extension, as macOS bundles may do, while the file itself is AppIcon.icns;
    // the other application below names its PNG in full.
    iconedRecipe.extraInfo.insert(u"CFBundleIconFile"_s, u"AppIcon"_s);
    const QString iconed = FixtureApps::make(home.filePath(u"Apps"_s), iconedRecipe);
    FileTesting::writeFile(iconed + u"/Contents/Resources/AppIcon.icns"_s, iconFile);
    FixtureApps::Recipe picturedRecipe = FixtureApps::plain(u"Pictured"_s);
    picturedRecipe.extraInfo.insert(u"CFBundleIconFile"_s, u"AppIcon.png"_s);
    const QString pictured = FixtureApps::make(home.filePath(u"Apps"_s), picturedRecipe);
    QFile::copy(png, pictured + u"/Contents/Resources/AppIcon.png"_s);

    // Each row pairs an application with an optional picture of the user's, which wins over the
    // application's own. The JPEG row is the mixed one: the application has an icon file, yet the
    // picture to draw needs an image plugin.
    const struct {
        const char *what;
        QString application;
        std::optional<QString> custom;
    } cases[] = {
        {"the application's icon file", iconed, std::nullopt},
        {"the application's PNG", pictured, std::nullopt},
        {"a JPEG of the user's over an icon file", iconed, jpeg},
        {"an icon file of the user's", app, icns},
        {"no picture at all", app, std::nullopt},
    };
    const QString graphics = home.filePath(u"bin/parvel-cli-graphics"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CloneIconRequest request;
        request.sourceAppPath = c.application;
        request.displayName = u"Notes"_s;
        request.style.customIconImagePath = c.custom;
        // The shell passes its own process number as the parent: $0 is the graphics program and $1
        // the request. The exit after it keeps the shell alive as that parent. Were the program
        // the last command, some shells would replace themselves with it, and its parent would no
        // longer be the process number it was given.
        const VantoProcessResult drawn = run(u"/bin/sh"_s, {u"-c"_s, u"\"$0\" --draw-icon $$ \"$1\"; exit $?"_s, graphics,
                                                            QString::fromUtf8(Json::encodeCompact(request.toJson()))});
        ASSERT_EQ(drawn.exitCode, 0) << drawn.stderrString().toStdString();
        EXPECT_EQ(drawn.standardOutput, CloneIconComposer::composeIconFile(CloneKind::appInstance, c.application, u"Notes"_s,
                                                                           std::nullopt, request.style, request.effect));
        // Equal output is not enough here: if both sides had skipped the user's picture they would
        // still agree. The icon drawn without it must therefore look different.
        if (c.custom) {
            request.style.customIconImagePath = std::nullopt;
            EXPECT_NE(drawn.standardOutput, CloneIconComposer::composeIconFile(CloneKind::appInstance, c.application, u"Notes"_s,
                                                                               std::nullopt, request.style, request.effect));
        }
    }
}

// One copy's icon is drawn from the start of the run, before the engine asks for it: the
// drawing started then is the one the creation takes, for an application and for a web app,
// with and without a name, label and colour of the user's (one start of the drawing program
// each), and its icon is the one the engine asked for.
TEST_F(CreateCommand, OneCopyTakesTheDrawingStartedFirst)
{
    const QString starts = home.filePath(u"starts.log"_s);
    // Each start appends a line to the log, so the number of lines is the number of starts. The
    // path stands in single quotes in the script, so it must not contain one itself.
    const QString counted = cliWithDrawingStandIn(home.filePath(u"counted"_s), "echo started >> '" + starts.toUtf8() + "'");
    const QStringList cases[] = {
        {u"create"_s, app},
        {u"create"_s, app, u"--name"_s, u"  Work Notes "_s, u"--badge"_s, u"W"_s, u"--color"_s, u"#10B981"_s},
        {u"create-web"_s, u"mail.example.com"_s},
        {u"create-web"_s, u"https://news.example.org/today"_s, u"--name"_s, u"News"_s, u"--badge"_s, u"N"_s},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // Without this the lines of earlier cases would be counted again, and the second case
        // would see two starts.
        QFile::remove(starts);
        const VantoProcessResult result =
            run(counted, arguments + QStringList{u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        // One line is the exact expected content: no line means the script was passed by, and two
        // mean that the early drawing was thrown away and made again.
        EXPECT_EQ(FileTesting::readFile(starts), QByteArray("started\n"));
        const QList<CloneInstance> clones = createdIn(result);
        ASSERT_EQ(clones.size(), 1);
        const CloneInstance &clone = clones.first();
        // Uses the name, label and colour of the finished clone, so an early drawing made for
        // slightly different values would be found out.
        const QByteArray expected = CloneIconComposer::composeIconFile(
            clone.kind, clone.kind == CloneKind::appInstance ? std::optional(clone.sourceAppPath) : std::nullopt,
            clone.name, clone.webURL, clone.iconStyle, DockEffectSettings::defaultSettings());
        const QString iconFile = clone.kind == CloneKind::appInstance ? u"ParvelIcon.icns"_s : u"AppIcon.icns"_s;
        EXPECT_EQ(FileTesting::readFile(clone.shortcutBundlePath + u"/Contents/Resources/"_s + iconFile), expected);
    }
}

// The drawing program's large pictures are held in huge pages where the system offers them;
// the C library tunables of the user's environment are kept, a choice about huge pages too.
TEST_F(CreateCommand, TheDrawingProgramAsksForHugePagesAndKeepsTheUsersTunables)
{
    const QString seen = home.filePath(u"tunables"_s);
    // Hides the fixture's member of the same name, so the runs below use this installation. The
    // script overwrites its file and does not append, so each run leaves just the value it saw.
    const QString cli = cliWithDrawingStandIn(home.filePath(u"tuned"_s), "echo \"$GLIBC_TUNABLES\" > '" + seen.toUtf8() + "'");
    // Three situations: nothing set gives the huge page setting alone, without a leading colon;
    // another tunable is kept and the setting is added after a colon; a huge page choice of the
    // user's stays as it is, and nothing is added.
    const struct {
        QString set;
        QByteArray seen;
    } cases[] = {
        {QString(), "glibc.malloc.hugetlb=1\n"},
        {u"glibc.malloc.arena_max=2"_s, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1\n"},
        {u"glibc.malloc.hugetlb=0:glibc.malloc.arena_max=2"_s, "glibc.malloc.hugetlb=0:glibc.malloc.arena_max=2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set.toStdString());
        VantoProcessOptions options;
        options.environment = QMap<QString, QString>{{u"GLIBC_TUNABLES"_s, c.set}};
        const VantoProcessResult result =
            VantoProcessRunner::run(cli, {u"create"_s, app, u"--output"_s, output, u"--no-dock"_s}, options);
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        EXPECT_EQ(FileTesting::readFile(seen), c.seen);
    }
}

namespace {

// The processes whose command line names the path.
QStringList processesNaming(const QString &path)
{
    QStringList found;
    // The folder also holds entries that are no processes, such as sys or net; their names give 0
    // as a number and are dropped below.
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        const QByteArray commandLine = FileTesting::readFile(u"/proc/"_s + pid + u"/cmdline"_s);
        // A script started through its #! line runs as /bin/sh with the script's path among the
        // arguments, so looking for the path in the command line finds the shell that runs it.
        if (pid.toInt() > 0 && commandLine.contains(path.toUtf8()))
            found.append(pid);
    }
    return found;
}

} // namespace

// A drawing started for a run that then fails before it takes the icon (the application is
// refused) is ended with the run, not waited for or left behind.
TEST_F(CreateCommand, ADrawingNobodyTakesEndsWithTheRun)
{
    const QString folder = home.filePath(u"slow"_s);
    const QString slow = installCli(folder);
    writeLauncher(folder + u"/parvel-launcher"_s);
    // Runs for at least 300 seconds unless it is ended. It sleeps in steps of one second, so when
    // the shell is killed, a sleep that survives it is gone within a second.
    const QString standIn = FileTesting::writeFile(folder + u"/parvel-cli-graphics"_s,
                                                   "#!/bin/sh\ni=0\nwhile [ $i -lt 300 ]; do sleep 1; i=$((i+1)); done\n");
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A plain file with the name of a bundle: the path exists, so the refusal comes from looking
    // at the application and not from a missing file.
    const QString notAnApp = FileTesting::writeFile(home.filePath(u"Apps/Plain.app"_s), "not a bundle");
    QElapsedTimer timer;
    timer.start();
    const VantoProcessResult result = run(slow, {u"create"_s, notAnApp, u"--output"_s, output, u"--no-dock"_s});
    EXPECT_EQ(result.exitCode, 1);
    // Half of the script's 300 seconds: a run that waited for the script cannot stay below it,
    // while a slow machine still has plenty of time for the refusal.
    EXPECT_LT(timer.elapsed(), 150'000) << "the run waited for the drawing program";
    EXPECT_EQ(processesNaming(standIn), QStringList()) << "the drawing program outlived its run";
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Starts with one successful clone, so there is a manifest and an output folder with content that
// a refused request could damage.
TEST_F(CreateCommand, RefusedRequestsChangeNothing)
{
    create({app, u"--output"_s, output, u"--no-dock"_s});
    const QByteArray before = storeBytes();
    const QStringList outputBefore = QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The two usage cases show that an option is not mistaken for the missing argument: --json is
    // no address, and the X after --name is a name and not an application path.
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{u"create-web"_s, u"ftp://example.com"_s},
         u"Error: Please enter a valid web address (https://…). Value provided: ftp://example.com\n"_s},
        {{u"create-web"_s, u"https://"_s},
         u"Error: Please enter a valid web address (https://…). Value provided: https://\n"_s},
        {{u"create-web"_s, u"--json"_s},
         u"Error: Usage: parvel-cli create-web <URL> [--name <Name>] [--count 2] [--data-dir <Folder>] [--badge <Text>] "
         "[--color <#RRGGBB>] [--erase-on-exit] [--no-dock] [--output <Dir>] [--json]\n"_s},
        {{u"create"_s, u"--name"_s, u"X"_s},
         u"Error: Usage: parvel-cli create <AppPath.app> [--name <Name>] [--count 2] [--data-dir <Folder>] "
         "[--badge <Text>] [--color <#RRGGBB>] [--strategy auto|chromium|electron|gecko|home|system] "
         "[--appearance system|light|dark] [--erase-on-exit] [--auto-restart] [--no-dock] [--output <Dir>] [--json]\n"_s},
        {{u"create"_s, home.filePath(u"Apps/Missing.app"_s)},
         u"Error: The source application could not be found at "_s + home.filePath(u"Apps/Missing.app"_s) + u".\n"_s},
    };
    for (const auto &c : cases) {
        // The same output folder is added to each refused request, so a shortcut built in spite of
        // the error would show up in the listing at the end.
        const VantoProcessResult result = run(cli, c.arguments + QStringList{u"--output"_s, output});
        EXPECT_EQ(result.exitCode, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.stderrString(), c.error);
        EXPECT_EQ(result.stdoutString(), QString());
    }
    // A file where the shortcuts folder should be.
    const QString blocked = home.filePath(u"blocked"_s);
    Platform::writeFileAtomically(blocked, "file");
    // The folder to create would lie below a plain file, so making it fails whatever the
    // permissions are. The message has to begin with the path that is in the way.
    const VantoProcessResult result = create({app, u"--output"_s, blocked + u"/inside"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.stderrString().startsWith(u"Error: "_s + blocked)) << result.stderrString().toStdString();

    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outputBefore);
}

TEST_F(CreateCommand, WithoutALauncherNothingIsStored)
{
    // Only the tool is installed here. The fixture's launcher lies in bin, another folder, and
    // must not be picked up from there.
    const QString lonely = installCli(home.filePath(u"lonely"_s));
    const VantoProcessResult result = run(lonely, {u"create"_s, app, u"--output"_s, output});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(),
              u"Error: The embedded Parvel micro-launcher binary (parvel-launcher) could not be located. "
              "Rebuild or reinstall Parvel.\n"_s);
    EXPECT_EQ(storeBytes(), QByteArray("(none)"));
}

// The store refuses the save (its lock file is a folder): the run takes back everything it
// made at once, and a profile folder that was there before stays.
TEST_F(CreateCommand, ACreateTheStoreRefusesLeavesNothingBehind)
{
    // Made by the test before the run, so it is not the run's to delete, although the run uses it
    // as a profile folder.
    QDir().mkpath(home.filePath(u"Chosen"_s));
    // A folder cannot be opened as a lock file, so saving fails, also for root. Reading the
    // manifest is not in its way, and the run gets as far as having built files that must be taken
    // back.
    QDir().mkpath(ParvelPaths::clonesManifestPath() + u".lock"_s);
    const struct {
        const char *what;
        QStringList arguments;
    } cases[] = {
        {"a batch", {u"create"_s, app, u"--count"_s, u"2"_s, u"--output"_s, output, u"--no-dock"_s}},
        {"a chosen folder",
         {u"create"_s, app, u"--data-dir"_s, home.filePath(u"Chosen"_s), u"--output"_s, output, u"--no-dock"_s}},
        {"a web app", {u"create-web"_s, u"example.org"_s, u"--output"_s, output}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const VantoProcessResult result = run(cli, c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.stderrString().startsWith(u"Error: "_s)) << result.stderrString().toStdString();
        // Listed after each case and not once at the end, so the trace names the case that left
        // something behind.
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        EXPECT_EQ(QDir(output).entryList(all), QStringList());
        EXPECT_EQ(QDir(ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory()).entryList(all), QStringList());
        EXPECT_EQ(QDir(ParvelStore(ParvelPaths::appSupportRoot()).thumbnailsDirectory()).entryList(all), QStringList());
        EXPECT_EQ(QDir(WorkInProgress::claimsFolder()).entryList(all), QStringList());
        EXPECT_TRUE(QFileInfo(home.filePath(u"Chosen"_s)).isDir());
    }
}

// Follows the --data-dir option from a free folder, through one used by another clone, to folders
// the tool must refuse. The later refusals are compared with the store as the first successful
// runs left it.
TEST_F(CreateCommand, ProfileFolders)
{
    // One copy: the folder itself, relative to the current folder.
    VantoProcessResult result =
        create({app, u"--data-dir"_s, u"Profiles/Solo"_s, u"--json"_s, u"--output"_s, output, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(createdIn(result).value(0).profileDirectoryPath, home.filePath(u"Profiles/Solo"_s));

    // Two copies: named sub-folders; one already in use gets the clone's identifier.
    Platform::writeFileAtomically(home.filePath(u"Shared/Notes — 3/.parvel-profile"_s), "OTHER");
    // The copies are called Notes — 2 and Notes — 3. The first folder is free and is used by its
    // name; the second holds a marker with other content, so the clone goes to a folder such as
    // Notes — 3-1b4e28ba.
    result = create({app, u"--count"_s, u"2"_s, u"--data-dir"_s, home.filePath(u"Shared"_s), u"--json"_s,
                     u"--output"_s, output, u"--no-dock"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QList<CloneInstance> two = createdIn(result);
    EXPECT_EQ(two.value(0).profileDirectoryPath, home.filePath(u"Shared/Notes — 2"_s));
    EXPECT_EQ(two.value(1).profileDirectoryPath, home.filePath(u"Shared/Notes — 3-"_s) + shortID(two.value(1)));

    // One copy into a folder that holds the user's files: refused, nothing built or stored.
    const QByteArray before = storeBytes();
    Platform::writeFileAtomically(home.filePath(u"Projects/notes.txt"_s), "mine");
    // The shortcut would go to a folder that does not exist yet, so its absence afterwards shows
    // that the refusal came before any building began.
    result = create({app, u"--data-dir"_s, home.filePath(u"Projects"_s), u"--output"_s, home.filePath(u"Other"_s)});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(), u"Error: The chosen profile folder is not empty: "_s + home.filePath(u"Projects"_s) +
                                         u". Choose an empty or new folder.\n"_s);
    EXPECT_EQ(storeBytes(), before);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"Other"_s)));
    EXPECT_EQ(QDir(home.filePath(u"Projects"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"notes.txt"_s});

    // The user's own folders, even empty: delete could never erase them again.
    for (const QString &own : {home.filePath(u"Documents"_s), home.path()}) {
        // Documents is created empty here, so the rule about folders with content does not explain
        // its refusal; the home folder exists already and the call leaves it as it is.
        QDir().mkpath(own);
        result = create({app, u"--data-dir"_s, own, u"--output"_s, home.filePath(u"Other"_s)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(),
                  u"Error: "_s + own + u" is one of your own folders, not a clone's profile: Parvel does not use, move, clean or erase it.\n"_s);
        EXPECT_EQ(storeBytes(), before);
        // The refusal has to come before the folder is marked as a profile, or the user's own
        // folder would look like one that belongs to a clone.
        EXPECT_FALSE(QFileInfo::exists(own + u"/.parvel-profile"_s));
    }
}

TEST_F(CreateCommand, TheDataChangedNotificationFollowsASuccessfulSaveOnly)
{
    // Other tests create clones at the same time: this one and its programs use a bus of their own.
    const PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcess observer;
    // Started before the runs and waited for until it prints ready; a notification sent before it
    // listens would be lost, and the test would wait for it in vain.
    observer.start(TestPrograms::path(u"notify-probe"_s),
                   {u"observe"_s, u"com.tavenmoor.suite.dataChanged.parvel"_s, u"60000"_s});
    ASSERT_TRUE(observer.waitForReadyRead(10000));
    ASSERT_EQ(observer.readLine().trimmed(), QByteArray("ready"));

    // The refused run comes first on purpose. Had it sent a notification, the two runs would give
    // two lines, and the second one would be read where the marker is expected.
    EXPECT_EQ(createWeb({u"ftp://example.com"_s}).exitCode, 1);
    EXPECT_EQ(createWeb({u"example.org"_s, u"--output"_s, output, u"--no-dock"_s}).exitCode, 0);
    ASSERT_TRUE(observer.waitForReadyRead(10000));
    // Not trimmed, because the empty line is itself the message; trimmed, it would look the same
    // as no line having been read.
    EXPECT_EQ(observer.readLine(), QByteArray("\n")); // no object
    // Nothing came from the refused run: the next line is a marker posted now.
    TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.dataChanged.parvel"_s, u"marker"_s});
    ASSERT_TRUE(observer.waitForReadyRead(10000));
    EXPECT_EQ(observer.readLine().trimmed(), QByteArray("marker"));
    observer.kill();
    // Waits until the observer is gone, so the process object and, after it, the private bus are
    // not torn down under a running program.
    observer.waitForFinished();
}

// Takes the permissions from the folder with the application's program, while the rest of the
// bundle stays readable, so the failure comes from inspecting the bundle and not from finding it.
TEST_F(CreateCommand, AnApplicationThatCannotBeReadIsAClearError)
{
    const QString locked = app + u"/Contents/MacOS"_s;
    // The tool runs as another user below and has to reach its own files and write errors.txt in
    // this home.
    Unprivileged::handOver(home.path());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // The helper hands back just an exit status, so the tool's error text goes through a file.
    const QString errors = home.filePath(u"errors.txt"_s);
    // As a user the folder's permissions bind (root reads everything).
    const int status = Unprivileged::run([&] {
        // Runs in the child before the tool replaces it. The status 125 marks a failure of this
        // setup, which keeps it apart from the tool's own exit code 1.
        const int fd = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            return 125;
        // Held in named variables because execl takes bare pointers: the encoded paths must live
        // until the call, which returns only if the tool could not be started.
        const QByteArray program = QFile::encodeName(cli), path = QFile::encodeName(app),
                         out = QFile::encodeName(output);
        ::execl(program.constData(), program.constData(), "create", path.constData(), "--output", out.constData(),
                "--no-dock", static_cast<char *>(nullptr));
        return 125;
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    // The tool's own refusal. A status of 125 would mean that it never ran, and the message below
    // would then say nothing about it.
    EXPECT_EQ(status, 1);
    QFile file(errors);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(u"Error: Could not inspect application bundle at "_s)) << text.toStdString();
    EXPECT_EQ(storeBytes(), QByteArray("(none)"));
}

TEST_F(CreateCommand, TheDockDecisionPinsTheWholeBatchOnce)
{
    // A function and not a stored list, so each check reads the dock as it is after the run before
    // it.
    const auto tiles = [] { return TestDesktop::favorites(); };
    // Given both options, --no-dock wins, so nothing is pinned.
    ASSERT_EQ(create({app, u"--output"_s, output, u"--no-dock"_s, u"--add-to-dock"_s}).exitCode, 0);
    EXPECT_TRUE(tiles().isEmpty());

    // Default settings pin every new shortcut.
    const VantoProcessResult result = create({app, u"--count"_s, u"2"_s, u"--output"_s, output, u"--json"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QList<CloneInstance> created = createdIn(result);
    ASSERT_EQ(tiles().size(), 2);
    for (qsizetype i = 0; i < 2; ++i)
        EXPECT_EQ(tiles().at(i), DockPinService::desktopFileId(created.at(i).shortcutBundlePath));

    ASSERT_EQ(createWeb({u"example.com"_s, u"--output"_s, output, u"--add-to-dock"_s}).exitCode, 0);
    // The two pins of the batch stay and the web app adds one: 2 + 1 = 3.
    EXPECT_EQ(tiles().size(), 3);
}

TEST_F(CreateCommand, DesktopEntriesAreClonedByIdOrPathUnlessTheyCannotBe)
{
    const DesktopEntries entries(home.path());
    // The Exec line needs a program that exists; the launcher helper is used here just to put an
    // executable file at that path.
    const QString program = writeLauncher(home.filePath(u"opt/viewer/viewer"_s));
    const QString viewer = entries.write(u"viewer.desktop"_s, "Name=Viewer\nExec=" + program.toUtf8() + " %U\n");
    // Has the form of an entry that Flatpak installs, with a flatpak run command and the X-Flatpak
    // key. The application itself need not be there, because the refusal rests on the entry.
    entries.write(u"flat.desktop"_s, "Name=Flat\nExec=/usr/bin/flatpak run org.example.Flat\nX-Flatpak=org.example.Flat\n");

    // The argument is the bare file name of the entry and no path in the working folder, so the
    // tool has to find it among the desktop entries; the clone then stores the full path.
    const VantoProcessResult created = create({u"viewer.desktop"_s, u"--name"_s, u"A"_s, u"--output"_s, output, u"--json"_s});
    ASSERT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    const QList<CloneInstance> clones = createdIn(created);
    ASSERT_EQ(clones.size(), 1);
    EXPECT_EQ(clones.first().sourceAppPath, viewer);
    EXPECT_EQ(clones.first().sourceBundleIdentifier, u"viewer.desktop"_s);
    EXPECT_EQ(clones.first().sourceAppName, u"Viewer"_s);
    // A desktop entry has no bundle of its own, so the tool makes one for it under a path derived
    // from the entry, with the program named like the one in Exec.
    EXPECT_TRUE(QFileInfo(ParvelPaths::desktopEntryBundle(viewer) + u"/Contents/MacOS/viewer"_s).isExecutable());

    const QByteArray before = storeBytes();
    const VantoProcessResult refused = create({u"flat.desktop"_s, u"--output"_s, output});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.stderrString(), u"Error: Flat: Flatpak app: its own sandbox keeps its own home folder, so Parvel "
                                      "cannot give a clone a profile of its own.\n"_s);
    EXPECT_EQ(storeBytes(), before);
}

// The display platform a desktop session sets takes none of the tool's options (--name among
// them); one that cannot start is a plain error.
TEST_F(CreateCommand, EveryOptionReachesTheToolWhateverTheDisplayPlatform)
{
    // The xcb platform needs an X server to connect to, so without one the test is skipped and not
    // failed.
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer xserver;
    ASSERT_FALSE(xserver.display().isEmpty());
    // Sets the platform and the private display for the one run it starts, so neither the test's
    // own environment nor the user's screen is touched.
    const auto onPlatform = [&](const QString &platform, const QStringList &arguments) {
        VantoProcessOptions options;
        options.captureFullStdout = true;
        options.environment = QMap<QString, QString>{{u"QT_QPA_PLATFORM"_s, platform},
                                                     {u"DISPLAY"_s, QString::fromLatin1(xserver.display())}};
        return VantoProcessRunner::run(cli, arguments, options);
    };
    // Qt reads a value with semicolons as a list and tries its platforms in turn, so both a single
    // name and a list are covered.
    for (const QString &platform : {u"xcb"_s, u"wayland;xcb"_s}) {
        SCOPED_TRACE(platform.toStdString());
        const QString name = u"Named on "_s + platform;
        VantoProcessResult result =
            onPlatform(platform, {u"create"_s, app, u"--name"_s, name, u"--output"_s, output, u"--json"_s});
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        // If the platform plugin had taken --name for itself, the clone would carry the default
        // name, Notes Clone.
        EXPECT_EQ(createdIn(result).value(0).name, name);
        result = onPlatform(platform, {u"create-web"_s, u"example.com"_s, u"--name"_s, u"Web "_s + name, u"--output"_s,
                                       output, u"--json"_s});
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        EXPECT_EQ(createdIn(result).value(0).name, u"Web "_s + name);
    }

    const QByteArray before = storeBytes();
    // The name is no platform Qt knows. The tool must end with a message and exit code 1 and must
    // not abort the way Qt does when it finds no platform plugin, and the store stays as the runs
    // above left it.
    const VantoProcessResult refused = onPlatform(u"nonsense"_s, {u"create"_s, app, u"--name"_s, u"X"_s, u"--output"_s, output});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.stderrString(), u"Error: The drawing platform \"nonsense\" (QT_QPA_PLATFORM) could not be started.\n"_s);
    EXPECT_EQ(storeBytes(), before);
}

} // namespace CliTesting
