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

// A launch that did not bring the clone up, told whole: the launcher's own words when it could
// not start the program (a missing folder, program or library).
class LaunchFailed : public std::runtime_error {
public:
    explicit LaunchFailed(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Brings a running clone's windows to the front; a clone that runs is never started a second
// time. Otherwise opens its shortcut bundle as a new instance and waits until the clone runs:
// two seconds at most, a web app until its launcher has brought the web engine up (its
// record), fifteen at most. Throws ParvelError::bundleCreationFailed when the shortcut is missing,
// ParvelError::targetAppNotFound when an app clone's source application is gone, LaunchFailed
// when its launcher said why it could not start the program, and
// Platform::ApplicationLaunchError when it cannot be opened or ends right after it started;
// then the error carries what the program said on its standard error (whyItEnded), whose start
// is kept in the runtime folder. Its messages are in the language given.
LaunchOutcome launchOrFocus(const CloneInstance &clone, VantoLanguage language,
                            const QString &runtimeRoot = ParvelPaths::runtimeRoot());

// From what a program wrote before it ended, the line that says why (a refusal, then what could
// not be done, then any error; else the first) and the two after it.
QString whyItEnded(const QString &output);

// How long an unforced stop waits for the clone to quit, and then, once its program has quit,
// for what the program started to end on its own.
inline constexpr int politeStopWaitSeconds = 10;
inline constexpr int leftoverStopWaitSeconds = 10;

struct StopOutcome {
    // A quit request or signal reached at least one of the clone's processes.
    bool stopped = false;
    // After the stop, a process of the clone still runs: asked to quit, it has not (it may be
    // asking its user to save), or it could not be ended.
    bool stillRunning = false;
    // Unforced, and the clone's program is a terminal running something: nothing inside it can
    // be asked to save, so nothing was asked; the clone runs on.
    bool inTerminal = false;
    // Why one of its processes could not be signalled; empty when none failed.
    QString failure;

    // What an unforced stop that left the clone running says, in the language given.
    QString stillRunningText(const QString &cloneName, VantoLanguage language) const;
};

// Ends the clone the way a desktop ends an application: a resident launcher is asked to quit
// (SIGTERM) and ends its application itself, and the application's windows are asked to close
// (WM_DELETE_WINDOW); where no window can be asked, the processes that began the application
// get SIGTERM. A program that stays up has its windows brought forward (its question about
// unsaved work) at once. The stop waits politeStopWaitSeconds at most for the clone to end,
// then leftoverStopWaitSeconds more for what its program left running once the program itself
// has ended, and says whether one still runs, but never ends one harder: a program that stays
// up to ask about unsaved work keeps it. A terminal running the clone's program (the clone of a
// terminal emulator, or of an entry with Terminal=true, with a command running on the
// terminal's own pseudo-terminal) is not closed at all (inTerminal): closing it would end what
// runs inside unasked.
// Forced: SIGKILL to every process of the clone at once, and the record goes once none is
// left. Only processes that are the clone's are signalled.
StopOutcome stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot = ParvelPaths::runtimeRoot());

// What a stop that left the clone running says, in the language given.
QString stillRunningMessage(const QString &cloneName, VantoLanguage language);
// What an unforced stop of a clone that runs in a terminal says.
QString inTerminalMessage(const QString &cloneName, VantoLanguage language);

// Work that needs the clone stopped (removing it, erasing its data) refuses with this when the
// clone, asked to quit, still runs: nothing of its files is touched. Its text is the stop's
// (StopOutcome::stillRunningText) in the language the caller gives.
class CloneStillRunning : public std::runtime_error {
public:
    explicit CloneStillRunning(const QString &message);
};
// Asks a running clone to quit (never forced) and throws CloneStillRunning when it still runs.
void stopBeforeTouchingFiles(const CloneInstance &clone, VantoLanguage language,
                             const QString &runtimeRoot = ParvelPaths::runtimeRoot());

} // namespace CloneProcessCoordinator
