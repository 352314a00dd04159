#include "Platform/Desktop/FileManager.h"
#include "Support/FileManagerProbe.h"
#include "Support/PrivateSessionBus.h"

#include <gtest/gtest.h>

TEST(FileManager, CallsTheDesktopFileManagerWithFileUris)
{
    PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());

    EXPECT_TRUE(Platform::FileManager::showItems({QStringLiteral("/tmp/a b/c#d.log"), QStringLiteral("/tmp/ü")}));
    EXPECT_TRUE(Platform::FileManager::showFolders({QStringLiteral("/tmp")}));
    EXPECT_EQ(fileManager.nextRequest(), QStringLiteral("ShowItems file:///tmp/a%20b/c%23d.log file:///tmp/%C3%BC"));
    EXPECT_EQ(fileManager.nextRequest(), QStringLiteral("ShowFolders file:///tmp"));
}

TEST(FileManager, WithoutASessionBusNothingIsSent)
{
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(Platform::FileManager::showItems({QStringLiteral("/tmp")}));
    EXPECT_FALSE(Platform::FileManager::showFolders({QStringLiteral("/tmp")}));
    if (!saved.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}
