/*
 * Builds small trees of folders, links, files and pipes in a temporary folder and checks how the
 * path functions in Platform treat them. The tests share no state: each makes its own tree, which
 * goes when its QTemporaryDir leaves scope. Two of them walk a table of paths with expected
 * outcomes, so a new case is one more row. Refusals come in two forms, a result that tests as
 * false or a thrown FileError, and the tests for the second form also check the path the error
 * carries.
 */
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Support/FileTesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace FileTesting {
using namespace Qt::StringLiterals;

TEST(ResolvedPath, ResolvesEveryLinkAndKeepsTheMissingRest)
{
    QTemporaryDir dir;
    // Expected paths are compared as text, so the base must already be free of links. On a system
    // whose temporary folder is reached through a link, each expectation would otherwise differ
    // from the resolved path.
    const QString base = QDir(dir.path()).canonicalPath();
    makeFolder(base + u"/real/inner"_s);
    makeLink(base + u"/real"_s, base + u"/alias"_s);
    // A relative link target counts from the folder that holds the link, so this one leads to
    // base/real/inner.
    makeLink(u"real/inner"_s, base + u"/relative"_s);
    makeLink(base + u"/alias"_s, base + u"/chain"_s);
    // Made through alias, so the link itself lies in real. That is why chain/dangling/x is
    // expected as real/dangling/x: chain leads to alias, alias to real, and dangling stays
    // unresolved.
    makeLink(base + u"/nowhere"_s, base + u"/alias/dangling"_s);
    writeFile(base + u"/real/file"_s, "x");
    const struct {
        QString path;
        QString resolved;
    } cases[] = {
        {base + u"/alias"_s, base + u"/real"_s},
        {base + u"/chain/inner/"_s, base + u"/real/inner"_s},
        {base + u"/relative"_s, base + u"/real/inner"_s},
        {base + u"/alias/not/yet/made"_s, base + u"/real/not/yet/made"_s},
        {base + u"/alias/../alias/inner/./x"_s, base + u"/real/inner/x"_s}, // ".." before links, as a URL would
        {base + u"/missing/alias"_s, base + u"/missing/alias"_s},
        // A link that leads nowhere stays as it is, below its resolved folder; so does what
        // lies below a file.
        {base + u"/chain/dangling/x"_s, base + u"/real/dangling/x"_s},
        {base + u"/alias/file"_s, base + u"/real/file"_s},
        {base + u"/alias/file/below"_s, base + u"/real/file/below"_s},
        {u"/"_s, u"/"_s},
        {u""_s, u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Platform::resolvedPath(c.path), c.resolved) << c.path.toStdString();
}

// A folder that is simply not there is missing; one that something on the way keeps from being
// listed is unlistable, and a pipe in its place is refused without waiting for a writer.
TEST(FolderAccess, TellsAMissingFolderFromOneThatCannotBeListed)
{
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    makeFolder(base + u"/real/inner"_s);
    makeLink(base + u"/real"_s, base + u"/alias"_s);
    // The link exists but its target does not, which has to count as unlistable rather than
    // missing, also for a path below it.
    makeLink(base + u"/nowhere"_s, base + u"/dangling"_s);
    const struct {
        QString path;
        Platform::FolderAccess access;
    } cases[] = {
        {base + u"/real"_s, Platform::FolderAccess::listable},
        {base + u"/alias/inner"_s, Platform::FolderAccess::listable},
        {base + u"/real/not yet made"_s, Platform::FolderAccess::missing},
        {base + u"/not made/either"_s, Platform::FolderAccess::missing},
        {base + u"/alias/not yet made"_s, Platform::FolderAccess::missing},
        {base + u"/dangling"_s, Platform::FolderAccess::unlistable},
        {base + u"/dangling/below"_s, Platform::FolderAccess::unlistable},
        {QString(), Platform::FolderAccess::missing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Platform::folderAccess(c.path), c.access) << c.path.toStdString();
    // The helper builds the broken folders and hands back a description with each path; the
    // description is printed on failure, since the path alone would not say what is wrong with it.
    for (const auto &[what, path] : unreadableFolders(base + u"/broken"_s))
        EXPECT_EQ(Platform::folderAccess(path), Platform::FolderAccess::unlistable) << what.toStdString();
}

TEST(SmallRegularFile, ReadsOnlySmallRegularFilesAndNeverBlocks)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"small"_s), "abc");
    writeFile(dir.filePath(u"empty"_s));
    makeLink(dir.filePath(u"small"_s), dir.filePath(u"link"_s));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // blocking read would hang the test instead of failing it. The assertion matters too: without
    // the pipe, the refusal below would pass merely because the path is missing.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(u"pipe"_s)).constData(), 0600), 0);
    // The limit is inclusive: three bytes pass with a limit of 3 and are refused with a limit of
    // 2.
    EXPECT_EQ(Platform::readSmallRegularFile(dir.filePath(u"small"_s), 3), QByteArray("abc"));
    EXPECT_EQ(Platform::readSmallRegularFile(dir.filePath(u"link"_s), 3), QByteArray("abc"));
    // An empty file is a successful read of no bytes, unlike the refusals below, which test as
    // false.
    EXPECT_EQ(Platform::readSmallRegularFile(dir.filePath(u"empty"_s), 3), QByteArray());
    EXPECT_FALSE(Platform::readSmallRegularFile(dir.filePath(u"small"_s), 2));
    EXPECT_FALSE(Platform::readSmallRegularFile(dir.filePath(u"pipe"_s), 100));
    EXPECT_FALSE(Platform::readSmallRegularFile(dir.path(), 100));
    EXPECT_FALSE(Platform::readSmallRegularFile(dir.filePath(u"missing"_s), 100));
}

