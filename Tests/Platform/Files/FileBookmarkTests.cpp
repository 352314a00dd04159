/*
 * Checks that a bookmark, a byte array made from an existing path, leads back to its item after a
 * rename or a replacement, and that bytes which are no bookmark give an empty result. The first
 * test makes one bookmark and resolves the same bytes after each change on disk, so its steps
 * build on one another and cannot be reordered. The second hands malformed data to resolve, which
 * returns nothing, and a missing path to create, which throws.
 */
#include "Platform/Files/FileBookmark.h"
#include "Platform/Formats/PropertyList.h"
#include "Support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using Platform::FileBookmark::resolve;

TEST(FileBookmark, ResolvesTheSameItemAndNoticesRenamesAndReplacements)
{
    TempHome home;
    const QString folder = home.filePath(QStringLiteral("Folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Made once and never refreshed, so each later answer is judged against the folder as it was
    // here.
    const QByteArray data = Platform::FileBookmark::create(folder);

    auto resolution = resolve(data);
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->path, folder);
    EXPECT_FALSE(resolution->isStale);

    const QString renamed = home.filePath(QStringLiteral("Renamed"));
    // The new name is in the same parent folder, where the item can still be found; the last step
    // moves it to another parent and loses it.
    ASSERT_TRUE(QDir().rename(folder, renamed));
    resolution = resolve(data);
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->path, renamed);
    EXPECT_TRUE(resolution->isStale);

    // Another item at the old path is that path, but the bookmark is stale.
    ASSERT_TRUE(QDir().mkpath(folder));
    resolution = resolve(data);
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->path, folder);
    EXPECT_TRUE(resolution->isStale);

    // Gone altogether (moved out of its folder counts as gone).
    ASSERT_TRUE(QDir().rmdir(folder));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QDir().rename(renamed, home.filePath(QStringLiteral("elsewhere/Moved"))));
    EXPECT_FALSE(resolve(data));
}

TEST(FileBookmark, GarbageIsNoBookmark)
{
    namespace PL = Platform::PropertyList;
    // Each entry fails in its own way: no bytes, no property list, a list instead of a map,
    // missing keys, a relative path, a number as path, a device given as text. The last three have
    // all three keys, so only the bad value can cause the refusal.
    const QByteArray garbage[] = {
        QByteArray(),
        QByteArray("garbage"),
        PL::serialize(QVariantList{1, 2}),
        PL::serialize(QVariantMap{{QStringLiteral("path"), QStringLiteral("/tmp")}}),
        PL::serialize(QVariantMap{{QStringLiteral("path"), QStringLiteral("relative")},
                                  {QStringLiteral("device"), qint64(1)},
                                  {QStringLiteral("inode"), qint64(2)}}),
        PL::serialize(QVariantMap{{QStringLiteral("path"), qint64(5)},
                                  {QStringLiteral("device"), qint64(1)},
                                  {QStringLiteral("inode"), qint64(2)}}),
        PL::serialize(QVariantMap{{QStringLiteral("path"), QStringLiteral("/tmp")},
                                  {QStringLiteral("device"), QStringLiteral("1")},
                                  {QStringLiteral("inode"), qint64(2)}}),
    };
    for (const QByteArray &data : garbage)
        EXPECT_FALSE(resolve(data)) << data.toStdString();
    EXPECT_THROW(Platform::FileBookmark::create(QStringLiteral("/no/such/folder")), Platform::FileBookmark::Error);
}
