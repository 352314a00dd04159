/*
 * Sets up a private desktop for one end-to-end run, starts the studio on it and drives it from
 * outside. The constructor builds the environment map that the later program launches share, so
 * unavailable() must be checked before anything else is called. After startStudio(), a test polls
 * with waitFor(), reads widget rectangles over the probe's local socket with find() or findIn(),
 * and passes them to click(), which sends X input through xdotool. Grabs and logs gather in one
 * evidence folder, named after the current step.
 */
#include "StudioRun.h"

#include "Parvel/App/WidgetProbe.h"

#include "Support/FixtureApps.h"
#include "Support/Programs.h"
#include "Support/Screenshots.h"
#include "Support/TestDesktop.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString evidenceSuite = u"e2e"_s;

QString buildFolder() { return QDir::cleanPath(QStringLiteral(PARVEL_BIN_DIR "/..")); }

QString evidenceFile(const QString &name)
{
    // The folder is taken from a throwaway screenshot name, so logs land beside the grabs wherever
    // Screenshots puts them.
    return QFileInfo(Screenshots::path(evidenceSuite, u"x"_s)).absolutePath() + u'/' + name;
}

} // namespace

// Each missing need records its reason and returns at once, which leaves m_environment empty and
// the later helpers unstarted.
StudioRun::StudioRun()
{
    // Grabs and logs of an earlier run would pass for this one's.
    QDir(QFileInfo(evidenceFile(u"x"_s)).absolutePath()).removeRecursively();
    for (const QString &tool : {u"Xvfb"_s, u"xdotool"_s, u"dbus-daemon"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            m_unavailable = tool + u" is not installed"_s;
            return;
        }
    m_bus.emplace();
    if (!m_bus->isRunning()) {
        m_unavailable = u"no session bus of its own"_s;
        return;
    }
    m_x.emplace(QSize(1600, 1000));
    if (m_x->display().isEmpty()) {
        m_unavailable = u"Xvfb did not start"_s;
        return;
    }
    const QString runtime = homePath(u"runtime"_s);
    QDir().mkpath(runtime);
    // The XDG rules want a runtime folder only its owner can enter. It must exist before its
    // permissions can be set.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(applicationsFolder());
    QDir().mkpath(launchRecords());
    m_environment = {
        {u"DISPLAY"_s, QString::fromLatin1(m_x->display())},
        {u"QT_QPA_PLATFORM"_s, u"xcb"_s},
        {u"XDG_RUNTIME_DIR"_s, runtime},
        {u"PARVEL_BUILD_DIR"_s, buildFolder()},
        // The desktop of a user with many applications: the test's own data and the crowded folder.
        {u"XDG_DATA_DIRS"_s, TestDesktop::dataFolder() + u':' + TestDesktop::crowdedFolder()},
        {QString::fromLatin1(FixtureApps::recordFolderVariable), launchRecords()},
    };

    // Reveal and open calls reach this stand-in, not a file manager of the machine.
    m_fileManager.start(TestPrograms::path(u"filemanager-probe"_s), {u"3600000"_s});
    if (!m_fileManager.waitForReadyRead(20000) || !m_fileManager.readLine().startsWith("ready"))
        m_unavailable = u"the stand-in file manager did not start"_s;
}

StudioRun::~StudioRun()
{
    if (m_studio) {
        ::kill(-qint32(m_studio->processId()), SIGKILL);
        m_studio->waitForFinished();
    }
    // After an early return in the constructor this process never started, and both calls then do
    // nothing.
    m_fileManager.kill();
    m_fileManager.waitForFinished();
}

void StudioRun::beginStep(const QString &name) { m_step = name; }

void StudioRun::grab(const QString &suffix) const
{
    const QString file = Screenshots::path(evidenceSuite, m_step + suffix);
    VantoProcessOptions options;
    options.environment = m_environment;
    VantoProcessRunner::run(TestPrograms::path(u"screen-grab"_s), {file}, options);
}

void StudioRun::readmePicture(const QString &name) const
{
    // Without the variable, or unless exactly one studio window shows, no picture is taken and
    // nothing is reported.
    const QString folder = qEnvironmentVariable("PARVEL_README_PICTURES");
    const QString window = studioWindow();
    if (folder.isEmpty() || window.isEmpty())
        return;
    VantoProcessOptions options;
    options.environment = m_environment;
    VantoProcessRunner::run(TestPrograms::path(u"screen-grab"_s), {folder + u'/' + name + u".png"_s, window}, options);
}

void StudioRun::keepEvidence() const
{
    grab(u"-failed"_s);
    // The studio's own log, beside its output (which goes there from the start).
    const VantoAppLogger log(u"Parvel"_s, std::nullopt, 1 << 21, 5, {});
    // QFile::copy refuses to overwrite, so a log kept by an earlier failure has to go first.
    QFile::remove(evidenceFile(u"studio-app.log"_s));
    QFile::copy(log.currentLogFile(), evidenceFile(u"studio-app.log"_s));
}

void StudioRun::startStudio()
{
    m_studio = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = m_environment.begin(); it != m_environment.end(); ++it)
        environment.insert(it.key(), it.value());
    // Only the first start answers the probe; later ones hand over and go.
    environment.insert(QString::fromLatin1(WidgetProbe::environmentVariable), probeSocket());
    // Environment, channels and modifier take effect only when set before start().
    m_studio->setProcessEnvironment(environment);
    m_studio->setProcessChannelMode(QProcess::MergedChannels);
    // With the channels merged, errors land here too. The file is truncated on each start.
    m_studio->setStandardOutputFile(evidenceFile(u"studio-output.log"_s));
    // A group of its own, so whatever it leaves is ended with it.
    m_studio->setChildProcessModifier([] { ::setpgid(0, 0); });
    // Started ahead of the process, so studioStartedMs() includes the time the script itself
    // takes.
    m_sinceStart.start();
    m_studio->start(QStringLiteral(PARVEL_SOURCE_DIR "/scripts/run"), {});
    m_studio->waitForStarted();
}

