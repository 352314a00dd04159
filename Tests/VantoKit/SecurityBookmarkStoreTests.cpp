/*
 * Checks a store that keeps folder bookmarks in the user defaults as one dictionary from path to
 * bookmark data, and that opens and closes access to those folders through a scope object. Each
 * test gets its own temporary home, a recording scope and a store built on them. Folders are made
 * on disk before they are saved, because saving a missing one throws. Results are then compared in
 * up to three places: the store's return values, the calls the scope logged, and the raw
 * dictionary read back from the defaults.
 */
#include "VantoKit/Foundation/Bookmarks/VantoSecurityBookmarkStore.h"

#include "Platform/Files/FileBookmark.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The tests also read and write the defaults under this key themselves, so it must be the key the
// store is built with.
const QString storageKey = QStringLiteral("com.tavenmoor.parvel.securityBookmarks");

// Counts starts and stops and can refuse a start, as the system might.
class RecordingScope : public Platform::SecurityScope {
public:
    // The path is logged before the refusal is looked up, so a refused start still appears in
    // started. The tests then expect no matching entry in stopped.
    bool startAccessing(const QString &path) override
    {
        started << path;
        return !refused.contains(path);
    }
    void stopAccessing(const QString &path) override { stopped << path; }

    QStringList started;
    QStringList stopped;
    QStringList refused;
};

class SecurityBookmarkStoreTest : public ::testing::Test {
protected:
    // The returned path has no trailing slash, which is the form the store uses as its key, so
    // results can be compared with it directly.
    QString makeFolder(const QString &relative)
    {
        const QString path = home.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Opens the same domain on each call, so a test can read what the store wrote and plant values
    // for the store to find.
    Platform::UserDefaults defaults() const { return Platform::UserDefaults(QStringLiteral("com.example.bookmarks")); }

    // Members are constructed in the order they are declared. The store comes last because its
    // initializer is handed the scope, and both must work inside the temporary home.
    TempHome home;
    RecordingScope scope;
    VantoSecurityBookmarkStore store{storageKey, defaults(), scope};
};

} // namespace

