#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/DesktopEntryBundle.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/CacheCleaning.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <algorithm>

namespace ParvelCLI {
namespace {

QString byteText(quint64 bytes)
{
    return Platform::formatByteCount(qint64(bytes), Platform::ByteCountStyle::File);
}

bool isStored(const ParvelStore &store, const QUuid &id)
{
    const QList<CloneInstance> clones = store.loadClones();
    return std::any_of(clones.begin(), clones.end(), [&id](const CloneInstance &clone) { return clone.id == id; });
}

[[noreturn]] void failAlreadyDeleted(const CloneInstance &clone)
{
    fail(QStringLiteral("%1 was already deleted.").arg(clone.name));
}

} // namespace

void runDelete(const QStringList &args)
{
    const bool json = hasFlag(QStringLiteral("--json"), args);
    const bool keepData = hasFlag(QStringLiteral("--keep-data"), args);
    ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, usage(QLatin1StringView("delete")), store);

    if (!keepData)
        adoptOrphanedProfile(clone, store);
    const CloneProcessCoordinator::StorageBreakdown sizes = CloneProcessCoordinator::calculateStorageBreakdown(clone);

    // An erase that would be refused ends the command before anything, the Dock tile included,
    // goes; unless another run deleted the clone meanwhile, which is what it then says. What
    // goes is claimed before the record: a run killed after it has the next run finish.
    try {
        CloneBundleBuilder::claimArtifacts(clone, !keepData, store.profilesDirectory());
    } catch (const ParvelError &) {
        if (!isStored(store, clone.id))
            failAlreadyDeleted(clone);
        throw;
    }
    // A clone that stays up when asked to quit (any of its processes) keeps everything, the
    // record included, and nothing is said to go.
    try {
        CloneProcessCoordinator::stopBeforeTouchingFiles(clone, VantoLanguage::current());
    } catch (const CloneProcessCoordinator::CloneStillRunning &) {
        CloneBundleBuilder::releaseArtifacts(clone, !keepData);
        throw;
    }
    // Of two deletes at once, the one that takes the record out of the store does the rest.
    bool taken = false;
    try {
        store.updateClones([&clone, &taken](QList<CloneInstance> &clones) {
            taken = clones.removeIf([&clone](const CloneInstance &stored) { return stored.id == clone.id; }) > 0;
        }, VantoLanguage::current());
    } catch (const ParvelStoreError &error) {
        // The record stays, so nothing may stay claimed for removal: a later run would take
        // what it names once the record goes some other way (a delete keeping the data).
        CloneBundleBuilder::releaseArtifacts(clone, !keepData);
        fail(QStringLiteral("%1 was not deleted: the clone list could not be saved (%2).").arg(clone.name, error.message()));
    }
    if (!taken)
        failAlreadyDeleted(clone);
    postDataChanged();
    // A clone read with a new id may still name another clone's shortcut, whose tile stays.
    try {
        if (!CloneBundleBuilder::shortcutIsAnothers(clone))
            DockPinService::removeFromDock(clone.shortcutBundlePath);
    } catch (const DockPinService::WriteRefused &refused) {
        printNote(QString::fromStdString(refused.what()));
    }
    // What goes for good is said before it goes: the folder is named, not only the clone (the
    // JSON names it in its payload).
    if (!keepData && !json)
        printNote(QStringLiteral("Erasing the profile data of %1 in %2").arg(clone.name, clone.profileDirectoryPath));
    bool ownShortcut = false;
    try {
        ownShortcut = CloneBundleBuilder::removeCloneArtifacts(clone, !keepData, store.profilesDirectory(),
                                                               VantoLanguage::current());
    } catch (...) {
        // The record goes back with what stays on disk: nothing is left unlisted.
        store.updateClones([&clone](QList<CloneInstance> &clones) { clones.prepend(clone); }, VantoLanguage::current());
        postDataChanged();
        throw;
    }
    if (!ownShortcut)
        printNote(QStringLiteral("Left %1 alone: it is not this clone's shortcut.").arg(clone.shortcutBundlePath));
    try {
        DesktopEntryBundle::removeUnused(store.loadClones());
    } catch (const ParvelStoreError &) {
        // The generated bundles wait for the next delete.
    }

