#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneArchiveService.h"

#include <QFileInfo>

// Import creates a clone, and so draws its icon: it runs in the drawing program, apart from export.
namespace ParvelCLI {

void runImport(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const std::optional<QString> archive = positionalArg(args);
    if (!archive)
        fail(QStringLiteral("Usage: parvel import <Archive.zip> [--no-dock] [--json]"));

    ParvelStore store = openStore();
    const ParvelSettings settings = store.loadSettings();
    const bool addToDock = !hasFlag(QStringLiteral("--no-dock"), args) && settings.defaultAddToDock;
    const QString outputDirectory = flagValue(QStringLiteral("--output"), args).value_or(settings.defaultOutputDirectoryPath);

    const CloneInstance clone = CloneArchiveService::importClone(
        QFileInfo(*archive).absoluteFilePath(), outputDirectory, store.profilesDirectory(), store.runtimeDirectory(),
        store.thumbnailsDirectory(), true, addToDock, std::nullopt, {}, storedShortcutPaths(store));
    if (addToDock)
        pinNewShortcuts({clone.shortcutBundlePath});

    store.updateClones([&clone](QList<CloneInstance> &clones) { clones.prepend(clone); });
    postDataChanged();

    const QString report = QStringLiteral("Imported ") + clone.name + QStringLiteral(" → ") + clone.shortcutBundlePath;
    if (json) {
        printJSON(QJsonObject{{QStringLiteral("summary"), report}, {QStringLiteral("clone"), clone.toJson()}});
        return;
    }
    printLine(report);
}

} // namespace ParvelCLI
