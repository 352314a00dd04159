#include "ParvelCore/Runtime/LaunchAndStop.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/Processes.h"
#include "Platform/X11/WindowClose.h"
#include "Platform/X11/WindowFocus.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {
using namespace std::chrono_literals;
namespace {

// How long a launch is watched for an early end, and how long a clone whose record appeared
// must keep running to count as started. A web app's launcher hosts the web engine, which can
// take seconds to come up or to give up: it is watched until it has written its record.
constexpr auto launchWatch = 2000ms;
constexpr auto webAppLaunchWatch = 15000ms;
constexpr auto launchSettle = 1000ms;
// How long a stop waits for the processes to end before it reports. A resident launcher waits
// 2.5 s for its application before it quits itself, and a browser writing its session on a
// busy machine can take several seconds more: the polite wait outlasts both.
constexpr auto politeQuitWait = 10000ms;
// Once the application itself has quit, what it started is ending on its own, which a busy
// machine can draw out: it is not reported as a program asking to save.
constexpr auto leftoverEndWait = 10000ms;
constexpr auto killWait = 2000ms;
// A forced stop kills again what the clone started while it was being killed.
constexpr int killRounds = 3;
constexpr auto pollInterval = 25ms;
// The last lines of standard error an early end is reported with.
constexpr qsizetype reportedLines = 3;

QString alreadyRunningMessage(const CloneInstance &clone, qint32 pid, bool focused)
{
    const QString id = QString::number(pid);
    if (focused)
        return vantoText(clone.name + u" is already running (PID "_s + id + u") — focused its windows."_s,
                         clone.name + u" zaten çalışıyor (PID "_s + id + u") — pencereleri öne getirildi."_s,
                         VantoLanguage::current());
    return vantoText(clone.name + u" is already running (PID "_s + id + u") — none of its windows could be brought to the front."_s,
                     clone.name + u" zaten çalışıyor (PID "_s + id + u") — pencerelerinden hiçbiri öne getirilemedi."_s,
                     VantoLanguage::current());
}

bool waitUntilEnded(const QList<qint32> &pids, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    for (;;) {
        if (std::none_of(pids.cbegin(), pids.cend(), isProcessAlive))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(pollInterval.count()));
    }
}

bool applicationHasEnded(const CloneProcesses &processes)
{
    return !(processes.launcherPID && isProcessAlive(*processes.launcherPID)) &&
           std::none_of(processes.applicationPIDs.cbegin(), processes.applicationPIDs.cend(), isProcessAlive);
}

