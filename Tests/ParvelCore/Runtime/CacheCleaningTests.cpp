/*
 * Runs the cache cleaner on throwaway profile folders and checks what it deletes, what it reports
 * and which folders it refuses. The fixture gives each test a temporary home, a data root inside
 * it and one profile with a valid marker. A test adds files or links, calls the cleaner with a
 * folder, a root and an optional expected clone, then compares the returned totals with the tree
 * left on disk. Refusals arrive as exceptions that compare by value. The last test touches no disk
 * and checks the JSON form of the result.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/CacheCleaning.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

namespace FileTesting {
using namespace Qt::StringLiterals;
using CloneProcessCoordinator::CacheCleanResult;
using CloneProcessCoordinator::cleanDisposableCaches;

namespace {

// The marker written in SetUp holds this value, and its first eight digits in lower case end the
// profile folder's name.
const QUuid cleaningCloneID = QUuid::fromString(u"ABCDEF01-2345-4678-89AB-CDEF01234567"_s);

class CacheCleaningTest : public ::testing::Test {
protected:
    // The declaration order matters: root is built from home and profile from root, and members
    // are initialised from top to bottom.
    TempHome home;
    QString root = home.filePath(u"ParvelData"_s);
    QString profile = root + u"/Browser-abcdef01"_s;

    // Without this marker the cleaner would throw for the profile, so it has to exist before a
    // test body runs.
    void SetUp() override { writeFile(profile + u"/.parvel-profile"_s, Json::formatUuid(cleaningCloneID).toUtf8()); }
};

} // namespace

TEST_F(CacheCleaningTest, EmptiesOnlyTheCacheFoldersAndReportsWhatWasThere)
{
    // The file sizes differ from one another, so a file wrongly skipped or counted shows up in the
    // byte total.
    writeFile(profile + u"/user-data/Default/Cache/Cache_Data/data_0"_s, QByteArray(1000, 'c'));
    writeFile(profile + u"/user-data/Default/Cache/index"_s, QByteArray(24, 'i'));
    writeFile(profile + u"/user-data/Default/Cookies"_s, "session");
    writeFile(profile + u"/user-data/Default/Local Storage/leveldb/000003.log"_s, "storage");
    writeFile(profile + u"/user-data/Default/Preferences"_s, "{}");
    writeFile(profile + u"/user-data/GPUCache/data_1"_s, QByteArray(300, 'g'));
    // Service Worker mixes a cache with data to keep: CacheStorage is emptied, while Database
    // beside it must survive.
    writeFile(profile + u"/user-data/Default/Service Worker/CacheStorage/abc/0"_s, QByteArray(50, 's'));
    writeFile(profile + u"/user-data/Default/Service Worker/Database/keep"_s, "db");
    makeFolder(profile + u"/user-data/ShaderCache/empty/folders"_s); // nothing to free: not listed
    makeFolder(profile + u"/user-data/Code Cache"_s);
    writeFile(profile + u"/Home/.cache/app/blob"_s, QByteArray(5, 'x'));
    // Logs are not treated as a cache here: this file stays in the tree, and its 10 bytes are
    // missing from the total.
    writeFile(profile + u"/Home/Library/Logs/app.log"_s, QByteArray(10, 'l'));
    writeFile(profile + u"/Home/Library/Preferences/app.plist"_s, "prefs");
    writeFile(profile + u"/gecko-profile/cache2/entries/E1"_s, QByteArray(7, 'e'));
    writeFile(profile + u"/gecko-profile/places.sqlite"_s, "history");

    const CacheCleanResult result = cleanDisposableCaches(profile, root, std::nullopt);

    // The sum is 1386 bytes from six files: two in Default/Cache and one each in GPUCache,
    // CacheStorage, .cache and cache2.
    EXPECT_EQ(result.freedBytes, 1000u + 24 + 300 + 50 + 5 + 7);
    EXPECT_EQ(result.removedFileCount, 6);
    // The comparison depends on order, and the order is the cleaner's own rather than
    // alphabetical: GPUCache comes before Default/Cache, and Home comes last.
    EXPECT_EQ(result.cleanedDirectories,
              (QStringList{u"user-data/GPUCache"_s, u"user-data/Default/Cache"_s,
                           u"user-data/Default/Service Worker/CacheStorage"_s, u"gecko-profile/cache2"_s,
                           u"Home/.cache"_s}));
    // A cleaned folder stays but loses its subfolders, so cache2 remains without entries.
    // ShaderCache held no file and keeps even its empty subfolders.
    EXPECT_EQ(tree(profile),
              (QStringList{u".parvel-profile"_s, u"Home/"_s, u"Home/.cache/"_s, u"Home/Library/"_s, u"Home/Library/Logs/"_s,
                           u"Home/Library/Logs/app.log"_s, u"Home/Library/Preferences/"_s,
                           u"Home/Library/Preferences/app.plist"_s, u"gecko-profile/"_s, u"gecko-profile/cache2/"_s,
                           u"gecko-profile/places.sqlite"_s, u"user-data/"_s, u"user-data/Code Cache/"_s,
                           u"user-data/Default/"_s, u"user-data/Default/Cache/"_s, u"user-data/Default/Cookies"_s,
                           u"user-data/Default/Local Storage/"_s, u"user-data/Default/Local Storage/leveldb/"_s,
                           u"user-data/Default/Local Storage/leveldb/000003.log"_s, u"user-data/Default/Preferences"_s,
                           u"user-data/Default/Service Worker/"_s, u"user-data/Default/Service Worker/CacheStorage/"_s,
                           u"user-data/Default/Service Worker/Database/"_s,
                           u"user-data/Default/Service Worker/Database/keep"_s, u"user-data/GPUCache/"_s,
                           u"user-data/ShaderCache/"_s, u"user-data/ShaderCache/empty/"_s,
                           u"user-data/ShaderCache/empty/folders/"_s}));

    // A second run finds nothing left.
    EXPECT_EQ(cleanDisposableCaches(profile, root, std::nullopt), CacheCleanResult());
}

TEST_F(CacheCleaningTest, CacheFoldersBehindLinksAreLeftAlone)
{
    // This folder lies outside the profile, and its full tree is compared at the end to prove that
    // nothing was deleted through a link.
    const QString elsewhere = home.filePath(u"elsewhere"_s);
    writeFile(elsewhere + u"/Cache/precious"_s, "keep");
    writeFile(elsewhere + u"/Default/Cache/precious"_s, "keep");
    writeFile(elsewhere + u"/dot-cache/precious"_s, "keep");
    // This single byte is the only real cache content in the profile, hence the expected count of
    // 1 and size of 1.
    writeFile(profile + u"/user-data/Cache/own"_s, "x");
    // The target comes first and the place of the link second. Here the cache folder itself is the
    // link.
    makeLink(elsewhere + u"/Cache"_s, profile + u"/user-data/GPUCache"_s);
    // A link on the way to a cache folder, not only at its end.
    makeLink(elsewhere + u"/Default"_s, profile + u"/user-data/Default"_s);
    makeLink(elsewhere + u"/dot-cache"_s, profile + u"/Home/.cache"_s);
    // Links inside a cache folder are deleted, not followed, and not counted.
    makeLink(elsewhere + u"/Cache"_s, profile + u"/user-data/Cache/link"_s);

    const CacheCleanResult result = cleanDisposableCaches(profile, root, cleaningCloneID);

    EXPECT_EQ(result.cleanedDirectories, QStringList{u"user-data/Cache"_s});
    // Counting the deleted link would give 2 here, and following it would add the 4 bytes of
    // "keep" to the size below.
    EXPECT_EQ(result.removedFileCount, 1);
    EXPECT_EQ(result.freedBytes, 1u);
    // An empty tree shows that the inner link went together with the real file.
    EXPECT_EQ(tree(profile + u"/user-data/Cache"_s), QStringList());
    EXPECT_EQ(tree(elsewhere), (QStringList{u"Cache/"_s, u"Cache/precious"_s, u"Default/"_s, u"Default/Cache/"_s,
                                            u"Default/Cache/precious"_s, u"dot-cache/"_s,
                                            u"dot-cache/precious"_s}));
}

// Inside the profiles folder or outside it, only a folder whose marker names the clone is
// cleaned; without a clone to expect, only one inside the roots with a clone's marker.
TEST_F(CacheCleaningTest, TheMarkerMustMatchInsideTheRootsOrOutside)
{
    // Both folders start without a marker. The first is in the temporary home but not under root,
    // the second is under root.
    const QString outside = home.filePath(u"Elsewhere/Browser"_s);
    const QString inside = root + u"/Stranger"_s;
    for (const QString &folder : {outside, inside}) {
        SCOPED_TRACE(folder.toStdString());
        writeFile(folder + u"/user-data/Cache/f"_s, "x");
        // The expected clone decides the error, not the location: with one the missing marker is
        // named, without one the path is called unsafe.
        for (const std::optional<QUuid> &expected : {std::optional<QUuid>(cleaningCloneID), std::optional<QUuid>()}) {
            try {
                cleanDisposableCaches(folder, root, expected);
                // Reached only when nothing was thrown. Without it, a cleaner that accepted the
                // folder would pass unnoticed.
                ADD_FAILURE() << "cleaned without a marker";
            } catch (const ParvelError &error) {
                EXPECT_EQ(error, expected ? ParvelError::profileWithoutMarker(folder) : ParvelError::unsafeCleanupPath(folder));
            }
        }
        // A well-formed marker that names another clone is refused like a missing one.
        writeFile(folder + u"/.parvel-profile"_s, "11111111-2222-4333-8444-555555555555");
        EXPECT_THROW(cleanDisposableCaches(folder, root, cleaningCloneID), ParvelError);
        // The file is still whole after three refused calls, so the checks run before anything is
        // deleted.
        EXPECT_EQ(readFile(folder + u"/user-data/Cache/f"_s), "x");

        // Lower case and a trailing newline must still match, so the marker cannot be compared
        // byte for byte with the formatted identifier.
        writeFile(folder + u"/.parvel-profile"_s, Json::formatUuid(cleaningCloneID).toLower().toUtf8() + "\n");
        EXPECT_EQ(cleanDisposableCaches(folder, root, cleaningCloneID).cleanedDirectories, QStringList{u"user-data/Cache"_s});
    }
}

// The home folder, even with a matching marker, and a profile reached through a link are
// refused: cache folders of the same names there are someone else's.
TEST_F(CacheCleaningTest, TheHomeAndLinksAreRefusedWhateverTheirMarker)
{
    // With a matching marker in place, the home can only be refused for being the home.
    writeFile(home.filePath(u".parvel-profile"_s), Json::formatUuid(cleaningCloneID).toUtf8());
    writeFile(home.filePath(u"user-data/Cache/f"_s), "x");
    writeFile(profile + u"/user-data/Cache/g"_s, "y");
    makeLink(profile, home.filePath(u"Profile Alias"_s));
    // The third path passes through the link and comes back with "..", which must not hide the
    // link. Each expected error is built from the path exactly as it is passed in.
    const struct {
        QString folder;
        ParvelError error;
    } cases[] = {
        {home.path(), ParvelError::userOwnFolder(home.path())},
        {home.filePath(u"Profile Alias"_s), ParvelError::profileReachedThroughLink(home.filePath(u"Profile Alias"_s))},
        {home.filePath(u"Profile Alias/user-data/.."_s), ParvelError::profileReachedThroughLink(home.filePath(u"Profile Alias/user-data/.."_s))},
    };
    for (const auto &c : cases) {
        try {
            cleanDisposableCaches(c.folder, root, cleaningCloneID);
            ADD_FAILURE() << "cleaned " << c.folder.toStdString();
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, c.error);
        }
    }
    // Both files are read after all the refusals, to show that none of the calls deleted something
    // before throwing.
    EXPECT_EQ(readFile(home.filePath(u"user-data/Cache/f"_s)), "x");
    EXPECT_EQ(readFile(profile + u"/user-data/Cache/g"_s), "y");
}

TEST_F(CacheCleaningTest, MissingProfileGivesAnEmptyResult)
{
    // A folder that does not exist has no marker either, yet this is no error: there is nothing to
    // clean, so the result is empty.
    EXPECT_EQ(cleanDisposableCaches(root + u"/Never Made"_s, root, cleaningCloneID), CacheCleanResult());
}

TEST(CacheCleanResultJson, RoundTripsAndRequiresEveryKey)
{
    CacheCleanResult result;
    // This is above 4,294,967,295, so a byte count squeezed through 32 bits would fail the round
    // trip.
    result.freedBytes = 5'000'000'000ull;
    result.removedFileCount = 42;
    result.cleanedDirectories = {u"user-data/Cache"_s, u"Home/Library/Logs"_s};
    EXPECT_EQ(roundTrip(result), result);
    // The exact text pins the key order and keeps the large number a plain integer without an
    // exponent.
    EXPECT_EQ(Json::encodeCompact(result.toJson()),
              R"({"cleanedDirectories":["user-data/Cache","Home/Library/Logs"],"freedBytes":5000000000,"removedFileCount":42})");
    // The first three inputs each lack one key. The fourth has all three but a negative byte
    // count, which an unsigned field must reject.
    for (const char *json : {R"({"freedBytes":1,"removedFileCount":1})", R"({"freedBytes":1,"cleanedDirectories":[]})",
                             R"({"removedFileCount":1,"cleanedDirectories":[]})", R"({"freedBytes":-1,"removedFileCount":1,"cleanedDirectories":[]})"})
        EXPECT_THROW(decode<CacheCleanResult>(json), Json::DecodeError) << json;
}

} // namespace FileTesting
