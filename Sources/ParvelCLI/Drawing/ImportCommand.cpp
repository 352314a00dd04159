#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"
#include "ParvelCLI/ProgressLine.h"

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
        fail(usage(QLatin1StringView("import")));

    ParvelStore store = openStore();
    const ParvelSettings settings = store.loadSettings();
    const bool addToDock = !hasFlag(QStringLiteral("--no-dock"), args) && settings.defaultAddToDock;
    const QString outputDirectory = flagValue(QStringLiteral("--output"), args).value_or(settings.defaultOutputDirectoryPath);

    // An archive comes from elsewhere: what decides what the clone runs is read and named before
    // anything is made, and its arguments and environment come along only when asked for.
    const QString archivePath = QFileInfo(*archive).absoluteFilePath();
    const CloneArchiveService::LaunchSummary launch =
        CloneArchiveService::launchSummaryOf(CloneArchiveService::inspectArchive(archivePath));
    // A clone whose name is taken comes in under the next free one, as in the studio.
    QStringList names;
    for (const CloneInstance &existing : store.readCloneList().items)
        names.append(existing.name);
    CloneArchiveService::LaunchSettingsChoice choice;
    choice.keepArguments = hasFlag(QStringLiteral("--keep-arguments"), args);
    choice.keepEnvironment = hasFlag(QStringLiteral("--keep-environment"), args);
    const CloneInstance clone = [&] {
        ProgressLine progress(QStringLiteral("Importing"), json);
        return CloneArchiveService::importClone(archivePath, outputDirectory, store.profilesDirectory(),
                                                store.runtimeDirectory(), store.thumbnailsDirectory(), true, addToDock,
                                                std::nullopt, progress.progress(), storedShortcutPaths(store), choice, names);
    }();
    // Until the store holds it, what the import made is taken back when the run fails.
    auto discard = qScopeGuard([&clone] { CloneBundleBuilder::discardUnstored(clone); });
    store.updateClones([&clone](QList<CloneInstance> &clones) { clones.prepend(clone); });
    discard.dismiss();
    WorkInProgress::releaseClone(clone.id);
    if (addToDock)
        pinNewShortcuts({clone.shortcutBundlePath}, false);
    postDataChanged();

    const bool argumentsDropped = !launch.arguments.isEmpty() && !choice.keepArguments;
    const bool environmentDropped = !launch.environment.isEmpty() && !choice.keepEnvironment;
    QStringList notes;
    if (argumentsDropped)
        notes.append(QStringLiteral("Launch arguments dropped; --keep-arguments keeps them"));
    if (environmentDropped)
        notes.append(QStringLiteral("Environment dropped; --keep-environment keeps it"));
    if (launch.profileFileCount > 0)
        notes.append(CloneArchiveService::profileDataWarning(VantoLanguage::en));
    const QStringList lines = CloneArchiveService::launchSummaryLines(launch, VantoLanguage::en);
    const QString report = QStringLiteral("Imported ") + clone.name + QStringLiteral(" → ") + clone.shortcutBundlePath;
    if (json) {
        QStringList kept;
        QStringList dropped = launch.refusedVariables;
        for (const EnvVarEntry &entry : launch.environment)
            (choice.keepEnvironment ? kept : dropped).append(entry.key);
        QJsonObject payload{{QStringLiteral("summary"), report},
                            {QStringLiteral("clone"), clone.toJson()},
                            {QStringLiteral("archive"), QJsonArray::fromStringList(lines)},
                            {QStringLiteral("profileDataFiles"), launch.profileFileCount},
                            {QStringLiteral("profileDataBytes"), qint64(launch.profileBytes)}};
        if (!launch.program.isEmpty())
            payload.insert(QStringLiteral("program"), launch.program);
        const std::pair<const char *, QStringList> said[] = {{"keptEnvironment", kept},
                                                             {"droppedEnvironment", dropped},
                                                             {"launchArguments", clone.customArguments},
                                                             {"notes", notes}};
        for (const auto &[key, names] : said)
            if (!names.isEmpty())
                payload.insert(QLatin1String(key), QJsonArray::fromStringList(names));
        printJSON(payload);
        return;
    }
    printLine(report);
    for (const QString &line : lines + notes)
        printLine(line);
}

} // namespace ParvelCLI