// Sends the signal; a process that ended meanwhile is no failure, one that may not be
// signalled is.
void signalProcess(qint32 pid, int signal, StopOutcome &outcome)
{
    int error = 0;
    if (Platform::sendSignal(pid, signal, &error)) {
        outcome.stopped = true;
    } else if (error != ESRCH && outcome.failure.isEmpty()) {
        outcome.failure = u"Process %1 could not be signalled: %2"_s.arg(pid).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// The processes of the clone's own session bus: its daemon and what the bus started.
QList<qint32> sessionBusProcesses(const QUuid &cloneID)
{
    QList<qint32> found;
    const QByteArray id = Json::formatUuid(cloneID).toLatin1();
    const QHash<qint32, QByteArray> marked = Platform::ProcessTable::snapshot().environmentValues(sessionBusServiceVariable);
    for (auto it = marked.begin(); it != marked.end(); ++it)
        if (it.value() == id)
            found.append(it.key());
    return found;
}

// Ends the clone's own bus once its program has gone: it ends by itself then, and is helped
// when it does not (a stop that killed the process that keeps it).
void endSessionBus(const QUuid &cloneID, const QString &runtimeRoot, int signal)
{
    QList<qint32> bus = sessionBusProcesses(cloneID);
    if (signal == SIGTERM && !waitUntilEnded(bus, killWait)) {
        for (const qint32 pid : std::as_const(bus))
            Platform::sendSignal(pid, SIGTERM);
        waitUntilEnded(bus, killWait);
        bus = sessionBusProcesses(cloneID);
    }
    for (const qint32 pid : std::as_const(bus))
        Platform::sendSignal(pid, SIGKILL);
    waitUntilEnded(bus, killWait);
    // What a killed bus left; a launch that starts a new one meanwhile holds the bus's lock.
    const QString folder = ParvelPaths::sessionBusFolder(cloneID, runtimeRoot);
    if (!Platform::existsAt(folder))
        return;
    try {
        const Platform::FileLock lock(folder + u".lock"_s);
        if (sessionBusProcesses(cloneID).isEmpty())
            QDir(folder).removeRecursively();
    } catch (const Platform::FileError &) {
    }
}

// The last lines the program wrote on its standard error, once the process that keeps them
// has written what it read.
QString lastLinesOf(const QString &log, qint32 logWriterPID)
{
    if (log.isEmpty())
        return {};
    if (logWriterPID > 0)
        waitUntilEnded({logWriterPID}, 1000ms);
    const std::optional<QByteArray> bytes =
        Platform::readSmallRegularFile(log, Platform::ApplicationLauncher::standardErrorLogLimit);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(bytes.value_or(QByteArray())).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines.mid(std::max<qsizetype>(0, lines.size() - reportedLines)).join(u'\n');
}

// Whether a fresh start has come up: for a web app (where records are kept) its record, which
// its launcher writes once the web engine runs; for an application clone its record or
// processes.
bool hasStarted(const CloneInstance &clone, const QString &runtimeRoot, bool recordsKept)
{
    if (clone.kind == CloneKind::webApp && recordsKept &&
        !QFileInfo::exists(ParvelPaths::runtimeFile(clone.id, runtimeRoot)))
        return false;
    return runtimeStatus(clone, runtimeRoot).isRunning;
}

// Watches a fresh start: returns once the clone runs (seen for a moment, or still starting
// when the watch ends); throws when the launcher ended before the clone came up.
void watchStart(const CloneInstance &clone, const QString &runtimeRoot,
                const Platform::ApplicationLauncher::OpenedInstance &opened, const QString &log)
{
    // The log is kept only where records are.
    const bool recordsKept = !log.isEmpty();
    const QDeadlineTimer deadline(clone.kind == CloneKind::webApp && recordsKept ? webAppLaunchWatch : launchWatch);
    std::optional<QDeadlineTimer> settled;
    for (;;) {
        if (hasStarted(clone, runtimeRoot, recordsKept)) {
            if (!settled)
                settled = QDeadlineTimer(launchSettle);
            if (settled->hasExpired())
                return;
        } else {
            settled.reset();
            if (!isProcessAlive(opened.pid)) {
                const QString said = lastLinesOf(log, opened.logWriterPID);
                throw Platform::ApplicationLaunchError(
                    clone.shortcutBundlePath,
                    said.isEmpty() ? u"it ended right after it started"_s : u"it ended right after it started, saying:\n"_s + said);
            }
        }
        if (deadline.hasExpired())
            return;
        QThread::msleep(ulong(pollInterval.count()));
    }
}

} // namespace

LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot)
{
    const CloneRuntimeStatus status = runtimeStatus(clone, runtimeRoot);
    if (status.isRunning) {
        const bool focused = Platform::WindowFocus::activateWindowsOf(cloneProcesses(clone, runtimeRoot).all()) > 0;
        return {true, alreadyRunningMessage(clone, status.primaryPID().value_or(0), focused)};
    }
    const QString path = clone.shortcutBundlePath;
    if (!QFileInfo::exists(path))
        throw ParvelError::bundleCreationFailed(
            vantoText(u"Shortcut bundle missing at "_s + path + u". Click Rebuild Shortcut."_s,
                      u"Kısayol paketi bulunamadı ("_s + path + u"). 'Kısayolu Yeniden Oluştur'a tıklayın."_s,
                      VantoLanguage::current()));
    // The launcher starts the source application later, out of sight: opening the shortcut of
    // an app clone whose source has gone would be reported as a launch that never happens.
    if (clone.kind == CloneKind::appInstance && !clone.sourceAppPath.isEmpty() &&
        !QFileInfo::exists(Platform::standardizedPath(clone.sourceAppPath)))
        throw ParvelError::targetAppNotFound(clone.sourceAppPath);
    // The start of what the clone says on its standard error, kept where only this user can
    // read it; without such a folder it goes nowhere.
    const QString log = Platform::makePrivateFolder(runtimeRoot).isPrivate ? ParvelPaths::launchLogFile(clone.id, runtimeRoot)
                                                                           : QString();
    const Platform::ApplicationLauncher::OpenedInstance opened =
        Platform::ApplicationLauncher::openAsNewInstance(path, {}, {}, log);
    watchStart(clone, runtimeRoot, opened, log);
    return {false, vantoText(u"Launched "_s + clone.name + u" with isolated profile."_s,
                             clone.name + u" izole profil ile başlatıldı."_s, VantoLanguage::current())};
}

