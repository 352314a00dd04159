/*
 * Exercises the functions that measure, classify, list, walk, copy, move and remove folder trees,
 * on real files in a temporary folder. The tests build small trees, run an operation and compare
 * the listing, contents, modes or error that result. Many plant links to a folder outside the
 * tree, which must come through unchanged. Permission cases do their checks inside
 * Unprivileged::run and hand back a status number, and the cases that move between file systems
 * need /dev/shm to be a second one.
 */
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Support/ByteProgressTesting.h"
#include "Support/FileTesting.h"
#include "Support/Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace FileTesting {
using namespace Qt::StringLiterals;
namespace FT = Platform::FileTree;

namespace {

// GoogleTest makes a new fixture object for each test, so each gets its own temporary folder,
// removed when the object goes, and no files pass from one test to the next.
class FileTreeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString &relative) const { return dir.filePath(relative); }

    // A folder outside the tree under test that links point at; it must never change.
    QString makeOutside()
    {
        writeFile(at(u"outside/keep.txt"_s), "precious");
        writeFile(at(u"outside/sub/deep.txt"_s), "deep");
        return at(u"outside"_s);
    }
    // The listing shows anything added or removed through a link, and the contents show whether
    // keep.txt was overwritten. Call it after makeOutside and after the operation under test.
    void expectOutsideUntouched()
    {
        EXPECT_EQ(tree(at(u"outside"_s)), (QStringList{u"keep.txt"_s, u"sub/"_s, u"sub/deep.txt"_s}));
        EXPECT_EQ(readFile(at(u"outside/keep.txt"_s)), "precious");
    }
};

} // namespace

TEST_F(FileTreeTest, MeasureCountsOnlyRegularFilesAndNeverFollowsLinks)
{
    const QString outside = makeOutside();
    writeFile(at(u"tree/a.bin"_s), QByteArray(1000, 'a'));
    writeFile(at(u"tree/.hidden"_s), QByteArray(24, 'h'));
    writeFile(at(u"tree/empty"_s));
    writeFile(at(u"tree/nested/deeper/b.bin"_s), QByteArray(4096, 'b'));
    makeLink(outside, at(u"tree/linked-folder"_s));
    makeLink(outside + u"/keep.txt"_s, at(u"tree/nested/linked-file"_s));
    makeLink(at(u"nowhere"_s), at(u"tree/dangling"_s));
    ASSERT_EQ(mkfifo(QFile::encodeName(at(u"tree/pipe"_s)).constData(), 0600), 0);

    // 1000 + 24 + 4096 = 5120 bytes in 4 files. The hidden file and the empty one count, while
    // folders, the three links and the pipe do not.
    EXPECT_EQ(FT::measure(at(u"tree"_s)), (FT::Stats{1000 + 24 + 4096, 4}));
    EXPECT_EQ(FT::measure(at(u"tree"_s), u"nested"_s), (FT::Stats{4096, 1}));
    // The starting folder may be a link; a link below it is never entered.
    makeLink(at(u"tree"_s), at(u"tree-link"_s));
    EXPECT_EQ(FT::measure(at(u"tree-link"_s)), (FT::Stats{1000 + 24 + 4096, 4}));
    // A link named as the starting point below the root is not entered, unlike a root that is
    // itself a link. That case, a missing root and a regular file as root all give empty Stats
    // rather than an error.
    EXPECT_EQ(FT::measure(at(u"tree"_s), u"linked-folder"_s), FT::Stats());
    EXPECT_EQ(FT::measure(at(u"missing"_s)), FT::Stats());
    EXPECT_EQ(FT::measure(at(u"tree/a.bin"_s)), FT::Stats());
}

