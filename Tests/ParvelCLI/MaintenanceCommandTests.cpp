/*
 * Drives the installed command-line program as a child process inside a temporary home and checks
 * what rebuild, migrate-profiles, clean-cache and delete print, return and leave on disk. Tests
 * create clones through the tool, and many then edit the record in memory and save it back, so the
 * next command meets a path or name it did not choose itself. Results are read afresh from the
 * clone list, the shortcut bundles, the profile folders and the Dock tiles, which the test process
 * and the tool both find through the same home. The usual order is create, alter, take the store's
 * bytes, run, compare; a snapshot taken before the record is edited would differ for the wrong
 * reason.
 */
#include "CliTesting.h"

#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Files/FileTree.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FileTesting.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"

#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CliTesting {
using FileTesting::existsNoFollow;
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

// GoogleTest builds a new fixture object for each test, so a test starts with its own home and
// leaves no clones to the next one.
struct MaintenanceCommands : ::testing::Test {
    // Declared first because the initialisers below call home.filePath(); members are built in
    // declaration order and destroyed in reverse, so the home also outlives them.
    TempHome home;
    QString cli = installCli(home.filePath(u"bin"_s));
    // Written into the same bin folder as the command-line program while the fixture is built, so
    // it is in place before a test creates its first clone.
    QString launcher = writeLauncher(home.filePath(u"bin/parvel-launcher"_s));
    // Just a path at this point. createWeb passes it as --output, so a clone named Work gets its
    // bundle at Out/Work.app.
    QString output = home.filePath(u"Out"_s);

    VantoProcessResult tool(const QStringList &arguments) const { return run(cli, arguments); }
    // A web-app clone made by the tool, with its profile in `dataDir` when given.
    CloneInstance createWeb(const QString &name, const QString &dataDir = {}) const
    {
        // --no-dock keeps the tile list free of this clone, so a tile seen later comes from a
        // test's own dock-add. --json makes the new record readable from standard output.
        QStringList arguments{u"create-web"_s, u"https://example.org"_s, u"--name"_s, name, u"--output"_s, output,
                              u"--no-dock"_s, u"--json"_s};
        // Without a folder the option is left out altogether, and the tool picks the profile
        // folder itself.
        if (!dataDir.isEmpty())
            arguments << u"--data-dir"_s << dataDir;
        const VantoProcessResult result = tool(arguments);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a CloneInstance.
        EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        return CloneInstance::fromJson(Json::Reader::of(jsonOf(result).value(u"created"_s).toArray().first()));
    }
    // Opens the store anew on each call, so it sees what a child process has just written.
    static QList<CloneInstance> stored() { return ParvelStore(ParvelPaths::appSupportRoot()).loadClones(); }
    // Writes the list as given, bypassing the checks of the commands. A test passes the complete
    // list it wants, including the clones it did not change.
    static void store(const QList<CloneInstance> &clones) { ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones); }
    // The raw file, not the parsed list: comparing it also catches a rewrite that changes
    // formatting or order but leaves equal records.
    static QByteArray storeBytes() { return readFile(ParvelPaths::clonesManifestPath()); }
    static QStringList tiles() { return TestDesktop::favorites(); }
    // Formats through the platform's own formatter, so the expected sentences follow its rounding
    // and units instead of repeating them here.
    static QString bytes(quint64 count) { return Platform::formatByteCount(qint64(count), Platform::ByteCountStyle::File); }
};

} // namespace

