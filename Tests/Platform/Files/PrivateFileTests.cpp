/*
 * Checks reading a file without following links, replacing a file atomically with a private one,
 * and tightening a folder to its owner. Reads report two separate things, what was found and
 * whether its permissions are private, so a file open to the group still yields its status. The
 * write and folder checks compare the mode bits and link state on disk afterwards, and look at the
 * files behind links to show that they were left alone.
 */
#include "Platform/Files/PrivateFile.h"
#include "Platform/Files/PrivateFolder.h"
#include "Support/FileTesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(PrivateFile, ReadsWithoutFollowingLinksAndTellsWhatIsThere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    FileTesting::writeFile(file, "content");
    // Sets exactly 0600, so that the privacy check below does not depend on the umask the tests
    // run under.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    FileTesting::makeLink(file, dir.filePath(QStringLiteral("link")));
    FileTesting::makeFolder(dir.filePath(QStringLiteral("folder")));
    using Status = Platform::NoFollowRead::Status;

    const Platform::NoFollowRead own = Platform::readFileNoFollow(file, 100);
    EXPECT_EQ(own.status, Status::regularFile);
    EXPECT_EQ(own.content, "content");
    EXPECT_TRUE(own.isPrivate) << own.problem.toStdString();
    // The file holds seven bytes, so a limit of 3 is exceeded and one of 100 is not.
    EXPECT_EQ(Platform::readFileNoFollow(file, 3).status, Status::tooLarge);
    // The link leads to a readable regular file; the status shows that the link itself was judged,
    // not its target.
    EXPECT_EQ(Platform::readFileNoFollow(dir.filePath(QStringLiteral("link")), 100).status, Status::notRegularFile);
    EXPECT_EQ(Platform::readFileNoFollow(dir.filePath(QStringLiteral("folder")), 100).status, Status::notRegularFile);
    EXPECT_EQ(Platform::readFileNoFollow(dir.filePath(QStringLiteral("missing")), 100).status, Status::missing);

    // Adding group read turns 0600 into 0640, the number the problem text has to name.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const Platform::NoFollowRead shared = Platform::readFileNoFollow(file, 100);
    EXPECT_EQ(shared.status, Status::regularFile);
    EXPECT_FALSE(shared.isPrivate);
    EXPECT_TRUE(shared.problem.contains(QStringLiteral("0640"))) << shared.problem.toStdString();
}

TEST(PrivateFile, WritesAreNewPrivateFilesThatReplaceLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    FileTesting::writeFile(target, "untouched");
    const QString path = dir.filePath(QStringLiteral("account.json"));
    FileTesting::makeLink(target, path);

    // With an empty mask the system takes no bits away, so the 0600 checked below must come from
    // the write itself. The mask belongs to the whole process and is put back before the
    // assertion, which could leave the test early.
    const mode_t saved = ::umask(0);
    QString error;
    const bool written = Platform::writePrivateFileAtomically(path, "{}", &error);
    ::umask(saved);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(FileTesting::readFile(path), "{}");
    EXPECT_EQ(FileTesting::modeOf(path), mode_t(0600));
    // An empty link text means that the path is now a file of its own; the link was replaced, not
    // written through.
    EXPECT_TRUE(FileTesting::linkText(path).isEmpty());
    EXPECT_EQ(FileTesting::readFile(target), "untouched");
    // Only target and account.json may remain. Hidden files are counted so that a leftover
    // temporary file with a leading dot would show up as a third.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A folder in the way stops the write and leaves nothing behind.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    FileTesting::makeFolder(blocked + QStringLiteral("/inside"));
    EXPECT_FALSE(Platform::writePrivateFileAtomically(blocked, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // Folders are not counted, so the number stays at 2 unless the failed write left a file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The caller's own folder is tightened; a link in its place is refused, never followed.
    const QString own = dir.filePath(QStringLiteral("own"));
    FileTesting::makeFolder(own);
    // Qt keeps one hex digit each for owner, current user, group and others, so 0x7755 is mode
    // 0755 on disk.
    QFile::setPermissions(own, QFileDevice::Permissions(0x7755));
    EXPECT_TRUE(Platform::tightenPrivateFolder(own).isPrivate);
    EXPECT_EQ(FileTesting::modeOf(own), mode_t(0700));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    FileTesting::makeFolder(elsewhere);
    QFile::setPermissions(elsewhere, QFileDevice::Permissions(0x7755));
    FileTesting::makeLink(elsewhere, dir.filePath(QStringLiteral("linked")));
    EXPECT_FALSE(Platform::tightenPrivateFolder(dir.filePath(QStringLiteral("linked"))).isPrivate);
    // Following the link would have turned this folder to 0700; the unchanged 0755 shows that it
    // was not touched.
    EXPECT_EQ(FileTesting::modeOf(elsewhere), mode_t(0755));
}
