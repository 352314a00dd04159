#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelPaths.h"

#include <QString>

// Starting and ending an app clone from outside: through its shortcut bundle, whose launcher
// does the rest, and through the processes its live status names.
namespace CloneProcessCoordinator {

struct LaunchOutcome {
    bool alreadyRunning = false;
    // In the current interface language.
    QString message;
};

// Brings a running clone's windows to the front, or opens its shortcut bundle as a new
// instance. Throws ParvelError::bundleCreationFailed when the shortcut is missing,
// ParvelError::targetAppNotFound when an app clone's source application is gone, and
// Platform::ApplicationLaunchError when it cannot be opened.
LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

// Asks the clone's processes to quit (SIGTERM), or kills them (SIGKILL) and removes the
// record when forced; does not wait for them to end. A recorded process is signalled only
// while it still is the one recorded: one that started after the record was written holds a
// reused identifier. True when at least one process was asked or signalled. Never fails.
bool stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

} // namespace CloneProcessCoordinator
