#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/SafeErase.h"

#include <QFileInfo>
#include <QHash>

#include <exception>

// The maintenance commands that build shortcut bundles, and so draw icons: they run in the
// drawing program, apart from the other maintenance commands.
namespace ParvelCLI {

void runRebuild(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool resetData = hasFlag(QStringLiteral("--reset-data"), args);
    ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, QStringLiteral("Usage: parvel rebuild <id-or-name> [--reset-data] [--json]"), store);

    if (resetData) {
        CloneProcessCoordinator::stopBeforeTouchingFiles(clone);
        CloneProcessCoordinator::safelyEraseProfileData(clone.profileDirectoryPath, store.profilesDirectory(), clone.id,
                                                        true);
    }
    const CloneInstance rebuilt = CloneBundleBuilder::rebuildShortcut(clone, store.runtimeDirectory(), true);

    // A bundle that moved (the clone was renamed, or its place was taken) is recorded at once.
    if (rebuilt.shortcutBundlePath != clone.shortcutBundlePath) {
        if (QFileInfo::exists(clone.shortcutBundlePath))
            printNote(QStringLiteral("Left %1 alone: it is not this clone's shortcut.").arg(clone.shortcutBundlePath));
        store.updateClones([&rebuilt](QList<CloneInstance> &clones) {
            for (CloneInstance &stored : clones)
                if (stored.id == rebuilt.id)
                    stored.shortcutBundlePath = rebuilt.shortcutBundlePath;
        });
        postDataChanged();
    }

    const QString report = (resetData ? QStringLiteral("Reset profile data & rebuilt shortcut for ")
                                      : QStringLiteral("Rebuilt shortcut for ")) +
                           clone.name;
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("path"), rebuilt.shortcutBundlePath)
                      .set(QStringLiteral("resetData"), resetData)
                      .object());
        return;
    }
    printLine(report + QStringLiteral(" → ") + rebuilt.shortcutBundlePath);
}

void runMigrateProfiles(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    ParvelStore store = openStore();
    const QString destinationRoot = flagValue(QStringLiteral("--dest"), args).value_or(store.profilesDirectory());
    const QString runtime = store.runtimeDirectory();
    const QString thumbnails = store.thumbnailsDirectory();

    QList<CloneInstance> clones = store.loadClones();
    QHash<QUuid, CloneInstance> moved;
    QStringList migrated;
    qsizetype movedCount = 0;
    std::exception_ptr failure;
    for (CloneInstance &clone : clones) {
        const bool isProtected = ParvelPaths::isInsideProtectedAppSupport(clone.profileDirectoryPath);
        const QString target = isProtected ? ParvelPaths::profileDirectory(clone.id, clone.name, destinationRoot)
                                           : clone.profileDirectoryPath;
        try {
            // The moved record replaces the stored one before the shortcut is rebuilt, so data
            // that moved is recorded even when the rebuild fails.
            clone = CloneBundleBuilder::relocateProfileData(clone, target, isProtected, thumbnails);
            moved.insert(clone.id, clone);
            clone = CloneBundleBuilder::rebuildShortcut(clone, runtime, true);
            moved.insert(clone.id, clone);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        migrated.append(clone.name + QStringLiteral(" → ") + clone.profileDirectoryPath);
        movedCount += isProtected ? 1 : 0;
    }

    // Saved also when a clone failed: the records of the clones moved before it must not be
    // lost. Only the places they name change: other changes made meanwhile stay.
    store.updateClones([&moved](QList<CloneInstance> &stored) {
        for (CloneInstance &clone : stored) {
            if (const auto it = moved.constFind(clone.id); it != moved.cend()) {
                clone.profileDirectoryPath = it->profileDirectoryPath;
                clone.previewIconPath = it->previewIconPath;
                clone.shortcutBundlePath = it->shortcutBundlePath;
            }
        }
    });
    postDataChanged();
    if (failure)
        std::rethrow_exception(failure);

    // Every clone's shortcut is rebuilt; only profiles in a protected folder move.
    const QString report = QStringLiteral("Moved %1 profile(s) into safe folders and rebuilt %2 shortcut(s)")
                               .arg(movedCount)
                               .arg(migrated.size());
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("migrated"), migrated)
                      .object());
        return;
    }
    printLine(report);
    for (const QString &entry : migrated)
        printLine(QStringLiteral("  • ") + entry);
}

} // namespace ParvelCLI
