#include "Platform/Desktop/FileManager.h"
#include "Support/PrivateSessionBus.h"
#include "Support/Programs.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST(FileManager, CallsTheDesktopFileManagerWithFileUris)
{
    PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess fileManager;
    fileManager.start(TestPrograms::path(QStringLiteral("filemanager-probe")), {QStringLiteral("20000")});
    ASSERT_TRUE(fileManager.waitForReadyRead(10000));
    ASSERT_EQ(fileManager.readLine().trimmed(), QByteArray("ready"));

    EXPECT_TRUE(Platform::FileManager::showItems({QStringLiteral("/tmp/a b/c#d.log"), QStringLiteral("/tmp/ü")}));
    EXPECT_TRUE(Platform::FileManager::showFolders({QStringLiteral("/tmp")}));
    QStringList calls;
    while (calls.size() < 2 && (fileManager.canReadLine() || fileManager.waitForReadyRead(10000)))
        calls.append(QString::fromUtf8(fileManager.readLine().trimmed()));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("ShowItems file:///tmp/a%20b/c%23d.log file:///tmp/%C3%BC"),
                                  QStringLiteral("ShowFolders file:///tmp")}));
    fileManager.kill();
    fileManager.waitForFinished();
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