    // Only what was removed counts: a shortcut left alone frees nothing.
    const quint64 shortcutBytes = ownShortcut ? sizes.shortcutBundleBytes : 0;
    const quint64 freedBytes = shortcutBytes + sizes.thumbnailBytes + (keepData ? 0 : sizes.profileDataBytes);
    QString report;
    if (keepData && ownShortcut)
        report = QStringLiteral("Removed shortcut %1 (%2) — profile data kept (%3)")
                     .arg(clone.name, byteText(shortcutBytes), byteText(sizes.profileDataBytes));
    else if (keepData)
        report = QStringLiteral("Removed %1 from the clone list — shortcut left alone, profile data kept (%2)")
                     .arg(clone.name, byteText(sizes.profileDataBytes));
    else
        report = QStringLiteral("Deleted clone %1 — freed %2 (shortcut %3 + profile %4, %5) — erased %6")
                     .arg(clone.name, byteText(freedBytes), byteText(shortcutBytes), byteText(sizes.profileDataBytes),
                          counted(sizes.profileFileCount, QStringLiteral("file"), QStringLiteral("files")),
                          clone.profileDirectoryPath);
    if (json) {
        printJSON(Json::Writer()
                      .set(QStringLiteral("summary"), report)
                      .set(QStringLiteral("deletedID"), clone.id)
                      .set(QStringLiteral("freedBytes"), qint64(freedBytes))
                      .set(QStringLiteral("shortcutBytes"), qint64(shortcutBytes))
                      .set(QStringLiteral("profileBytes"), qint64(sizes.profileDataBytes))
                      .set(QStringLiteral("profileFileCount"), sizes.profileFileCount)
                      .set(QStringLiteral("profileDataDeleted"), !keepData)
                      .set(QStringLiteral("profilePath"), clone.profileDirectoryPath)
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
            : QList<CloneInstance>{requireClone(args, usage(QLatin1StringView("clean-cache")), store)};

    quint64 freedBytes = 0;
    qint64 removedFileCount = 0;
    for (const CloneInstance &clone : clones) {
        // A failure ends the command; caches already cleaned stay cleaned.
        const CloneProcessCoordinator::CacheCleanResult result =
            CloneProcessCoordinator::cleanDisposableCaches(clone.profileDirectoryPath, store.profilesDirectory(), clone.id);
        freedBytes += result.freedBytes;
        removedFileCount += result.removedFileCount;
    }

    const QString report = QStringLiteral("Cleaned caches across %1 — freed %2 (%3, logins kept)")
                               .arg(counted(clones.size(), QStringLiteral("clone"), QStringLiteral("clones")),
                                    Platform::formatByteCount(qint64(freedBytes), Platform::ByteCountStyle::File),
                                    counted(removedFileCount, QStringLiteral("file"), QStringLiteral("files")));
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
    const ParvelStore store = openStore();
    const CloneInstance clone =
        requireClone(args, usage(QLatin1StringView(add ? "dock-add" : "dock-remove")), store);

    switch (DockPinService::dockState()) {
    case DockPinService::DockState::available:
        break;
    case DockPinService::DockState::noDock:
        fail(DockPinService::noDockText(VantoLanguage::en) + QStringLiteral(" Nothing was changed."));
        break;
    case DockPinService::DockState::unreadableList:
        fail(QStringLiteral("The desktop's favorites (\"favorite-apps\" of org.gnome.shell) are not a list of names; "
                            "nothing was changed."));
        break;
    }
    bool changed = false;
    QString report;
    try {
        changed = add ? DockPinService::addToDock(clone.shortcutBundlePath)
                      : DockPinService::removeFromDock(clone.shortcutBundlePath);
    } catch (const DockPinService::WriteRefused &refused) {
        fail(QString::fromStdString(refused.what()));
    }
    if (add) {
        report = changed ? QStringLiteral("Added ") + clone.name + QStringLiteral(" to the Dock")
                         : clone.name + QStringLiteral(" was already pinned in the Dock");
    } else {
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
