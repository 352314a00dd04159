/*
 * Checks that Platform::WindowClose::requestClose() asks the windows of the given processes to
 * close and returns how many it asked. Two probe programs on a private X server each record what
 * reaches them in a file of their own, which tells the one that was asked from the bystander.
 */
#include "Platform/X11/WindowClose.h"
#include "Support/FileTesting.h"
#include "Support/PrivateXServer.h"
#include "Support/Programs.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

// A window that lists WM_DELETE_WINDOW is asked to close, straight, without a window manager,
// and its program ends the way it chooses; the windows of other processes are left alone.
TEST(WindowClose, AsksOnlyTheWindowsOfTheGivenProcesses)
{
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer xserver;
    ASSERT_FALSE(xserver.display().isEmpty());
    // Has to come before the probes start and before requestClose(), as none of them is given the
    // display as an argument.
    xserver.makeCurrent();
    QTemporaryDir dir;
    const QString asked = dir.filePath(u"asked"_s);
    const QString other = dir.filePath(u"other"_s);
    QProcess probe, bystander;
    probe.start(TestPrograms::path(u"window-probe"_s), {u"--record"_s, asked});
    bystander.start(TestPrograms::path(u"window-probe"_s), {u"--record"_s, other});
    // The first output is the sign that the probe is ready; asked sooner, it might have no window
    // yet.
    ASSERT_TRUE(probe.waitForReadyRead(20000));
    ASSERT_TRUE(bystander.waitForReadyRead(20000));

    EXPECT_EQ(Platform::WindowClose::requestClose({qint32(::getpid())}), 0);
    EXPECT_EQ(Platform::WindowClose::requestClose({qint32(probe.processId())}), 1);
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(FileTesting::readFile(asked), "WM_DELETE_WINDOW\n");
    EXPECT_EQ(bystander.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(other));
    bystander.kill();
    bystander.waitForFinished();
}

TEST(WindowClose, NothingIsAskedWithoutADisplay)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    // Not a fatal check, so that a failure still reaches the lines that put DISPLAY back.
    EXPECT_EQ(Platform::WindowClose::requestClose({qint32(::getpid())}), 0);
    if (!saved.isNull())
        qputenv("DISPLAY", saved);
}