TEST_F(FileTreeTest, EntryKindLooksAtEachStepWithoutFollowing)
{
    const QString outside = makeOutside();
    writeFile(at(u"root/a/file"_s));
    makeLink(outside, at(u"root/a/link"_s));
    makeLink(outside, at(u"root/via"_s));
    // An empty path means the root itself. A step below a regular file is missing, and the first
    // link met on the way decides the answer, whatever the rest of the path would lead to.
    const struct {
        QString relative;
        FT::EntryKind kind;
    } cases[] = {
        {u""_s, FT::EntryKind::folder},
        {u"a"_s, FT::EntryKind::folder},
        {u"a/file"_s, FT::EntryKind::regularFile},
        {u"a/link"_s, FT::EntryKind::symlink},
        {u"a/missing"_s, FT::EntryKind::missing},
        {u"a/file/below"_s, FT::EntryKind::missing},
        {u"via/sub"_s, FT::EntryKind::symlink}, // the folder exists, but only through a link
        {u"via/sub/deep.txt"_s, FT::EntryKind::symlink},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FT::entryKind(at(u"root"_s), c.relative), c.kind) << c.relative.toStdString();
    EXPECT_EQ(FT::entryKind(at(u"missing"_s), u"x"_s), FT::EntryKind::missing);
}

TEST_F(FileTreeTest, RemoveContentsRemovesLinksWithoutEnteringThem)
{
    const QString outside = makeOutside();
    writeFile(at(u"profile/preview.png"_s), "icon");
    writeFile(at(u"profile/.marker"_s), "id");
    writeFile(at(u"profile/sub/preview.png"_s), "nested icon");
    writeFile(at(u"profile/sub/deep/file"_s), "x");
    makeLink(outside, at(u"profile/Documents"_s));
    makeLink(outside, at(u"profile/sub/deep/Documents"_s));
    makeLink(outside + u"/keep.txt"_s, at(u"profile/file-link"_s));

    // The names to keep apply to the top level only: profile/preview.png stays, but
    // sub/preview.png goes together with sub.
    FT::removeContents(at(u"profile"_s), {}, {u"preview.png"_s, u".marker"_s});

    EXPECT_EQ(tree(at(u"profile"_s)), (QStringList{u".marker"_s, u"preview.png"_s}));
    expectOutsideUntouched();
}

TEST_F(FileTreeTest, RemoveContentsBelowALinkOrOfNothingIsAListingFailure)
{
    const QString outside = makeOutside();
    makeLink(outside, at(u"profile/cache"_s));
    writeFile(at(u"profile/file"_s), "x");
    // Four starting points that are no real folder: a link, a path through a link, a missing root
    // and a regular file. Where measure answers such starts with empty Stats, removal throws, so
    // the caller learns that nothing was emptied.
    for (const auto &[root, relative] : {std::pair{at(u"profile"_s), u"cache"_s}, std::pair{at(u"profile"_s), u"cache/sub"_s},
                                         std::pair{at(u"missing"_s), QString()}, std::pair{at(u"profile/file"_s), QString()}}) {
        EXPECT_THROW(FT::removeContents(root, relative), Platform::FileError) << relative.toStdString();
    }
    expectOutsideUntouched();
    EXPECT_TRUE(existsNoFollow(at(u"profile/file"_s)));
}

