/*
 * Checks how much space a clone takes and how its profile is copied, using files of known size in
 * a temporary home. The fixture's clone() only fills in paths; each test writes the parts that
 * should exist, then compares byte counts or whole folder listings. Both halves hold to the same
 * rule: links are neither measured nor copied, and nothing is written through them. A copy returns
 * the number of files taken from the source and writes the target clone's marker itself, outside
 * that count, so the marker's presence tells a finished copy from a failed one.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/Files/FileError.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

namespace FileTesting {
using namespace Qt::StringLiterals;
using CloneProcessCoordinator::calculateProfileSizeBytes;
using CloneProcessCoordinator::calculateStorageBreakdown;
using CloneProcessCoordinator::copyProfileDataSafely;
using CloneProcessCoordinator::StorageBreakdown;

namespace {

// Its text form is 36 characters long, which is why 36 appears in the expected profile size, and
// the copy tests compare the new marker with this exact upper-case spelling.
const QUuid targetID = QUuid::fromString(u"12345678-9ABC-4DEF-8123-456789ABCDEF"_s);

class StorageTest : public ::testing::Test {
protected:
    // Declared before profiles, whose initialiser uses it.
    TempHome home;
    QString profiles = home.filePath(u"ParvelData"_s);

    // Creates nothing on disk. The three places lie in separate folders, so bundle, profile and
    // icon can exist or be missing independently of each other.
    CloneInstance clone(const QString &name) const
    {
        CloneInstance c;
        c.id = targetID;
        c.shortcutBundlePath = home.filePath(u"Applications/Parvel Apps/"_s + name + u".app"_s);
        c.profileDirectoryPath = profiles + u'/' + name;
        c.previewIconPath = home.filePath(u"Thumbnails/"_s + name + u".png"_s);
        return c;
    }
};

} // namespace

TEST_F(StorageTest, BreakdownMeasuresOwnFilesOnly)
{
    const CloneInstance c = clone(u"Work"_s);
    const QString downloads = home.filePath(u"Downloads"_s);
    writeFile(downloads + u"/movie.mkv"_s, QByteArray(50'000, 'm'));
    // The marker does two jobs here: it shows that the folder belongs to this clone, without which
    // the profile would measure as 0, and its own 36 bytes count towards the total.
    writeFile(c.profileDirectoryPath + u"/.parvel-profile"_s, Json::formatUuid(targetID).toUtf8());
    writeFile(c.profileDirectoryPath + u"/user-data/Default/Cookies"_s, QByteArray(2048, 'c'));
    writeFile(c.profileDirectoryPath + u"/Home/.hidden"_s, QByteArray(100, 'h'));
    // Both links lead to the 50,000-byte movie, one through its folder and one directly. Following
    // either would push a sum far beyond the expected value.
    makeLink(downloads, c.profileDirectoryPath + u"/Home/Downloads"_s);
    writeFile(c.shortcutBundlePath + u"/Contents/Info.plist"_s, QByteArray(700, 'i'));
    writeFile(c.shortcutBundlePath + u"/Contents/MacOS/launcher"_s, QByteArray(3000, 'l'));
    makeLink(downloads + u"/movie.mkv"_s, c.shortcutBundlePath + u"/Contents/Resources/linked"_s);
    writeFile(c.previewIconPath, QByteArray(512, 'p'));

    const StorageBreakdown b = calculateStorageBreakdown(c);
    // The bundle is 700 + 3000 = 3700 bytes. The profile is 36 + 2048 + 100 = 2184 bytes in 3
    // files, hidden ones included, and the icon adds 512, which makes 6396 in all.
    EXPECT_EQ(b, (StorageBreakdown{3700, 36 + 2048 + 100, 512, 3, true, true}));
    EXPECT_EQ(b.totalBytes(), 3700u + 2184 + 512);
    EXPECT_EQ(calculateProfileSizeBytes(c.profileDirectoryPath), 2184u);

    // A record whose places lead elsewhere walks none of them.
    CloneInstance misled = c;
    // The home folder holds every file written above, and Downloads holds the movie, so walking
    // either one would give a figure well above 0.
    misled.profileDirectoryPath = home.path();
    misled.shortcutBundlePath = downloads;
    const StorageBreakdown elsewhere = calculateStorageBreakdown(misled);
    EXPECT_EQ(elsewhere.profileDataBytes, 0u);
    EXPECT_EQ(elsewhere.shortcutBundleBytes, 0u);
    // This folder has a real file in it, so the 0 comes from the missing marker and not from there
    // being nothing to count.
    misled.profileDirectoryPath = downloads; // no marker naming the clone
    EXPECT_EQ(calculateStorageBreakdown(misled).profileDataBytes, 0u);
}

TEST_F(StorageTest, MissingThingsMeasureAsNothing)
{
    // Comparing with a default-constructed breakdown checks the sizes, the file count and the
    // flags at once. The second call does the same for a record with no paths set.
    EXPECT_EQ(calculateStorageBreakdown(clone(u"Gone"_s)), StorageBreakdown());
    EXPECT_EQ(calculateStorageBreakdown(CloneInstance()), StorageBreakdown());
    EXPECT_EQ(calculateProfileSizeBytes(profiles + u"/Gone"_s), 0u);

    // A preview icon that is a link, or a folder, counts as nothing.
    CloneInstance linked = clone(u"Linked"_s);
    writeFile(home.filePath(u"real.png"_s), QByteArray(999, 'p'));
    makeLink(home.filePath(u"real.png"_s), linked.previewIconPath);
    // The target has 999 bytes, so a size taken through the link would show.
    EXPECT_EQ(calculateStorageBreakdown(linked).thumbnailBytes, 0u);
    CloneInstance folder = clone(u"Folder"_s);
    makeFolder(folder.previewIconPath);
    EXPECT_EQ(calculateStorageBreakdown(folder).thumbnailBytes, 0u);

    // A profile path that is a file exists but holds nothing measurable.
    CloneInstance file = clone(u"File"_s);
    writeFile(file.profileDirectoryPath, "not a folder");
    const StorageBreakdown b = calculateStorageBreakdown(file);
    EXPECT_TRUE(b.profileExists);
    EXPECT_EQ(b.profileDataBytes, 0u);
}

TEST_F(StorageTest, BreakdownOfARealApplicationBundle)
{
    CloneInstance c = clone(u"Fixture"_s);
    // Replaces the path from clone() with the place where the fixture bundle was really built. No
    // profile is written, so the two existence flags have to differ.
    c.shortcutBundlePath = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::electron());
    const StorageBreakdown b = calculateStorageBreakdown(c);
    EXPECT_TRUE(b.shortcutExists);
    EXPECT_FALSE(b.profileExists);
    // The framework's link to its library is not counted a second time.
    EXPECT_EQ(b.shortcutBundleBytes,
              quint64(QFileInfo(c.shortcutBundlePath + u"/Contents/Info.plist"_s).size() +
                      QFileInfo(c.shortcutBundlePath + u"/Contents/MacOS/Electron Fixture"_s).size() +
                      QByteArray("library").size() + QByteArray("fixture").size()));
}

TEST(StorageBreakdownJson, RoundTripsAndRequiresEveryKey)
{
    // Five billion does not fit in 32 bits, whose limit is 4,294,967,295, so a size narrowed on
    // its way through JSON would not compare equal.
    const StorageBreakdown b{1, 5'000'000'000ull, 3, 4, true, false};
    EXPECT_EQ(roundTrip(b), b);
    // The exact text pins the key names, their alphabetical order and the large number being
    // written as plain digits.
    EXPECT_EQ(Json::encodeCompact(b.toJson()),
              R"({"profileDataBytes":5000000000,"profileExists":false,"profileFileCount":4,"profileUnreadable":false,"shortcutBundleBytes":1,"shortcutExists":true,"thumbnailBytes":3})");
    // This text lacks thumbnailBytes and profileUnreadable. Decoding has to throw instead of
    // filling in zero and false.
    EXPECT_THROW(decode<StorageBreakdown>(R"({"profileDataBytes":1,"profileExists":false,"profileFileCount":4,"shortcutBundleBytes":1,"shortcutExists":true})"),
                 Json::DecodeError);
}

TEST_F(StorageTest, CopyLeavesOutLocksPreviewsMarkersAndLinksAndMarksTheTarget)
{
    const QString source = profiles + u"/Source"_s;
    const QString destination = profiles + u"/Copy"_s;
    writeFile(source + u"/.parvel-profile"_s, "AAAAAAAA-0000-4000-8000-000000000000");
    writeFile(source + u"/preview.png"_s, "icon");
    writeFile(source + u"/user-data/SingletonLock"_s, "lock");
    writeFile(source + u"/user-data/SingletonSocket"_s, "socket");
    writeFile(source + u"/user-data/SingletonCookie"_s, "cookie");
    writeFile(source + u"/user-data/Default/Cookies"_s, "cookies");
    // Icons and markers are left out at any depth here, unlike in an erase, which treats those
    // names specially only at the top level.
    writeFile(source + u"/user-data/Default/preview.png"_s, "nested icon");
    writeFile(source + u"/user-data/Default/.parvel-profile"_s, "nested marker");
    writeFile(source + u"/Home/.config/app/settings"_s, "settings");
    makeFolder(home.filePath(u"Downloads"_s));
    makeLink(home.filePath(u"Downloads"_s), source + u"/Home/Downloads"_s);

    // The two files are user-data/Default/Cookies and Home/.config/app/settings. The marker
    // written for the target is not counted.
    EXPECT_EQ(copyProfileDataSafely(source, destination, targetID), 2);

    // Being the complete listing, this also proves absences: no Singleton files, no Home/Downloads
    // and no nested marker or icon.
    EXPECT_EQ(tree(destination), (QStringList{u".parvel-profile"_s, u"Home/"_s, u"Home/.config/"_s,
                                              u"Home/.config/app/"_s, u"Home/.config/app/settings"_s,
                                              u"user-data/"_s, u"user-data/Default/"_s,
                                              u"user-data/Default/Cookies"_s}));
    EXPECT_EQ(readFile(destination + u"/.parvel-profile"_s), "12345678-9ABC-4DEF-8123-456789ABCDEF");
    EXPECT_EQ(readFile(destination + u"/user-data/Default/Cookies"_s), "cookies");
    // The source keeps the marker of its own clone; only the copy is given the new ID.
    EXPECT_EQ(readFile(source + u"/.parvel-profile"_s), "AAAAAAAA-0000-4000-8000-000000000000");
}

TEST_F(StorageTest, CopyMergesIntoAUsedProfileReplacingSameNames)
{
    const QString source = profiles + u"/Source"_s;
    const QString destination = profiles + u"/Used"_s;
    writeFile(source + u"/Preferences"_s, "new");
    // Extensions is a file in the source but a folder with contents in the destination. The source
    // wins, so the whole folder gives way to the file, while names found only in the destination
    // stay.
    writeFile(source + u"/Extensions"_s, "a file now");
    writeFile(destination + u"/Preferences"_s, "old");
    writeFile(destination + u"/Extensions/ext/manifest.json"_s, "{}");
    writeFile(destination + u"/Only Here/data"_s, "stays");
    writeFile(destination + u"/.parvel-profile"_s, "stale marker");

    EXPECT_EQ(copyProfileDataSafely(source, destination, targetID), 2);
    EXPECT_EQ(readFile(destination + u"/Preferences"_s), "new");
    EXPECT_EQ(readFile(destination + u"/Extensions"_s), "a file now");
    EXPECT_EQ(readFile(destination + u"/Only Here/data"_s), "stays");
    EXPECT_EQ(readFile(destination + u"/.parvel-profile"_s), "12345678-9ABC-4DEF-8123-456789ABCDEF");
}

TEST_F(StorageTest, CopyNeverWritesThroughLinksInTheDestination)
{
    const QString source = profiles + u"/Source"_s;
    const QString destination = profiles + u"/Tampered"_s;
    const QString outside = home.filePath(u"Documents"_s);
    writeFile(outside + u"/thesis.txt"_s, "years of work");
    writeFile(outside + u"/Default/Cookies"_s, "outside cookies");
    writeFile(source + u"/Default/Cookies"_s, "copied cookies");
    writeFile(source + u"/thesis.txt"_s, "copied thesis");
    writeFile(source + u"/new.txt"_s, "copied");
    // Each link tempts the copy in its own way: a folder to descend into, a file to overwrite, and
    // two names that do not exist outside yet, where writing through the link would create a file.
    // One of those is the marker, which is written separately from the copied files.
    makeLink(outside + u"/Default"_s, destination + u"/Default"_s);
    makeLink(outside + u"/thesis.txt"_s, destination + u"/thesis.txt"_s);
    makeLink(outside + u"/created-outside.txt"_s, destination + u"/new.txt"_s);
    makeLink(outside + u"/marker-outside"_s, destination + u"/.parvel-profile"_s);

    EXPECT_EQ(copyProfileDataSafely(source, destination, targetID), 3);

    // Neither created-outside.txt nor marker-outside appears, so no link was written through.
    EXPECT_EQ(tree(outside), (QStringList{u"Default/"_s, u"Default/Cookies"_s, u"thesis.txt"_s}));
    EXPECT_EQ(readFile(outside + u"/thesis.txt"_s), "years of work");
    EXPECT_EQ(readFile(outside + u"/Default/Cookies"_s), "outside cookies");
    EXPECT_EQ(tree(destination), (QStringList{u".parvel-profile"_s, u"Default/"_s, u"Default/Cookies"_s,
                                              u"new.txt"_s, u"thesis.txt"_s}));
    // If the Default link had survived, this read would pass through it and return "outside
    // cookies".
    EXPECT_EQ(readFile(destination + u"/Default/Cookies"_s), "copied cookies");
    EXPECT_EQ(readFile(destination + u"/.parvel-profile"_s), "12345678-9ABC-4DEF-8123-456789ABCDEF");
}

TEST_F(StorageTest, CopyOfNothingCreatesNothingAndFailuresAreThrownWithoutMarker)
{
    // A missing source is no error: the count is 0 and the destination is not even created, so no
    // marked but empty profile appears.
    EXPECT_EQ(copyProfileDataSafely(profiles + u"/Missing"_s, profiles + u"/Target"_s, targetID), 0);
    EXPECT_FALSE(existsNoFollow(profiles + u"/Target"_s));

    writeFile(profiles + u"/Source/file"_s, "x");
    writeFile(home.filePath(u"blocker"_s), "a file in the way");
    // The parent of the target is a regular file, so no folder can be made below it.
    EXPECT_THROW(copyProfileDataSafely(profiles + u"/Source"_s, home.filePath(u"blocker/Target"_s), targetID),
                 Platform::FileError);

    // The same folder on both sides would delete each file before copying it.
    EXPECT_THROW(copyProfileDataSafely(profiles + u"/Source"_s, profiles + u"/Source/"_s, targetID), Platform::FileError);
    // The refusal comes before any deletion. The trailing slash makes the two paths differ as
    // text, so comparing strings would not reveal that they are the same folder.
    EXPECT_EQ(readFile(profiles + u"/Source/file"_s), "x");
    EXPECT_FALSE(existsNoFollow(profiles + u"/Source/.parvel-profile"_s));
}

} // namespace FileTesting
