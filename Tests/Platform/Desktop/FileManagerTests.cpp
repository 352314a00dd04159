/*
 * Checks how showing items and folders reaches the desktop: over the session bus when a file
 * manager answers there, otherwise through an opener program. A probe on a private bus records the
 * first kind of request, and an opener log records the second. The bus address and PATH are
 * process-wide, so the second test saves both and puts them back.
 */
#include "Platform/Desktop/FileManager.h"
#include "Support/FileManagerProbe.h"
#include "Support/FileTesting.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TempHome.h"
#include "Support/TestDesktop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(FileManager, CallsTheDesktopFileManagerWithFileUris)
{
    PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());

    // The names need escaping in a URI: the space becomes %20, ü becomes its UTF-8 bytes %C3%BC,
    // and # becomes %23, since a bare # would start a fragment.
    EXPECT_TRUE(Platform::FileManager::showItems({QStringLiteral("/tmp/a b/c#d.log"), QStringLiteral("/tmp/ü")}));
    EXPECT_TRUE(Platform::FileManager::showFolders({QStringLiteral("/tmp")}));
    EXPECT_EQ(fileManager.nextRequest(), QStringLiteral("ShowItems file:///tmp/a%20b/c%23d.log file:///tmp/%C3%BC"));
    EXPECT_EQ(fileManager.nextRequest(), QStringLiteral("ShowFolders file:///tmp"));
}

// Without a file manager on the bus (or without a bus) the desktop's opener opens the folder:
// a folder item itself, the folder holding any other item; with no opener nothing can.
TEST(FileManager, WithoutAFileManagerTheDesktopsOpenerOpensTheFolder)
{
    TempHome home;
    const QString data = home.filePath(QStringLiteral("Clone Data/Work"));
    const QString apps = home.filePath(QStringLiteral("Parvel Apps"));
    QDir().mkpath(data);
    QDir().mkpath(apps + QStringLiteral("/Work.app/Contents"));
    FileTesting::writeFile(home.filePath(QStringLiteral("logs/parvel.log")), "entry");

    PrivateSessionBus bus;
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The first pass has a bus with no file manager on it, the second no bus address at all; both
    // must end at the opener.
    for (const bool withBus : {true, false}) {
        if (!withBus)
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        TestDesktop::OpenerLog opener;
        EXPECT_TRUE(Platform::FileManager::showItems({data}));
        EXPECT_TRUE(Platform::FileManager::showItems({apps + QStringLiteral("/Work.app")}));
        EXPECT_TRUE(Platform::FileManager::showItems({home.filePath(QStringLiteral("logs/parvel.log"))}));
        EXPECT_TRUE(Platform::FileManager::showFolders({data}));
        // One folder per call, in call order. Work.app is a directory but counts as an item, so
        // its parent is opened, just as the log file leads to "logs".
        EXPECT_EQ(opener.opened(4), (QStringList{data, apps, home.filePath(QStringLiteral("logs")), data}));
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);

    const QByteArray path = qgetenv("PATH");
    // The temporary home holds no opener program, so with PATH reduced to it the lookup finds none
    // and both calls report false.
    qputenv("PATH", QFile::encodeName(home.path()));
    EXPECT_FALSE(Platform::FileManager::showItems({data}));
    EXPECT_FALSE(Platform::FileManager::showFolders({data}));
    qputenv("PATH", path);
}