// m_environment lacks the probe variable, since startStudio() adds it only to its own copy.
int StudioRun::secondStart(const QStringList &arguments) const
{
    VantoProcessOptions options;
    options.environment = m_environment;
    const VantoProcessResult result = VantoProcessRunner::run(TestPrograms::path(u"Parvel"_s), arguments, options);
    return result.exitCode;
}

QString StudioRun::studioWindow() const
{
    const QStringList windows = xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"App Cloner"_s});
    return windows.size() == 1 ? windows.first() : QString();
}

// Sends "name property" as one line and reads one line per widget until an empty line ends the
// answer. "10 20 300 40", a tab and "Save" become QRect(10, 20, 300, 40) with the value "Save". A
// failed connection or a timeout also gives an empty list, so callers cannot tell it from no
// match.
QList<StudioRun::Shown> StudioRun::find(const QString &objectName, const QByteArray &property) const
{
    QLocalSocket socket;
    socket.connectToServer(probeSocket());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(objectName.toUtf8() + ' ' + property + '\n');
    QList<Shown> shown;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Lines already buffered are checked first, because waitForReadyRead() waits for new data
        // only.
        if (!socket.canReadLine() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine().chopped(1);
            if (line.isEmpty())
                return shown;
            const qsizetype tab = line.indexOf('\t');
            const QList<QByteArray> numbers = line.left(tab).split(' ');
            if (numbers.size() == 4)
                shown.append({QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()),
                              QString::fromUtf8(line.mid(tab + 1))});
        }
    }
    // An answer without its closing empty line is dropped whole, so a partial list never passes
    // for a full one.
    return {};
}

std::optional<StudioRun::Shown> StudioRun::findIn(const QString &objectName, const QRect &within, const QByteArray &property) const
{
    std::optional<Shown> found;
    for (const Shown &shown : find(objectName, property)) {
        if (!within.isNull() && !within.contains(shown.rect))
            continue;
        // A second match makes the answer ambiguous, so it counts as none.
        if (found)
            return std::nullopt;
        found = shown;
    }
    return found;
}

void StudioRun::click(const QRect &rect) const
{
    // For QRect(10, 20, 300, 40) this is (159, 39), as QRect halves the sum of its inclusive edges
    // and rounds down.
    const QPoint centre = rect.center();
    xdotool({u"mousemove"_s, u"--sync"_s, QString::number(centre.x()), QString::number(centre.y())});
    // Asked after the move, since getmouse names the window under the pointer; mid(7) cuts off
    // "WINDOW=".
    for (const QString &line : xdotool({u"getmouse"_s, u"--shell"_s}))
        if (line.startsWith(u"WINDOW="_s))
            xdotool({u"windowfocus"_s, u"--sync"_s, line.mid(7)});
    xdotool({u"click"_s, u"1"_s});
}

void StudioRun::key(const QString &keys) const { xdotool({u"key"_s, u"--clearmodifiers"_s, keys}); }

void StudioRun::type(const QString &text) const { xdotool({u"type"_s, u"--delay"_s, u"30"_s, text}); }

QStringList StudioRun::xdotool(const QStringList &arguments) const
{
    VantoProcessOptions options;
    options.environment = m_environment;
    const VantoProcessResult result = VantoProcessRunner::run(QStandardPaths::findExecutable(u"xdotool"_s), arguments, options);
    // Exit status is ignored, so a failed call usually looks like no output. Skipping empty parts
    // drops the piece after the last newline, which keeps studioWindow()'s count right.
    return result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
}

bool StudioRun::waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so it runs at least once even with 0
    // milliseconds, and a slow condition can overrun the limit.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
