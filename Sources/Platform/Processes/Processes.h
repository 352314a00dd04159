#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

// Processes of this machine, read from /proc and probed with signals.
namespace Platform {

// The user this process runs as.
quint32 currentUserID();
// This process's identifier.
qint32 currentProcessID();
// The identifier of this process's parent as it stands: once the parent has ended, the process
// that took this one over (init or a subreaper).
qint32 parentProcessID();
// Runs the program in place of this process, with the argument vector as given (its first
// entry is the name the program sees for itself). Returns only when that fails.
void executeInPlace(const QString &program, char *const argv[]);

// Asks the system to send this process SIGTERM when the thread that started it ends: for a
// helper that must not outlive its parent, called in the child before it runs its program.
void endWithParent();

// Variables for a child that decodes and draws big pictures: the C library backs its large
// allocations with huge pages where the kernel hands them out on request, so the child takes
// a fraction of the page faults (costly in a virtual machine). Tunables already set are kept,
// a choice of huge pages or none among them too.
QMap<QString, QString> largePagesEnvironment();
// What signal 0 says of a process: it runs, it runs as another user (the signal was refused
// for lack of permission), or it is gone. A zombie (ended, not yet reaped) is gone.
enum class ProcessProbe { alive, notPermitted, gone };
ProcessProbe probeProcess(qint32 pid);
// A process identifier below 2 is never alive; otherwise the probe decides, another user's
// process counting as alive.
bool isProcessAlive(qint32 pid);
// Sends the signal; false when it could not be delivered, with the system's reason in
// `errorNumber` when given (ESRCH: the process is gone; EPERM: it may not be signalled).
bool sendSignal(qint32 pid, int signal, int *errorNumber = nullptr);
// Whether the process runs as this process's (real) user.
bool isOwnProcess(qint32 pid);
// When the process started, to the clock tick; nothing when it is gone.
std::optional<QDateTime> processStartTime(qint32 pid);
// Which process of which boot holds the identifier: this boot's identity and the clock tick at
// which the process started (/proc/PID/stat), as one text. Another process that later gets the
// identifier has another; nothing when it is gone.
std::optional<QString> processStartMark(qint32 pid);
// Its resident set; 0 when it is gone or the identifier is below 1.
quint64 processResidentBytes(qint32 pid);
// The file the process runs (/proc/PID/exe); empty when it is gone, not this user's to read,
// or runs a file that was deleted.
QString processExecutable(qint32 pid);
// The process's arguments as the kernel keeps them (at most 64 KiB), the program first; empty
// when it is gone or not this user's to read.
QList<QByteArray> processArguments(qint32 pid);
// This process's name as the system reports it, else its executable's file name.
QString currentProcessName();

// The identifiers of every process of the machine, ascending; no file of theirs is read.
QList<qint32> processIdentifiers();

// The processes of this user, this one left out, whose environment as they were started holds
// the entry ("NAME=value") whole, ascending. One read of each environment and nothing else of
// a process (no table): cheap enough to ask before every launch whether a value is carried.
QList<qint32> processesCarrying(QByteArrayView entry);

struct ProcessInfo {
    qint32 pid = 0;
    qint32 parentPID = 0;
    QDateTime startTime;
    // processStartMark's tick: exact, where startTime is rounded to the millisecond.
    quint64 startTicks = 0;
    quint64 residentBytes = 0;
    // The user the process runs as.
    quint32 userID = 0;
    // The session it belongs to: the identifier of the process that began it (setsid).
    qint32 sessionID = 0;
    // The device of its controlling terminal; 0 when it has none.
    qint32 terminal = 0;
};

// What the system says of one process (one read of /proc/PID/stat); nothing when it is gone.
std::optional<ProcessInfo> processInfo(qint32 pid);

// One look at every process: who started whom, when each started, how much memory each holds.
// Listing children needs the whole table on Linux, so callers that inspect many trees take one
// snapshot and share it.
class ProcessTable {
public:
    static ProcessTable snapshot();

    const ProcessInfo *find(qint32 pid) const;
    // Direct children, in ascending identifier order.
    QList<qint32> children(qint32 pid) const;
    const QList<ProcessInfo> &processes() const { return m_processes; }
    // The processes of this process's user that carry the environment variable, with its
    // value, as they were started (/proc/PID/environ); this process is left out.
    QHash<qint32, QByteArray> environmentValues(const QByteArray &name) const;
    // The same for several variables at once: of each process that carries at least one, the
    // values of those it carries, by name.
    QHash<qint32, QHash<QByteArray, QByteArray>> environmentValues(const QList<QByteArray> &names) const;

private:
    QList<ProcessInfo> m_processes;
    QHash<qint32, qsizetype> m_indexByPID;
    QHash<qint32, QList<qint32>> m_children;
};

} // namespace Platform