// A plain rebuild restores the bundle and leaves the profile alone; with --reset-data it empties
// the profile too. The record stays the same in both cases, since neither the name nor the bundle
// path changes.
TEST_F(MaintenanceCommands, RebuildInPlaceAndWithResetData)
{
    const CloneInstance work = createWeb(u"Work"_s);
    writeFile(work.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
    // Taken once and compared after both runs, so a change made by the first would not be hidden
    // by the second.
    const QByteArray before = storeBytes();
    // With this file gone, finding it again after the run proves that the bundle was written anew
    // and not merely reported as rebuilt.
    QFile::remove(work.shortcutBundlePath + u"/Contents/Info.plist"_s);

    VantoProcessResult result = tool({u"rebuild"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(result.stdoutString(), u"Rebuilt shortcut for Work → "_s + work.shortcutBundlePath + u'\n');
    EXPECT_TRUE(QFileInfo(work.shortcutBundlePath + u"/Contents/Info.plist"_s).isFile());
    EXPECT_EQ(readFile(work.profileDirectoryPath + u"/Default/Cookies"_s), "cookies");
    EXPECT_EQ(storeBytes(), before);

    // The name is in lower case and follows the option: the lookup ignores case, and options may
    // stand before the main argument.
    result = tool({u"rebuild"_s, u"--reset-data"_s, u"work"_s, u"--json"_s});
    EXPECT_EQ(jsonOf(result), (QJsonObject{{u"summary"_s, u"Reset profile data & rebuilt shortcut for Work"_s},
                                           {u"path"_s, work.shortcutBundlePath},
                                           {u"resetData"_s, true}}));
    EXPECT_FALSE(existsNoFollow(work.profileDirectoryPath + u"/Default"_s));
    // The reset leaves a folder holding the marker with this clone's id. Without it, later
    // commands that look for the marker would refuse the folder as not made for this clone.
    EXPECT_EQ(readFile(work.profileDirectoryPath + u"/.parvel-profile"_s), Json::formatUuid(work.id).toUtf8());
    EXPECT_EQ(storeBytes(), before);
}

// The bundle's file name follows the clone's name, so a rebuild after a rename puts it at another
// path. The record, the application entry and the Dock tile must all follow.
TEST_F(MaintenanceCommands, ARebuildThatMovesTheBundleIsStored)
{
    CloneInstance work = createWeb(u"Work"_s);
    // A colon does not go into the file name: "Work: Mail" becomes "Work- Mail.app", while
    // messages keep the name as it is stored.
    work.name = u"Work: Mail"_s;
    store({work});
    // Pinned while the bundle still lies at Out/Work.app, so the tile names the old path and the
    // rebuild has something to replace. "Work" finds the clone although its stored name is now
    // "Work: Mail".
    ASSERT_EQ(tool({u"dock-add"_s, u"Work"_s}).exitCode, 0);

    const VantoProcessResult result = tool({u"rebuild"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QString moved = output + u"/Work- Mail.app"_s;
    EXPECT_EQ(result.stdoutString(), u"Rebuilt shortcut for Work: Mail → "_s + moved + u'\n');
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().shortcutBundlePath, moved) << "the store never points at a deleted bundle";
    EXPECT_FALSE(existsNoFollow(output + u"/Work.app"_s));
    EXPECT_FALSE(QFileInfo::exists(Platform::ApplicationRegistry::entryPath(output + u"/Work.app"_s)));
    // One tile, not two: the old one is replaced, where adding the new one beside it would leave a
    // tile for a deleted bundle.
    ASSERT_EQ(tiles().size(), 1);
    EXPECT_EQ(tiles().first(), DockPinService::desktopFileId(moved));
}

// The stored path alone must not decide what a reset erases: a record naming a folder of the
// user's is refused and the folder's contents stay.
TEST_F(MaintenanceCommands, RebuildRefusesToResetAnUnsafeFolder)
{
    CloneInstance work = createWeb(u"Work"_s);
    work.profileDirectoryPath = home.filePath(u"Documents"_s);
    writeFile(home.filePath(u"Documents/notes.txt"_s), "notes");
    store({work});
    const VantoProcessResult result = tool({u"rebuild"_s, u"Work"_s, u"--reset-data"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 1);
    // Even with --json a failure leaves standard output empty; the message goes to standard error
    // as plain text, so a caller never parses half a result.
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_EQ(result.stderrString(), u"Error: Refused to delete data outside the Parvel profiles folder: "_s +
                                         home.filePath(u"Documents"_s) + u'\n');
    EXPECT_EQ(readFile(home.filePath(u"Documents/notes.txt"_s)), "notes");
}

// A clones.json edited to point a clone with erase-on-exit at the user's pictures: neither a
// rebuild (which would plant the marker) nor a delete with its data touches them.
TEST_F(MaintenanceCommands, AProfilePathCreationWouldRefuseIsRefusedByRebuildAndDelete)
{
    CloneInstance work = createWeb(u"Work"_s);
    const QString pictures = home.filePath(u"Pictures"_s);
    writeFile(pictures + u"/holiday.jpg"_s, "photo");
    work.profileDirectoryPath = pictures;
    work.eraseDataOnExit = true;
    store({work});
    // Taken after the edited record is saved, so the later comparison covers what the two refused
    // commands do and not the test's own edit.
    const QByteArray before = storeBytes();

    // Refused even without --reset-data, because a plain rebuild also works on the profile folder.
    VantoProcessResult result = tool({u"rebuild"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(), u"Error: "_s + pictures +
                                         u" is one of your own folders, not a clone's profile: Parvel does not use, move, clean or erase it.\n"_s);
    // Delete words its refusal differently from rebuild: it names the profiles folder rule, since
    // erasing is what it was asked to do.
    result = tool({u"delete"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrString(), u"Error: Refused to delete data outside the Parvel profiles folder: "_s + pictures + u'\n');
    EXPECT_EQ(storeBytes(), before);
    EXPECT_TRUE(existsNoFollow(work.shortcutBundlePath));
    // The full listing is compared, not just the photo, so a file added to the folder would show
    // up as well.
    EXPECT_EQ(FileTesting::tree(pictures), QStringList{u"holiday.jpg"_s});
    EXPECT_EQ(readFile(pictures + u"/holiday.jpg"_s), "photo");

    // The clone's record goes; the pictures stay.
    result = tool({u"delete"_s, u"Work"_s, u"--keep-data"_s});
    // The record refused above is accepted here because --keep-data leaves out the erase, the step
    // that was refused. This lets a user get rid of such a record.
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(FileTesting::tree(pictures), QStringList{u"holiday.jpg"_s});
}

// One profile lies in a guarded folder and one does not, so the run moves one and rebuilds two.
// The counts in the summary differ on purpose: 1 profile, 2 shortcuts.
TEST_F(MaintenanceCommands, MigrateMovesProtectedProfilesAndRebuildsEveryShortcut)
{
    const QString old = home.filePath(u".local/share/Old"_s);
    // Created before Plain, which puts it at index 1 of the stored list; the index checks further
    // down depend on this order.
    const CloneInstance guarded = createWeb(u"Guarded"_s, old + u"/Guarded"_s);
    const CloneInstance plain = createWeb(u"Plain"_s, home.filePath(u"Data/Plain"_s));
    writeFile(guarded.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
    writeFile(plain.profileDirectoryPath + u"/Default/Cookies"_s, "plain cookies");

    const QString dest = home.filePath(u"Safe"_s);
    const VantoProcessResult result = tool({u"migrate-profiles"_s, u"--dest"_s, dest, u"--json"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    // The new folder is named after the clone, a hyphen and the first eight characters of its id
    // in lower case: an id beginning 3f2a91c4 gives Guarded-3f2a91c4. The id part keeps clones of
    // the same name apart.
    const QString moved = dest + u"/Guarded-"_s + guarded.id.toString(QUuid::WithoutBraces).toLower().left(8);
    // Newest first in the store: the plain clone comes first.
    EXPECT_EQ(jsonOf(result), (QJsonObject{{u"summary"_s, u"Moved 1 profile into safe folders and rebuilt 2 shortcuts"_s},
                                           {u"migrated"_s, QJsonArray{u"Plain → "_s + plain.profileDirectoryPath,
                                                                      u"Guarded → "_s + moved}}}));
    EXPECT_EQ(readFile(moved + u"/Default/Cookies"_s), "cookies");
    // The old folder is gone, so the profile was moved and not copied.
    EXPECT_FALSE(existsNoFollow(old + u"/Guarded"_s));
    EXPECT_EQ(readFile(plain.profileDirectoryPath + u"/Default/Cookies"_s), "plain cookies");
    const QList<CloneInstance> clones = stored();
    ASSERT_EQ(clones.size(), 2);
    EXPECT_EQ(clones.at(1).profileDirectoryPath, moved);
    EXPECT_EQ(clones.at(0).profileDirectoryPath, plain.profileDirectoryPath);

    // Nothing is left to move the second time, which it says; every shortcut is rebuilt again.
    const VantoProcessResult text = tool({u"migrate-profiles"_s});
    // This run is given no --dest, yet Guarded stays where the first run put it: a profile outside
    // the guarded folders is left in place, whatever folder was chosen for it.
    EXPECT_EQ(text.stdoutString(), u"Nothing to move: no profile lies in a guarded folder; rebuilt 2 shortcuts\n  • Plain → "_s +
                                       plain.profileDirectoryPath + u"\n  • Guarded → "_s + moved + u'\n');
    // On a terminal, where the progress shows, nothing reads "Moving" either.
    const VantoProcessResult terminal =
        run(u"/usr/bin/script"_s, {u"-qec"_s, CloneProcessCoordinator::shellQuote(cli) + u" migrate-profiles"_s, u"/dev/null"_s});
    // The script program runs the command on a pseudo-terminal, and its -e option passes the
    // command's own exit code on. The terminal mixes standard output and standard error, hence the
    // searches for parts of the text below instead of one exact comparison.
    EXPECT_EQ(terminal.exitCode, 0) << terminal.stdoutString().toStdString();
    EXPECT_TRUE(terminal.stdoutString().contains(u"Nothing to move: no profile lies in a guarded folder"_s))
        << terminal.stdoutString().toStdString();
    EXPECT_FALSE(terminal.stdoutString().contains(u"Moving"_s)) << terminal.stdoutString().toStdString();
}

// Migration handles the clones one after another and must save each move as it goes. If it saved
// just at the end, a failure on the second would leave the first record pointing at a folder that
// has moved away.
TEST_F(MaintenanceCommands, MigrateRecordsWhatItMovedBeforeAFailure)
{
    const QString old = home.filePath(u".local/share/Old"_s);
    // Second is created first on purpose. The newest clone is handled first, so First has already
    // moved when the run reaches Second and fails.
    const CloneInstance second = createWeb(u"Second"_s, old + u"/Second"_s);
    const CloneInstance first = createWeb(u"First"_s, old + u"/First"_s);
    writeFile(first.profileDirectoryPath + u"/data"_s, "first");
    writeFile(second.profileDirectoryPath + u"/data"_s, "second");
    // The second clone's new folder already holds somebody's files.
    const QString dest = home.filePath(u"Safe"_s);
    // Built by the tool's own naming rule, name plus eight characters of the id, so that the
    // folder blocks exactly the place this clone would move to.
    const QString blocked = dest + u"/Second-"_s + second.id.toString(QUuid::WithoutBraces).toLower().left(8);
    writeFile(blocked + u"/theirs.txt"_s, "theirs");

    const VantoProcessResult result = tool({u"migrate-profiles"_s, u"--dest"_s, dest});
    EXPECT_EQ(result.exitCode, 1);
    // No summary is printed, although one profile did move; the exit code and the error speak for
    // the run as a whole.
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_EQ(result.stderrString(),
              u"Error: The chosen profile folder is not empty: "_s + blocked + u". Choose an empty or new folder.\n"_s);
    const QList<CloneInstance> clones = stored();
    ASSERT_EQ(clones.size(), 2);
    const QString moved = dest + u"/First-"_s + first.id.toString(QUuid::WithoutBraces).toLower().left(8);
    // The finished move is on record despite the failure, so the clone still finds its data.
    EXPECT_EQ(clones.at(0).profileDirectoryPath, moved);
    EXPECT_EQ(readFile(moved + u"/data"_s), "first");
    EXPECT_EQ(clones.at(1).profileDirectoryPath, second.profileDirectoryPath);
    EXPECT_EQ(readFile(second.profileDirectoryPath + u"/data"_s), "second");
    // Just the stranger's file is there: nothing of Second was copied in before the folder was
    // found not to be empty.
    EXPECT_EQ(FileTesting::tree(blocked), QStringList{u"theirs.txt"_s});
}

// Records naming folders Parvel never made: the user's keyring, a link to the home folder, the
// home folder itself and a folder without marker among the profiles. Cleaning caches,
// resetting and migrating refuse each with its path named; every file stays, the store too.
TEST_F(MaintenanceCommands, FoldersParvelDidNotMakeAreNeverMovedCleanedOrReset)
{
    const QString keyrings = home.dataHome() + u"/keyrings"_s;
    const QString link = home.dataHome() + u"/Linked Home"_s;
    const QString stranger = ParvelStore(ParvelPaths::appSupportRoot()).profilesDirectory() + u"/Stranger"_s;
    // Several of these lie in folders named Cache or .cache, so a cache clean that took the folder
    // for a profile would have something to remove.
    const QStringList sentinels{
        keyrings + u"/login.keyring"_s,
        home.filePath(u".config/editor/settings.ini"_s),
        home.filePath(u"notes.txt"_s),
        home.filePath(u"user-data/Cache/kept"_s),
        stranger + u"/user-data/Cache/theirs"_s,
        stranger + u"/Home/.cache/theirs"_s,
    };
    // Each file holds its own path as its content. A file replaced by another one is noticed as
    // well as a missing one.
    for (const QString &file : sentinels)
        writeFile(file, file.toUtf8());
    // The link leads to the home folder, which is also a case of its own below. The two reach the
    // same files but get different refusals, which shows that the link itself is detected.
    ASSERT_TRUE(QFile::link(home.path(), link));
    CloneInstance work = createWeb(u"Work"_s);

    const QString notMade = u" is not a profile folder Parvel made for this clone (no .parvel-profile marker names it): Parvel does not move, clean or erase it."_s;
    // Holds the folder put into the record and the full refusal expected from clean-cache. The
    // other two commands may word theirs differently.
    const struct {
        QString folder;
        QString refusal;
    } cases[] = {
        {keyrings, keyrings + notMade},
        {link, link + u" is a symbolic link or is reached through one: Parvel does not move, clean or erase a profile through a link."_s},
        {home.path(), home.path() + u" is one of your own folders, not a clone's profile: Parvel does not use, move, clean or erase it."_s},
        {stranger, stranger + notMade},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // The same clone serves all cases: its id and bundle stay, and just the profile path
        // changes, so the path alone causes the refusal.
        work.profileDirectoryPath = c.folder;
        store({work});
        const QByteArray before = storeBytes();
        VantoProcessResult result = tool({u"clean-cache"_s, u"Work"_s});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), u"Error: "_s + c.refusal + u'\n');
        result = tool({u"rebuild"_s, u"Work"_s, u"--reset-data"_s});
        EXPECT_EQ(result.exitCode, 1);
        // Checked loosely: reset and migrate need to fail with an error that names the folder, in
        // whatever wording their own checks use.
        EXPECT_TRUE(result.stderrString().startsWith(u"Error: "_s) && result.stderrString().contains(c.folder))
            << result.stderrString().toStdString();
        result = tool({u"migrate-profiles"_s, u"--dest"_s, home.filePath(u"Safe"_s)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.stderrString().startsWith(u"Error: "_s) && result.stderrString().contains(c.folder))
            << result.stderrString().toStdString();
        // One comparison after three commands is enough, since a write by an earlier one would
        // still show here.
        EXPECT_EQ(storeBytes(), before);
        for (const QString &file : sentinels)
            EXPECT_EQ(readFile(file), file.toUtf8()) << file.toStdString();
        // The link must survive as a link; moving or erasing it would leave no link here even with
        // the files behind it untouched.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    // Where the keyring would have gone: nothing was made there.
    EXPECT_FALSE(existsNoFollow(home.filePath(u"Safe"_s) + u"/Work-"_s + work.id.toString(QUuid::WithoutBraces).toLower().left(8) +
                                u"/login.keyring"_s));
}

// With no clones the command still succeeds, prints an empty "migrated" array instead of leaving
// the key out, and leaves a clone list that parses as an empty array.
TEST_F(MaintenanceCommands, MigrateOnAnEmptyStore)
{
    const VantoProcessResult result = tool({u"migrate-profiles"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(jsonOf(result), (QJsonObject{{u"summary"_s, u"Nothing to move: no profile lies in a guarded folder; rebuilt 0 shortcuts"_s},
                                           {u"migrated"_s, QJsonArray()}}));
    EXPECT_EQ(Json::parse(storeBytes()), QJsonValue(QJsonArray()));
}

TEST_F(MaintenanceCommands, DeleteRemovesEverythingAndReportsWhatItFreed)
{
    // Keep is the clone that must not be touched: it has to be the whole list after Work is
    // deleted, and then serves for the --keep-data case.
    const CloneInstance keep = createWeb(u"Keep"_s);
    const CloneInstance work = createWeb(u"Work"_s);
    writeFile(work.profileDirectoryPath + u"/Default/Cookies"_s, QByteArray(5000, 'c'));
    ASSERT_EQ(tool({u"dock-add"_s, u"Work"_s}).exitCode, 0);
    // The three sizes are taken before the delete, since afterwards there is nothing left to
    // measure.
    const quint64 shortcut = quint64(Platform::FileTree::measure(work.shortcutBundlePath).bytes);
    const Platform::FileTree::Stats profile = Platform::FileTree::measure(work.profileDirectoryPath);
    const quint64 thumbnail = quint64(QFileInfo(work.previewIconPath).size());

    const VantoProcessResult result = tool({u"delete"_s, u"Work"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    // The thumbnail counts towards the total but has no figure of its own. With a shortcut of 2000
    // bytes, a thumbnail of 300 and a profile of 5100, the report says 7400 freed and names just
    // 2000 and 5100.
    const quint64 freed = shortcut + thumbnail + profile.bytes;
    // The path is filled in last, so a percent sign and digit in it could not be taken for a
    // placeholder of a later arg call.
    EXPECT_EQ(jsonOf(result),
              (QJsonObject{{u"summary"_s, u"Deleted clone Work — freed %1 (shortcut %2 + profile %3, %4 files) — erased %5"_s
                                              .arg(bytes(freed), bytes(shortcut), bytes(profile.bytes))
                                              .arg(profile.files)
                                              .arg(work.profileDirectoryPath)},
                           {u"deletedID"_s, Json::formatUuid(work.id)},
                           {u"freedBytes"_s, qint64(freed)},
                           {u"shortcutBytes"_s, qint64(shortcut)},
                           {u"profileBytes"_s, qint64(profile.bytes)},
                           {u"profileFileCount"_s, profile.files},
                           {u"profileDataDeleted"_s, true},
                           {u"profilePath"_s, work.profileDirectoryPath}}));
    // With --json the notice about erasing the profile, which a text run prints to standard error,
    // is left out.
    EXPECT_TRUE(result.standardError.isEmpty()) << result.stderrString().toStdString();
    for (const QString &path : {work.shortcutBundlePath, work.previewIconPath, work.profileDirectoryPath,
                                Platform::ApplicationRegistry::entryPath(work.shortcutBundlePath)})
        EXPECT_FALSE(existsNoFollow(path)) << path.toStdString();
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_EQ(stored(), QList<CloneInstance>{keep});

    // Written before the sizes are taken, because the sentence below reports the size of the kept
    // profile including this file.
    writeFile(keep.profileDirectoryPath + u"/Default/Cookies"_s, "kept");
    const quint64 keptShortcut = quint64(Platform::FileTree::measure(keep.shortcutBundlePath).bytes);
    const quint64 keptProfile = quint64(Platform::FileTree::measure(keep.profileDirectoryPath).bytes);
    const VantoProcessResult kept = tool({u"delete"_s, u"--keep-data"_s, u"Keep"_s});
    EXPECT_EQ(kept.stdoutString(), u"Removed shortcut Keep (%1) — profile data kept (%2)\n"_s.arg(bytes(keptShortcut),
                                                                                                   bytes(keptProfile)));
    EXPECT_EQ(readFile(keep.profileDirectoryPath + u"/Default/Cookies"_s), "kept");
    EXPECT_FALSE(existsNoFollow(keep.shortcutBundlePath));
    EXPECT_TRUE(stored().isEmpty());
}

// The record, the shortcut, the Dock tile and the data go together or not at all.
TEST_F(MaintenanceCommands, ADeleteWhoseEraseWouldBeRefusedRemovesNothing)
{
    CloneInstance work = createWeb(u"Work"_s);
    ASSERT_EQ(tool({u"dock-add"_s, u"Work"_s}).exitCode, 0);
    work.profileDirectoryPath = home.filePath(u"Documents"_s);
    writeFile(home.filePath(u"Documents/notes.txt"_s), "notes");
    store({work});
    const QByteArray before = storeBytes();

    // The refusal has to come before the first removal. If the profile were checked just when its
    // turn came, the shortcut or the tile could be gone while the data and record remained.
    const VantoProcessResult result = tool({u"delete"_s, u"Work"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_EQ(result.stderrString(), u"Error: Refused to delete data outside the Parvel profiles folder: "_s +
                                         home.filePath(u"Documents"_s) + u'\n');
    EXPECT_EQ(readFile(home.filePath(u"Documents/notes.txt"_s)), "notes");
    EXPECT_EQ(storeBytes(), before) << "the record stays";
    EXPECT_EQ(tiles().size(), 1);
    EXPECT_TRUE(existsNoFollow(work.shortcutBundlePath));
    EXPECT_TRUE(existsNoFollow(work.previewIconPath));
}

// A delete whose record cannot be taken out of the store fails saying so, and leaves no claim
// behind: a claim beside the record that stays would have a later run erase the profile once a
// delete keeping the data took the record.
TEST_F(MaintenanceCommands, ADeleteThatCannotSaveLeavesNothingClaimed)
{
    const CloneInstance work = createWeb(u"Work"_s);
    writeFile(work.profileDirectoryPath + u"/Default/thesis.txt"_s, "chapter one");
    const QByteArray before = storeBytes();
    // A folder where the store's lock file goes: every save is refused.
    const QString lock = ParvelPaths::appSupportRoot() + u"/clones.json.lock"_s;
    // A plain file of this name would make mkpath fail, so it goes first. The result is not
    // checked because there may be no lock file yet.
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock));

    const VantoProcessResult refused = tool({u"delete"_s, u"Work"_s});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardOutput.isEmpty());
    // Just the start is compared: the text in the brackets is the reason the save failed.
    EXPECT_TRUE(refused.stderrString().startsWith(u"Error: Work was not deleted: the clone list could not be saved ("_s))
        << refused.stderrString().toStdString();
    EXPECT_EQ(storeBytes(), before);
    // A claims folder that does not exist counts as empty too, so this holds whether or not the
    // delete got as far as creating it.
    EXPECT_TRUE(QDir(WorkInProgress::claimsFolder()).isEmpty());
    EXPECT_TRUE(existsNoFollow(work.shortcutBundlePath));

    // The record then goes another way, its data kept (the studio's delete, in a program that
    // was already running), before any run looks at the claims.
    ASSERT_TRUE(QDir(lock).removeRecursively());
    ParvelStore(ParvelPaths::appSupportRoot()).updateClones([](QList<CloneInstance> &clones) { clones.clear(); }, VantoLanguage::en);
    // This is the later run that would act on a claim. With the record gone, a leftover claim
    // would cost the profile, so the thesis still being there shows that none was left.
    EXPECT_EQ(tool({u"doctor"_s}).exitCode, 0);
    EXPECT_EQ(readFile(work.profileDirectoryPath + u"/Default/thesis.txt"_s), "chapter one");
}

// Listens on the bus with a second process and checks that a command that saves posts one
// notification. A marker posted after each command shows where its notifications end.
TEST_F(MaintenanceCommands, SavingCommandsPostTheDataChangedNotification)
{
    // Other tests save clones at the same time: this one and its programs use a bus of their own.
    const PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const CloneInstance work = createWeb(u"Work"_s);
    QProcess observer;
    observer.start(TestPrograms::path(u"notify-probe"_s),
                   {u"observe"_s, u"com.tavenmoor.suite.dataChanged.parvel"_s, u"60000"_s});
    // The observer must be listening before the first command runs, or an early notification would
    // be missed and the count would be wrong.
    ASSERT_TRUE(observer.waitForReadyRead(10000));
    ASSERT_EQ(observer.readLine().trimmed(), QByteArray("ready"));

    // Commands that write nothing post nothing; the three that save post once each.
    for (const QStringList &arguments : {QStringList{u"rebuild"_s, u"Work"_s}, QStringList{u"dock-add"_s, u"Work"_s},
                                         QStringList{u"export"_s, u"Work"_s}, QStringList{u"delete"_s, u"Nobody"_s}})
        tool(arguments);
    // The order matters: the import reads the archive that the export in the loop above wrote to
    // the Desktop folder.
    for (const QStringList &arguments :
         {QStringList{u"migrate-profiles"_s}, QStringList{u"import"_s, home.filePath(u"Desktop/Work.parvel.zip"_s), u"--no-dock"_s},
          QStringList{u"delete"_s, u"Work"_s}}) {
        ASSERT_EQ(tool(arguments).exitCode, 0) << arguments.first().toStdString();
        // The lines arrive in order, so a blank line and then the marker means one notification.
        // If rebuild had posted too, migrate-profiles would give two blank lines, and the second
        // would stand where the marker is expected.
        TestPrograms::run(u"notify-probe"_s, {u"post"_s, u"com.tavenmoor.suite.dataChanged.parvel"_s, u"marker"_s});
        ASSERT_TRUE(observer.waitForReadyRead(10000));
        EXPECT_EQ(observer.readLine(), QByteArray("\n")) << arguments.first().toStdString();
        // The two lines may arrive in separate pieces, so this waits until a complete line can be
        // read.
        while (!observer.canReadLine())
            ASSERT_TRUE(observer.waitForReadyRead(10000));
        EXPECT_EQ(observer.readLine().trimmed(), QByteArray("marker")) << arguments.first().toStdString();
    }
    // The observer would otherwise keep listening. Waiting for it to end means the QProcess is not
    // destroyed while its program still runs.
    observer.kill();
    observer.waitForFinished();
}

// A new clone never takes the bundle path a stored record names, even when the bundle is gone;
// and a record naming another clone's bundle (as an older version could leave it) never lets
// rebuild or delete touch that bundle.
TEST_F(MaintenanceCommands, AShortcutBelongsToOneClone)
{
    const CloneInstance first = createWeb(u"Work"_s);
    // Removes the bundle but not the record, so a free path on disk is not enough: the next create
    // has to look at the stored records as well.
    Platform::FileTree::remove(first.shortcutBundlePath);
    const CloneInstance second = createWeb(u"Work"_s);
    EXPECT_NE(second.shortcutBundlePath, first.shortcutBundlePath);
    EXPECT_FALSE(existsNoFollow(first.shortcutBundlePath));
    const QString secondInfo = second.shortcutBundlePath + u"/Contents/Info.plist"_s;
    const QByteArray secondBundle = readFile(secondInfo);
    // An empty file would make the later comparisons pass without proving anything, so the test
    // stops here instead.
    ASSERT_FALSE(secondBundle.isEmpty());

    CloneInstance misled = first;
    misled.shortcutBundlePath = second.shortcutBundlePath;
    store({misled, second});
    // Addressed by id, because both clones were created under the name Work.
    const VantoProcessResult rebuilt = tool({u"rebuild"_s, Json::formatUuid(first.id)});
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.stderrString().toStdString();
    // The foreign path is no error: the rebuild writes a bundle of the clone's own at another
    // path, stores that path and mentions the one it left alone.
    EXPECT_EQ(rebuilt.stderrString(), u"Left %1 alone: it is not this clone's shortcut.\n"_s.arg(second.shortcutBundlePath));
    const QString moved = stored().at(0).shortcutBundlePath;
    EXPECT_NE(moved, second.shortcutBundlePath);
    EXPECT_TRUE(existsNoFollow(moved + u"/Contents/Info.plist"_s));
    EXPECT_EQ(readFile(secondInfo), secondBundle);

    // The rebuild has just corrected the record, so the wrong path is put back for the delete to
    // meet.
    store({misled, second});
    const VantoProcessResult deleted = tool({u"delete"_s, Json::formatUuid(first.id)});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.stderrString().toStdString();
    // The profile path is still the clone's own, so its data is erased; just the bundle that
    // belongs to the other clone is spared.
    EXPECT_EQ(deleted.stderrString(), u"Erasing the profile data of Work in %1\nLeft %2 alone: it is not this clone's shortcut.\n"_s
                                          .arg(first.profileDirectoryPath, second.shortcutBundlePath));
    EXPECT_EQ(readFile(secondInfo), secondBundle);
    EXPECT_EQ(stored(), QList<CloneInstance>{second});
}

// A record whose places lead elsewhere (someone else's bundle, the home folder, "/"): the
// size pass walks none of them and the report says what was done.
TEST_F(MaintenanceCommands, DeleteKeepingDataReportsWhatItDidAndMeasuresOnlyTheClonesFolders)
{
    const CloneInstance other = createWeb(u"Other"_s);
    CloneInstance misled = createWeb(u"Work"_s);
    // Lies inside the home folder that the record will name as its profile. Had the size pass
    // walked it, profileBytes would be at least 300000 instead of 0.
    writeFile(home.filePath(u"Pictures/big.bin"_s), QByteArray(300000, 'p'));
    misled.shortcutBundlePath = other.shortcutBundlePath;
    misled.profileDirectoryPath = home.path();
    store({misled, other});

    VantoProcessResult result = tool({u"delete"_s, Json::formatUuid(misled.id), u"--keep-data"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    const QJsonObject payload = jsonOf(result);
    // Neither place belongs to the clone, so both sizes are zero and the sentence speaks of the
    // clone list, not of a removed shortcut.
    EXPECT_EQ(payload.value(u"summary"_s).toString(),
              u"Removed Work from the clone list — shortcut left alone, profile data kept (%1)"_s.arg(bytes(0)));
    EXPECT_EQ(payload.value(u"shortcutBytes"_s), QJsonValue(0));
    EXPECT_EQ(payload.value(u"profileBytes"_s), QJsonValue(0));
    EXPECT_TRUE(existsNoFollow(other.shortcutBundlePath + u"/Contents/Info.plist"_s));
    EXPECT_EQ(readFile(home.filePath(u"Pictures/big.bin"_s)).size(), 300000);
    EXPECT_EQ(stored(), QList<CloneInstance>{other});

    misled.shortcutBundlePath = u"/"_s;
    misled.profileDirectoryPath = u"/"_s;
    // The first delete took the record out, so it is stored again, now with paths whose
    // measurement would mean walking the whole file system.
    store({misled, other});
    result = tool({u"delete"_s, Json::formatUuid(misled.id), u"--keep-data"_s});
    EXPECT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
    EXPECT_EQ(result.stdoutString(),
              u"Removed Work from the clone list — shortcut left alone, profile data kept (%1)\n"_s.arg(bytes(0)));
    EXPECT_EQ(stored(), QList<CloneInstance>{other});
}

// Two deletes of one clone at once: one deletes it; the other says the clone is gone (it was
// already deleted, or no longer matches), never that its data lies outside the profiles folder.
TEST_F(MaintenanceCommands, TwoDeletesOfOneCloneAtOnce)
{
    // Which process wins, and how far the other gets, depends on timing, so the race is run
    // several times.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const CloneInstance work = createWeb(u"Work"_s);
        // Many files make the erase last longer, which gives the two runs a better chance to
        // overlap.
        for (int i = 0; i < 200; ++i)
            writeFile(work.profileDirectoryPath + u"/Default/file%1"_s.arg(i), "data");
        QList<QProcess *> runs;
        for (int i = 0; i < 2; ++i) {
            auto *process = new QProcess;
            // Started without waiting, unlike tool(), which returns once the run is over; both
            // processes are under way before the first wait.
            process->start(cli, {u"delete"_s, Json::formatUuid(work.id)});
            runs.append(process);
        }
        int deleted = 0;
        for (QProcess *process : std::as_const(runs)) {
            ASSERT_TRUE(process->waitForFinished(60000));
            const QString error = QString::fromUtf8(process->readAllStandardError());
            if (process->exitCode() == 0) {
                ++deleted;
                continue;
            }
            // The wording depends on when the loser looked: it either found the record and then
            // saw it taken by the other run, or searched after it was gone and matched nothing.
            EXPECT_TRUE(error == u"Error: Work was already deleted.\n"_s ||
                        error == u"Error: No clone matched '"_s + Json::formatUuid(work.id) + u"'.\n"_s)
                << error.toStdString();
        }
        qDeleteAll(runs);
        // Zero would mean that both runs gave way to each other, two that both claimed the same
        // delete.
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_FALSE(existsNoFollow(work.profileDirectoryPath));
        EXPECT_FALSE(existsNoFollow(work.shortcutBundlePath));
    }
}

} // namespace CliTesting
