#include "EndToEndTesting.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"
#include "Support/TestProcess.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace EndToEnd {


// An application as users often have it: its bundle's executable is a script that execs a
// program elsewhere, and that program hands a second start over to its running copy, as
// browsers do. The clone is still found by its record, which names the program the script
// became, and by the identity and key the program carries: a second launch starts nothing, nor
// does a second start from the desktop without documents, and stop asks its window to close
// before anything harder.
TEST(WrappedApplication, IsFoundStartedOnceAndAskedToQuit)
{
    TempHome home;
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer xserver;
    ASSERT_FALSE(xserver.display().isEmpty());
    xserver.makeCurrent();
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Wrapped"_s));
    const QString lock = home.filePath(u"wrapped.lock"_s);
    const QString said = home.filePath(u"wrapped.record"_s);
    FileTesting::writeFile(app + u"/Contents/MacOS/Wrapped"_s,
                           (u"#!/bin/sh\nexec '%1' --single '%2' --record '%3' \"$@\"\n"_s)
                               .arg(TestPrograms::path(u"window-probe"_s), lock, said)
                               .toUtf8());
    QFile::setPermissions(app + u"/Contents/MacOS/Wrapped"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const VantoProcessResult created = cli({u"create"_s, app, u"--name"_s, u"Wrapped Work"_s, u"--no-dock"_s, u"--json"_s});
    ASSERT_EQ(created.exitCode, 0) << created.stderrString().toStdString();
    const CloneInstance clone =
        CloneInstance::fromJson(Json::Reader::of(jsonOf(created).value(u"created"_s).toArray().first()));

    const VantoProcessResult launched = cli({u"launch"_s, u"Wrapped Work"_s});
    ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
    EXPECT_EQ(launched.stdoutString(), u"Launched Wrapped Work with isolated profile.\n"_s);
    const QJsonObject running = listedRow(clone.id);
    ASSERT_TRUE(running.value(u"isRunning"_s).toBool());
    const qint32 pid = qint32(running.value(u"pid"_s).toInteger());

    // A second launch brings the running copy forward and starts nothing.
    const VantoProcessResult again = cli({u"launch"_s, u"Wrapped Work"_s});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.stdoutString().startsWith(u"Wrapped Work is already running (PID "_s)) << again.stdoutString().toStdString();
    EXPECT_TRUE(again.stdoutString().endsWith(u") — focused its windows.\n"_s)) << again.stdoutString().toStdString();
    EXPECT_FALSE(QFile::exists(said)) << "a second copy was started";

    // A start from the desktop without documents runs the shortcut once more: the clone runs,
    // so nothing is started on its profile, and the record of the running copy stays.
    const QString recordPath = ParvelPaths::runtimeFile(clone.id, ParvelPaths::runtimeRoot());
    const QByteArray record = FileTesting::readFile(recordPath);
    ASSERT_FALSE(record.isEmpty());
    QProcess desktopStart;
    desktopStart.start(Platform::Bundle::open(clone.shortcutBundlePath)->executablePath(), {});
    ASSERT_TRUE(desktopStart.waitForFinished(30000));
    EXPECT_EQ(desktopStart.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(said)) << "a second copy was started";
    EXPECT_EQ(FileTesting::readFile(recordPath), record);
    EXPECT_EQ(listedRow(clone.id).value(u"pid"_s).toInteger(), pid);

    // Without its record the program is still the clone's: it carries the identity and the key
    // its launch gave it.
    QFile::remove(recordPath);
    EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool());
    FileTesting::writeFile(recordPath, record);
    EXPECT_TRUE(listedRow(clone.id).value(u"isRunning"_s).toBool());

    const VantoProcessResult stopped = cli({u"stop"_s, u"Wrapped Work"_s});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.stderrString().toStdString();
    EXPECT_EQ(stopped.stdoutString(), u"Stopped Wrapped Work\n"_s);
    EXPECT_EQ(FileTesting::readFile(said), "WM_DELETE_WINDOW\n");
    EXPECT_FALSE(Platform::isProcessAlive(pid));
    EXPECT_FALSE(listedRow(clone.id).value(u"isRunning"_s).toBool());
}

} // namespace EndToEnd
