#pragma once

#include "Platform/Processes/Processes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// A process of this user that runs an application bundle's executable.
struct RunningApplication {
    qint32 pid = 0;
    QString bundlePath;
    // Empty when the bundle names none.
    QString bundleIdentifier;
    // The bundle's display name (Bundle::displayName).
    QString name;
    std::optional<QDateTime> launchDate;
};

// The running applications of this user. A process belongs to the bundle X when its
// executable lies in "X.app/Contents/MacOS/", or when it is an interpreter running a script
// that lies there.
namespace RunningApplications {

// In ascending process identifier order.
QList<RunningApplication> all(const ProcessTable &table);
// The same without a table: reads no more of a process than deciding whether it is one needs
// (for callers that only ask which applications run).
QList<RunningApplication> all();
// Brings the application's windows to the front; false when none came forward.
bool activate(const RunningApplication &application);

} // namespace RunningApplications
} // namespace Platform
