/*
 * Checks what can happen to a clone after it was made: rebuilding its shortcut bundle, renaming
 * it, relocating its profile folder and removing it. Each test makes a real clone below a
 * temporary home, changes the returned record or the disk, calls the builder again and looks at
 * the files, the application registry and the dock favourites. The record is a plain value that no
 * store keeps here, so a test either carries the returned one forward or passes an older one on
 * purpose. The failure tests matter as much as the others: a refused step has to leave the earlier
 * state whole.
 */
#include "BuilderTesting.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Files/FileError.h"
#include "Support/ByteProgressTesting.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"
#include "Platform/Files/FileTree.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;
namespace BuilderTesting {
using FileTesting::existsNoFollow;
using FileTesting::readFile;
using FileTesting::writeFile;

namespace {

struct Maintenance : ::testing::Test {
    CloneInstance create(const QString &name) const
    {
        CloneCreateSpec request;
        request.kind = CloneKind::webApp;
        request.name = name;
        request.webURL = u"https://mail.example.org"_s;
        request.outputDirectory = output;
        return CloneBundleBuilder::createClone(request, profiles, runtime, thumbnails, launcher);
    }
    CloneInstance rebuild(const CloneInstance &clone) const
    {
        return CloneBundleBuilder::rebuildShortcut(clone, runtime, true, launcher);
    }
    CloneInstance relocate(const CloneInstance &clone, const QString &target, bool move) const
    {
        return CloneBundleBuilder::relocateProfileDirectory(clone, target, move, runtime, thumbnails, true, launcher);
    }
    // Reads the configuration back from the bundle on disk, so that a check sees what was written
    // there and not just what the returned record claims.
    static CloneLaunchConfig configIn(const QString &bundle)
    {
        return CloneLaunchConfig::fromJson(
            Json::Reader::of(Json::parse(readFile(bundle + u"/Contents/Resources/clone-config.json"_s))));
    }
    // Derives the entry's path from the bundle's path alone, so it can also be asked about a
    // bundle that has since been moved or deleted.
    static bool registered(const QString &bundle)
    {
        return QFileInfo::exists(Platform::ApplicationRegistry::entryPath(bundle));
    }
    static QStringList favorites() { return TestDesktop::favorites(); }

