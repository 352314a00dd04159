#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Runtime/CacheCleaning.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Text/ByteCountFormatter.h"

namespace ParvelCLI {
namespace {

QString byteText(quint64 bytes)
{
    return Platform::formatByteCount(qint64(bytes), Platform::ByteCountStyle::File);
}

} // namespace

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

    // An erase that would be refused ends the command before anything, the Dock tile included, goes.
    if (!keepData)
        CloneProcessCoordinator::requireErasable(clone.profileDirectoryPath, store.profilesDirectory(), clone.id);
    DockPinService::removeFromDock(clone.shortcutBundlePath, clone.shortcutBundleIdentifier, true,
                                   QLatin1String(DockPinService::dockDomain));
    if (!CloneBundleBuilder::removeCloneArtifacts(clone, !keepData, store.profilesDirectory()))
        printNote(QStringLiteral("Left %1 alone: it is not this clone's shortcut.").arg(clone.shortcutBundlePath));

    store.updateClones([&clone](QList<CloneInstance> &clones) {
        clones.removeIf([&clone](const CloneInstance &stored) { return stored.id == clone.id; });
    });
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
    if (!DockPinService::hasReadablePinnedList(domain))
        fail(QStringLiteral("The Dock's pinned list (\"persistent-apps\" in %1) is not a list; nothing was changed.")
                 .arg(Platform::UserDefaults(domain).filePath()));
    bool changed = false;
    QString report;
    if (add) {
        changed = DockPinService::addToDock(clone.shortcutBundlePath, clone.name, clone.shortcutBundleIdentifier, true, domain);
        report = changed ? QStringLiteral("Added ") + clone.name + QStringLiteral(" to the Dock")
                         : clone.name + QStringLiteral(" was already pinned in the Dock");
    } else {
        changed = DockPinService::removeFromDock(clone.shortcutBundlePath, clone.shortcutBundleIdentifier, true, domain);
        report = changed ? QStringLiteral("Removed ") + clone.name + QStringLiteral(" from the Dock")
                         : clone.name + QStringLiteral(" was not in the Dock");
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
