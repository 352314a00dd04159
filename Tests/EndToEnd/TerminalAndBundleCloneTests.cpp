#include "EndToEndTesting.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "Platform/Processes/Processes.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/PrivateXServer.h"
#include "Support/TempHome.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
namespace EndToEnd {

namespace {

// The live processes of this user that carry the clone's identity, and what they started.
QList<qint32> markedProcessesOf(const CloneInstance &clone)
{
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QHash<qint32, QByteArray> marked = table.environmentValues("PARVEL_ID");
    QList<qint32> pids;
    for (auto it = marked.cbegin(); it != marked.cend(); ++it)
        if (QUuid(QString::fromLatin1(*it)) == clone.id)
            pids.append(it.key());
    for (qsizetype next = 0; next < pids.size(); ++next)
        for (const qint32 child : table.children(pids.at(next)))
            if (!pids.contains(child))
                pids.append(child);
    pids.removeIf([](qint32 pid) { return !Platform::isProcessAlive(pid); });
    return pids;
}

// The clone's process running the program, when one runs.
std::optional<qint32> runningProgram(const CloneInstance &clone, const QString &program)
{
    for (const qint32 pid : markedProcessesOf(clone))
        if (QFileInfo(Platform::processExecutable(pid)).fileName() == program)
            return pid;
    return std::nullopt;
}

QByteArray homeOf(qint32 pid)
{
    return Platform::ProcessTable::snapshot().environmentValues("HOME").value(pid);
}

bool listedRunning(const CloneInstance &clone)
{
    return listedRow(clone.id).value(u"isRunning"_s).toBool();
}

// Installed programs under a private X server, in a home of their own; whatever a failed step
// left running goes with the test.
class RealPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *program : {"uxterm", "xterm", "vim", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        xserver.emplace();
        ASSERT_FALSE(xserver->display().isEmpty());
        xserver->makeCurrent();
    }
    void TearDown() override
    {
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            cli({u"stop"_s, Json::formatUuid(clone.id), u"--force"_s});
    }

    QStringList xdotool(const QStringList &arguments) const
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        process.waitForFinished(15000);
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    TempHome home;
    std::optional<PrivateXServer> xserver;
};

} // namespace

// "Copy-on-Write Bundle Clone" of the terminal, made as the wizard makes it, starts, in the
// clone's own home; with its program gone the launch fails in the launcher's words, exit 1,
// and nothing reads as running.
TEST_F(RealPrograms, ABundleCloneOfTheTerminalStartsInItsOwnHomeAndAFailedOneSaysWhy)
{
    const CloneInstance terminal =
        createAsTheWizardDoes(u"/usr/share/applications/debian-uxterm.desktop"_s, u"Terminal Copy"_s, IsolationStrategy::apfsBundleClone);
    const VantoProcessResult launched = cli({u"launch"_s, Json::formatUuid(terminal.id)});
    ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
    EXPECT_EQ(launched.stdoutString(), u"Launched Terminal Copy with isolated profile.\n"_s);
    std::optional<qint32> xterm;
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return (xterm = runningProgram(terminal, u"xterm"_s)).has_value(); }));
    EXPECT_EQ(homeOf(*xterm), QFile::encodeName(terminal.profileDirectoryPath + u"/Home"_s));
    EXPECT_TRUE(QFileInfo(terminal.profileDirectoryPath + u"/Home/.config"_s).isDir());
    EXPECT_TRUE(listedRunning(terminal));
    EXPECT_EQ(cli({u"stop"_s, Json::formatUuid(terminal.id), u"--force"_s}).exitCode, 0);

    // A program the clone's copy and its source no longer hold.
    const QString app = FixtureApps::make(home.path(), FixtureApps::plain(u"Work"_s));
    const CloneInstance broken = createAsTheWizardDoes(app, u"Broken Work"_s, IsolationStrategy::apfsBundleClone);
    ASSERT_TRUE(QFile::remove(broken.shortcutBundlePath + u"/Contents/MacOS/Work"_s));
    ASSERT_TRUE(QFile::remove(app + u"/Contents/MacOS/Work"_s));
    const VantoProcessResult failed = cli({u"launch"_s, Json::formatUuid(broken.id)});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.stderrString(), u"Error: Could Not Launch Broken Work: Could not locate the main executable inside Work.app.\n"_s);
    EXPECT_TRUE(failed.stdoutString().isEmpty());
    EXPECT_FALSE(listedRunning(broken));
    EXPECT_TRUE(markedProcessesOf(broken).isEmpty());
}

