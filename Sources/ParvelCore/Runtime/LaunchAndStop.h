#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelPaths.h"

#include <QString>

// Starting and ending an app clone from outside: through its shortcut bundle, whose launcher
// does the rest, and through the processes that are the clone's.
namespace CloneProcessCoordinator {

struct LaunchOutcome {
    bool alreadyRunning = false;
    // In the current interface language.
    QString message;
};

// Brings a running clone's windows to the front; a clone that runs is never started a second
// time. Otherwise opens its shortcut bundle as a new instance and waits until the clone runs:
// two seconds at most, a web app until its launcher has brought the web engine up (its
// record), fifteen at most. Throws ParvelError::bundleCreationFailed when the shortcut is missing,
// ParvelError::targetAppNotFound when an app clone's source application is gone, and
// Platform::ApplicationLaunchError when it cannot be opened or ends right after it started;
// then the error carries the last lines the program wrote on its standard error, whose start
// is kept in the runtime folder.
LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

struct StopOutcome {
    // A quit request or signal reached at least one of the clone's processes.
    bool stopped = false;
    // Why one of its processes could not be signalled; empty when none failed.
    QString failure;
};

// Ends the clone the way a desktop ends an application: a resident launcher is asked to quit
// (SIGTERM) and ends its application itself, and the application's windows are asked to close
// (WM_DELETE_WINDOW); where no window can be asked, the application gets SIGTERM at once.
// Whatever still runs a few seconds later gets SIGTERM, then SIGKILL, and the record goes.
// Forced: SIGKILL at once, and the record goes. Only processes that are still the clone's are
// signalled. Returns once they have ended, after ten seconds or so at most.
StopOutcome stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

} // namespace CloneProcessCoordinator
