#include "ParvelCLI/Drawing/DrawingCommands.h"
#include "ParvelCLI/ParvelCLI.h"
#include "ParvelCLI/ProgressLine.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/SafeErase.h"

#include <QFileInfo>

// The maintenance commands that build shortcut bundles, and so draw icons: they run in the
// drawing program, apart from the other maintenance commands.
namespace ParvelCLI {

void runRebuild(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool resetData = hasFlag(QStringLiteral("--reset-data"), args);
    ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, usage(QLatin1StringView("rebuild")), store);

    if (resetData) {
        adoptOrphanedProfile(clone, store);
        CloneProcessCoordinator::stopBeforeTouchingFiles(clone, VantoLanguage::current());
        CloneProcessCoordinator::safelyEraseProfileData(clone.profileDirectoryPath, store.profilesDirectory(), clone.id,
                                                        true);
    }
    // A bundle that moves (the clone was renamed, or its place was taken) is recorded before
    // the old one goes.
    const CloneInstance rebuilt = [&] {
        ProgressLine progress(QStringLiteral("Copying"), json);
        return CloneBundleBuilder::rebuildShortcut(clone, store.runtimeDirectory(), true, std::nullopt, progress.progress(),
                                                   [&store](const CloneInstance &moved) {
                                                       CloneBundleBuilder::storeShortcutPath(store, moved, VantoLanguage::current());
                                                   });
    }();
    if (rebuilt.shortcutBundlePath != clone.shortcutBundlePath) {
        if (QFileInfo::exists(clone.shortcutBundlePath))
            printNote(QStringLiteral("Left %1 alone: it is not this clone's shortcut.").arg(clone.shortcutBundlePath));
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

    // Each clone's move is stored before the next one starts: a run cut short leaves every
    // clone wholly where it was or wholly moved. A store that cannot be locked or read fails
    // first, before anything moves.
    const QList<CloneInstance> clones = store.updateClones([](QList<CloneInstance> &) {}, VantoLanguage::current());
    QStringList migrated;
    qsizetype movedCount = 0;
    for (const CloneInstance &clone : clones) {
        const bool isProtected = ParvelPaths::isInsideProtectedAppSupport(clone.profileDirectoryPath);
        const QString target = isProtected ? ParvelPaths::profileDirectory(clone.id, clone.name, destinationRoot)
                                           : clone.profileDirectoryPath;
        if (isProtected) {
            // A folder that is not the clone's own is refused before the clone is asked to quit.
            CloneProcessCoordinator::requireOwnProfile(clone.profileDirectoryPath, clone.id);
            CloneProcessCoordinator::stopBeforeTouchingFiles(clone, VantoLanguage::current(), runtime);
        }
        const CloneInstance moved = [&] {
            // Only a guarded profile moves; the bytes of the others are their shortcuts' rebuilds.
            ProgressLine progress(isProtected ? QStringLiteral("Moving") : QStringLiteral("Rebuilding shortcuts"), json);
            return CloneBundleBuilder::relocateAndRecord(store, clone, target, isProtected, runtime, true, VantoLanguage::current(), std::nullopt,
                                                         progress.bytes());
        }();
        postDataChanged();
        migrated.append(moved.name + QStringLiteral(" → ") + moved.profileDirectoryPath);
        movedCount += isProtected ? 1 : 0;
    }

    // Every clone's shortcut is rebuilt; only profiles in a protected folder move.
    const QString rebuilt = counted(migrated.size(), QStringLiteral("shortcut"), QStringLiteral("shortcuts"));
    const QString report =
        movedCount == 0
            ? QStringLiteral("Nothing to move: no profile lies in a guarded folder; rebuilt %1").arg(rebuilt)
            : QStringLiteral("Moved %1 into safe folders and rebuilt %2")
                  .arg(counted(movedCount, QStringLiteral("profile"), QStringLiteral("profiles")), rebuilt);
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
