#include "CliTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "Support/TempHome.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Scripts call the tool in loops: it starts on Qt Core alone, and the session bus, the X
// server and GSettings come in with libparvel-session.so only when a command needs them; libzip
// when a backup is written or read.
TEST(ProgramLibraries, TheToolStartsWithoutTheBusTheWindowSystemOrGSettings)
{
    QProcess ldd;
    ldd.start(u"ldd"_s, {TestPrograms::path(u"parvel-cli"_s)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    ASSERT_EQ(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains(u"libQt6Core.so"_s)) << libraries.toStdString();
    for (const QString &unwanted : {u"libQt6DBus"_s, u"libxcb"_s, u"libgio-2.0"_s, u"libQt6Gui"_s, u"libQt6Widgets"_s,
                                     u"libzip"_s, u"libtesseract"_s})
        EXPECT_FALSE(libraries.contains(unwanted)) << unwanted.toStdString() << " in\n" << libraries.toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(TestPrograms::path(u"parvel-cli"_s)).absolutePath() + u"/libparvel-session.so"_s).isFile());
}

// Without the module beside it the tool still lists, and a command that needs the desktop
// acts as on a desktop without one and says why.
TEST(ProgramLibraries, WithoutTheSessionModuleTheDesktopIsMissingAndSaysSo)
{
    const TempHome home;
    CloneInstance work;
    work.name = u"Work"_s;
    work.shortcutBundlePath = home.filePath(u"Applications/Parvel Apps/Work.app"_s);
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work});
    const QString folder = home.filePath(u"alone"_s);
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(TestPrograms::path(u"parvel-cli"_s), folder + u"/parvel-cli"_s));

    const VantoProcessResult listed = CliTesting::run(folder + u"/parvel-cli"_s, {u"list"_s});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.stdoutString(), u"[STOPPED] Work | HOME | %1\n"_s.arg(work.shortcutBundlePath));
    EXPECT_TRUE(listed.stderrString().isEmpty()) << listed.stderrString().toStdString();

    const VantoProcessResult pinned = CliTesting::run(folder + u"/parvel-cli"_s, {u"dock-add"_s, u"Work"_s});
    EXPECT_EQ(pinned.exitCode, 1);
    EXPECT_EQ(pinned.stderrString(),
              u"Notifications, window focus and the dock are not available: libparvel-session.so was found in none of: %1\n"
              u"Error: This desktop has no dock to pin to. Nothing was changed.\n"_s.arg(folder));
}