TEST_F(SecurityBookmarkStoreTest, FolderSavedWithTrailingSlashIsFoundByItsTildeForm)
{
    const QString folder = makeFolder(QStringLiteral("Shortcuts"));
    store.saveBookmark(folder + QStringLiteral("/"));
    EXPECT_TRUE(store.hasBookmark(QStringLiteral("~/Shortcuts")));
    // The tilde, the step up and the final dot must all be resolved before the lookup, or this
    // spelling would miss the stored key.
    EXPECT_TRUE(store.hasBookmark(QStringLiteral("~/Shortcuts/../Shortcuts/.")));
    EXPECT_FALSE(store.hasBookmark(QStringLiteral("~/Other")));
    EXPECT_EQ(store.savedPaths(), QStringList{folder});
    // One dictionary from path to data, nothing else.
    const QVariantMap stored = defaults().value(storageKey).toMap();
    ASSERT_EQ(stored.keys(), QStringList{folder});
    EXPECT_EQ(stored.value(folder).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(store.resolveBookmark(QStringLiteral("~/Shortcuts")), folder);
}

TEST_F(SecurityBookmarkStoreTest, SavedPathsAreSortedAndEmptyWithoutEntries)
{
    EXPECT_TRUE(store.savedPaths().isEmpty());
    const QString c = makeFolder(QStringLiteral("c"));
    const QString a = makeFolder(QStringLiteral("a"));
    const QString b = makeFolder(QStringLiteral("b"));
    // The order c, a, b is neither ascending nor descending, so a result in insertion order or its
    // reverse would not pass.
    for (const QString &folder : {c, a, b})
        store.saveBookmark(folder);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments.
    EXPECT_EQ(store.savedPaths(), (QStringList{a, b, c}));
    EXPECT_EQ(store.resolveAllBookmarks(), (QStringList{a, b, c}));
}

TEST_F(SecurityBookmarkStoreTest, SavingAMissingFolderThrowsAndStoresNothing)
{
    EXPECT_THROW(store.saveBookmark(home.filePath(QStringLiteral("missing"))), Platform::FileBookmark::Error);
    EXPECT_TRUE(store.savedPaths().isEmpty());
    // The key itself must be absent: a failed save may not leave even an empty dictionary behind.
    EXPECT_FALSE(defaults().value(storageKey).isValid());
}

TEST_F(SecurityBookmarkStoreTest, StartingTwiceStartsAccessOnce)
{
    const QString folder = makeFolder(QStringLiteral("Data"));
    store.saveBookmark(folder);
    EXPECT_EQ(store.startAccessing(QStringLiteral("~/Data")), folder);
    // The second start names the same folder in another spelling. It still returns the folder, but
    // the scope sees one call, so active folders are tracked by normalised path.
    EXPECT_EQ(store.startAccessing(folder + QStringLiteral("/")), folder);
    EXPECT_EQ(scope.started, QStringList{folder});
    EXPECT_EQ(store.startAccessing(QStringLiteral("~/Unknown")), std::nullopt);
    store.stopAccessing(QStringLiteral("~/Data"));
    // The first stop already dropped the folder from the active ones, so this one must not reach
    // the scope, whose starts and stops stay balanced at one each.
    store.stopAccessing(QStringLiteral("~/Data"));
    EXPECT_EQ(scope.stopped, QStringList{folder});
}

TEST_F(SecurityBookmarkStoreTest, StartingAllSkipsBrokenEntriesAndKeepsThem)
{
    const QString kept = makeFolder(QStringLiteral("kept"));
    const QString gone = makeFolder(QStringLiteral("gone"));
    const QString refused = makeFolder(QStringLiteral("refused"));
    for (const QString &folder : {kept, gone, refused})
        store.saveBookmark(folder);
    // Deleting the folder leaves its bookmark stored but with nothing to resolve to.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    scope.refused << refused;
    EXPECT_EQ(store.startAccessing(kept), kept);

    // Already active and refused folders are returned too; only the new one is started.
    EXPECT_EQ(store.startAccessingAllSavedBookmarks(), (QStringList{kept, refused}));
    // The first entry comes from the single start of kept, the second from the call for all. The
    // deleted folder never reaches the scope because its bookmark does not resolve.
    EXPECT_EQ(scope.started, (QStringList{kept, refused}));
    EXPECT_EQ(store.savedPaths(), (QStringList{gone, kept, refused}));
    EXPECT_EQ(store.resolveBookmark(gone), std::nullopt);

    // Only what was recorded as active is stopped.
    store.stopAccessingAll();
    // The refused folder was returned above, yet its start gave false, so it was not recorded and
    // gets no stop.
    EXPECT_EQ(scope.stopped, QStringList{kept});
    store.stopAccessingAll();
    EXPECT_EQ(scope.stopped, QStringList{kept});
}

TEST_F(SecurityBookmarkStoreTest, StaleBookmarksAreRenewedWhileResolving)
{
    // Renamed: found beside its old name and saved under the new one; the old entry stays.
    const QString before = makeFolder(QStringLiteral("Before"));
    store.saveBookmark(before);
    const QString after = home.filePath(QStringLiteral("After"));
    ASSERT_TRUE(QDir().rename(before, after));
    EXPECT_EQ(store.resolveBookmark(before), after);
    // The renewal adds an entry under the new path, so one save has become two entries, After
    // sorting ahead of Before.
    EXPECT_EQ(store.savedPaths(), (QStringList{after, before}));
    const QByteArray renewed = defaults().value(storageKey).toMap().value(after).toByteArray();
    EXPECT_EQ(Platform::FileBookmark::resolve(renewed)->isStale, false);

    // Replaced by another folder of the same name: the entry is renewed in place.
    const QString replaced = makeFolder(QStringLiteral("Replaced"));
    store.saveBookmark(replaced);
    // Kept for comparison, since the path will be the same afterwards and only the data can show a
    // renewal.
    const QByteArray old = defaults().value(storageKey).toMap().value(replaced).toByteArray();
    const QString successor = makeFolder(QStringLiteral("Successor")); // made while the old one lives: a new inode
    ASSERT_TRUE(QDir(replaced).removeRecursively());
    ASSERT_TRUE(QDir().rename(successor, replaced));
    // The old entry of the renamed folder resolves as well, to the same place.
    EXPECT_EQ(store.startAccessingAllSavedBookmarks(), (QStringList{after, after, replaced}));
    // The three entries After, Before and Replaced gave three results, but the first two lead to
    // one folder. The second of them finds it already active, so the scope is started twice and
    // not three times.
    EXPECT_EQ(scope.started, (QStringList{after, replaced}));
    const QByteArray fresh = defaults().value(storageKey).toMap().value(replaced).toByteArray();
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(Platform::FileBookmark::resolve(fresh)->isStale);
}

TEST_F(SecurityBookmarkStoreTest, RemovingStopsAccessAndDeletesTheEntry)
{
    // One pass removes by the full path, the other by the tilde form. Access is started first so
    // that the removal has something to stop.
    for (const QString &asGiven : {QStringLiteral("exact"), QStringLiteral("tilde")}) {
        const QString folder = makeFolder(asGiven);
        store.saveBookmark(folder);
        ASSERT_TRUE(store.startAccessing(folder));
        store.removeBookmark(asGiven == QLatin1String("exact") ? folder : QStringLiteral("~/") + asGiven);
        EXPECT_FALSE(store.hasBookmark(folder)) << asGiven.toStdString();
        EXPECT_EQ(scope.stopped.last(), folder);
    }
    EXPECT_TRUE(store.savedPaths().isEmpty());

    // An entry stored under a path that is not normalised goes too when named exactly.
    const QString raw = QStringLiteral("relative/../odd/");
    // Written straight into the defaults, because saving would normalise the path. The data is no
    // real bookmark either, so removal must work on the key alone.
    defaults().setValue(storageKey, QVariantMap{{raw, QByteArray("x")}});
    store.removeBookmark(raw);
    EXPECT_TRUE(defaults().value(storageKey).toMap().isEmpty());
}

TEST_F(SecurityBookmarkStoreTest, ScopedAccessStopsAfterTheBodyEvenWhenItThrows)
{
    const QString folder = makeFolder(QStringLiteral("Scoped"));
    EXPECT_EQ(store.withScopedAccess(folder, [] { return 42; }), 42);
    // The explicit return type sends the throwing body through the same value-returning form as
    // the call above; without it the lambda would return void.
    EXPECT_THROW(store.withScopedAccess(folder, []() -> int { throw std::runtime_error("body"); }), std::runtime_error);
    // The second call starts the folder again, so scoped access does not treat it as still active
    // from the first.
    EXPECT_EQ(scope.started, (QStringList{folder, folder}));
    EXPECT_EQ(scope.stopped, (QStringList{folder, folder}));

    // A start the system refused is not stopped; the body still runs.
    scope.refused << folder;
    bool ran = false;
    store.withScopedAccess(folder, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(scope.stopped.size(), 2);
    // None of this is recorded as active.
    store.stopAccessingAll();
    EXPECT_EQ(scope.stopped.size(), 2);
}

TEST_F(SecurityBookmarkStoreTest, GarbageInTheDefaultsReadsAsNoBookmarks)
{
    const QString folder = makeFolder(QStringLiteral("Fine"));
    // Text, a list, and a dictionary with one value that is not bytes. In the last, the entry for
    // /a has the right type, yet the whole dictionary reads as empty because of /b.
    const QVariant garbage[] = {
        QStringLiteral("not a dictionary"),
        QVariantList{QByteArray("x")},
        QVariantMap{{QStringLiteral("/a"), QByteArray("x")}, {QStringLiteral("/b"), qint64(3)}},
    };
    for (const QVariant &value : garbage) {
        ASSERT_TRUE(defaults().setValue(storageKey, value));
        EXPECT_TRUE(store.savedPaths().isEmpty());
        EXPECT_TRUE(store.resolveAllBookmarks().isEmpty());
        // Saving over garbage replaces it: the new folder is the only entry left, and /a from the
        // third value is not carried over.
        store.saveBookmark(folder);
        EXPECT_EQ(store.savedPaths(), QStringList{folder});
    }

    // Entries whose data is no bookmark are skipped and stay stored.
    const QStringList junk{QStringLiteral("/junk/empty"), QStringLiteral("/junk/text"), QStringLiteral("/junk/plist")};
    // Starts from the dictionary left by the last pass, which holds the one good folder.
    QVariantMap stored = defaults().value(storageKey).toMap();
    stored.insert(junk[0], QByteArray());
    stored.insert(junk[1], QByteArray("\xff\xfe garbage"));
    stored.insert(junk[2], QByteArray("<plist><dict><key>path</key><string>/tmp</string></dict></plist>"));
    defaults().setValue(storageKey, stored);
    EXPECT_EQ(store.startAccessingAllSavedBookmarks(), QStringList{folder});
    for (const QString &path : junk)
        EXPECT_EQ(store.startAccessing(path), std::nullopt);
    // One good entry and three junk ones: skipping an entry must not delete it.
    EXPECT_EQ(store.savedPaths().size(), 4);
}