    // Must stay the first member: the ones below are initialised from it in declaration order.
    // GoogleTest builds a new fixture for each test, so no test sees another's clones.
    TempHome home;
    QString launcher = writeScript(home.filePath(u"tools/parvel-launcher"_s), u"exit 0\n"_s);
    QString profiles = home.filePath(u"ParvelData"_s);
    QString runtime = home.filePath(u"runtime"_s);
    QString thumbnails = home.filePath(u"Thumbnails"_s);
    QString output = home.filePath(u"Parvel Apps"_s);
};

} // namespace

// With an unchanged name the recorded path is reused, so the returned record equals the one passed
// in, and the pin made beforehand still fits.
TEST_F(Maintenance, RebuildUnderTheSameNameStaysInPlace)
{
    CloneInstance clone = create(u"Work"_s);
    ASSERT_TRUE(DockPinService::addToDock(clone.shortcutBundlePath));
    const QStringList pinned = favorites();

    // A bundle that went missing comes back at its recorded path.
    Platform::FileTree::remove(clone.shortcutBundlePath);
    // Changed only after the first bundle was written, so finding this argument in the
    // configuration below proves that the rebuild wrote a new file from the record it was given.
    clone.customArguments = {u"--changed"_s};
    const CloneInstance rebuilt = rebuild(clone);
    EXPECT_EQ(rebuilt, clone);
    EXPECT_EQ(configIn(clone.shortcutBundlePath).customArguments, QStringList{u"--changed"_s});
    EXPECT_TRUE(registered(clone.shortcutBundlePath));
    EXPECT_EQ(favorites(), pinned);
}

TEST_F(Maintenance, RenamingMovesTheBundleItsRegistrationAndItsDockTile)
{
    CloneInstance clone = create(u"Work"_s);
    const QString old = clone.shortcutBundlePath;
    // An empty optional means that no error came back. Another application's entry is placed first
    // so that the order of the favourites can be checked after the rename.
    ASSERT_TRUE(Platform::Dock::current().setFavorites({u"firefox-esr.desktop"_s}) == std::nullopt);
    ASSERT_TRUE(DockPinService::addToDock(old));
    // Without this check, the later one that the old entry is gone would also pass if it had never
    // been registered.
    ASSERT_TRUE(registered(old));

    // The colon tells the two uses of the name apart: the file name gets a hyphen, "Work-
    // Mail.app", while the display name in the configuration keeps "Work: Mail".
    clone.name = u"Work: Mail"_s;
    const CloneInstance rebuilt = rebuild(clone);
    EXPECT_EQ(rebuilt.shortcutBundlePath, output + u"/Work- Mail.app"_s);
    // Compares whole records with only the path exchanged, so that a rebuild altering some other
    // field fails here too.
    CloneInstance expected = clone;
    expected.shortcutBundlePath = rebuilt.shortcutBundlePath;
    EXPECT_EQ(rebuilt, expected) << "nothing else changes";
    EXPECT_FALSE(existsNoFollow(old));
    EXPECT_FALSE(registered(old));
    EXPECT_TRUE(registered(rebuilt.shortcutBundlePath));
    EXPECT_EQ(configIn(rebuilt.shortcutBundlePath).displayName, u"Work: Mail"_s);

    // The pin moves to the new shortcut's entry, after the desktop's own favourites.
    EXPECT_EQ(favorites(), (QStringList{u"firefox-esr.desktop"_s, DockPinService::desktopFileId(rebuilt.shortcutBundlePath)}));
    // Keeps the check above meaningful: if both bundles had the same desktop file id, the list
    // would look right even when the pin had not moved.
    EXPECT_NE(DockPinService::desktopFileId(rebuilt.shortcutBundlePath), DockPinService::desktopFileId(old));
}

TEST_F(Maintenance, ANumberedBundleKeepsItsNumber)
{
    // Another bundle holds the plain name, so the renamed clone takes " (2)" and keeps it.
    FileTesting::makeFolder(output + u"/Mail.app"_s);
    // Created under a free name first, so that the clash with "Mail.app" is met by the rebuild and
    // not by the creation.
    CloneInstance clone = create(u"Chat"_s);
    clone.name = u"Mail"_s;
    clone = rebuild(clone);
    EXPECT_EQ(clone.shortcutBundlePath, output + u"/Mail (2).app"_s);
    // Now the record itself points at "Mail (2).app". The plain name is still taken by the other
    // folder, and the clone's own bundle must not count as a clash, or each rebuild would raise
    // the number.
    EXPECT_EQ(rebuild(clone).shortcutBundlePath, output + u"/Mail (2).app"_s);
    // The pattern keeps only the folders directly below the output folder: "Mail.app/" matches,
    // "Mail.app/Contents/" does not. A "Chat.app" left behind by the rename would show up here.
    EXPECT_EQ(FileTesting::tree(output).filter(QRegularExpression(u"^[^/]+/$"_s)),
              (QStringList{u"Mail (2).app/"_s, u"Mail.app/"_s}));

    // Names that sanitize to nothing, or to hyphens.
    clone.name = u"///"_s;
    // Each slash becomes a hyphen, so three slashes give "---.app" and the name cannot reach into
    // another folder.
    EXPECT_EQ(rebuild(clone).shortcutBundlePath, output + u"/---.app"_s);
    // The record returned by the rebuild above was not kept, so its path is set by hand to match
    // the bundle now on disk.
    clone.shortcutBundlePath = output + u"/---.app"_s;
    clone.name = u"   "_s;
    // A name of blanks only leaves nothing to use, so the bundle falls back to "Cloned App".
    EXPECT_EQ(rebuild(clone).shortcutBundlePath, output + u"/Cloned App.app"_s);
}

// A rename whose run ended before its record was saved left this clone's own bundle under the
// new name: the next rebuild takes that name back instead of moving on to "(2)", and nothing
// is left beside the shortcut.
TEST_F(Maintenance, ARebuildNeverMovesAsideForItsOwnLeftovers)
{
    CloneInstance clone = create(u"Chat"_s);
    clone.name = u"Mail"_s;
    // Kept in a variable of its own, so that clone still records "Chat.app", just as a store would
    // that never received the new path.
    const CloneInstance renamed = rebuild(clone);
    ASSERT_EQ(renamed.shortcutBundlePath, output + u"/Mail.app"_s);
    // The record as the store still has it: the old name's path, whose bundle was made again.
    clone.name = u"Chat"_s;
    ASSERT_EQ(rebuild(clone).shortcutBundlePath, output + u"/Chat.app"_s);
    clone.name = u"Mail"_s;
    EXPECT_EQ(rebuild(clone).shortcutBundlePath, output + u"/Mail.app"_s);
    // A single folder is left: "Chat.app" went with the second rename, and no "Mail (2).app" was
    // made.
    EXPECT_EQ(FileTesting::tree(output).filter(QRegularExpression(u"^[^/]+/$"_s)), QStringList{u"Mail.app/"_s});
    // Ownership goes by the clone's id and not by the bundle's name, which is how a leftover can
    // be told from another bundle called "Mail.app".
    EXPECT_TRUE(CloneBundleBuilder::isShortcutOf(output + u"/Mail.app"_s, clone.id));
}

// The old bundle, its registration and its pin may be given up only once the new bundle is
// complete. Dropping them earlier would leave the user with no working shortcut when a later step
// fails.
TEST_F(Maintenance, AFailedRenameLeavesTheOldBundleRegisteredAndPinned)
{
    CloneInstance clone = create(u"Work"_s);
    ASSERT_TRUE(DockPinService::addToDock(clone.shortcutBundlePath));
    const QStringList pinned = favorites();
    // A regular file stands where the preview icon's parent folder would have to be, so the path
    // set next cannot be created and the rebuild fails partway for a real file system reason.
    writeFile(home.filePath(u"blocker"_s), "a file where a folder must go");
    clone.previewIconPath = home.filePath(u"blocker/preview.png"_s);
    clone.name = u"Renamed"_s;

    EXPECT_THROW(rebuild(clone), Platform::FileError);
    EXPECT_TRUE(registered(output + u"/Work.app"_s));
    EXPECT_TRUE(QFileInfo(output + u"/Work.app/Contents/Info.plist"_s).isFile());
    EXPECT_EQ(favorites(), pinned);
}

// A move goes entry by entry. Where the target already has an entry of the same name, the target's
// copy wins and the old one stays where it was, so neither version is lost.
TEST_F(Maintenance, RelocationMovesEntriesWithoutReplacingOrFollowing)
{
    CloneInstance clone = create(u"Work"_s);
    const QString old = clone.profileDirectoryPath;
    writeFile(old + u"/Default/Cookies"_s, "cookies");
    writeFile(old + u"/Local State"_s, "old state");
    writeFile(old + u"/preview.png"_s, "png");
    // This link leads out of the profile. Following it would carry off the contents of Documents,
    // so the link itself has to move with its text unchanged.
    FileTesting::makeLink(home.filePath(u"Documents"_s), old + u"/Shared"_s);
    writeFile(home.filePath(u"Documents/mine.txt"_s), "mine");

    // A target that already holds this clone's marker and an entry of the same name.
    const QString target = home.filePath(u"Elsewhere/Work"_s);
    // The marker holds this clone's id, which is what makes a folder that is not empty acceptable
    // as a target. With another id in it the move is refused, as a later test shows.
    writeFile(target + u"/.parvel-profile"_s, Json::formatUuid(clone.id).toUtf8());
    writeFile(target + u"/Local State"_s, "new state");

    // The trailing "/./" has to be cleaned away before the path is recorded; the next check
    // expects the plain target.
    const CloneInstance moved = relocate(clone, target + u"/./"_s, true);
    EXPECT_EQ(moved.profileDirectoryPath, target);
    EXPECT_EQ(moved.previewIconPath, thumbnails + u'/' + clone.id.toString(QUuid::WithoutBraces).toLower() + u".png"_s);
    EXPECT_EQ(configIn(moved.shortcutBundlePath).profileDirectoryPath, target);
    EXPECT_EQ(readFile(target + u"/Default/Cookies"_s), "cookies");
    EXPECT_EQ(readFile(target + u"/Local State"_s), "new state") << "never replaced";
    EXPECT_EQ(FileTesting::linkText(target + u"/Shared"_s), home.filePath(u"Documents"_s)) << "moved as a link";
    EXPECT_EQ(FileTesting::tree(home.filePath(u"Documents"_s)), QStringList{u"mine.txt"_s});
    // What could not move stays, with the preview icon, in the old folder.
    EXPECT_EQ(FileTesting::tree(old), (QStringList{u".parvel-profile"_s, u"Local State"_s, u"preview.png"_s}));
}

// Nothing clashes here, so all entries including the marker move. The preview icon alone does not
// count as data worth keeping, and the old folder is deleted with it.
TEST_F(Maintenance, RelocationDeletesAnOldFolderLeftWithItsPreviewOnly)
{
    CloneInstance clone = create(u"Work"_s);
    const QString old = clone.profileDirectoryPath;
    writeFile(old + u"/Default/Cookies"_s, "cookies");
    writeFile(old + u"/preview.png"_s, "png");
    const QString target = home.filePath(u"Elsewhere/Work"_s);
    relocate(clone, target, true);
    EXPECT_FALSE(existsNoFollow(old));
    EXPECT_EQ(readFile(target + u"/Default/Cookies"_s), "cookies");
    EXPECT_EQ(readFile(target + u"/.parvel-profile"_s), Json::formatUuid(clone.id).toUtf8()) << "the marker moves along";
}

TEST_F(Maintenance, RelocationWithoutMovingAndToTheSameFolder)
{
    CloneInstance clone = create(u"Work"_s);
    writeFile(clone.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
    const QString target = home.filePath(u"Elsewhere/Work"_s);
    // Without a move the target folder is created and recorded, but the data stays in the old
    // folder. The clone variable keeps the old path, which the second half of the test relies on.
    const CloneInstance pointed = relocate(clone, target, false);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(readFile(clone.profileDirectoryPath + u"/Default/Cookies"_s), "cookies");
    EXPECT_FALSE(existsNoFollow(target + u"/Default"_s));
    EXPECT_EQ(pointed.profileDirectoryPath, target);

    // The same folder, written with "." components: nothing moves, the record is still reset.
    clone.previewIconPath = home.filePath(u"old-preview.png"_s);
    // "/./Default/.." resolves to the profile folder itself. Comparing the raw texts would take it
    // for a different folder and start moving the profile into itself.
    const CloneInstance same = relocate(clone, clone.profileDirectoryPath + u"/./Default/.."_s, true);
    EXPECT_EQ(same.profileDirectoryPath, clone.profileDirectoryPath);
    // The preview path goes back to the thumbnails folder even though no file moved, replacing the
    // "old-preview.png" set above.
    EXPECT_EQ(same.previewIconPath, ParvelPaths::previewIconFile(clone.id, thumbnails));
    EXPECT_EQ(readFile(clone.profileDirectoryPath + u"/Default/Cookies"_s), "cookies");
}

// A refusal has to come before the first change: the target folders, the profile and the bundle's
// configuration are all compared with their state before the call.
TEST_F(Maintenance, RelocationRefusesAFolderThatHoldsOtherFiles)
{
    const CloneInstance clone = create(u"Work"_s);
    writeFile(clone.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
    const QString bundleBefore = readFile(clone.shortcutBundlePath + u"/Contents/Resources/clone-config.json"_s);

    writeFile(home.filePath(u"Documents/notes.txt"_s), "notes");
    // A marker is present but holds a fresh random id, so its mere existence must not be enough to
    // accept the folder.
    writeFile(home.filePath(u"Other/.parvel-profile"_s), Json::formatUuid(QUuid::createUuid()).toUtf8());
    writeFile(home.filePath(u"Other/data"_s), "another clone's");
    FileTesting::makeLink(home.filePath(u"Documents"_s), home.filePath(u"Link"_s));
    for (const QString &target : {home.filePath(u"Documents"_s), home.filePath(u"Other"_s), home.filePath(u"Link"_s)}) {
        try {
            relocate(clone, target, true);
            // Reached only when no exception came. The loop then goes on, so one accepted target
            // does not hide the results for the others.
            ADD_FAILURE() << "moved into " << target.toStdString();
        } catch (const ParvelError &error) {
            // Documents, and a link to it, are the user's own whatever they hold.
            EXPECT_EQ(error.kind(), target.endsWith(u"Documents"_s) ? ParvelError::Kind::userOwnFolder
                                                                    : ParvelError::Kind::profileFolderNotEmpty);
            // The error names the folder as the caller gave it; for the link that is the link's
            // own path, not the place it leads to.
            EXPECT_EQ(error.payload(), target);
        }
    }
    // The exact listings also show that no marker of this clone was left in a refused folder.
    EXPECT_EQ(FileTesting::tree(home.filePath(u"Documents"_s)), QStringList{u"notes.txt"_s});
    EXPECT_EQ(FileTesting::tree(home.filePath(u"Other"_s)), (QStringList{u".parvel-profile"_s, u"data"_s}));
    EXPECT_EQ(readFile(clone.profileDirectoryPath + u"/Default/Cookies"_s), "cookies");
    EXPECT_EQ(readFile(clone.shortcutBundlePath + u"/Contents/Resources/clone-config.json"_s), bundleBefore);
}

TEST_F(Maintenance, RelocationAcrossFileSystemsCopiesThenRemoves)
{
    // A rename cannot cross file systems, so a target on this memory-backed one makes the move
    // copy the entries and then delete the originals.
    const QString otherVolume = u"/dev/shm"_s;
    if (!QFileInfo(otherVolume).isDir() || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    // Lies outside the temporary home, so it needs its own cleanup: the object deletes the folder
    // when the test ends.
    const QTemporaryDir elsewhere(otherVolume + u"/parvel-relocation-XXXXXX"_s);
    ASSERT_TRUE(elsewhere.isValid());

    CloneInstance clone = create(u"Work"_s);
    const QString old = clone.profileDirectoryPath;
    writeFile(old + u"/Default/Cookies"_s, "cookies");
    writeFile(old + u"/top.txt"_s, "top");
    // Put inside a subfolder, so that the copy meets the link while descending and has to recreate
    // it there instead of copying what it leads to.
    FileTesting::makeLink(home.filePath(u"Documents"_s), old + u"/Default/Shared"_s);
    writeFile(home.filePath(u"Documents/mine.txt"_s), "mine");

    const QString target = elsewhere.filePath(u"Work"_s);
    relocate(clone, target, true);
    EXPECT_EQ(readFile(target + u"/Default/Cookies"_s), "cookies");
    EXPECT_EQ(readFile(target + u"/top.txt"_s), "top");
    EXPECT_EQ(FileTesting::linkText(target + u"/Default/Shared"_s), home.filePath(u"Documents"_s));
    EXPECT_FALSE(existsNoFollow(old));
    EXPECT_EQ(FileTesting::tree(home.filePath(u"Documents"_s)), QStringList{u"mine.txt"_s});
}

// A relocation tells the bytes moved of all it moves, on one file system (renames) and across
// two (copies): rising to the total, the preview icon and links counting nothing.
TEST_F(Maintenance, RelocationTellsTheBytesMovedOfTheTotal)
{
    const QTemporaryDir elsewhere(u"/dev/shm/parvel-relocation-XXXXXX"_s);
    for (const bool otherVolume : {false, true}) {
        SCOPED_TRACE(otherVolume ? "across file systems" : "one file system");
        // Leaves out only the second round; the one on a single file system still runs where no
        // second one is available.
        if (otherVolume && !elsewhere.isValid())
            continue;
        // Each round gets a clone with its own name, so the second does not meet the bundle of the
        // first.
        CloneInstance clone = create(otherVolume ? u"Far"_s : u"Near"_s);
        const QString old = clone.profileDirectoryPath;
        writeFile(old + u"/Default/Cache"_s, QByteArray(2 << 20, 'c'));
        writeFile(old + u"/top.txt"_s, "top");
        writeFile(old + u"/preview.png"_s, "png");
        FileTesting::makeLink(home.filePath(u"Documents"_s), old + u"/Default/Shared"_s);
        // Taken before the move, while everything is still in the old folder. The 3 is the size of
        // "png", the preview icon's content, which is not moved. What remains is 2,097,152 bytes
        // of cache, 3 of "top" and the marker's own text.
        const quint64 total = Platform::FileTree::measure(old).bytes - 3;
        ToldBytes told;
        const QString target = otherVolume ? elsewhere.filePath(u"Far"_s) : home.filePath(u"Elsewhere/Near"_s);
        // Calls the data step directly instead of the fixture's relocate(), because this is the
        // one that takes a progress callback.
        CloneBundleBuilder::relocateProfileData(clone, target, true, thumbnails, told.callback());
        EXPECT_EQ(readFile(target + u"/Default/Cache"_s).size(), 2 << 20);
        told.expectRisingTo(total, true);
    }
}

TEST_F(Maintenance, RemovalDeletesWhatTheCloneLeftOnDisk)
{
    const CloneInstance clone = create(u"Work"_s);
    writeFile(clone.profileDirectoryPath + u"/Default/Cookies"_s, "cookies");
    // Marked as the clone's, as what its launch plan starts is.
    QProcess running;
    // Starts from the full system environment, since setProcessEnvironment() replaces what the
    // child would inherit instead of adding to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PARVEL_ID"_s, Json::formatUuid(clone.id));
    running.setProcessEnvironment(environment);
    running.start(u"/bin/sleep"_s, {u"60"_s});
    ASSERT_TRUE(running.waitForStarted());
    // Ties the process id to the clone, so that the removal can find the running process.
    CloneProcessCoordinator::writeRuntimeRecord(
        {clone.id, qint32(running.processId()), std::nullopt, QDateTime::currentDateTimeUtc(), 0}, ParvelPaths::runtimeRoot());
    const QString record = ParvelPaths::runtimeFile(clone.id, ParvelPaths::runtimeRoot());
    ASSERT_TRUE(QFileInfo::exists(record));
    // What its launches leave beside the record: the key, the launch gate's lock, the bus's lock.
    ASSERT_FALSE(CloneProcessCoordinator::makeCloneKey(clone.id, ParvelPaths::runtimeRoot()).isEmpty());
    { const CloneProcessCoordinator::LaunchGate gate(clone.id, ParvelPaths::runtimeRoot()); }
    const QString busLock = ParvelPaths::sessionBusFolder(clone.id, ParvelPaths::runtimeRoot()) + u".lock"_s;
    writeFile(busLock, "");
    // The runtime files begin with the clone's id in lower case without braces, so one wildcard
    // finds them all.
    const QString named = clone.id.toString(QUuid::WithoutBraces).toLower() + u"*"_s;
    const QDir runtimeFolder(ParvelPaths::runtimeRoot());
    QStringList leftBeside = runtimeFolder.entryList({named}, QDir::Files);
    // Four files: the record, the key, the launch gate's lock and the bus's lock. Fixing the count
    // here keeps the empty listing below from passing just because the wildcard matched nothing.
    ASSERT_EQ(leftBeside.size(), 4) << leftBeside.join(u' ').toStdString();
    ASSERT_TRUE(QFileInfo::exists(clone.previewIconPath));

    CloneBundleBuilder::removeCloneArtifacts(clone, false, profiles, VantoLanguage::en);
    EXPECT_FALSE(existsNoFollow(clone.shortcutBundlePath));
    EXPECT_FALSE(registered(clone.shortcutBundlePath));
    EXPECT_FALSE(existsNoFollow(clone.previewIconPath));
    EXPECT_FALSE(existsNoFollow(record));
    // Wider than the first listing: folders, hidden entries and special files such as sockets
    // count as leftovers too.
    leftBeside = runtimeFolder.entryList({named}, QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_TRUE(leftBeside.isEmpty()) << leftBeside.join(u' ').toStdString();
    // The process would sleep for 60 seconds, so ending within 10 shows that it was stopped and
    // did not simply run out.
    EXPECT_TRUE(running.waitForFinished(10000)) << "asked to stop";
    EXPECT_EQ(readFile(clone.profileDirectoryPath + u"/Default/Cookies"_s), "cookies");

    // The second call finds the shortcut, icon and record already gone and must cope with that.
    // Only now is the profile deleted, since the first call was told to keep it.
    CloneBundleBuilder::removeCloneArtifacts(clone, true, profiles, VantoLanguage::en);
    EXPECT_FALSE(existsNoFollow(clone.profileDirectoryPath));
}

// Erasing a profile needs either a place below the allowed root or this clone's marker in the
// folder. This record has neither, so the whole removal is refused.
TEST_F(Maintenance, RemovalRefusesToEraseAnUnsafeFolder)
{
    CloneInstance clone = create(u"Work"_s);
    // A profile outside the allowed root that does not carry this clone's marker.
    clone.profileDirectoryPath = home.filePath(u"Documents"_s);
    writeFile(home.filePath(u"Documents/notes.txt"_s), "notes");
    // A running clone: the refusal comes before anything is done, so it runs on, and its
    // shortcut, icon and record stay.
    QProcess running;
    running.start(u"/bin/sleep"_s, {u"60"_s});
    ASSERT_TRUE(running.waitForStarted());
    CloneProcessCoordinator::writeRuntimeRecord(
        {clone.id, qint32(running.processId()), std::nullopt, QDateTime::currentDateTimeUtc(), 0}, ParvelPaths::runtimeRoot());
    try {
        CloneBundleBuilder::removeCloneArtifacts(clone, true, profiles, VantoLanguage::en);
        ADD_FAILURE() << "erased the documents";
    } catch (const ParvelError &error) {
        // The whole sentence is compared, so that the user is told exactly which folder was kept.
        EXPECT_EQ(error.localizedDescription(VantoLanguage::en),
                  u"Refused to delete data outside the Parvel profiles folder: "_s + home.filePath(u"Documents"_s));
    }
    EXPECT_EQ(readFile(home.filePath(u"Documents/notes.txt"_s)), "notes");
    EXPECT_TRUE(existsNoFollow(clone.shortcutBundlePath));
    EXPECT_TRUE(QFileInfo::exists(ParvelPaths::runtimeFile(clone.id, ParvelPaths::runtimeRoot())));
    EXPECT_EQ(running.state(), QProcess::Running);
    // The refused removal stopped nothing, so the test ends the process itself, waits for it and
    // then takes its record away.
    running.kill();
    running.waitForFinished();
    CloneProcessCoordinator::removeRuntimeRecord(clone.id, ParvelPaths::runtimeRoot());
}

} // namespace BuilderTesting
