#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/CacheCleaning.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/ByteCountFormatter.h"

#include <exception>

namespace ParvelCLI {
namespace {

QString byteText(quint64 bytes)
{
    return Platform::formatByteCount(qint64(bytes), Platform::ByteCountStyle::File);
}

} // namespace

void runRebuild(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool resetData = hasFlag(QStringLiteral("--reset-data"), args);
    ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, QStringLiteral("Usage: parvel rebuild <id-or-name> [--reset-data] [--json]"), store);

    if (resetData) {
        CloneProcessCoordinator::stopClone(clone, false);
        CloneProcessCoordinator::safelyEraseProfileData(clone.profileDirectoryPath, store.profilesDirectory(), clone.id,
                                                        true);
    }
    const CloneInstance rebuilt = CloneBundleBuilder::rebuildShortcut(clone, store.runtimeDirectory(), true);

    // A bundle that moved (the clone was renamed) is recorded at once: the old one is gone.
    if (rebuilt.shortcutBundlePath != clone.shortcutBundlePath) {
        QList<CloneInstance> clones = store.loadClones();
        for (CloneInstance &stored : clones)
            if (stored.id == rebuilt.id)
                stored.shortcutBundlePath = rebuilt.shortcutBundlePath;
        store.saveClones(clones);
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
    QStringList migrated;
    std::exception_ptr failure;
    for (CloneInstance &clone : clones) {
        const bool isProtected = ParvelPaths::isInsideProtectedAppSupport(clone.profileDirectoryPath);
        const QString target = isProtected ? ParvelPaths::profileDirectory(clone.id, clone.name, destinationRoot)
                                           : clone.profileDirectoryPath;
        try {
            // The moved record replaces the stored one before the shortcut is rebuilt, so data
            // that moved is recorded even when the rebuild fails.
            clone = CloneBundleBuilder::relocateProfileData(clone, target, isProtected, thumbnails);
            clone = CloneBundleBuilder::rebuildShortcut(clone, runtime, true);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        migrated.append(clone.name + QStringLiteral(" → ") + clone.profileDirectoryPath);
    }

    // Saved also when a clone failed: the records of the clones moved before it must not be lost.
    store.saveClones(clones);
    postDataChanged();
    if (failure)
        std::rethrow_exception(failure);

    const QString report = QStringLiteral("Migrated & rebuilt %1 clone(s) into TCC-safe folders").arg(migrated.size());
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

void runDelete(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool keepData = hasFlag(QStringLiteral("--keep-data"), args);
    ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, QStringLiteral("Usage: parvel delete <id-or-name> [--keep-data] [--json]"), store);

    const CloneProcessCoordinator::StorageBreakdown sizes = CloneProcessCoordinator::calculateStorageBreakdown(clone);
    const quint64 freedBytes =
        sizes.shortcutBundleBytes + sizes.thumbnailBytes + (keepData ? 0 : sizes.profileDataBytes);

    DockPinService::removeFromDock(clone.shortcutBundlePath, clone.shortcutBundleIdentifier, true,
                                   QLatin1String(DockPinService::dockDomain));
    CloneBundleBuilder::removeCloneArtifacts(clone, !keepData, store.profilesDirectory());

    QList<CloneInstance> clones = store.loadClones();
    clones.removeIf([&](const CloneInstance &stored) { return stored.id == clone.id; });
    store.saveClones(clones);
    postDataChanged();

    const QString report =
        keepData ? QStringLiteral("Removed shortcut %1 (%2) — profile data kept (%3)")
                       .arg(clone.name, byteText(sizes.shortcutBundleBytes), byteText(sizes.profileDataBytes))
                 : QStringLiteral("Deleted clone %1 — freed %2 (shortcut %3 + profile %4, %5 files)")
                       .arg(clone.name, byteText(freedBytes), byteText(sizes.shortcutBundleBytes),
                            byteText(sizes.profileDataBytes))
                       .arg(sizes.profileFileCount);
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("deletedID"), clone.id)
                      .set(QStringLiteral("freedBytes"), qint64(freedBytes))
                      .set(QStringLiteral("shortcutBytes"), qint64(sizes.shortcutBundleBytes))
                      .set(QStringLiteral("profileBytes"), qint64(sizes.profileDataBytes))
                      .set(QStringLiteral("profileFileCount"), sizes.profileFileCount)
                      .set(QStringLiteral("profileDataDeleted"), !keepData)
                      .object());
        return;
    }
    printLine(report);
}

void runCleanCache(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool all = hasFlag(QStringLiteral("--all"), args);
    const ParvelStore store = openStore();
    const QList<CloneInstance> clones =
        all ? store.loadClones()
            : QList<CloneInstance>{requireClone(args, QStringLiteral("Usage: parvel clean-cache <id-or-name | --all> [--json]"), store)};

    quint64 freedBytes = 0;
    qint64 removedFileCount = 0;
    for (const CloneInstance &clone : clones) {
        // A failure ends the command; caches already cleaned stay cleaned.
        const CloneProcessCoordinator::CacheCleanResult result =
            CloneProcessCoordinator::cleanDisposableCaches(clone.profileDirectoryPath, store.profilesDirectory(), clone.id);
        freedBytes += result.freedBytes;
        removedFileCount += result.removedFileCount;
    }

    const QString report = QStringLiteral("Cleaned caches across %1 clone(s) — freed %2 (%3 files, logins kept)")
                               .arg(clones.size())
                               .arg(Platform::formatByteCount(qint64(freedBytes), Platform::ByteCountStyle::File))
                               .arg(removedFileCount);
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("cloneCount"), qint64(clones.size()))
                      .set(QStringLiteral("freedBytes"), qint64(freedBytes))
                      .set(QStringLiteral("removedFileCount"), removedFileCount)
                      .object());
        return;
    }
    printLine(report);
}

void runDockPin(const QStringList &args, bool add)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const QString command = add ? QStringLiteral("dock-add") : QStringLiteral("dock-remove");
    const ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, QStringLiteral("Usage: parvel ") + command + QStringLiteral(" <id-or-name> [--json]"), store);

    const QString domain = QLatin1String(DockPinService::dockDomain);
    bool changed = false;
    QString report;
    if (add) {
        changed = DockPinService::addToDock(clone.shortcutBundlePath, clone.name, clone.shortcutBundleIdentifier, true, domain);
        report = changed ? QStringLiteral("Added ") + clone.name + QStringLiteral(" to macOS Dock")
                         : clone.name + QStringLiteral(" was already pinned in macOS Dock");
    } else {
        changed = DockPinService::removeFromDock(clone.shortcutBundlePath, clone.shortcutBundleIdentifier, true, domain);
        report = changed ? QStringLiteral("Removed ") + clone.name + QStringLiteral(" from macOS Dock")
                         : clone.name + QStringLiteral(" was not in macOS Dock");
    }

    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("pinned"), add)
                      .set(QStringLiteral("changed"), changed)
                      .object());
        return;
    }
    printLine(report);
}

} // namespace ParvelCLI
