/*
 * Runs safelyEraseProfileData on real folders in a temporary home and checks what is left on disk
 * as well as what is thrown. A test lays out folders with makeProfile, whose canary file later
 * shows whether a refusal came before any deletion, and then calls the eraser with a path, the
 * profiles root, the clone ID to expect and a flag for keeping the icon and marker. Two things
 * decide the outcome: where the path really leads, and what the marker file in it says. Refusals
 * arrive as ParvelError values that carry the path as the caller spelled it.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileError.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace FileTesting {
using namespace Qt::StringLiterals;
using CloneProcessCoordinator::profileMarkerMatches;
using CloneProcessCoordinator::safelyEraseProfileData;

namespace {

const QUuid cloneID = QUuid::fromString(u"C0FFEE00-1234-4ABC-8DEF-0123456789AB"_s);
const QUuid otherID = QUuid::fromString(u"DEADBEEF-0000-4000-8000-000000000001"_s);

class SafeEraseTest : public ::testing::Test {
protected:
    // Must stay declared before root: members are initialised in declaration order, and root's
    // initialiser calls home.filePath.
    TempHome home;
    QString root = home.filePath(u"ParvelData"_s);

    // A folder with data, a marker holding `marker` (none when empty) and a canary file.
    QString makeProfile(const QString &path, const QByteArray &marker)
    {
        writeFile(path + u"/canary"_s, "data");
        writeFile(path + u"/sub/deep"_s, "data");
        // An empty array means no marker file at all. A marker of white space only is not empty,
        // so it is written and tests a different case.
        if (!marker.isEmpty())
            writeFile(path + u"/.parvel-profile"_s, marker);
        return path;
    }
    // Judges by the top-level canary alone; sub/deep is there to give an erase something nested to
    // remove.
    bool untouched(const QString &path) const { return readFile(path + u"/canary"_s) == "data"; }
    bool emptied(const QString &path, const QStringList &kept = {}) const { return tree(path) == kept; }

    // Expects the refusal error for exactly this spelling of the path, so a trailing slash or a
    // ".." must come back unresolved. ADD_FAILURE only records a failure, and an exception of
    // another type leaves the function and fails the test.
    void expectRefused(const QString &path, const std::optional<QUuid> &expected = cloneID)
    {
        try {
            safelyEraseProfileData(path, root, expected, false);
            ADD_FAILURE() << "erased " << path.toStdString();
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, ParvelError::unsafeCleanupPath(path)) << path.toStdString();
        }
    }
};

} // namespace

TEST_F(SafeEraseTest, StandardFoldersAndWhatHoldsThemAreRefusedEvenWithAMatchingMarker)
{
    // Each guarded folder gets the marker of the very clone being erased, so a refusal can only
    // come from the folder's place.
    const QByteArray marker = Json::formatUuid(cloneID).toUtf8();
    const QString h = home.path();
    // A renamed user folder counts as one, as the usual names do.
    writeFile(home.configHome() + u"/user-dirs.dirs"_s,
              "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"" +
                  QFile::encodeName(h) + "/Klang\"\n");
    // The XDG file above names one folder through $HOME and one by absolute path, so Bilder and
    // Klang check both forms. The profiles root is listed too: a clone may own a folder in it, but
    // not the root itself.
    const QStringList guarded{h,
                              h + u"/Library"_s,
                              h + u"/Library/Application Support"_s,
                              h + u"/Desktop"_s,
                              h + u"/Documents"_s,
                              h + u"/Downloads"_s,
                              h + u"/Pictures"_s,
                              h + u"/Music"_s,
                              h + u"/Videos"_s,
                              h + u"/Public"_s,
                              h + u"/Templates"_s,
                              h + u"/Bilder"_s,
                              h + u"/Klang"_s,
                              h + u"/Applications"_s,
                              h + u"/.ssh"_s,
                              h + u"/.config"_s,
                              h + u"/.local"_s,
                              home.dataHome(),
                              home.dataHome() + u"/Parvel"_s,
                              root,
                              // Holds a standard folder: emptying it would take that along.
                              h + u"/.local/.."_s};
    for (const QString &path : guarded)
        makeProfile(path, marker);
    // The first argument is the link's target, the second its place. Two links sit inside the
    // profiles root, where a clone's folder would be, and one outside it; all three lead to a
    // guarded folder.
    makeLink(h, root + u"/Looks Like A Profile"_s);
    makeLink(h + u"/Documents"_s, root + u"/Documents Alias"_s);
    makeLink(h + u"/Pictures"_s, home.filePath(u"elsewhere/Holiday"_s));

    for (const QString &path : guarded + QStringList{h + u"/"_s, h + u"/Library/../Library"_s,
                                                     root + u"/Looks Like A Profile"_s, root + u"/Documents Alias"_s,
                                                     home.filePath(u"elsewhere/Holiday"_s)})
        expectRefused(path);
    // Checked only after every refusal has been tried, so damage done to one guarded folder by a
    // call for another shows up as well.
    for (const QString &path : guarded)
        EXPECT_TRUE(untouched(path)) << path.toStdString();
    EXPECT_TRUE(existsNoFollow(root + u"/Looks Like A Profile"_s));

    // Below a standard folder, a folder of the clone's own is erased.
    const QString inside = makeProfile(h + u"/Pictures/Clone Data"_s, marker);
    safelyEraseProfileData(inside, root, cloneID, false);
    EXPECT_TRUE(emptied(inside));
    // The canary beside the erased folder is still there, so the erase stopped at the clone's own
    // folder.
    EXPECT_TRUE(untouched(h + u"/Pictures"_s));
}

TEST_F(SafeEraseTest, SystemAndShortPathsAreRefused)
{
    // These are real paths of the machine and nothing is created for them. Some, such as /a, need
    // not exist, yet they must be refused, while a missing folder inside the profiles root is
    // accepted without error. The path rules therefore have to come before the check for
    // existence.
    for (const QString &path : {u"/"_s, u"/usr"_s, u"/tmp/.."_s, u"/home"_s, u"/Users"_s, u"/System"_s,
                                u"/Applications"_s, u""_s, u"/a"_s})
        expectRefused(path, std::nullopt);
}

TEST_F(SafeEraseTest, OnlyAMatchingMarkerPermitsInsideTheRootsOrOutside)
{
    // With an expected ID the marker must name that clone; without one, any UUID will do, but
    // never a missing or blank marker. Letter case and surrounding white space are forgiven, while
    // text after the UUID is not. Braces are refused although QUuid::fromString would accept them,
    // so parsing alone is not enough of a test.
    const struct {
        const char *name;
        QByteArray marker;
        std::optional<QUuid> expected;
        bool erased;
    } cases[] = {
        {"no marker", {}, cloneID, false},
        {"another clone", Json::formatUuid(otherID).toUtf8(), cloneID, false},
        {"lower case with white space", "\n  " + Json::formatUuid(cloneID).toLower().toUtf8() + "  \n", cloneID, true},
        {"no clone expected, any UUID", Json::formatUuid(otherID).toUtf8(), std::nullopt, true},
        {"no clone expected, braces", "{" + Json::formatUuid(otherID).toUtf8() + "}", std::nullopt, false},
        {"no clone expected, no UUID", "not a uuid", std::nullopt, false},
        {"only white space", " \n\t ", std::nullopt, false},
        {"UUID with trailing text", Json::formatUuid(cloneID).toUtf8() + " extra", cloneID, false},
    };
    // One place outside the roots, one in the current root and one in the legacy root. The same
    // table applies to all three, so lying inside a root earns no exemption from the marker.
    const QString places[] = {home.filePath(u"elsewhere"_s), root + u"/Work-c0ffee00"_s,
                              ParvelPaths::legacyAppSupportProfilesRoot() + u"/old"_s};
    int n = 0;
    for (const QString &place : places) {
        for (const auto &c : cases) {
            SCOPED_TRACE(place.toStdString() + ": " + c.name);
            // The running number gives each case a fresh folder, so no marker is left over from
            // the case before. Eight cases in three places give elsewhere0 to elsewhere7,
            // Work-c0ffee008 to Work-c0ffee0015 and old16 to old23.
            const QString path = makeProfile(place + QString::number(n++), c.marker);
            if (c.erased) {
                safelyEraseProfileData(path, root, c.expected, false);
                EXPECT_TRUE(emptied(path));
                EXPECT_TRUE(QFileInfo(path).isDir()); // the folder itself stays
            } else {
                expectRefused(path, c.expected);
                EXPECT_TRUE(untouched(path));
            }
        }
    }

    // A profile reached through a link is not erased there: only the folder named is the clone's.
    const QString viaAlias = makeProfile(root + u"/Aliased"_s, Json::formatUuid(cloneID).toUtf8());
    // The marker matches and the folder lies in the root, but the path runs through a link to that
    // root. This gets its own error, unlike a link that ends at a standard folder, which is
    // refused as an unsafe path.
    makeLink(root, home.filePath(u"root-alias"_s));
    const QString aliased = home.filePath(u"root-alias/Aliased"_s);
    try {
        safelyEraseProfileData(aliased, root, cloneID, false);
        ADD_FAILURE() << "erased through a link";
    } catch (const ParvelError &error) {
        EXPECT_EQ(error, ParvelError::profileReachedThroughLink(aliased));
    }
    EXPECT_TRUE(untouched(viaAlias));
}

TEST_F(SafeEraseTest, LinksInsideAreRemovedAndNeverEntered)
{
    const QString documents = home.filePath(u"Documents"_s);
    writeFile(documents + u"/thesis.txt"_s, "years of work");
    writeFile(home.filePath(u"notes.txt"_s), "notes");
    const QString profile = makeProfile(root + u"/Work"_s, Json::formatUuid(cloneID).toUtf8());
    // Covers links to a folder at two depths, a link to a file, and a link whose target was never
    // made. The last would be missed by code that asks whether an entry exists by following it.
    makeLink(documents, profile + u"/Home/Documents"_s);
    makeLink(documents, profile + u"/Documents"_s);
    makeLink(home.filePath(u"notes.txt"_s), profile + u"/sub/notes"_s);
    makeLink(home.filePath(u"gone"_s), profile + u"/dangling"_s);

    safelyEraseProfileData(profile, root, cloneID, false);

    EXPECT_TRUE(emptied(profile));
    EXPECT_EQ(tree(documents), QStringList{u"thesis.txt"_s});
    EXPECT_EQ(readFile(documents + u"/thesis.txt"_s), "years of work");
    EXPECT_EQ(readFile(home.filePath(u"notes.txt"_s)), "notes");
}

TEST_F(SafeEraseTest, PreviewIconAndMarkerSurviveOnlyAtTheTopLevel)
{
    const QString profile = makeProfile(root + u"/Work"_s, Json::formatUuid(cloneID).toUtf8());
    writeFile(profile + u"/preview.png"_s, "icon");
    writeFile(profile + u"/sub/preview.png"_s, "nested icon");
    // With the flag set, only the two names directly in the profile stay; sub goes entirely,
    // including its own preview.png.
    safelyEraseProfileData(profile, root, cloneID, true);
    EXPECT_EQ(tree(profile), (QStringList{u".parvel-profile"_s, u"preview.png"_s}));

    // The marker kept by the first erase is what permits this second one, which then removes the
    // marker and the icon too.
    safelyEraseProfileData(profile, root, cloneID, false);
    EXPECT_TRUE(emptied(profile));
}

TEST_F(SafeEraseTest, MissingFolderIsFineAFileIsRefused)
{
    // A missing folder counts as already erased, so the call returns normally.
    EXPECT_NO_THROW(safelyEraseProfileData(root + u"/Never Made"_s, root, cloneID, false));
    writeFile(root + u"/a-file"_s, "file");
    expectRefused(root + u"/a-file"_s);
    EXPECT_EQ(readFile(root + u"/a-file"_s), "file");
}

TEST_F(SafeEraseTest, AMarkerThatIsNoRegularFileFailsTheTestWithoutBlocking)
{
    const QString outside = makeProfile(home.filePath(u"outside"_s), {});
    const QString marker = outside + u"/.parvel-profile"_s;
    // Opening a FIFO for reading normally blocks until a writer appears, so a marker check that
    // simply opened the file would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(marker).constData(), 0600), 0);
    // No clone is expected, which is the most lenient test, so the false result comes from the
    // file type and not from a differing ID.
    EXPECT_FALSE(profileMarkerMatches(marker, std::nullopt));
    expectRefused(outside, std::nullopt);
    // The FIFO has to go first, because the folder takes the same name.
    QFile::remove(marker);
    makeFolder(marker);
    EXPECT_FALSE(profileMarkerMatches(marker, std::nullopt));
    EXPECT_FALSE(profileMarkerMatches(home.filePath(u"missing"_s), std::nullopt));
    EXPECT_TRUE(untouched(outside));
}

} // namespace FileTesting
