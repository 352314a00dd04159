/*
 * Checks how a clone's profile folder is prepared on disk: which folders a launch strategy gets,
 * who may claim a folder, and which items of the real home are linked into the profile's own
 * "Home". The fixture supplies a temporary home and a config builder; a test lays out files, runs
 * the preparation and then compares the resulting tree, marker text or link targets. The
 * ".parvel-profile" marker ties the cases together, because a folder that already has content is
 * accepted only when its marker carries the clone's ID. Tests that plant files in the profile
 * before a full preparation therefore need the marker in place first. Link syncing is also called
 * directly where the marker does not matter.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Files/FileError.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace FileTesting {
using namespace Qt::StringLiterals;
using CloneProcessCoordinator::isSymlink;
using CloneProcessCoordinator::prepareProfileDirectory;
using CloneProcessCoordinator::syncSelectiveSymlinks;

namespace {

// The marker file holds this ID in upper case without braces, so the tests compare it with the
// literal text and not with the default QUuid string, which is lower case and braced.
const QUuid profileCloneID = QUuid::fromString(u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s);

// Paths are relative to the profile, and a trailing slash marks a folder. Parents are listed as
// well as leaves because the tree comparison is exact: an extra or missing entry fails the test.
const QStringList virtualHomeTree{
    u"Home/"_s,
    u"Home/.cache/"_s,
    u"Home/.config/"_s,
    u"Home/.local/"_s,
    u"Home/.local/share/"_s,
    u"Home/.local/state/"_s,
};

SymlinkShareOptions noSharing()
{
    // Only Desktop, Documents and Downloads are switched off here, since they start out on. The
    // other switches, such as SSH and Git, are relied on to be off by default.
    SymlinkShareOptions options;
    options.shareDesktop = options.shareDocuments = options.shareDownloads = false;
    return options;
}

class ProfilePreparationTest : public ::testing::Test {
protected:
    TempHome home;
    // Must stay declared after home, because members are initialised in declaration order and this
    // path is built from it. The folder itself is not created here, so a test starts with no
    // profile.
    QString profile = home.filePath(u"ParvelData/Work-0a1b2c3d"_s);

    // Sharing defaults to none, so a test that is not about links gets no entries in "Home" beyond
    // the standard folders.
    CloneLaunchConfig config(IsolationStrategy strategy, bool isolate, bool shareExtensions,
                             SymlinkShareOptions sharing = noSharing()) const
    {
        CloneLaunchConfig c;
        c.cloneID = profileCloneID;
        c.profileDirectoryPath = profile;
        c.strategy = strategy;
        c.isolateHomeAndKeyring = isolate;
        c.shareVSCodeExtensions = shareExtensions;
        c.symlinkShare = sharing;
        return c;
    }
    QString marker() const { return profile + u"/.parvel-profile"_s; }
};

} // namespace

TEST_F(ProfilePreparationTest, EachStrategyGetsItsFoldersAndTheMarker)
{
    const QString marker = u".parvel-profile"_s;
    // The two flags matter only for some strategies. Isolation adds "Home" for Electron and Gecko
    // but not for Chromium, while homeOverride and the bundle clone have it even with isolation
    // off. An "extensions" folder appears only for Electron with sharing off.
    const struct {
        const char *name;
        IsolationStrategy strategy;
        bool isolate;
        bool shareExtensions;
        QStringList tree;
    } cases[] = {
        {"chromium, isolated", IsolationStrategy::chromiumProfile, true, false, {marker, u"user-data/"_s}},
        {"electron, own extensions", IsolationStrategy::electronProfile, false, false,
         {marker, u"extensions/"_s, u"user-data/"_s}},
        {"electron, shared extensions, isolated", IsolationStrategy::electronProfile, true, true,
         QStringList{marker, u"user-data/"_s} + virtualHomeTree},
        {"gecko", IsolationStrategy::geckoProfile, false, true, {marker, u"gecko-profile/"_s}},
        {"gecko, isolated", IsolationStrategy::geckoProfile, true, true,
         QStringList{marker, u"gecko-profile/"_s} + virtualHomeTree},
        {"home override", IsolationStrategy::homeOverride, false, true, QStringList{marker} + virtualHomeTree},
        {"system launch", IsolationStrategy::systemLaunch, true, false, {marker}},
        // Their plans point HOME at the profile's Home as homeOverride's does.
        {"bundle clone", IsolationStrategy::apfsBundleClone, true, false, QStringList{marker} + virtualHomeTree},
        {"bundle clone, not isolated", IsolationStrategy::apfsBundleClone, false, false, QStringList{marker} + virtualHomeTree},
        {"auto", IsolationStrategy::autoDetect, true, false, QStringList{marker} + virtualHomeTree},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one profile path and carry the same clone ID, so a leftover folder would
        // be accepted and the previous strategy's folders would show up in this tree.
        QDir(profile).removeRecursively();
        const CloneLaunchConfig prepared = config(c.strategy, c.isolate, c.shareExtensions);
        prepareProfileDirectory(prepared);
        QStringList expected = c.tree;
        // The lists are written in reading order, but the comparison depends on position. For
        // isolated Gecko, "gecko-profile/" is written before "Home/" yet sorts after it, since
        // upper case comes before lower case.
        expected.sort();
        EXPECT_EQ(tree(profile), expected);
        // The home a plan names is always there.
        EXPECT_EQ(QFileInfo(profile + u"/Home"_s).isDir(), CloneProcessCoordinator::usesVirtualHome(prepared));
        // The local string named marker hides the fixture's method, hence the explicit this.
        EXPECT_EQ(readFile(this->marker()), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    }
}

TEST_F(ProfilePreparationTest, PreparingAgainChangesNothingAndKeepsAnotherClonesMarker)
{
    SymlinkShareOptions sharing = noSharing();
    sharing.shareDownloads = true;
    makeFolder(home.filePath(u"Downloads"_s));
    const CloneLaunchConfig c = config(IsolationStrategy::homeOverride, true, true, sharing);
    prepareProfileDirectory(c);
    const QStringList first = tree(profile);
    // An old time on the link itself shows whether it was made again.
    const QByteArray link = QFile::encodeName(profile + u"/Home/Downloads"_s);
    // The two entries are access and modification time. AT_SYMLINK_NOFOLLOW puts them on the link
    // and not on the real Downloads folder. The tree alone could not reveal a link that was
    // deleted and made again, as its name would be the same.
    const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, link.constData(), old, AT_SYMLINK_NOFOLLOW), 0);
    prepareProfileDirectory(c);
    EXPECT_EQ(tree(profile), first);
    struct stat status {};
    ASSERT_EQ(lstat(link.constData(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1'000'000'000);

    // Another clone's profile is not this one's to use.
    writeFile(marker(), "11111111-2222-4333-8444-555555555555");
    // The refusal must come before any write to the marker: the other clone's ID has to survive
    // the failed attempt.
    EXPECT_THROW(prepareProfileDirectory(c), ParvelError);
    EXPECT_EQ(readFile(marker()), "11111111-2222-4333-8444-555555555555");
}

TEST_F(ProfilePreparationTest, OnlyANewOrEmptyFolderOrOneMarkedForTheCloneIsTaken)
{
    const QString pictures = home.filePath(u"Holiday Photos"_s);
    writeFile(pictures + u"/holiday.jpg"_s, "photo");
    const QString emptyFolder = home.filePath(u"Empty"_s);
    makeFolder(emptyFolder);
    makeLink(emptyFolder, home.filePath(u"Empty Alias"_s));
    // The target does not exist, so the marker is a dangling link. Opening it for writing would
    // create "elsewhere/marker", which is why that path is checked to be absent after the loop.
    makeLink(home.filePath(u"elsewhere/marker"_s), home.filePath(u"Marker Link/.parvel-profile"_s));
    writeFile(home.filePath(u"a-file"_s), "file");

    const struct {
        QString path;
        bool taken;
    } cases[] = {
        {pictures, false},
        {home.filePath(u"Marker Link"_s), false}, // a link in the marker's place is never written through
        {home.filePath(u"a-file"_s), false},
        {home.filePath(u"New/Profile"_s), true},
        {emptyFolder, true},
        {home.filePath(u"Empty Alias"_s), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CloneLaunchConfig cfg = config(IsolationStrategy::chromiumProfile, false, true);
        cfg.profileDirectoryPath = c.path;
        if (c.taken) {
            prepareProfileDirectory(cfg);
            EXPECT_EQ(readFile(c.path + u"/.parvel-profile"_s), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
            prepareProfileDirectory(cfg); // and again, now that it carries the marker
            continue;
        }
        // Catching the error by hand allows its text to be compared. A plain file in the folder's
        // place, "a-file", gets the same "not empty" message as a folder with content.
        try {
            prepareProfileDirectory(cfg);
            ADD_FAILURE() << "taken";
        } catch (const ParvelError &error) {
            EXPECT_EQ(error.localizedDescription(VantoLanguage::en),
                      u"The chosen profile folder is not empty: "_s + c.path + u". Choose an empty or new folder."_s);
        }
    }
    EXPECT_EQ(tree(pictures), QStringList{u"holiday.jpg"_s});
    EXPECT_FALSE(existsNoFollow(home.filePath(u"elsewhere/marker"_s)));
    EXPECT_EQ(readFile(home.filePath(u"a-file"_s)), "file");

    // The user's own folders, even empty, and the home itself: a clone could use them but
    // nothing could ever erase them again.
    for (const QString &own : {home.filePath(u"Documents"_s), home.path(), home.dataHome()}) {
        // The folder must exist, so that the refusal is due to which folder it is and not to a
        // missing path. The home already has content by now, yet the error expected is
        // userOwnFolder, so that check has to win over the "not empty" one.
        QDir().mkpath(own);
        CloneLaunchConfig cfg = config(IsolationStrategy::chromiumProfile, false, true);
        cfg.profileDirectoryPath = own;
        try {
            prepareProfileDirectory(cfg);
            ADD_FAILURE() << "taken " << own.toStdString();
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, ParvelError::userOwnFolder(own));
        }
        EXPECT_FALSE(existsNoFollow(own + u"/.parvel-profile"_s));
    }
}

TEST_F(ProfilePreparationTest, SharedItemsAreLinkedReplacedAndRemovedWithTheirSwitches)
{
    const QString realHome = home.path();
    for (const QString &folder : {u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u".ssh"_s, u".docker"_s})
        makeFolder(realHome + u'/' + folder);
    writeFile(realHome + u"/.gitconfig"_s, "[user]");
    // No ".zshrc" in the real home.
    SymlinkShareOptions all;
    // Desktop, Documents and Downloads keep their default of on, so every switch used in this test
    // is set.
    all.shareSSH = all.shareGitConfig = all.shareDocker = all.shareShellRC = true;

    // The profile gets content before its first preparation, so without this marker it would be
    // refused as a non-empty folder.
    writeFile(marker(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    // A link with the wrong target is replaced, whereas the real Documents folder on the next line
    // has to win over the switch, or the clone's own file would be lost.
    makeLink(home.filePath(u"somewhere-else"_s), profile + u"/Home/Downloads"_s);
    writeFile(profile + u"/Home/Documents/own-file"_s, "the clone's own");
    prepareProfileDirectory(config(IsolationStrategy::homeOverride, true, true, all));

    const QString virtualHome = profile + u"/Home"_s;
    EXPECT_EQ(linkText(virtualHome + u"/Desktop"_s), realHome + u"/Desktop"_s);
    EXPECT_EQ(linkText(virtualHome + u"/Downloads"_s), realHome + u"/Downloads"_s); // replaced
    EXPECT_EQ(linkText(virtualHome + u"/.ssh"_s), realHome + u"/.ssh"_s);
    EXPECT_EQ(linkText(virtualHome + u"/.gitconfig"_s), realHome + u"/.gitconfig"_s);
    EXPECT_EQ(linkText(virtualHome + u"/.docker"_s), realHome + u"/.docker"_s);
    EXPECT_FALSE(existsNoFollow(virtualHome + u"/.zshrc"_s));
    EXPECT_FALSE(isSymlink(virtualHome + u"/Documents"_s)); // a real folder stays
    EXPECT_EQ(readFile(virtualHome + u"/Documents/own-file"_s), "the clone's own");

    // Switched off: links go at the next preparation, real folders stay.
    makeFolder(virtualHome + u"/Desktop-real"_s);
    // The marker written earlier lets the same profile through again, and only the sharing
    // switches differ from the first run.
    prepareProfileDirectory(config(IsolationStrategy::homeOverride, true, true, noSharing()));
    for (const QString &item : {u"Desktop"_s, u"Downloads"_s, u".ssh"_s, u".gitconfig"_s, u".docker"_s})
        EXPECT_FALSE(existsNoFollow(virtualHome + u'/' + item)) << item.toStdString();
    EXPECT_TRUE(QFileInfo(virtualHome + u"/Documents"_s).isDir());
    // The real items were never touched.
    for (const QString &folder : {u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u".ssh"_s, u".docker"_s})
        EXPECT_TRUE(QFileInfo(realHome + u'/' + folder).isDir());
    EXPECT_EQ(readFile(realHome + u"/.gitconfig"_s), "[user]");
}

TEST_F(ProfilePreparationTest, ALinkToAMissingRealItemIsLeftAlone)
{
    SymlinkShareOptions sharing = noSharing();
    sharing.shareShellRC = true;
    makeLink(u"/somewhere/.zshrc"_s, profile + u"/Home/.zshrc"_s);
    // The switch is on but the temporary home has no ".zshrc", so there is nothing to link to. The
    // existing link must be neither redirected nor removed; removal belongs to a switch that is
    // off.
    syncSelectiveSymlinks(profile + u"/Home"_s, sharing);
    EXPECT_EQ(linkText(profile + u"/Home/.zshrc"_s), u"/somewhere/.zshrc"_s);
}

TEST_F(ProfilePreparationTest, AVirtualHomeThatIsALinkIsNotSynced)
{
    // A "Home" that leads into the real home must not lose the links found there.
    makeFolder(home.filePath(u"real-target"_s));
    makeLink(home.filePath(u"real-target"_s), home.filePath(u"linked/Desktop"_s));
    makeLink(home.filePath(u"linked"_s), profile + u"/Home"_s);
    // With sharing off, a Desktop link inside a real "Home" would be removed. Here "Home" is
    // itself a link, so the sync must stop before following it into "linked".
    syncSelectiveSymlinks(profile + u"/Home"_s, noSharing());
    EXPECT_TRUE(isSymlink(home.filePath(u"linked/Desktop"_s)));
}

TEST_F(ProfilePreparationTest, FolderFailuresAreThrownAndWhatWasMadeStays)
{
    // A system launch creates nothing but the marker, which leaves "user-data" free to be blocked
    // by a file and lets the later calls pass the ownership check.
    prepareProfileDirectory(config(IsolationStrategy::systemLaunch, true, false));
    writeFile(profile + u"/user-data"_s, "a file in the way");
    EXPECT_THROW(prepareProfileDirectory(config(IsolationStrategy::electronProfile, true, false)), Platform::FileError);
    // A failure is not rolled back, so the marker stays and the folder still belongs to this clone
    // when preparation is tried again.
    EXPECT_EQ(readFile(marker()), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_FALSE(existsNoFollow(profile + u"/extensions"_s)); // later steps skipped

    writeFile(home.filePath(u"blocker"_s), "not a folder");
    CloneLaunchConfig blocked = config(IsolationStrategy::chromiumProfile, false, true);
    // The parent of this path is a regular file, so creating the folder fails with ENOTDIR, and
    // that system error number must reach the caller unchanged.
    blocked.profileDirectoryPath = home.filePath(u"blocker/profile"_s);
    try {
        prepareProfileDirectory(blocked);
        ADD_FAILURE() << "no error";
    } catch (const Platform::FileError &error) {
        EXPECT_EQ(error.errorNumber(), ENOTDIR);
    }

    // The same rule one level deeper: a file in place of a folder inside "Home" is an error, not
    // something to overwrite or skip.
    writeFile(profile + u"/Home/.cache"_s, "a file in the way");
    EXPECT_THROW(prepareProfileDirectory(config(IsolationStrategy::homeOverride, true, true)), Platform::FileError);
}

TEST(IsSymlink, LooksAtThePathItself)
{
    TempHome home;
    writeFile(home.filePath(u"file"_s));
    makeLink(home.filePath(u"file"_s), home.filePath(u"link"_s));
    // The target is never created. A check that followed the link would find nothing and answer
    // false, but a dangling link still occupies its name and must count as a link.
    makeLink(home.filePath(u"missing"_s), home.filePath(u"dangling"_s));
    EXPECT_TRUE(isSymlink(home.filePath(u"link"_s)));
    EXPECT_TRUE(isSymlink(home.filePath(u"dangling"_s)));
    EXPECT_FALSE(isSymlink(home.filePath(u"file"_s)));
    // A path with nothing at it gives a plain false, so callers need not test for existence first.
    EXPECT_FALSE(isSymlink(home.filePath(u"missing"_s)));
}

} // namespace FileTesting
