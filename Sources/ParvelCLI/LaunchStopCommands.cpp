/*
 * Launches or focuses a clone, or stops one, and reports the outcome as one line of text or a JSON
 * object. Both commands open the store, find the clone from the arguments and hand the work to
 * CloneProcessCoordinator. Launching first checks the shortcut and may go on with a rebuilt record
 * instead of the one found. Stopping reports first and then ends with its own status if a process
 * remains.
 */
#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

namespace ParvelCLI {
namespace {

// A clone whose shortcut would not start it as its record stands gets it built again first.
CloneInstance withOwnShortcut(const CloneInstance &clone, const ParvelStore &store)
{
    const std::optional<QString> mismatch = shortcutMismatch(clone);
    if (!mismatch)
        return clone;
    // Callers must go on with the returned record: the rebuilt bundle's path may differ from the
    // one in clone.
    const CloneInstance rebuilt = rebuildInDrawingProgram(clone, store);
    printNote(u"%1; it was built again at %2."_s.arg(*mismatch, rebuilt.shortcutBundlePath));
    return rebuilt;
}

} // namespace

void runLaunch(const QStringList &args)
{
    struct LaunchPayload {
        QString summary;
        bool alreadyRunning = false;
        QString cloneName;

        QJsonObject toJson() const
        {
            return Json::Writer()
                .set(u"summary"_s, summary)
                .set(u"alreadyRunning"_s, alreadyRunning)
                .set(u"cloneName"_s, cloneName)
                .object();
        }
    };

    const bool json = hasFlag(u"--json"_s, args);
    const ParvelStore store = openStore();
    const CloneInstance found = requireClone(args, usage("launch"_L1), store);
    adoptOrphanedProfile(found, store);
    const CloneInstance clone = withOwnShortcut(found, store);
    CloneProcessCoordinator::LaunchOutcome outcome;
    // Other exception types pass through to the caller. The handlers rely on fail not returning,
    // or the still default outcome would be reported as a launch.
    try {
        outcome = CloneProcessCoordinator::launchOrFocus(clone, VantoLanguage::current());
    } catch (const ParvelError &error) {
        fail(error.localizedDescription(VantoLanguage::current()));
    } catch (const Platform::ApplicationLaunchError &error) {
        fail(error.message());
    } catch (const CloneProcessCoordinator::LaunchFailed &error) {
        fail(error.message());
    }
    if (json)
        printJSON(LaunchPayload{outcome.message, outcome.alreadyRunning, clone.name}.toJson());
    else
        printLine(outcome.message);
}

void runStop(const QStringList &args)
{
    // Filled by position below: the two flags are both bool, so swapping them would compile and
    // report the opposite.
    struct StopPayload {
        QString summary;
        bool stopped = false;
        bool stillRunning = false;

        QJsonObject toJson() const
        {
            return Json::Writer()
                .set(u"summary"_s, summary)
                .set(u"stopped"_s, stopped)
                .set(u"stillRunning"_s, stillRunning)
                .object();
        }
    };

    const bool json = hasFlag(u"--json"_s, args);
    const bool force = hasFlag(u"--force"_s, args);
    const ParvelStore store = openStore();
    const CloneInstance clone = requireClone(args, usage("stop"_L1), store);
    const CloneProcessCoordinator::StopOutcome outcome = CloneProcessCoordinator::stopClone(clone, force);
    // A failure ends the command here only if nothing was stopped. Otherwise it goes on, and under
    // --force the failure's text serves as the reason when a process still runs.
    if (!outcome.failure.isEmpty() && !outcome.stopped)
        fail(outcome.failure);
    // "Stopped" only once none of its processes runs.
    const QString text = outcome.stillRunning
                             ? (force ? clone.name + u" could not be ended: "_s + (outcome.failure.isEmpty() ? u"a process of it is still running"_s : outcome.failure)
                                      : outcome.stillRunningText(clone.name, VantoLanguage::current()))
                             : outcome.stopped ? u"Stopped "_s + clone.name
                                               : vantoText(clone.name + u" was not running"_s, clone.name + u" çalışmıyordu"_s);
    // An outcome with both flags set is reported as stopped false and stillRunning true.
    if (json)
        printJSON(StopPayload{text, outcome.stopped && !outcome.stillRunning, outcome.stillRunning}.toJson());
    else
        printLine(text);
    // Thrown after the report is printed, so a calling script gets both the text and the status.
    if (outcome.stillRunning)
        throw CommandStatus{stillRunningStatus};
}

} // namespace ParvelCLI
