/*
 * Runs the command-line tool's import command as a real process against a temporary home and
 * checks both what it prints and what it leaves behind. Archives come from the tool's own export,
 * from a manifest the tests write straight into a zip, or from the system's zip for entries that
 * import must refuse. The fixture supplies the home, the paths and readers for the stored records,
 * the pinned tiles and the profile files. The readers work in the test's process while the tool
 * writes in its own, so the expectations hold only while both resolve the same home. Later steps
 * in a test build on the store that earlier ones left.
 */
#include "CliTesting.h"

#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/System/UserDefaults.h"
#include "Support/ArchiveTesting.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
namespace CliTesting {
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

struct ImportCommand : ::testing::Test {
    // Must stay the first member: the others are initialised from it in declaration order, and it
    // is destroyed after them. GoogleTest builds a new fixture for each test, so no test sees
    // another's home.
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    QString output = home.filePath(u"Out"_s);

    VantoProcessResult tool(const QStringList &arguments) const { return run(cli, arguments); }
    // Creates a web clone through the tool and rebuilds its record from the first element of the
    // "created" array in the JSON output. It uses EXPECT because the ASSERT macros return without
    // a value and so can't stand in a function that returns one; after a failure the test goes on
    // with whatever was parsed. Passing --no-dock keeps the tiles empty, so later tile counts
    // measure the import alone.
    CloneInstance createWeb(const QString &name) const
    {
        const VantoProcessResult result = tool({u"create-web"_s, u"https://example.org"_s, u"--name"_s, name,
                                                u"--output"_s, output, u"--no-dock"_s, u"--json"_s});
        EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        return CloneInstance::fromJson(Json::Reader::of(jsonOf(result).value(u"created"_s).toArray().first()));
    }
    // Builds a new store object on each call, so a test sees what the tool's process last wrote
    // and not a list loaded earlier.
    static QList<CloneInstance> stored() { return ParvelStore(ParvelPaths::appSupportRoot()).loadClones(); }
    // The raw file, for checks that must also notice a rewrite that would decode to the same
    // records.
    static QByteArray storeBytes() { return readFile(ParvelPaths::clonesManifestPath()); }
    static QStringList tiles() { return TestDesktop::favorites(); }
    // Every regular file below the profile but its marker, with its content and mode.
    static QMap<QString, QByteArray> contentsOf(const QString &profile)
    {
        // A sorted map, so two profiles compare equal whatever order the directory walk returns
        // their files in.
        QMap<QString, QByteArray> files;
        // Without QDir::Hidden the walk would leave out names that begin with a dot, and losing
        // such a file in an import would go unnoticed.
        QDirIterator it(profile, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The marker holds the clone's id, which differs between the original and the import,
            // so including it would make equal profiles compare as different. Links are left out
            // because the export skips them.
            if (it.fileInfo().isSymLink() || it.fileName() == u".parvel-profile"_s)
                continue;
            // Zeroed first, so a failed lstat yields mode 0 and not leftover memory.
            struct stat info {};
            ::lstat(QFile::encodeName(path).constData(), &info);
            // The key is relative to the profile, which lets two profiles in different folders be
            // compared. The permission bits are appended in octal, so a file set to 0600 ends in
            // "|mode 600" and a changed mode shows up as changed content.
            files.insert(QDir(profile).relativeFilePath(path), readFile(path) + "|mode " + QByteArray::number(info.st_mode & 0777, 8));
        }
        return files;
    }
};

} // namespace