TEST(CreateFolders, MakesParentsAndReportsWhatIsInTheWay)
{
    QTemporaryDir dir;
    EXPECT_NO_THROW(Platform::createFolders(dir.filePath(u"a/b/c"_s)));
    // A second call on folders that already exist must succeed as well.
    EXPECT_NO_THROW(Platform::createFolders(dir.filePath(u"a/b/c"_s)));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"a/b/c"_s)).isDir());
    writeFile(dir.filePath(u"file"_s), "x");
    // A file in the place of the folder, a file in the place of a parent, and an empty path.
    for (const QString &path : {dir.filePath(u"file"_s), dir.filePath(u"file/below"_s), QString()}) {
        try {
            Platform::createFolders(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const Platform::FileError &error) {
            // The error carries the path that was asked for, not the part that stood in the way:
            // for file/below it is file/below, not file.
            EXPECT_EQ(error.path(), path);
            EXPECT_NE(error.errorNumber(), 0);
        }
    }
}

TEST(OpenFolderNoFollow, ALinkOnTheWayMakesTheFolderUnreachable)
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"root/a/b"_s));
    makeLink(dir.filePath(u"root/a"_s), dir.filePath(u"root/via"_s));
    makeLink(dir.filePath(u"root"_s), dir.filePath(u"root-link"_s));
    EXPECT_TRUE(Platform::openFolderNoFollow(dir.filePath(u"root"_s), u"a/b"_s).isValid());
    // The starting folder may be reached through a link.
    EXPECT_TRUE(Platform::openFolderNoFollow(dir.filePath(u"root-link"_s), u"a"_s).isValid());
    // A link as the last part, a link in the middle, and a name that does not exist all end in the
    // same kind of error.
    for (const QString &relative : {u"via"_s, u"via/b"_s, u"missing"_s}) {
        try {
            Platform::openFolderNoFollow(dir.filePath(u"root"_s), relative);
            ADD_FAILURE() << relative.toStdString();
        } catch (const Platform::FileError &error) {
            // The error path is the starting folder joined with the whole relative path, for
            // example root/via/b, even though via is the part that fails.
            EXPECT_EQ(error.path(), dir.filePath(u"root/"_s) + relative);
        }
    }
}

} // namespace FileTesting
