/*
 * Checks bookmarks, which find an item again only while the same one is at its path, and the
 * restart of the Dock, which ends a running process by signal. Both work on real folders and
 * processes made under a temporary home.
 */
#include "Platform/Bookmark.h"
#include "Platform/Dock.h"
#include "Platform/PropertyList.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Bookmark, NamesTheSameItemWhileItStaysThere)
{
    TempHome home;
    const QString folder = home.filePath(u"Apps/Work.app"_s);
    EXPECT_FALSE(Platform::Bookmark::create(folder)) << "nothing there yet";
    ASSERT_TRUE(QDir().mkpath(folder));

    // "Contents" is never created, so the path has to be cleaned as text before the folder is
    // looked up.
    const std::optional<QByteArray> data = Platform::Bookmark::create(folder + u"/Contents/.."_s);
    ASSERT_TRUE(data);
    EXPECT_EQ(Platform::Bookmark::resolve(*data), folder);

    // Moved away and replaced by another folder of the same name: the data no longer resolves.
    ASSERT_TRUE(QDir().rename(folder, folder + u".old"_s));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(Platform::Bookmark::resolve(*data));
    EXPECT_FALSE(Platform::Bookmark::resolve("not a bookmark"));
    // A well-formed property list whose path is a number, not a string.
    EXPECT_FALSE(Platform::Bookmark::resolve(Platform::PropertyList::serialize(QVariantMap{{u"path"_s, qint64(1)}})));
}

TEST(Dock, RestartEndsTheUsersDockProcess)
{
    TempHome home;
    const QString dock = home.filePath(u"Dock"_s);
    // The copy gives a harmless long-running program the process name "Dock".
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, dock));
    QProcess process;
    process.start(dock, {u"600"_s});
    ASSERT_TRUE(process.waitForStarted());

    Platform::Dock::current().restart();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // After a CrashExit on Unix, QProcess gives the signal's number as the exit code.
    EXPECT_EQ(process.exitCode(), SIGTERM);

    // Without a Dock it does nothing.
    Platform::Dock::current().restart();
}