// vim with unsaved text in the terminal clone: a stop cannot ask vim to save, so it leaves the
// terminal running and says so (status 3); Force Stop closes it.
TEST_F(RealPrograms, AStopLeavesAProgramInATerminalRunningAndForceStopClosesIt)
{
    const QString file = home.filePath(u"notes.txt"_s);
    const CloneInstance editor = createAsTheWizardDoes(u"/usr/share/applications/debian-uxterm.desktop"_s, u"Notes in vim"_s,
                                                       IsolationStrategy::homeOverride, {u"-e"_s, u"vim"_s, file});
    const VantoProcessResult launched = cli({u"launch"_s, Json::formatUuid(editor.id)});
    ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
    // The vim the machine's alternatives name: vim.basic, or vim.gtk3 where a desktop installed it.
    const QString vim = QFileInfo(QStandardPaths::findExecutable(u"vim"_s)).canonicalFilePath().section(u'/', -1);
    std::optional<qint32> xterm;
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] {
        return runningProgram(editor, vim) && (xterm = runningProgram(editor, u"xterm"_s)).has_value();
    }));
    QStringList windows;
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] {
        windows = xdotool({u"search"_s, u"--pid"_s, QString::number(*xterm)});
        return !windows.isEmpty();
    }));
    QThread::sleep(1); // vim has drawn its screen
    xdotool({u"windowfocus"_s, u"--sync"_s, windows.constLast()});
    xdotool({u"type"_s, u"--delay"_s, u"50"_s, u"iunsaved words"_s});
    const QString swap = home.filePath(u".notes.txt.swp"_s);
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return QFileInfo::exists(swap); })) << "vim took no text";

    const VantoProcessResult stopped = cli({u"stop"_s, Json::formatUuid(editor.id)});
    EXPECT_EQ(stopped.exitCode, 3);
    EXPECT_EQ(stopped.stdoutString(),
              u"Notes in vim runs in a terminal and cannot be asked to save; Force Stop closes the terminal.\n"_s);
    QThread::sleep(2);
    EXPECT_TRUE(runningProgram(editor, vim).has_value());
    EXPECT_TRUE(Platform::isProcessAlive(*xterm));
    EXPECT_TRUE(listedRunning(editor));
    EXPECT_FALSE(QFileInfo::exists(file)); // nothing written for it

    const VantoProcessResult forced = cli({u"stop"_s, Json::formatUuid(editor.id), u"--force"_s});
    EXPECT_EQ(forced.exitCode, 0) << forced.stderrString().toStdString();
    EXPECT_EQ(forced.stdoutString(), u"Stopped Notes in vim\n"_s);
    EXPECT_TRUE(markedProcessesOf(editor).isEmpty());
    EXPECT_FALSE(listedRunning(editor));
}

// The terminal's in-place clone started again from its shortcut without documents, as the
// desktop starts it, while another program's window is the active one: no second terminal
// starts, and the window manager shows the clone's terminal active.
TEST_F(RealPrograms, ASecondStartOfAnInPlaceCloneBringsItsWindowForward)
{
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    // The window manager with the machine's theme, without which it does not start.
    QProcess windowManager;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_DIRS"_s, u"/usr/share"_s);
    windowManager.setProcessEnvironment(environment);
    windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(windowManager.waitForStarted());
    QProcess other;
    const auto endBoth = qScopeGuard([&] {
        for (QProcess *process : {&other, &windowManager}) {
            process->kill();
            process->waitForFinished();
        }
    });
    const CloneInstance terminal = createAsTheWizardDoes(u"/usr/share/applications/debian-uxterm.desktop"_s, u"Terminal Front"_s,
                                                         IsolationStrategy::apfsBundleClone);
    const VantoProcessResult launched = cli({u"launch"_s, Json::formatUuid(terminal.id)});
    ASSERT_EQ(launched.exitCode, 0) << launched.stderrString().toStdString();
    std::optional<qint32> xterm;
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] { return (xterm = runningProgram(terminal, u"xterm"_s)).has_value(); }));
    QStringList windows;
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] {
        windows = xdotool({u"search"_s, u"--pid"_s, QString::number(*xterm)});
        return !windows.isEmpty();
    }));

    other.start(TestPrograms::path(u"window-probe"_s), {});
    ASSERT_TRUE(other.waitForReadyRead(30000));
    const QString otherWindow = QString::fromLatin1(other.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(within(std::chrono::seconds(30), [&] {
        xdotool({u"windowactivate"_s, otherWindow});
        return xdotool({u"getactivewindow"_s}) == QStringList{otherWindow};
    }));

    QProcess again;
    again.start(Platform::Bundle::open(terminal.shortcutBundlePath)->executablePath(), {});
    ASSERT_TRUE(again.waitForFinished(30000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    EXPECT_TRUE(within(std::chrono::seconds(30), [&] { return windows.contains(xdotool({u"getactivewindow"_s}).value(0)); }))
        << xdotool({u"getactivewindow"_s}).join(u' ').toStdString();
    qsizetype terminals = 0;
    for (const qint32 pid : markedProcessesOf(terminal))
        terminals += QFileInfo(Platform::processExecutable(pid)).fileName() == u"xterm"_s;
    EXPECT_EQ(terminals, 1);
    EXPECT_TRUE(Platform::isProcessAlive(*xterm));
}

} // namespace EndToEnd