StopOutcome stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot)
{
    CloneProcesses processes = cloneProcesses(clone, runtimeRoot);
    StopOutcome outcome;
    if (processes.isEmpty())
        return outcome;
    if (!force) {
        // The launcher ends its application itself; asked first, it neither restarts it nor
        // takes its end for a crash.
        if (processes.launcherPID)
            signalProcess(*processes.launcherPID, SIGTERM, outcome);
        const int asked = Platform::WindowClose::requestClose(processes.all());
        outcome.stopped = outcome.stopped || asked > 0;
        // Only the processes that began the application: it ends its helpers itself, and a
        // helper ended first can lose what its user has not saved.
        if (asked == 0)
            for (const qint32 pid : processes.applicationPIDs)
                signalProcess(pid, SIGTERM, outcome);
        if (!waitUntilEnded(processes.all(), politeQuitWait) && applicationHasEnded(processes))
            waitUntilEnded(processes.descendantPIDs, leftoverEndWait);
        if (applicationHasEnded(processes))
            endSessionBus(clone.id, runtimeRoot, SIGTERM);
        outcome.stillRunning = !cloneProcesses(clone, runtimeRoot).isEmpty();
        return outcome;
    }
    for (int round = 0; round < killRounds && !processes.isEmpty(); ++round) {
        for (const qint32 pid : processes.all())
            signalProcess(pid, SIGKILL, outcome);
        waitUntilEnded(processes.all(), killWait);
        processes = cloneProcesses(clone, runtimeRoot);
    }
    endSessionBus(clone.id, runtimeRoot, SIGKILL);
    outcome.stillRunning = !processes.isEmpty();
    if (!outcome.stillRunning)
        removeRuntimeRecord(clone.id, runtimeRoot);
    return outcome;
}

QString stillRunningMessage(const QString &cloneName, VantoLanguage language)
{
    return vantoText(cloneName + u" was asked to quit and is still running; it may be asking you to save. Force Stop ends it without saving."_s,
                     cloneName + u" kapanması istendi ve hâlâ çalışıyor; kaydetmek isteyip istemediğinizi soruyor olabilir. Zorla Durdur, kaydetmeden kapatır."_s,
                     language);
}

CloneStillRunning::CloneStillRunning(const QString &cloneName)
    : std::runtime_error(stillRunningMessage(cloneName, VantoLanguage::current()).toStdString())
{
}

void stopBeforeTouchingFiles(const CloneInstance &clone, const QString &runtimeRoot)
{
    if (stopClone(clone, false, runtimeRoot).stillRunning)
        throw CloneStillRunning(clone.name);
}

} // namespace CloneProcessCoordinator
