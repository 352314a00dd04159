#include "Platform/Desktop/Dock.h"
#include "Support/TempHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Dock, RestartEndsTheUsersDockProcess)
{
    TempHome home;
    const QString dock = home.filePath(u"Dock"_s);
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, dock));
    QProcess process;
    process.start(dock, {u"600"_s});
    ASSERT_TRUE(process.waitForStarted());

    Platform::Dock::current().restart();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), SIGTERM);

    // Without a Dock it does nothing.
    Platform::Dock::current().restart();
}
