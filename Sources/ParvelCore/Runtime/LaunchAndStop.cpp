#include "ParvelCore/Runtime/LaunchAndStop.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchFailureNote.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Formats/DesktopEntry.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"
#include "Platform/X11/WindowClose.h"
#include "Platform/X11/WindowFocus.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
constexpr auto politeQuitWait = std::chrono::milliseconds(politeStopWaitSeconds * 1000);
// A program that stays up is brought forward after these, within the polite wait.
constexpr auto politeRaiseFirst = 500ms;
constexpr auto politeRaiseAgain = 1500ms;
// Once the application itself has quit, what it started is ending on its own, which a busy
// machine can draw out: it is not reported as a program asking to save.
constexpr auto leftoverEndWait = std::chrono::milliseconds(leftoverStopWaitSeconds * 1000);
constexpr auto killWait = 2000ms;
// A forced stop kills again what the clone started while it was being killed.
constexpr int killRounds = 3;
constexpr auto pollInterval = 25ms;
// How many lines of standard error an early end is reported with.
constexpr qsizetype reportedLines = 3;
// How long a launcher that said why it could not start is given to end before the failure is
// reported, so that nothing reads it as the running clone afterwards.
constexpr auto failedLauncherEndWait = 2000ms;
// A desktop entry is a few kilobytes.
constexpr qint64 desktopEntrySizeLimit = 1 << 20;

