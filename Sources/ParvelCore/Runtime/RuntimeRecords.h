#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/RunningApplications.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// Runtime records of running clones and the live status computed from them and from the
// processes they name. Records are used only in a runtime folder private to this user
// (owned by the user, permissions 0700, not a symbolic link): anywhere else another user
// could have planted them, so they count as absent and nothing is written there.
namespace CloneProcessCoordinator {

struct ProcessTreeStats {
    quint64 memoryBytes = 0;
    qint64 processCount = 0;
    bool operator==(const ProcessTreeStats &) const = default;
};

// The running processes of one clone.
struct CloneProcesses {
    // A resident launcher apart from the application, which ends it when asked to quit.
    std::optional<qint32> launcherPID;
    // The application's processes that none of the clone's other processes started (the
    // launcher too when it became or hosts the application): the ones asked to quit.
    QList<qint32> applicationPIDs;
    // Everything those started, down the process tree and in their sessions.
    QList<qint32> descendantPIDs;

    QList<qint32> all() const;
    bool isEmpty() const { return !launcherPID && applicationPIDs.isEmpty() && descendantPIDs.isEmpty(); }
};

// What a process carries in its environment of the clone that started it: the identity (a
// null id where the value is no clone's) and the clone's key (empty when it carries none).
struct ProcessIdentity {
    QUuid id;
    QByteArray key;
};

// This user's processes as the statuses of clones are computed against: the process table,
// the identity each process carries in its environment and the running applications. Each
// part is read when first needed, or all at once by lookAtProcesses().
struct ProcessLook {
    std::optional<Platform::ProcessTable> table;
    std::optional<QHash<qint32, ProcessIdentity>> identities;
    std::optional<QList<Platform::RunningApplication>> applications;
};
// Every part read now: a look that can be taken on another thread while the clones are read.
ProcessLook lookAtProcesses();

// Creates a missing runtime folder with permissions 0700, writes the record as compact JSON
// atomically and announces the change, also when the write failed. Never fails.
void writeRuntimeRecord(const CloneRuntimeRecord &record, const QString &runtimeRoot);
// The record with the start marks of the processes it names filled in where it has none
// (Platform::processStartMark): an identifier given to another process later never names that one.
CloneRuntimeRecord withStartMarks(CloneRuntimeRecord record);
// writeRuntimeRecord of the record withStartMarks, unless the clone's record names another process (launcher or
// application) that still runs as recorded: a second start of a running clone never takes
// its record over. True when the record was written.
bool claimRuntimeRecord(const CloneRuntimeRecord &record, const QString &runtimeRoot);
// Deletes the clone's record and announces the change, also when there was none. Never fails.
void removeRuntimeRecord(const QUuid &cloneID, const QString &runtimeRoot);
// removeRuntimeRecord, and the key and locks the clone's launches left beside it: for a clone that
// is gone, whose files would otherwise stay in the folder every status look lists.
void removeRuntimeFiles(const QUuid &cloneID, const QString &runtimeRoot);

// Whether the process is still the one a record names: alive, this user's, and with the start
// mark the record keeps for it (Platform::processStartMark). A record without one (written
// before marks were kept) is taken by its date: the process started no later than the record,
// give or take the rounding of the clocks; a record dated in the future proves nothing.
bool isRecordedProcess(qint32 pid, const QDateTime &startedAt, const std::optional<QString> &startMark = std::nullopt);

// A clone's key: random text in the runtime folder, made by the clone's first launch and kept
// while the folder lasts. Its launcher puts it into the environment of everything it starts
// (cloneKeyVariable), never into its own as the system shows it, so a process carrying both
// the clone's identity and its key came from one of the clone's launches, whatever became of
// its parent or its command line. Nothing when there is none or the folder is not this user's
// alone.
std::optional<QByteArray> readCloneKey(const QUuid &cloneID, const QString &runtimeRoot);
// The key, made when there is none (of two launches making it at once, one wins and both read
// it). Empty when the runtime folder cannot be used.
QByteArray makeCloneKey(const QUuid &cloneID, const QString &runtimeRoot);

// Launches of one clone, one at a time: held (a lock file in the runtime folder) while a
// launcher decides whether the clone runs and, when it does not, starts it and records it. The
// system lets it go when its holder ends. Without a private runtime folder nothing is held.
class LaunchGate {
public:
    LaunchGate(const QUuid &cloneID, const QString &runtimeRoot);
    ~LaunchGate();
    LaunchGate(const LaunchGate &) = delete;
    LaunchGate &operator=(const LaunchGate &) = delete;

private:
    std::unique_ptr<Platform::FileLock> m_lock;
};

// A clone's processes are the ones its launcher started: the processes its record names that
// are still the recorded ones and show they are the clone's (they carry its identity, run
// from its shortcut, or name its profile folder on their command line), the applications
// running from its shortcut, the processes that carry both its identity and its key (a
// server the application left running in the background, a second start with documents), and
// everything these started (their descendants, and the members of the sessions they began)
// except what carries another identity: a clone launched from inside this one is that clone's.
// Carrying the identity alone, or running the same source application, makes no process a
// clone's, and a session counts only while the process that began it is one of these.
//
// Running when the clone has such processes; otherwise stopped. A record whose processes are
// gone (or whose identifiers now name other processes) is deleted; one that cannot be read is
// left alone. Never fails.
CloneRuntimeStatus runtimeStatus(const CloneInstance &clone, const QString &runtimeRoot);
// The statuses of many clones, in their order, from one look at the processes (`processes`
// when it was taken beforehand).
QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot,
                                          ProcessLook processes = {});
// The clones that may run, told from the runtime folder and the processes alone: a clone runs
// only when it has a record there, a process carries its identity, or an application runs whose
// bundle identifier is its shortcut's. `processes` as lookAtProcesses takes it.
struct MayRun {
    QSet<QUuid> ids;
    QSet<QString> shortcutBundleIdentifiers;
    bool takes(const CloneInstance &clone) const;
};
MayRun whoMayRun(const QString &runtimeRoot, const ProcessLook &processes);
// Every running process of the clone, found the same way; never the calling process.
CloneProcesses cloneProcesses(const CloneInstance &clone, const QString &runtimeRoot);

bool isProcessAlive(qint32 pid);
// Memory and number of the processes in the tree under `rootPID`, walked breadth first; at
// most 128 processes are visited and 64 children read per process.
ProcessTreeStats processTreeStats(qint32 rootPID);
// The resident set of one process; 0 when it is gone or the identifier is below 1.
quint64 residentMemoryBytes(qint32 pid);

} // namespace CloneProcessCoordinator
