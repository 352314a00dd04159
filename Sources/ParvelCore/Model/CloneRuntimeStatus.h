#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <optional>

// The live state of one clone, computed from its runtime record and the running processes;
// never stored.
struct CloneRuntimeStatus {
    bool isRunning = false;
    std::optional<qint32> launcherPID;
    std::optional<qint32> childPID;
    std::optional<QDateTime> startedAt;
    qint64 restartCount = 0;
    // Of the process tree under the primary process.
    quint64 memoryBytes = 0;
    qint64 processCount = 0;

    // The child when there is one, else the launcher.
    std::optional<qint32> primaryPID() const { return childPID ? childPID : launcherPID; }
    static CloneRuntimeStatus stopped() { return {}; }

    bool operator==(const CloneRuntimeStatus &) const = default;
};