TEST_F(FileTreeTest, AnUnreadableFolderIsMeasuredAsEmptyAndStopsRemovalAndCopy)
{
    writeFile(at(u"profile/readable"_s), "12345");
    writeFile(at(u"profile/locked/file"_s), "x");
    Unprivileged::handOver(dir.path());
    const QByteArray locked = QFile::encodeName(at(u"profile/locked"_s));
    // Mode 0 does not stop root, which is why the checks below go through Unprivileged::run.
    ASSERT_EQ(chmod(locked.constData(), 0), 0);

    // The result is 0 when all is well, and 1 to 5 tell which expectation failed: the measurement,
    // the missing copy error, its details, the missing removal error, or its number.
    const int status = Unprivileged::run([&] {
        // The 5 bytes are those of the readable file; the locked folder adds nothing and raises no
        // error here.
        if (FT::measure(at(u"profile"_s)) != (FT::Stats{5, 1}))
            return 1;
        try {
            FT::copy(at(u"profile"_s), at(u"copy"_s));
            return 2;
        } catch (const Platform::FileError &error) {
            // The error has to name the folder that could not be read, not the root of the copy.
            if (error.errorNumber() != EACCES || error.path() != at(u"profile/locked"_s))
                return 3;
        }
        try {
            FT::removeContents(at(u"profile"_s));
            return 4;
        } catch (const Platform::FileError &error) {
            return error.errorNumber() == EACCES ? 0 : 5;
        }
    });
    // Restored before the checks: without access to the folder, an ordinary user could neither see
    // the file in it nor clear the temporary folder.
    chmod(locked.constData(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QFileInfo::exists(at(u"profile/locked/file"_s)));
}

// Paths that share a folder are answered from its listing: every answer is existsAt's.
TEST_F(FileTreeTest, PresenceAnswersAsExistsAtDoes)
{
    for (int i = 0; i < 10; ++i)
        writeFile(at(u"many/file%1"_s.arg(i)));
    writeFile(at(u"many/folder/inside"_s));
    writeFile(at(u"many/naïve ünï"_s));
    makeLink(at(u"many/file0"_s), at(u"many/to-file"_s));
    makeLink(at(u"nowhere"_s), at(u"many/dangling"_s));
    makeLink(at(u"many"_s), at(u"many-link"_s));
    QStringList paths;
    // Four groups of twelve paths, each group sharing a parent: a real folder, a missing one, a
    // regular file used as a folder, and a link to the real folder. Only file0 to file9 exist, so
    // indexes 10 and 11 are misses even where the folder is there.
    for (int i = 0; i < 12; ++i)
        paths << at(u"many/file%1"_s.arg(i)) << at(u"missing-folder/file%1"_s.arg(i))
              << at(u"many/file0/below%1"_s.arg(i)) << at(u"many-link/file%1"_s.arg(i));
    // Spellings that a plain lookup of the last name in a listing could get wrong: a trailing or
    // doubled slash, dot and dot-dot, names outside ASCII, links whole and dangling, a relative
    // path, an empty one, and one with a NUL in the middle.
    paths << at(u"many/folder"_s) << at(u"many/folder/"_s) << at(u"many/naïve ünï"_s) << at(u"many/to-file"_s)
          << at(u"many/dangling"_s) << at(u"many/."_s) << at(u"many/.."_s) << at(u"many/../many/file1"_s)
          << at(u"many//file2"_s) << u"relative/file"_s << QString() << at(u"many/file1"_s) + QChar(0) + u"x"_s;
    const FT::Presence presence(paths);
    for (const QString &path : std::as_const(paths))
        EXPECT_EQ(presence.existsAt(path), Platform::existsAt(path)) << path.toStdString();
    // Not among the paths it was made for: asked as they are.
    EXPECT_TRUE(presence.existsAt(at(u"many/folder/inside"_s)));
    EXPECT_FALSE(presence.existsAt(at(u"many/folder/outside"_s)));
}

// A folder that may be passed but not listed: its paths are asked one by one.
TEST_F(FileTreeTest, PresenceInAFolderThatCannotBeListedAsksEachPath)
{
    QStringList paths;
    // Existing and missing paths alternate, so an even index means the file is there. The check on
    // i % 2 below relies on this order.
    for (int i = 0; i < 10; ++i)
        paths << writeFile(at(u"sealed/file%1"_s.arg(i))) << at(u"sealed/gone%1"_s.arg(i));
    Unprivileged::handOver(dir.path());
    const QByteArray sealed = QFile::encodeName(at(u"sealed"_s));
    // Execute without read: looking up a known name works, while opening the folder for a listing
    // fails.
    ASSERT_EQ(chmod(sealed.constData(), 0111), 0);
    const int status = Unprivileged::run([&] {
        const FT::Presence presence(paths);
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (presence.existsAt(paths.at(i)) != (i % 2 == 0))
                return 1;
        return 0;
    });
    chmod(sealed.constData(), 0700);
    EXPECT_EQ(status, 0);
}

// A runtime folder of thousands of locks and keys with a few records among them: only the
// names with the suffix, whatever else is there (folders, links, names that are no UTF-8).
TEST_F(FileTreeTest, NamesEndingWithGivesOnlyTheMatchingNamesOfAFolderOfMany)
{
    QStringList expected;
    // 3000 lock files and a record for each multiple of 500, that is 0, 500 and so on up to 2500:
    // six matching names so far. writeFile gives back the full path, and section cuts it down to
    // the last name.
    for (int i = 0; i < 3000; ++i) {
        writeFile(at(u"runtime/%1.lock"_s.arg(i)));
        if (i % 500 == 0)
            expected << writeFile(at(u"runtime/%1.json"_s.arg(i))).section(u'/', -1);
    }
    // Makes a folder whose own name matches. Only folder.json is expected, not inside.json, so the
    // search stays on one level.
    writeFile(at(u"runtime/folder.json/inside.json"_s));
    makeLink(at(u"nowhere"_s), at(u"runtime/dangling.json"_s));
    // A name that is nothing but the suffix matches, while almost.jsonx and json below do not end
    // with it.
    writeFile(at(u"runtime/.json"_s));
    writeFile(at(u"runtime/naïve.json"_s));
    writeFile(at(u"runtime/almost.jsonx"_s));
    writeFile(at(u"runtime/json"_s));
    // These two bytes are not valid UTF-8 and would not survive in a QString, so the file is made
    // with open on the raw name. The expected entry is whatever QFile::decodeName makes of it.
    const QByteArray undecodable = QFile::encodeName(at(u"runtime/"_s)) + "\xff\xfe.json";
    ASSERT_EQ(::close(::open(undecodable.constData(), O_CREAT | O_WRONLY, 0600)), 0);
    expected << u"folder.json"_s << u"dangling.json"_s << u".json"_s << u"naïve.json"_s
             << QFile::decodeName(undecodable).section(u'/', -1);

    QStringList names = FT::namesEndingWith(at(u"runtime"_s), ".json");
    // A folder is listed in no promised order, so both sides are sorted before comparing.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(FT::namesEndingWith(at(u"runtime"_s), ".key").isEmpty());
    EXPECT_TRUE(FT::namesEndingWith(at(u"missing"_s), ".json").isEmpty());
    // A regular file in place of the folder gives no names, just as a missing folder does, even
    // though its own name has the suffix.
    EXPECT_TRUE(FT::namesEndingWith(at(u"runtime/0.json"_s), ".json").isEmpty());
}

TEST_F(FileTreeTest, CopyLeavesOutExcludedNamesAtEveryDepthAndSkipsLinks)
{
    const QString outside = makeOutside();
    writeFile(at(u"src/Local State"_s), "state");
    writeFile(at(u"src/SingletonLock"_s), "lock");
    writeFile(at(u"src/Default/Cookies"_s), "cookies");
    writeFile(at(u"src/Default/preview.png"_s), "icon");
    writeFile(at(u"src/empty-file"_s));
    makeFolder(at(u"src/empty-folder"_s));
    makeLink(outside, at(u"src/Downloads"_s));
    makeLink(u"Cookies"_s, at(u"src/Default/relative-link"_s));

    // Neither dst nor dst/new exists yet, so the copy has to make the parents too. The excluded
    // names are found both at the top (SingletonLock) and inside Default (preview.png).
    const FT::CopyResult result =
        FT::copy(at(u"src"_s), at(u"dst/new/profile"_s), {FT::SymlinkPolicy::skip, {u"SingletonLock"_s, u"preview.png"_s}});

    // The three are Local State, Default/Cookies and empty-file. Links are counted even when the
    // policy leaves them out, hence 2 below although none was made.
    EXPECT_EQ(result.files, 3);
    EXPECT_EQ(result.symlinks, 2);
    EXPECT_EQ(tree(at(u"dst/new/profile"_s)), (QStringList{u"Default/"_s, u"Default/Cookies"_s, u"Local State"_s,
                                                           u"empty-file"_s, u"empty-folder/"_s}));
    EXPECT_EQ(readFile(at(u"dst/new/profile/Default/Cookies"_s)), "cookies");
    expectOutsideUntouched();
}

TEST_F(FileTreeTest, CopyRecreatesLinksWhenAskedAndKeepsModesAndTimes)
{
    // The layout of a framework inside an application bundle.
    writeFile(at(u"src/Fw.framework/Versions/A/Fw"_s), QByteArray(70000, 'f'));
    makeLink(u"A"_s, at(u"src/Fw.framework/Versions/Current"_s));
    makeLink(u"Versions/Current/Fw"_s, at(u"src/Fw.framework/Fw"_s));
    writeFile(at(u"src/MacOS/tool"_s), "#!/bin/sh\n");
    ASSERT_EQ(chmod(QFile::encodeName(at(u"src/MacOS/tool"_s)).constData(), 0751), 0);
    ASSERT_EQ(chmod(QFile::encodeName(at(u"src/MacOS"_s)).constData(), 0705), 0);
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1'500'000'000, Qt::UTC);
    // Set only after the entries exist, because making an entry in a folder renews the folder's
    // time. The copy faces the same order: a folder's time can be set only after the folder is
    // filled. The value lies far enough back that a fresh time cannot pass for it.
    const timespec times[2] = {{1'500'000'000, 0}, {1'500'000'000, 0}};
    for (const QString &path : {at(u"src/MacOS/tool"_s), at(u"src/MacOS"_s)})
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    const FT::CopyResult result = FT::copy(at(u"src"_s), at(u"dst"_s), {FT::SymlinkPolicy::recreate, {}});

    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(result.symlinks, 2);
    // The link text is compared, not the target: kept relative, the links lead into the copy
    // rather than back to src.
    EXPECT_EQ(linkText(at(u"dst/Fw.framework/Fw"_s)), u"Versions/Current/Fw"_s);
    EXPECT_EQ(linkText(at(u"dst/Fw.framework/Versions/Current"_s)), u"A"_s);
    // Reads through both links, Fw to Versions/Current/Fw and Current to A, so it fails if either
    // is wrong.
    EXPECT_EQ(readFile(at(u"dst/Fw.framework/Fw"_s)), QByteArray(70000, 'f'));
    EXPECT_EQ(modeOf(at(u"dst/MacOS/tool"_s)), 0751u);
    EXPECT_EQ(modeOf(at(u"dst/MacOS"_s)), 0705u);
    EXPECT_EQ(QFileInfo(at(u"dst/MacOS/tool"_s)).lastModified(), old);
    EXPECT_EQ(QFileInfo(at(u"dst/MacOS"_s)).lastModified(), old);
}

TEST_F(FileTreeTest, CopyMergesAndReplacesWithoutWritingThroughDestinationLinks)
{
    const QString outside = makeOutside();
    writeFile(at(u"src/same"_s), "new");
    writeFile(at(u"src/was-folder"_s), "file now");
    writeFile(at(u"src/sub/deep.txt"_s), "copied");
    writeFile(at(u"src/keep.txt"_s), "copied");
    writeFile(at(u"src/dangling"_s), "copied");
    writeFile(at(u"src/was-file/inner"_s), "folder now");

    // Each name sets up its own conflict: same is a file over a file, was-folder a file over a
    // filled folder, was-file a folder over a file, and sub, keep.txt and dangling meet links.
    // only-here has no counterpart in src and must stay.
    writeFile(at(u"dst/same"_s), "old");
    writeFile(at(u"dst/only-here"_s), "stays");
    writeFile(at(u"dst/was-folder/inner/file"_s), "gone");
    writeFile(at(u"dst/was-file"_s), "gone");
    makeLink(outside + u"/sub"_s, at(u"dst/sub"_s));
    makeLink(outside + u"/keep.txt"_s, at(u"dst/keep.txt"_s));
    // The target does not exist, so opening this link for writing would create a file in outside,
    // and the listing there would show it.
    makeLink(outside + u"/created-through-link"_s, at(u"dst/dangling"_s));

    // All six source files count, those that replace something included.
    EXPECT_EQ(FT::copy(at(u"src"_s), at(u"dst"_s)).files, 6);

    // The helper lists a link with an arrow and its target, so the bare names show that the three
    // links gave way to real files and a real folder.
    EXPECT_EQ(tree(at(u"dst"_s)), (QStringList{u"dangling"_s, u"keep.txt"_s, u"only-here"_s, u"same"_s, u"sub/"_s,
                                               u"sub/deep.txt"_s, u"was-file/"_s, u"was-file/inner"_s, u"was-folder"_s}));
    EXPECT_EQ(readFile(at(u"dst/same"_s)), "new");
    EXPECT_EQ(readFile(at(u"dst/sub/deep.txt"_s)), "copied");
    EXPECT_EQ(readFile(at(u"dst/was-folder"_s)), "file now");
    expectOutsideUntouched();
}

TEST_F(FileTreeTest, CopyRefusesToCopyAFolderOntoOrIntoItself)
{
    writeFile(at(u"profile/data"_s), "precious");
    EXPECT_THROW(FT::copy(at(u"profile"_s), at(u"profile"_s)), Platform::FileError);
    // The alias is another path to the same folder, so comparing the two paths as text would not
    // catch it.
    makeLink(at(u"profile"_s), at(u"alias"_s));
    EXPECT_THROW(FT::copy(at(u"profile"_s), at(u"alias"_s)), Platform::FileError);
    EXPECT_EQ(readFile(at(u"profile/data"_s)), "precious");

    // Despite the test's name, a destination inside the source is accepted. One file is copied and
    // backup holds no backup of its own, so the copy does not take in its own output.
    EXPECT_EQ(FT::copy(at(u"profile"_s), at(u"profile/backup"_s)).files, 1);
    EXPECT_EQ(tree(at(u"profile"_s)), (QStringList{u"backup/"_s, u"backup/data"_s, u"data"_s}));
}

TEST_F(FileTreeTest, CopyFailuresAreThrown)
{
    writeFile(at(u"src/file"_s), "x");
    writeFile(at(u"blocker"_s), "a file where a folder should be");
    EXPECT_THROW(FT::copy(at(u"missing"_s), at(u"dst"_s)), Platform::FileError);
    EXPECT_THROW(FT::copy(at(u"src"_s), at(u"blocker/dst"_s)), Platform::FileError);
    // Caught by hand, as EXPECT_THROW would not give access to the path and the error number.
    try {
        FT::copy(at(u"src/file"_s), at(u"dst2"_s));
        ADD_FAILURE() << "a file is no folder to copy";
    } catch (const Platform::FileError &error) {
        EXPECT_EQ(error.path(), at(u"src/file"_s));
        EXPECT_EQ(error.errorNumber(), ENOTDIR);
    }
}

TEST_F(FileTreeTest, RemoveTakesWhatIsThereAndNeverWhatALinkPointsAt)
{
    const QString outside = makeOutside();
    writeFile(at(u"file"_s), "x");
    makeLink(outside, at(u"folder-link"_s));
    writeFile(at(u"tree/a/b/file"_s), "x");
    makeLink(outside, at(u"tree/a/Documents"_s));
    makeLink(outside + u"/keep.txt"_s, at(u"tree/keep-link"_s));

    // A link to a folder, a folder written with a trailing slash and a missing path are all
    // accepted; the missing one counts as already gone. The listing afterwards has to show outside
    // and nothing else.
    for (const QString &path : {at(u"file"_s), at(u"folder-link"_s), at(u"tree/"_s), at(u"missing"_s)})
        EXPECT_NO_THROW(FT::remove(path)) << path.toStdString();
    EXPECT_EQ(tree(dir.path()), (QStringList{u"outside/"_s, u"outside/keep.txt"_s, u"outside/sub/"_s, u"outside/sub/deep.txt"_s}));
    expectOutsideUntouched();
}

TEST_F(FileTreeTest, WalkVisitsFoldersBeforeTheirContentsAndEntersNoLink)
{
    const QString outside = makeOutside();
    writeFile(at(u"root/a/file"_s), "12345");
    writeFile(at(u"root/a/skip/hidden"_s));
    writeFile(at(u"root/skip"_s));
    makeLink(outside, at(u"root/a/link"_s));

    QStringList seen;
    // The name skip appears once as a folder with a file in it and once as a plain file; both must
    // be passed over, contents included.
    FT::walk(at(u"root"_s), {u"skip"_s}, [&](const FT::WalkEntry &entry) {
        const QString name = QString::fromUtf8(entry.relativePath);
        EXPECT_EQ(QString::fromUtf8(entry.path), at(u"root/"_s) + name);
        // If a/file had been reported before a, it would already be in seen when a arrives. The
        // order among siblings is not checked.
        if (entry.status.kind == Platform::EntryKind::folder) {
            EXPECT_FALSE(seen.contains(name + u"/file"_s)) << "a folder comes before what it holds";
        }
        if (entry.relativePath == "a/file") {
            EXPECT_EQ(entry.status.size, 5u);
        }
        seen.append(name + (entry.status.kind == Platform::EntryKind::symlink ? u" ->"_s : QString()));
    });
    seen.sort();
    // The root itself is not reported, and the link appears as an entry of its own with nothing
    // from behind it.
    EXPECT_EQ(seen, (QStringList{u"a"_s, u"a/file"_s, u"a/link ->"_s}));
    EXPECT_THROW(FT::walk(at(u"missing"_s), {}, [](const FT::WalkEntry &) {}), Platform::FileError);
}

TEST_F(FileTreeTest, MoveIntoMergesLeavesExcludedNamesAndLinksBehindAndWritesThroughNoLink)
{
    const QString outside = makeOutside();
    writeFile(at(u"src/same"_s), "new");
    writeFile(at(u"src/sub/deep.txt"_s), "moved");
    writeFile(at(u"src/sub/.marker"_s), "stays");
    writeFile(at(u"src/keep.txt"_s), "moved");
    writeFile(at(u"src/was-file/inner"_s), "folder now");
    makeLink(outside, at(u"src/a-link"_s));

    writeFile(at(u"dst/same"_s), "old");
    writeFile(at(u"dst/only-here"_s), "stays");
    writeFile(at(u"dst/was-file"_s), "gone");
    // If this link were followed, deep.txt would land in outside/sub; it has to be replaced by a
    // real folder instead.
    makeLink(outside + u"/sub"_s, at(u"dst/sub"_s));
    makeLink(outside + u"/keep.txt"_s, at(u"dst/keep.txt"_s));

    FT::moveInto(at(u"src"_s), at(u"dst"_s), {u".marker"_s});

    EXPECT_EQ(tree(at(u"dst"_s)), (QStringList{u"keep.txt"_s, u"only-here"_s, u"same"_s, u"sub/"_s, u"sub/deep.txt"_s,
                                               u"was-file/"_s, u"was-file/inner"_s}));
    EXPECT_EQ(readFile(at(u"dst/same"_s)), "new");
    EXPECT_EQ(readFile(at(u"dst/keep.txt"_s)), "moved");
    // Folders of the source stay even when emptied: was-file is left with nothing in it, and sub
    // still holds the excluded .marker. The link stays too and still points to outside.
    EXPECT_EQ(tree(at(u"src"_s)), (QStringList{u"a-link -> "_s + outside, u"sub/"_s, u"sub/.marker"_s, u"was-file/"_s}));
    expectOutsideUntouched();
}

TEST_F(FileTreeTest, MoveNeverReplacesAndCarriesALinkAsALink)
{
    const QString outside = makeOutside();
    writeFile(at(u"a/file"_s), "a");
    writeFile(at(u"taken"_s), "taken");
    makeLink(outside, at(u"link"_s));

    // The refusal must leave both sides whole: taken keeps its contents, and a is still there for
    // the move to b below.
    EXPECT_THROW(FT::move(at(u"a"_s), at(u"taken"_s)), Platform::FileError);
    EXPECT_EQ(readFile(at(u"taken"_s)), "taken");
    EXPECT_THROW(FT::move(at(u"missing"_s), at(u"b"_s)), Platform::FileError);
    FT::move(at(u"a"_s), at(u"b"_s));
    FT::move(at(u"link"_s), at(u"moved-link"_s));
    EXPECT_EQ(readFile(at(u"b/file"_s)), "a");
    // The moved link still has its old text, so it was carried over as it stood and its target was
    // not.
    EXPECT_EQ(linkText(at(u"moved-link"_s)), outside);
    EXPECT_FALSE(existsNoFollow(at(u"a"_s)));
    expectOutsideUntouched();
}

TEST_F(FileTreeTest, MovesAcrossFileSystemsCopyThenRemove)
{
    QTemporaryDir other(u"/dev/shm/parvel-move-XXXXXX"_s);
    struct stat here {}, there {};
    // Equal st_dev values mean a single file system, where a move can be a plain rename and the
    // path that copies and then removes would not be tested.
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    writeFile(at(u"one/Fw/Versions/A/Fw"_s), "binary");
    makeLink(u"A"_s, at(u"one/Fw/Versions/Current"_s));
    writeFile(at(u"profile/Default/Cookies"_s), "cookies");
    writeFile(at(u"profile/Local State"_s), "state");
    // Already at the destination, so moveInto has to replace it across file systems as well.
    writeFile(other.filePath(u"profile/Local State"_s), "old");

    FT::move(at(u"one"_s), other.filePath(u"one"_s));
    FT::moveInto(at(u"profile"_s), other.filePath(u"profile"_s));

    // move takes the whole source away, while moveInto leaves the emptied folders behind, which is
    // why Default is still listed at the end.
    EXPECT_FALSE(existsNoFollow(at(u"one"_s)));
    EXPECT_EQ(linkText(other.filePath(u"one/Fw/Versions/Current"_s)), u"A"_s);
    EXPECT_EQ(readFile(other.filePath(u"one/Fw/Versions/A/Fw"_s)), "binary");
    EXPECT_EQ(readFile(other.filePath(u"profile/Default/Cookies"_s)), "cookies");
    EXPECT_EQ(readFile(other.filePath(u"profile/Local State"_s)), "state");
    EXPECT_EQ(tree(at(u"profile"_s)), QStringList{u"Default/"_s});
}

// A copy, and a move of a folder to another file system, tell the bytes of the regular files
// done of the total: rising, never past the total, ending at it; links count nothing.
TEST_F(FileTreeTest, CopyAndMoveAcrossFileSystemsTellTheBytesDoneOfTheTotal)
{
    QTemporaryDir other(u"/dev/shm/parvel-bytes-XXXXXX"_s);
    struct stat here {}, there {};
    // Kept as a flag instead of skipping the test, because the copy case and the renaming at the
    // end need no second file system.
    const bool secondFileSystem = other.isValid() && ::stat(QFile::encodeName(dir.path()).constData(), &here) == 0 &&
                                  ::stat(QFile::encodeName(other.path()).constData(), &there) == 0 &&
                                  here.st_dev != there.st_dev;
    struct Case {
        const char *name;
        std::function<void(const QString &, const Platform::ByteProgress &)> run;
    };
    const QList<Case> cases{
        {"copy", [&](const QString &source, const Platform::ByteProgress &onBytes) {
             FT::copy(source, at(u"copied"_s), {FT::SymlinkPolicy::recreate, {}, onBytes});
         }},
        {"move", [&](const QString &source, const Platform::ByteProgress &onBytes) {
             FT::move(source, other.filePath(u"moved"_s), onBytes);
         }},
        // A file left behind by name counts nothing either.
        {"move into", [&](const QString &source, const Platform::ByteProgress &onBytes) {
             // These 11 bytes are added after the common files and stay out of the expected total,
             // so one sum serves all three cases.
             writeFile(source + u"/Default/marker"_s, "left behind");
             QDir().mkpath(other.filePath(u"moved-into"_s));
             FT::moveInto(source, other.filePath(u"moved-into"_s), {u"marker"_s}, onBytes);
             EXPECT_EQ(readFile(other.filePath(u"moved-into/big.bin"_s)).size(), 3 << 20);
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The prefix covers both "move" and "move into"; only the copy always runs.
        if (QByteArrayView(test.name).startsWith("move") && !secondFileSystem)
            continue; // a rename on one file system copies nothing
        // The case name is part of the folder name, so a source that one case emptied or added to
        // is not used by the next.
        const QString source = at(u"source-"_s + QString::fromLatin1(test.name));
        writeFile(source + u"/big.bin"_s, QByteArray(3 << 20, 'b'));
        writeFile(source + u"/Default/small.txt"_s, "small");
        writeFile(source + u"/Default/empty"_s);
        makeLink(u"big.bin"_s, source + u"/Default/link"_s);
        // A new recorder for each case, so that the reports of one do not mix with those of
        // another.
        ToldBytes told;
        test.run(source, told.callback());
        // 3 << 20 is 3145728 bytes for big.bin, and small.txt adds 5, which makes 3145733. The
        // empty file and the link add nothing.
        told.expectRisingTo((3 << 20) + 5);
    }

    // On one file system the files are renamed: nothing to wait for, nothing told.
    const QString source = at(u"renamed"_s);
    writeFile(source + u"/big.bin"_s, QByteArray(1 << 20, 'b'));
    QDir().mkpath(at(u"renamed-into"_s));
    ToldBytes told;
    FT::moveInto(source, at(u"renamed-into"_s), {}, told.callback());
    // Checked together with the file's arrival below: silence alone could also mean that nothing
    // was moved.
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(existsNoFollow(at(u"renamed-into/big.bin"_s)));
}

} // namespace FileTesting
