#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"

#include <QList>
#include <QString>
#include <QUuid>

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

// Creates a missing runtime folder with permissions 0700, writes the record as compact JSON
// atomically and announces the change, also when the write failed. Never fails.
void writeRuntimeRecord(const CloneRuntimeRecord &record, const QString &runtimeRoot);
// Deletes the clone's record and announces the change, also when there was none. Never fails.
void removeRuntimeRecord(const QUuid &cloneID, const QString &runtimeRoot);

// Running when the record's launcher or child is alive, else when an application with the
// clone's shortcut bundle identifier runs; otherwise stopped. A record whose processes are all
// gone is deleted; one that cannot be read is left alone. Never fails.
CloneRuntimeStatus runtimeStatus(const CloneInstance &clone, const QString &runtimeRoot);
// The statuses of many clones, in their order, from one look at the process table.
QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot);

bool isProcessAlive(qint32 pid);
// Memory and number of the processes in the tree under `rootPID`, walked breadth first; at
// most 128 processes are visited and 64 children read per process.
ProcessTreeStats processTreeStats(qint32 rootPID);
// The resident set of one process; 0 when it is gone or the identifier is below 1.
quint64 residentMemoryBytes(qint32 pid);

} // namespace CloneProcessCoordinator
