#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/ChildProcess.h"
#include "Platform/Formats/Json.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ParvelCLI {
namespace {

// A clone read with a new id (its own repeated another's, or it had none) still names the
// shortcut it shared: that would start the other clone. Its own is built first, by the
// drawing program's rebuild (a shortcut carries a composed icon), which stores its path.
CloneInstance withOwnShortcut(const CloneInstance &clone, const ParvelStore &store)
{
    if (!CloneBundleBuilder::shortcutIsAnothers(clone))
        return clone;
    const QString id = Json::formatUuid(clone.id);
    const QString program = QFileInfo(Platform::Bundle::executablePathOfProcess())
                                .absoluteDir()
                                .filePath(QLatin1String(graphicsProgramName));
    QByteArray said;
    int status = -1;
    try {
        Platform::ChildProcess rebuild(program, {u"rebuild"_s, id}, {});
        while (!rebuild.outputClosed())
            rebuild.readOutput(1000, [&said](Platform::ChildProcess::Stream stream, QByteArrayView bytes) {
                if (stream == Platform::ChildProcess::Stream::error)
                    said += bytes;
            });
        status = rebuild.reap();
    } catch (const Platform::ChildStartError &error) {
        said = QFile::encodeName(error.subject());
    }
    if (status != 0) {
        // Its error line, without the notes before it.
        const QString error = QString::fromUtf8(said).trimmed().section(u"Error: "_s, -1);
        fail(u"%1 names the shortcut of another clone, and one of its own could not be built: %2"_s.arg(clone.name, error));
    }
    const std::optional<CloneInstance> rebuilt = store.findClone(id);
    if (!rebuilt)
        fail(ParvelError::cloneNotFound(id).localizedDescription());
    printNote(u"%1 named the shortcut of another clone; it now has its own at %2."_s.arg(clone.name,
                                                                                        rebuilt->shortcutBundlePath));
    return *rebuilt;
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
    const CloneInstance clone =
        withOwnShortcut(requireClone(args, u"Usage: parvel-cli launch <id-or-name> [--json]"_s, store), store);
    CloneProcessCoordinator::LaunchOutcome outcome;
    try {
        outcome = CloneProcessCoordinator::launchOrFocus(clone);
    } catch (const ParvelError &error) {
        fail(error.localizedDescription());
    } catch (const Platform::ApplicationLaunchError &error) {
        fail(error.message());
    }
    if (json)
        printJSON(LaunchPayload{outcome.message, outcome.alreadyRunning, clone.name}.toJson());
    else
        printLine(outcome.message);
}

void runStop(const QStringList &args)
{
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
    const CloneInstance clone = requireClone(args, u"Usage: parvel-cli stop <id-or-name> [--force] [--json]"_s, store);
    const CloneProcessCoordinator::StopOutcome outcome = CloneProcessCoordinator::stopClone(clone, force);
    if (!outcome.failure.isEmpty() && !outcome.stopped)
        fail(outcome.failure);
    // "Stopped" only once none of its processes runs.
    const QString text = outcome.stillRunning
                             ? (force ? clone.name + u" could not be ended: "_s + (outcome.failure.isEmpty() ? u"a process of it is still running"_s : outcome.failure)
                                      : CloneProcessCoordinator::stillRunningMessage(clone.name, VantoLanguage::current()))
                             : outcome.stopped ? u"Stopped "_s + clone.name : clone.name + u" was not running"_s;
    if (json)
        printJSON(StopPayload{text, outcome.stopped && !outcome.stillRunning, outcome.stillRunning}.toJson());
    else
        printLine(text);
    if (outcome.stillRunning)
        throw CommandStatus{stillRunningStatus};
}

} // namespace ParvelCLI