QString alreadyRunningMessage(const CloneInstance &clone, qint32 pid, bool focused, VantoLanguage language)
{
    const QString id = QString::number(pid);
    if (focused)
        return vantoText(clone.name + u" is already running (PID "_s + id + u") — focused its windows."_s,
                         clone.name + u" zaten çalışıyor (PID "_s + id + u") — pencereleri öne getirildi."_s,
                         language);
    return vantoText(clone.name + u" is already running (PID "_s + id + u") — none of its windows could be brought to the front."_s,
                     clone.name + u" zaten çalışıyor (PID "_s + id + u") — pencerelerinden hiçbiri öne getirilemedi."_s,
                     language);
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

// Whether the clone's program runs in a terminal: its source entry says Terminal=true or is a
// terminal emulator, and a process the program started directly began a session on a terminal
// of its own (the terminal's pseudo-terminal). Such a program is closed with its terminal, and
// nothing inside can be asked to save first. An editor with a terminal pane is not one.
bool runsInTerminal(const CloneInstance &clone, const CloneProcesses &processes)
{
    if (!Platform::DesktopApplications::isEntryPath(clone.sourceAppPath))
        return false;
    const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(clone.sourceAppPath, desktopEntrySizeLimit);
    const std::optional<Platform::DesktopEntryFile> entry = bytes ? Platform::DesktopEntryFile::parse(*bytes) : std::nullopt;
    if (!entry || !(entry->boolean(u"Terminal"_s) || entry->list(u"Categories"_s).contains(u"TerminalEmulator"_s)))
        return false;
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QList<qint32> programs = processes.applicationPIDs;
    return std::any_of(processes.descendantPIDs.cbegin(), processes.descendantPIDs.cend(), [&](qint32 pid) {
        const Platform::ProcessInfo *info = table.find(pid);
        return info && info->terminal != 0 && info->sessionID == pid && programs.contains(info->parentPID);
    });
}

// Waits for the processes asked to quit; the windows of one that stays up (its question about
// unsaved work, as a rule) are brought forward at once, and again once it has had time to ask.
bool waitForPoliteEnd(const QList<qint32> &pids)
{
    for (const auto raiseAfter : {politeRaiseFirst, politeRaiseAgain})
        if (waitUntilEnded(pids, raiseAfter))
            return true;
        else
            Platform::WindowFocus::activateWindowsOf(pids);
    return waitUntilEnded(pids, politeQuitWait - politeRaiseFirst - politeRaiseAgain);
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

// What the program wrote on its standard error, once the process that keeps it has written
// what it read: the line that says why it ended and the few after it.
QString linesOf(const QString &log, qint32 logWriterPID)
{
    if (log.isEmpty())
        return {};
    if (logWriterPID > 0)
        waitUntilEnded({logWriterPID}, 1000ms);
    const std::optional<QByteArray> bytes =
        Platform::readSmallRegularFile(log, Platform::ApplicationLauncher::standardErrorLogLimit);
    return whyItEnded(QString::fromUtf8(bytes.value_or(QByteArray())));
}

// The launcher's own words, when the launcher opened as `launcherPID` could not start the
// clone's program. Once it has ended (given a little while) the note goes; one still showing
// its words keeps it, so it is not taken for the running clone, and removes it itself.
std::optional<QString> launcherFailure(const CloneInstance &clone, const QString &runtimeRoot, qint32 launcherPID)
{
    const std::optional<LaunchFailureNote> note = readLaunchFailure(clone.id, runtimeRoot);
    if (!note || note->launcherPID != launcherPID)
        return std::nullopt;
    if (waitUntilEnded({launcherPID}, failedLauncherEndWait))
        removeLaunchFailure(clone.id, runtimeRoot);
    return note->message;
}

// The program the clone runs: its source entry's program, or its source bundle's executable,
// as the file it is (links resolved); empty when it cannot be told.
QString programOf(const CloneInstance &clone)
{
    QString program;
    if (Platform::DesktopApplications::isEntryPath(clone.sourceAppPath)) {
        if (const auto entry = Platform::DesktopApplications::read(clone.sourceAppPath))
            program = Platform::DesktopApplications::realProgram(entry->program);
    } else if (const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(clone.sourceAppPath)) {
        program = bundle->executablePath();
    }
    return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}

// Where a start that ended at once without a word went: a running instance of the clone's
// program that shows a window and is not this clone's (another clone's, or one started outside
// Parvel), which such a program hands what it was opened with. Says which, or nothing.
std::optional<QString> handedOverTo(const CloneInstance &clone, VantoLanguage language)
{
    const QString program = programOf(clone);
    if (program.isEmpty())
        return std::nullopt;
    const Platform::ProcessTable table = Platform::ProcessTable::snapshot();
    const QHash<qint32, QByteArray> identities = table.environmentValues(cloneIdentityVariable);
    const QHash<qint32, QByteArray> names = table.environmentValues(cloneNameVariable);
    const QString name = QFileInfo(program).fileName();
    for (const Platform::ProcessInfo &info : table.processes()) {
        if (info.userID != Platform::currentUserID() || Json::parseUuid(QString::fromLatin1(identities.value(info.pid))) == clone.id ||
            QFileInfo(Platform::processExecutable(info.pid)).canonicalFilePath() != program ||
            Platform::WindowFocus::windowCountOf({info.pid}) == 0)
            continue;
        const QString pid = QString::number(info.pid);
        const QString other = QString::fromLocal8Bit(names.value(info.pid));
        if (identities.contains(info.pid) && !other.isEmpty())
            return vantoText(clone.name + u" handed itself over to the clone "_s + other + u" (PID "_s + pid +
                                 u"), which runs the same program: it opened there instead of as an instance of its own."_s,
                             clone.name + u" kendisini aynı programı çalıştıran "_s + other + u" klonuna devretti (PID "_s + pid +
                                 u"): kendi örneği olarak değil, orada açıldı."_s,
                             language);
        return vantoText(clone.name + u" handed itself over to "_s + name + u", already running outside Parvel (PID "_s + pid +
                             u"): it opened there instead of as an instance of its own."_s,
                         clone.name + u" kendisini Parvel dışında zaten çalışan "_s + name + u" programına devretti (PID "_s + pid +
                             u"): kendi örneği olarak değil, orada açıldı."_s,
                         language);
    }
    return std::nullopt;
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
                const Platform::ApplicationLauncher::OpenedInstance &opened, const QString &log, VantoLanguage language)
{
    // The log is kept only where records are.
    const bool recordsKept = !log.isEmpty();
    const QDeadlineTimer deadline(clone.kind == CloneKind::webApp && recordsKept ? webAppLaunchWatch : launchWatch);
    std::optional<QDeadlineTimer> settled;
    for (;;) {
        if (const std::optional<QString> failure = launcherFailure(clone, runtimeRoot, opened.pid))
            throw LaunchFailed(*failure);
        if (hasStarted(clone, runtimeRoot, recordsKept)) {
            if (!settled)
                settled = QDeadlineTimer(launchSettle);
            if (settled->hasExpired())
                return;
        } else {
            settled.reset();
            if (!isProcessAlive(opened.pid)) {
                if (const std::optional<QString> failure = launcherFailure(clone, runtimeRoot, opened.pid))
                    throw LaunchFailed(*failure);
                const QString said = linesOf(log, opened.logWriterPID);
                if (said.isEmpty())
                    if (const std::optional<QString> handedOver = handedOverTo(clone, language))
                        throw LaunchFailed(*handedOver);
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

LaunchFailed::LaunchFailed(const QString &message) : std::runtime_error(message.toStdString()) {}

QString whyItEnded(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    if (lines.isEmpty())
        return {};
    // The words programs say why with, strongest first: a refusal, then what could not be
    // done, then any error. Earlier lines win within a kind: what follows is often its echo.
    static const QRegularExpression kinds[] = {
        QRegularExpression(u"not supposed to|must not|refus|not permitted|not allowed|permission denied|as root"_s,
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"cannot|can't|could not|couldn't|unable to|no such|not found|fatal|failed to"_s,
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"error"_s, QRegularExpression::CaseInsensitiveOption),
    };
    qsizetype cause = 0;
    for (const QRegularExpression &kind : kinds) {
        const auto found = std::find_if(lines.cbegin(), lines.cend(), [&kind](const QString &line) { return kind.match(line).hasMatch(); });
        if (found != lines.cend()) {
            cause = found - lines.cbegin();
            break;
        }
    }
    return lines.mid(cause, reportedLines).join(u'\n');
}

LaunchOutcome launchOrFocus(const CloneInstance &clone, VantoLanguage language, const QString &runtimeRoot)
{
    const CloneRuntimeStatus status = runtimeStatus(clone, runtimeRoot);
    if (status.isRunning) {
        const bool focused = Platform::WindowFocus::activateWindowsOf(cloneProcesses(clone, runtimeRoot).all()) > 0;
        return {true, alreadyRunningMessage(clone, status.primaryPID().value_or(0), focused, language)};
    }
    const QString path = clone.shortcutBundlePath;
    if (!QFileInfo::exists(path))
        throw ParvelError::bundleCreationFailed(
            vantoText(u"Shortcut bundle missing at "_s + path + u". Click Rebuild Shortcut."_s,
                      u"Kısayol paketi bulunamadı ("_s + path + u"). 'Kısayolu Yeniden Oluştur'a tıklayın."_s,
                      language));
    // The launcher starts the source application later, out of sight: opening the shortcut of
    // an app clone whose source has gone would be reported as a launch that never happens.
    if (clone.kind == CloneKind::appInstance && !clone.sourceAppPath.isEmpty() &&
        !QFileInfo::exists(Platform::standardizedPath(clone.sourceAppPath)))
        throw ParvelError::targetAppNotFound(clone.sourceAppPath);
    // The start of what the clone says on its standard error, kept where only this user can
    // read it; without such a folder it goes nowhere.
    const QString log = Platform::makePrivateFolder(runtimeRoot).isPrivate ? ParvelPaths::launchLogFile(clone.id, runtimeRoot)
                                                                           : QString();
    // The launcher leaves its failure to this caller to report, and shows no alert of its own.
    // An earlier launcher's note names another process: it stays while that one shows it.
    const Platform::ApplicationLauncher::OpenedInstance opened = Platform::ApplicationLauncher::openAsNewInstance(
        path, {}, {{QString::fromLatin1(launchWatchedVariable), u"1"_s}}, log);
    watchStart(clone, runtimeRoot, opened, log, language);
    // The program that was started has ended and left the clone running in processes it
    // started (a server it handed itself to): its record is gone, its key still carried.
    if (!log.isEmpty() && clone.kind == CloneKind::appInstance && !isProcessAlive(opened.pid) &&
        !QFileInfo::exists(ParvelPaths::runtimeFile(clone.id, runtimeRoot)) && runtimeStatus(clone, runtimeRoot).isRunning)
        return {false, vantoText(clone.name + u" started (in the background) with isolated profile."_s,
                                 clone.name + u" izole profil ile başlatıldı (arka planda)."_s, language)};
    return {false, vantoText(u"Launched "_s + clone.name + u" with isolated profile."_s,
                             clone.name + u" izole profil ile başlatıldı."_s, language)};
}

StopOutcome stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot)
{
    CloneProcesses processes = cloneProcesses(clone, runtimeRoot);
    StopOutcome outcome;
    if (processes.isEmpty())
        return outcome;
    if (!force) {
        if (runsInTerminal(clone, processes)) {
            outcome.inTerminal = outcome.stillRunning = true;
            return outcome;
        }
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
        if (!waitForPoliteEnd(processes.all()) && applicationHasEnded(processes))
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

QString inTerminalMessage(const QString &cloneName, VantoLanguage language)
{
    return vantoText(cloneName + u" runs in a terminal and cannot be asked to save; Force Stop closes the terminal."_s,
                     cloneName + u" bir terminalde çalışıyor ve kaydetmesi istenemez; Zorla Durdur terminali kapatır."_s,
                     language);
}

QString StopOutcome::stillRunningText(const QString &cloneName, VantoLanguage language) const
{
    return inTerminal ? inTerminalMessage(cloneName, language) : stillRunningMessage(cloneName, language);
}

CloneStillRunning::CloneStillRunning(const QString &message) : std::runtime_error(message.toStdString()) {}

void stopBeforeTouchingFiles(const CloneInstance &clone, VantoLanguage language, const QString &runtimeRoot)
{
    if (const StopOutcome outcome = stopClone(clone, false, runtimeRoot); outcome.stillRunning)
        throw CloneStillRunning(outcome.stillRunningText(clone.name, language));
}

} // namespace CloneProcessCoordinator
