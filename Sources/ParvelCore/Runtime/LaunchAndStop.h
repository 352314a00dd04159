#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <stdexcept>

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
    // After the stop, a process of the clone still runs: asked to quit, it has not (it may be
    // asking its user to save), or it could not be ended.
    bool stillRunning = false;
    // Why one of its processes could not be signalled; empty when none failed.
    QString failure;
};

// Ends the clone the way a desktop ends an application: a resident launcher is asked to quit
// (SIGTERM) and ends its application itself, and the application's windows are asked to close
// (WM_DELETE_WINDOW); where no window can be asked, the processes that began the application
// get SIGTERM. It then waits a few seconds at most for them to end and says whether one still
// runs, but never ends one harder: a program that stays up to ask about unsaved work keeps it.
// Forced: SIGKILL to every process of the clone at once, and the record goes once none is
// left. Only processes that are the clone's are signalled.
StopOutcome stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

// What a stop that left the clone running says, in the language given.
QString stillRunningMessage(const QString &cloneName, VantoLanguage language);

// Work that needs the clone stopped (removing it, erasing its data) refuses with this when the
// clone, asked to quit, still runs: nothing of its files is touched. Its text is
// stillRunningMessage's in the current language.
class CloneStillRunning : public std::runtime_error {
public:
    explicit CloneStillRunning(const QString &cloneName);
};
// Asks a running clone to quit (never forced) and throws CloneStillRunning when it still runs.
void stopBeforeTouchingFiles(const CloneInstance &clone, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

} // namespace CloneProcessCoordinator
