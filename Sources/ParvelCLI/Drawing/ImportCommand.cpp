#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/WorkInProgress.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonArray>

// Import creates a clone, and so draws its icon: it runs in the drawing program, apart from export.
namespace ParvelCLI {

void runImport(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const std::optional<QString> archive = positionalArg(args);
    if (!archive)
        fail(QStringLiteral("Usage: parvel-cli import <Archive.zip> [--no-dock] [--keep-environment] [--json]"));

    ParvelStore store = openStore();
    const ParvelSettings settings = store.loadSettings();
    const bool addToDock = !hasFlag(QStringLiteral("--no-dock"), args) && settings.defaultAddToDock;
    const QString outputDirectory = flagValue(QStringLiteral("--output"), args).value_or(settings.defaultOutputDirectoryPath);

    // An archive comes from elsewhere: what would run code in the application before its own
    // stays out unless asked for, and what comes in is named.
    const bool keepEnvironment = hasFlag(QStringLiteral("--keep-environment"), args);
    QStringList dropped;
    // A clone whose name is taken comes in under the next free one, as in the studio.
    QStringList names;
    for (const CloneInstance &existing : store.readCloneList().items)
        names.append(existing.name);
    const CloneInstance clone = CloneArchiveService::importClone(
        QFileInfo(*archive).absoluteFilePath(), outputDirectory, store.profilesDirectory(), store.runtimeDirectory(),
        store.thumbnailsDirectory(), true, addToDock, std::nullopt, {}, storedShortcutPaths(store), keepEnvironment,
        &dropped, names);
    // Until the store holds it, what the import made is taken back when the run fails.
    auto discard = qScopeGuard([&clone] { CloneBundleBuilder::discardUnstored(clone); });
    store.updateClones([&clone](QList<CloneInstance> &clones) { clones.prepend(clone); });
    discard.dismiss();
    WorkInProgress::releaseClone(clone.id);
    if (addToDock)
        pinNewShortcuts({clone.shortcutBundlePath}, false);
    postDataChanged();

    // What the clone will run, before it first does: the archive chose the application and
    // the arguments.
    const CloneArchiveService::LaunchSummary launch = CloneArchiveService::launchSummaryOf(clone);
    const QString report = QStringLiteral("Imported ") + clone.name + QStringLiteral(" → ") + clone.shortcutBundlePath;
    if (json) {
        QJsonObject payload{{QStringLiteral("summary"), report}, {QStringLiteral("clone"), clone.toJson()}};
        if (!launch.program.isEmpty())
            payload.insert(QStringLiteral("program"), launch.program);
        const std::pair<const char *, QStringList> said[] = {{"keptEnvironment", launch.environment},
                                                             {"droppedEnvironment", dropped},
                                                             {"launchArguments", clone.customArguments}};
        for (const auto &[key, names] : said)
            if (!names.isEmpty())
                payload.insert(QLatin1String(key), QJsonArray::fromStringList(names));
        printJSON(payload);
        return;
    }
    printLine(report);
    printLine(QStringLiteral("Source application: ") + launch.application + QStringLiteral(" (") + launch.source +
              QStringLiteral(")"));
    printLine(QStringLiteral("Program: ") +
              (clone.kind == CloneKind::webApp ? QStringLiteral("web app window") : launch.program));
    printLine(QStringLiteral("Launch arguments: ") +
              (launch.arguments.isEmpty() ? QStringLiteral("none") : launch.arguments));
    if (!launch.environment.isEmpty())
        printLine(QStringLiteral("Environment kept: ") + launch.environment.join(QStringLiteral(", ")));
    if (!dropped.isEmpty())
        printLine(QStringLiteral("Loader variables dropped: ") + dropped.join(QStringLiteral(", ")) +
                  QStringLiteral(" (--keep-environment keeps them)"));
}

} // namespace ParvelCLI