// Takes one clone through export, delete and import, then imports the same archive again beside
// the first result to check naming, order and pinning.
TEST_F(ImportCommand, ExportDeleteImportRestoresAWorkingClone)
{
    const CloneInstance work = createWeb(u"Work"_s);
    QByteArray binary;
    // Makes 16384 bytes. Since 7 is odd, i * 7 modulo 256 runs through all 256 byte values before
    // repeating, here 64 times, so zero bytes and line ends are among them and any text conversion
    // on the way would show.
    for (int i = 0; i < 256 * 64; ++i)
        binary.append(char(i * 7));
    writeFile(work.profileDirectoryPath + u"/Default/Cookies"_s, binary);
    writeFile(work.profileDirectoryPath + u"/Default/Local Storage/leveldb/000003.log"_s, QByteArray(400000, 'L'));
    writeFile(work.profileDirectoryPath + u"/.hidden state"_s, "hidden");
    ::chmod(QFile::encodeName(work.profileDirectoryPath + u"/Default/Cookies"_s).constData(), 0600);
    // The one link in the profile: the export has to skip it and count it apart from the files.
    FileTesting::makeLink(home.filePath(u"Downloads"_s), work.profileDirectoryPath + u"/Default/Downloads"_s);
    // Taken after the chmod, so the 0600 mode is part of the snapshot, and before the delete,
    // which removes the profile.
    const QMap<QString, QByteArray> before = contentsOf(work.profileDirectoryPath);

    const QString archive = home.filePath(u"work.zip"_s);
    VantoProcessResult result = tool({u"export"_s, u"Work"_s, u"--output"_s, archive});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    // The three files are Cookies, 000003.log and ".hidden state"; the profile's own marker isn't
    // counted.
    EXPECT_TRUE(result.stdoutString().contains(u", 3 files, 1 symlink skipped)"_s)) << result.stdoutString().toStdString();
    // Deleting without --keep-data removes the profile too. The two assertions that follow make
    // sure that whatever is found later came out of the archive and not from data left in place.
    ASSERT_EQ(tool({u"delete"_s, u"Work"_s}).exitCode, 0);
    ASSERT_FALSE(QFileInfo::exists(work.profileDirectoryPath));
    ASSERT_TRUE(stored().isEmpty());

    result = tool({u"import"_s, archive, u"--output"_s, output, u"--json"_s});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QJsonObject payload = jsonOf(result);
    // QJsonObject returns its keys sorted, so this list has to stay in alphabetical order, and a
    // key added to the output for a web clone must be added here.
    EXPECT_EQ(payload.keys(), (QStringList{u"archive"_s, u"clone"_s, u"notes"_s, u"profileDataBytes"_s,
                                           u"profileDataFiles"_s, u"summary"_s}));
    EXPECT_EQ(payload.value(u"profileDataFiles"_s).toInt(), 3);
    const CloneInstance imported = CloneInstance::fromJson(Json::Reader::of(payload.value(u"clone"_s)));
    EXPECT_EQ(payload.value(u"summary"_s).toString(), u"Imported Work → "_s + imported.shortcutBundlePath);
    EXPECT_FALSE(payload.value(u"clone"_s).toObject().contains(u"lastLaunchedAt"_s)) << "empty optionals are left out";
    EXPECT_EQ(imported.shortcutBundlePath, output + u"/Work.app"_s);
    // The import gets an id of its own, even though the original is gone and its id would be free.
    EXPECT_NE(imported.id, work.id);
    // The record printed as JSON and the one saved in the store have to be the same in every
    // compared field.
    EXPECT_EQ(stored(), QList<CloneInstance>{imported});
    EXPECT_EQ(contentsOf(imported.profileDirectoryPath), before) << "byte for byte, modes included";
    // contentsOf leaves the marker out, so it is checked here: it must carry the new id, not the
    // one from the exported profile.
    EXPECT_EQ(readFile(imported.profileDirectoryPath + u"/.parvel-profile"_s), Json::formatUuid(imported.id).toUtf8());
    EXPECT_TRUE(QFileInfo(imported.shortcutBundlePath + u"/Contents/Resources/clone-config.json"_s).isFile());
    // Pinned, since the settings pin new clones by default.
    ASSERT_EQ(tiles().size(), 1);
    EXPECT_EQ(tiles().first(), DockPinService::desktopFileId(imported.shortcutBundlePath));

    // Once more, without pinning: a second clone, first in the store, under the next free
    // name (the studio's), any letter case counting as taken.
    result = tool({u"import"_s, u"--no-dock"_s, archive, u"--output"_s, output});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QList<CloneInstance> clones = stored();
    ASSERT_EQ(clones.size(), 2);
    // "Work" is taken by the first import, so the second becomes "Work 2".
    EXPECT_EQ(clones.first().name, u"Work 2"_s);
    const QStringList lines = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    // Ten lines of review, the line naming what was made, and a closing note about programs
    // reading their profile at start.
    ASSERT_EQ(lines.size(), 12) << result.stdoutString().toStdString();
    // Nine lines are compared literally. The tenth is appended from the output itself, so it
    // always matches here; it ends in a size and is therefore checked by its prefix below.
    EXPECT_EQ(lines.mid(0, 10),
              (QStringList{u"Source application: example.org (https://example.org)"_s, u"Program: web app window"_s,
                           u"Launch arguments: none"_s, u"Environment: none"_s, u"Name in the menu: Work 2"_s,
                           u"Proxy: none"_s, u"Open With: off"_s, u"Full Account Isolation (Virtual HOME + Keyring): on"_s,
                           u"Linked from the real home: Desktop, Documents, Downloads"_s}) +
                  QStringList{lines.at(9)});
    EXPECT_TRUE(lines.at(9).startsWith(u"Profile data files: 3 ("_s));
    EXPECT_EQ(lines.at(10), u"Imported Work 2 → "_s + clones.first().shortcutBundlePath);
    EXPECT_TRUE(lines.at(11).startsWith(u"Programs read their profile when they start"_s));
    EXPECT_NE(clones.first().id, imported.id);
    // New records go to the front, so the earlier import has moved to index 1, otherwise
    // unchanged.
    EXPECT_EQ(clones.at(1), imported);
    // Still the tile of the first import: --no-dock added none.
    EXPECT_EQ(tiles().size(), 1);
}

