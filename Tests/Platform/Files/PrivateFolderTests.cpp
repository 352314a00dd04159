/*
 * Checks that a private folder is made with mode 0700 and that an existing path that does not
 * qualify is reported and left as it is. Looking and making return the same kind of result, with
 * flags for existence and privacy and a problem text, so the refusal test runs both over one table
 * and expects the same answer. Modes and link state are read from disk afterwards to show that
 * making a folder repaired nothing.
 */
#include "Platform/Files/PrivateFolder.h"
#include "Support/FileTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(PrivateFolder, MadeWithPermissions0700WhateverTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/runtime"));
    // Looking must not create anything; the parents a and b do not exist yet either.
    EXPECT_FALSE(Platform::checkPrivateFolder(path).exists);

    // This mask removes all permission bits from whatever is created, so asking for 0700 at
    // creation alone would give 0000. The mode has to be set explicitly, and the parents made on
    // the way must remain usable.
    const mode_t saved = ::umask(0777);
    const Platform::PrivateFolderCheck made = Platform::makePrivateFolder(path);
    ::umask(saved);
    EXPECT_TRUE(made.exists);
    EXPECT_TRUE(made.isPrivate) << made.problem.toStdString();
    EXPECT_EQ(FileTesting::modeOf(path), mode_t(0700));
    EXPECT_TRUE(Platform::checkPrivateFolder(path).isPrivate);
}

// Anything another user could have made or could change is refused, and never repaired.
TEST(PrivateFolder, RefusesWhatOthersCouldWriteInto)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real"));
    // The link's target is itself a proper private folder, so the link can only be refused for
    // being a link.
    Platform::makePrivateFolder(real);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString open = dir.filePath(QStringLiteral("open"));
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString file = dir.filePath(QStringLiteral("file"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at once.
    QFile(file).open(QIODevice::WriteOnly);
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    QDir().mkpath(foreign);
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    // Only root can give a folder away; other users skip that case.
    const bool gaveAway = ::geteuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    // Each row has one thing wrong with it, and the reason must appear in the problem text, with
    // the mode in octal and the owner as a number.
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {link, "is a symbolic link"},
        {open, "has permissions 0755 instead of 0700"},
        {file, "is not a folder"},
        {foreign, "belongs to user 65534"},
    };
    for (const auto &c : cases) {
        if (c.path == foreign && !gaveAway)
            continue;
        // The list is evaluated from left to right, so the check sees the path before the attempt
        // to make it. Both must refuse, since making a folder over an existing one may not turn it
        // into a private one.
        for (const Platform::PrivateFolderCheck &check : {Platform::checkPrivateFolder(c.path), Platform::makePrivateFolder(c.path)}) {
            EXPECT_TRUE(check.exists) << c.reason;
            EXPECT_FALSE(check.isPrivate) << c.reason;
            EXPECT_TRUE(check.problem.startsWith(c.path)) << check.problem.toStdString();
            EXPECT_TRUE(check.problem.contains(QLatin1String(c.reason))) << check.problem.toStdString();
        }
    }
    // The table has run makePrivateFolder on this path, so a silent repair would show here as
    // 0700.
    EXPECT_EQ(FileTesting::modeOf(open), mode_t(0755));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