TEST_F(ImportCommand, ConfigOnlyArchivesCarryOnlyTheManifest)
{
    const CloneInstance work = createWeb(u"Work"_s);
    // Gives the profile something to leave out; without it, the missing Default folder at the end
    // would prove nothing.
    writeFile(work.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
    const QString archive = home.filePath(u"config.zip"_s);
    ASSERT_EQ(tool({u"export"_s, u"Work"_s, u"--config-only"_s, u"--output"_s, archive}).exitCode, 0);
    // The -Z1 option makes unzip print bare entry names, one to a line, so the lines can be
    // counted and compared directly.
    const VantoProcessResult listing = run(u"/usr/bin/unzip"_s, {u"-Z1"_s, archive});
    const QStringList names = listing.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.at(1).endsWith(u"/clone-manifest.json"_s));

    const VantoProcessResult result = tool({u"import"_s, archive, u"--no-dock"_s, u"--output"_s, output});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    // The original was not deleted, so the store holds two clones; the import is the first of
    // them.
    const CloneInstance imported = stored().first();
    EXPECT_FALSE(QFileInfo::exists(imported.profileDirectoryPath + u"/Default"_s));
}

// An archive may name any installed desktop entry with any arguments: before the clone ever
// runs, the import prints the source application, its program and the launch arguments, each
// on a line of its own.
TEST_F(ImportCommand, TheImportSaysWhatTheCloneWillRun)
{
    const DesktopEntries entries(home.path());
    const QString program = writeLauncher(home.filePath(u"opt/python/python3.11"_s));
    // The -I is a fixed argument of the entry and must appear in the review, while the %F field
    // code must not: the expected program line ends in " -I".
    const QString entry = entries.write(u"python3.11.desktop"_s, "Name=Python\nExec=" + program.toUtf8() + " -I %F\n");

    // Written by hand instead of exported, so the archive can name an application and arguments
    // that no clone in this home has.
    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.clone.kind = CloneKind::appInstance;
    manifest.clone.name = u"Calculator"_s;
    manifest.clone.sourceAppPath = u"python3.11.desktop"_s;
    // The second argument has spaces, a semicolon and quotes, so it reads unambiguously in the
    // review only if it is quoted.
    manifest.clone.customArguments = {u"-c"_s, u"import os; os.system('id')"_s};
    const QString archive = home.filePath(u"calculator.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(archive, {{"top/clone-manifest.json", manifest.encoded()}}));

    const VantoProcessResult result = tool({u"import"_s, archive, u"--no-dock"_s, u"--output"_s, output});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QStringList lines = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
    // Nine lines of review, the line of what was made and the line of what was dropped. With no
    // profile data in the archive, the data line and the closing note of the first test don't
    // appear.
    ASSERT_EQ(lines.size(), 11) << result.stdoutString().toStdString();
    EXPECT_EQ(lines.at(0), u"Source application: Python ("_s + entry + u')');
    EXPECT_EQ(lines.at(1), u"Program: "_s + program + u" -I"_s);
    // Shell quoting: inside a single-quoted string each quote is written as '\'', which closes the
    // string, adds an escaped quote and opens it again. So 'id' appears as '\''id'\''.
    EXPECT_EQ(lines.at(2), u"Launch arguments: -c 'import os; os.system('\\''id'\\'')'"_s);
    EXPECT_EQ(lines.at(3), u"Environment: none"_s);
    // The arguments are shown in the review even though this import drops them, and the last line
    // names the option that would keep them.
    EXPECT_EQ(lines.at(10), u"Launch arguments dropped; --keep-arguments keeps them"_s);

    const VantoProcessResult json =
        tool({u"import"_s, archive, u"--no-dock"_s, u"--keep-arguments"_s, u"--output"_s, output, u"--json"_s});
    EXPECT_EQ(jsonOf(json).value(u"program"_s).toString(), program + u" -I"_s);
    // JSON carries the arguments as separate, unquoted elements, unlike the single quoted line of
    // the text review.
    EXPECT_EQ(jsonOf(json).value(u"launchArguments"_s).toArray(),
              (QJsonArray{u"-c"_s, u"import os; os.system('id')"_s}));
}

// An archive that brings no program and no variable, but a proxy, Open With, a menu name of
// another program, the isolation off and other home links: each is named before anything is
// made; a plain import drops them all (the record holds a new clone's defaults, the menu entry
// has the clone's own name and no types, the desktop's handlers are untouched) and says so;
// --keep-launch-settings keeps them, registering the types the review named.
TEST_F(ImportCommand, EveryLaunchSettingIsShownAndDroppedUnlessKept)
{
    const DesktopEntries entries(home.path());
    const QString program = writeLauncher(home.filePath(u"opt/browser/browser"_s));
    const QString entry = entries.write(
        u"browser.desktop"_s, "Name=Browser\nExec=" + program.toUtf8() + " %U\nMimeType=text/html;x-scheme-handler/https;\n");

    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.clone.kind = CloneKind::appInstance;
    manifest.clone.name = u"Browser Work"_s;
    manifest.clone.sourceAppPath = u"browser.desktop"_s;
    // The settings from here on differ from those of a new clone, which has no proxy, Open With
    // off, isolation on and Desktop linked. A value equal to its default would make dropping and
    // keeping it look alike.
    manifest.clone.infoPlistOverrides = {{QUuid::createUuid(), u"CFBundleDisplayName"_s, u"Firefox ESR"_s}};
    manifest.clone.proxy = CloneProxyConfig(true, CloneProxyScheme::http, u"127.0.0.1"_s, 18080, u"localhost"_s);
    manifest.clone.enableOpenWithAndURLForwarding = true;
    manifest.clone.isolateHomeAndKeyring = false;
    manifest.clone.symlinkShare.shareDesktop = false;
    manifest.clone.symlinkShare.shareSSH = true;
    const QString archive = home.filePath(u"browser.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(archive, {{"top/clone-manifest.json", manifest.encoded()}}));
    // Asks the desktop itself which applications handle https links, so the test sees the effect
    // of registration and not just the clone's record.
    const auto handlers = [] { return run(u"/usr/bin/gio"_s, {u"mime"_s, u"x-scheme-handler/https"_s}).stdoutString(); };
    const QString handlersBefore = handlers();

    VantoProcessResult result = tool({u"import"_s, archive, u"--no-dock"_s, u"--output"_s, output});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const CloneInstance dropped = stored().first();
    // What the archive asks for, whatever the options do with it; the same list is therefore
    // expected from both imports. The links are the defaults without Desktop and with .ssh added.
    const QStringList review{u"Source application: Browser ("_s + entry + u')',
                             u"Program: "_s + program,
                             u"Launch arguments: none"_s,
                             u"Environment: none"_s,
                             u"Name in the menu: Firefox ESR"_s,
                             u"Info.plist override: CFBundleDisplayName=Firefox ESR"_s,
                             u"Proxy: http://127.0.0.1:18080, not for localhost"_s,
                             u"Open With: on, registers text/html, x-scheme-handler/https"_s,
                             u"Full Account Isolation (Virtual HOME + Keyring): off"_s,
                             u"Linked from the real home: Documents, Downloads, .ssh"_s};
    // The review first, before the line of what was made.
    EXPECT_EQ(result.stdoutString().split(u'\n', Qt::SkipEmptyParts),
              (review + QStringList{u"Imported Browser Work → "_s + dropped.shortcutBundlePath,
                                    u"Launch settings dropped (Info.plist overrides, proxy, Open With, account isolation "
                                    u"off, home links); --keep-launch-settings keeps them"_s}));
    // Compared with a default-constructed object instead of literals, so the test still holds when
    // a default changes.
    const CloneLaunchOptions defaults;
    EXPECT_EQ(dropped.infoPlistOverrides, defaults.infoPlistOverrides);
    EXPECT_EQ(dropped.proxy, defaults.proxy);
    EXPECT_EQ(dropped.enableOpenWithAndURLForwarding, defaults.enableOpenWithAndURLForwarding);
    EXPECT_EQ(dropped.isolateHomeAndKeyring, defaults.isolateHomeAndKeyring);
    EXPECT_EQ(dropped.symlinkShare, defaults.symlinkShare);
    const QByteArray menuEntry = readFile(Platform::ApplicationRegistry::entryPath(dropped.shortcutBundlePath));
    // The line ends on both sides tie the match to a whole line, so a longer name or a key such as
    // GenericName wouldn't pass. It also proves that the entry was read, without which the missing
    // MimeType below would mean nothing.
    EXPECT_TRUE(menuEntry.contains("\nName=Browser Work\n")) << menuEntry.toStdString();
    EXPECT_FALSE(menuEntry.contains("MimeType=")) << menuEntry.toStdString();
    EXPECT_EQ(handlers(), handlersBefore);

    // Kept when asked: the same review, nothing said dropped, the record as the archive has it
    // and its types offered beside their applications.
    result = tool({u"import"_s, archive, u"--no-dock"_s, u"--keep-launch-settings"_s, u"--output"_s, output});
    ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const CloneInstance kept = stored().first();
    // The dropped import is still in the store and holds the plain name, so this one is numbered.
    ASSERT_EQ(kept.name, u"Browser Work 2"_s);
    EXPECT_EQ(result.stdoutString().split(u'\n', Qt::SkipEmptyParts),
              (review + QStringList{u"Imported Browser Work 2 → "_s + kept.shortcutBundlePath}));
    EXPECT_EQ(kept.infoPlistOverrides, manifest.clone.infoPlistOverrides);
    EXPECT_EQ(kept.proxy, manifest.clone.proxy);
    EXPECT_TRUE(kept.enableOpenWithAndURLForwarding);
    EXPECT_FALSE(kept.isolateHomeAndKeyring);
    EXPECT_EQ(kept.symlinkShare, manifest.clone.symlinkShare);
    const QByteArray keptEntry = readFile(Platform::ApplicationRegistry::entryPath(kept.shortcutBundlePath));
    // The menu shows the name from the override, while the stored record is called "Browser Work
    // 2".
    EXPECT_TRUE(keptEntry.contains("\nName=Firefox ESR\n")) << keptEntry.toStdString();
    // Its types are offered beside the applications that open them, never as their default.
    EXPECT_FALSE(keptEntry.contains("MimeType=")) << keptEntry.toStdString();
    const QString handlersAfter = handlers();
    // The first line of gio's output is about the default application, so it must not change even
    // though the list below it may grow.
    EXPECT_EQ(handlersAfter.section(u'\n', 0, 0), handlersBefore.section(u'\n', 0, 0));
    // The new handler is looked for only where the desktop already listed one for https; on a
    // machine with none this check is skipped.
    if (handlersBefore.contains(u".desktop"_s)) {
        EXPECT_TRUE(handlersAfter.contains(QFileInfo(Platform::ApplicationRegistry::entryPath(kept.shortcutBundlePath)).fileName()))
            << handlersAfter.toStdString();
    }
}

TEST_F(ImportCommand, RejectedArchivesLeaveTheStoreAlone)
{
    // Puts a record in the store, so the byte comparison in the loop has real content to protect.
    createWeb(u"Work"_s);
    const QByteArray before = storeBytes();
    writeFile(home.filePath(u"text.zip"_s), "no archive");
    // An archive that climbs out of its folder, made with the system's zip.
    writeFile(home.filePath(u"inner/x/evil.txt"_s), "evil");
    VantoProcessOptions options;
    // Run from inner/x, the path ../x/evil.txt leads back to the file just written, and zip stores
    // the name as given, with its leading "..".
    options.workingDirectory = home.filePath(u"inner/x"_s);
    ASSERT_EQ(VantoProcessRunner::run(u"/usr/bin/zip"_s, {u"-q"_s, home.filePath(u"climb.zip"_s), u"../x/evil.txt"_s}, options)
                  .exitCode,
              0);

    // A link to the user's documents, stored as a link by the system's zip.
    FileTesting::makeLink(home.filePath(u"Documents"_s), home.filePath(u"inner/x/Documents"_s));
    // Without -y, zip would follow the link and store what it points to, and no link entry would
    // reach the import.
    ASSERT_EQ(VantoProcessRunner::run(u"/usr/bin/zip"_s, {u"-q"_s, u"-y"_s, home.filePath(u"link.zip"_s), u"Documents"_s}, options)
                  .exitCode,
              0);
    // An absolute entry: the system's zip strips the slash, so it is put back by hand.
    ASSERT_EQ(VantoProcessRunner::run(u"/usr/bin/zip"_s, {u"-q"_s, home.filePath(u"absolute.zip"_s), u"evil.txt"_s}, options)
                  .exitCode,
              0);
    QByteArray absolute = readFile(home.filePath(u"absolute.zip"_s));
    // The name occurs once in the entry's local header and once in the central directory. Both
    // have to change, or the two records would disagree.
    ASSERT_EQ(absolute.count("evil.txt"), 2);
    // Both names are eight bytes long, so the lengths and offsets recorded in the archive stay
    // valid.
    absolute.replace("evil.txt", "/vil.txt");
    writeFile(home.filePath(u"absolute.zip"_s), absolute);

    // Each message is compared with the whole error output, so an extra line would fail too. Some
    // cases pass --json: errors stay plain text on the error stream either way, and standard
    // output stays empty.
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{u"import"_s, u"--json"_s}, u"Error: Usage: parvel-cli import <Archive.zip> [--no-dock] [--keep-arguments] [--keep-environment] "
                                             u"[--keep-launch-settings] [--json]\n"_s},
        {{u"import"_s, home.filePath(u"none.zip"_s)},
         u"Error: Backup archive not found: "_s + home.filePath(u"none.zip"_s) + u'\n'},
        {{u"import"_s, home.filePath(u"text.zip"_s), u"--json"_s},
         u"Error: Failed to assemble the clone application bundle: Could not inspect backup archive: Not a zip archive\n"_s},
        {{u"import"_s, home.filePath(u"climb.zip"_s)},
         u"Error: The backup holds an unsafe entry: ../x/evil.txt\n"_s},
        {{u"import"_s, home.filePath(u"link.zip"_s)},
         u"Error: The backup holds an unsafe entry: Documents\n"_s},
        {{u"import"_s, home.filePath(u"absolute.zip"_s), u"--json"_s},
         u"Error: The backup holds an unsafe entry: /vil.txt\n"_s},
    };
    for (const auto &c : cases) {
        const VantoProcessResult result = tool(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), c.error);
        EXPECT_TRUE(result.standardOutput.isEmpty());
        EXPECT_EQ(storeBytes(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"inner/evil.txt"_s)));
    EXPECT_FALSE(QFileInfo::exists(u"/vil.txt"_s));
    // Nothing may have been written through the link into the folder it points to.
    EXPECT_TRUE(FileTesting::tree(home.filePath(u"Documents"_s)).isEmpty());
    // The cases don't pass --no-dock, and imports pin by default, so an empty list shows that no
    // rejected import got as far as pinning.
    EXPECT_TRUE(tiles().isEmpty());
}

} // namespace CliTesting
