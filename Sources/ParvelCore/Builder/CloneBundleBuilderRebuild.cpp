#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace CloneBundleBuilder {
namespace {

const QString previewFileName = u"preview.png"_s;

// Removes a file, a link (never what it points at) or a folder tree; what cannot go stays.
void removeQuietly(const QString &path)
{
    try {
        Platform::FileTree::remove(path);
    } catch (const Platform::FileError &) {
    }
}

// Every name inside the folder, hidden ones included; empty when it cannot be listed.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The bytes of the regular files at the path: a file's own, a folder's at any depth, a link's none.
quint64 bytesAt(const QString &path)
{
    const std::optional<Platform::FileStatus> status = Platform::fileStatus(path);
    if (!status)
        return 0;
    if (status->kind == Platform::EntryKind::folder)
        return Platform::FileTree::measure(path).bytes;
    return status->kind == Platform::EntryKind::regularFile ? status->size : 0;
}

// The first free "<base>.app", "<base> (2).app" … in the folder, where the clone's own
// current bundle counts as free (a bundle that had to take a number keeps it, instead of
// moving between two numbers on every rebuild), and so does a bundle of this clone an
// interrupted rebuild left behind: the clone never moves aside for its own leftovers.
QString shortcutPathFor(const QString &baseName, const QString &folder, const QString &currentPath, const QUuid &cloneID)
{
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? baseName + u".app"_s : baseName + u" (%1).app"_s.arg(n);
        const QString candidate = QDir(folder).filePath(name);
        if (candidate == currentPath || !Platform::existsAt(candidate) || isShortcutOf(candidate, cloneID))
            return candidate;
    }
}

// A profile moves only into a folder the clone may claim, and never through a link: the
// entries moved would land wherever it points.
void requireFolderForProfile(const QString &target, const QUuid &cloneID)
{
    if (CloneProcessCoordinator::isSymlink(target))
        throw ParvelError::profileFolderNotEmpty(target);
    CloneProcessCoordinator::requireClaimableProfileFolder(target, cloneID);
}

// A shortcut with its menu entry and icon.
QStringList withRegistration(const QString &bundlePath)
{
    return {bundlePath, Platform::ApplicationRegistry::entryPath(bundlePath),
            Platform::ApplicationRegistry::iconPath(bundlePath)};
}

// Moves back the entries a failed move took into `target`; the names that could not go back.
QStringList putBack(const QStringList &names, const QString &current, const QString &target)
{
    QStringList stuck;
    for (const QString &name : names) {
        try {
            if (Platform::existsAt(QDir(current).filePath(name)))
                throw Platform::FileError::fromErrno(QDir(current).filePath(name), EEXIST, QFileDevice::RenameError);
            Platform::FileTree::move(QDir(target).filePath(name), QDir(current).filePath(name));
        } catch (const Platform::FileError &) {
            stuck.append(name);
        }
    }
    return stuck;
}

// The move is whole or undone: after a failure everything moved goes back, and the error says
// which of the two happened, with the reason in English and in Turkish (the same when it has
// only one).
[[noreturn]] void undoMove(const QStringList &moved, const QString &current, const QString &target, bool madeTarget,
                           const QString &reason, const QString &reasonTR = {})
{
    if (!putBack(moved, current, target).isEmpty())
        throw ParvelError::profileMoveNotUndone(target, reason, reasonTR);
    if (madeTarget) {
        try {
            Platform::removeFolderIfEmpty(target);
        } catch (const Platform::FileError &) {
        }
    }
    throw ParvelError::profileMoveUndone(current, reason, reasonTR);
}

QString reasonOf(const std::exception &error, VantoLanguage language)
{
    if (const auto *parvel = dynamic_cast<const ParvelError *>(&error))
        return parvel->localizedDescription(language);
    return QString::fromUtf8(error.what());
}

struct MovedData {
    CloneInstance record;
    // The entries moved, and whether the new folder was made for them.
    QStringList moved;
    bool madeTarget = false;
};

MovedData moveProfileData(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                          const QString &thumbnailsRoot, const Platform::ByteProgress &onBytes)
{
    const QString current = Platform::standardizedPath(clone.profileDirectoryPath);
    const QString target = Platform::standardizedPath(newProfilePath);
    MovedData result;

    if (current != target) {
        // Only the folder Parvel made for the clone moves: a record may name any folder.
        if (moveExistingData)
            CloneProcessCoordinator::requireOwnProfile(clone.profileDirectoryPath, clone.id);
        requireFolderForProfile(target, clone.id);
        result.madeTarget = !Platform::existsAt(target);
        Platform::createFolders(target, Platform::Access::ownerOnly);
        if (moveExistingData && QFileInfo(current).isDir()) {
            QList<std::pair<QString, quint64>> moving;
            quint64 total = 0;
            for (const QString &name : entriesOf(current)) {
                if (name == previewFileName || Platform::existsAt(QDir(target).filePath(name)))
                    continue;
                const quint64 bytes = onBytes ? bytesAt(QDir(current).filePath(name)) : 0;
                moving.append({name, bytes});
                total += bytes;
            }
            quint64 done = 0;
            for (const auto &[name, bytes] : moving) {
                // A rename tells nothing; a copy to another disk tells how far it is.
                const Platform::ByteProgress within = onBytes ? Platform::ByteProgress([&, base = done](quint64 part, quint64) {
                    onBytes(std::min(base + part, total), total);
                })
                                                              : Platform::ByteProgress();
                try {
                    Platform::FileTree::move(QDir(current).filePath(name), QDir(target).filePath(name), within);
                } catch (const Platform::FileError &error) {
                    undoMove(result.moved, current, target, result.madeTarget, QString::fromUtf8(error.what()));
                }
                result.moved.append(name);
                done += bytes;
                if (onBytes)
                    onBytes(done, total);
            }
            const QStringList left = entriesOf(current);
            if (left.isEmpty() || left == QStringList{previewFileName})
                removeQuietly(current);
        }
    }

    result.record = clone;
    result.record.profileDirectoryPath = target;
    result.record.previewIconPath = ParvelPaths::previewIconFile(clone.id, thumbnailsRoot);
    return result;
}

// A running clone's data is never moved from under it.
void requireStoppedForMove(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                           const QString &runtimeRoot)
{
    if (moveExistingData &&
        Platform::standardizedPath(clone.profileDirectoryPath) != Platform::standardizedPath(newProfilePath) &&
        !CloneProcessCoordinator::cloneProcesses(clone, runtimeRoot).isEmpty())
        throw CloneProcessCoordinator::CloneStillRunning(clone.name);
}

} // namespace

CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &runtimeRoot, bool withDesktopEntry,
                              const std::optional<QString> &launcherBinaryOverride, const Progress &onStep,
                              const std::function<void(const CloneInstance &)> &record)
{
    CloneInstance updated = clone;
    const QString oldPath = clone.shortcutBundlePath;
    const QString baseName = ParvelPaths::sanitizeFileName(clone.name);
    const bool wasPinned = DockPinService::isPinned(oldPath);

    QString retired;
    if (Platform::existsAt(oldPath) && !isShortcutOf(oldPath, clone.id)) {
        // Someone else's bundle took the place: it stays, and the shortcut goes beside it.
        updated.shortcutBundlePath = shortcutPathFor(baseName, QFileInfo(oldPath).absolutePath(), QString(), clone.id);
    } else if (QFileInfo(oldPath).fileName() != baseName + u".app"_s) {
        const QString newPath = shortcutPathFor(baseName, QFileInfo(oldPath).absolutePath(), oldPath, clone.id);
        if (newPath != oldPath) {
            retired = oldPath;
            updated.shortcutBundlePath = newPath;
        }
    }

    // Whichever of the two bundles the stored record names is the one a killed run leaves
    // (a bundle that is not the clone's own is never claimed).
    const bool moves = record && updated.shortcutBundlePath != oldPath;
    QStringList claimed;
    if (moves)
        claimed = withRegistration(updated.shortcutBundlePath) + (retired.isEmpty() ? QStringList() : withRegistration(retired));
    for (const QString &path : claimed)
        WorkInProgress::claim(path);
    assembleBundle(updated, runtimeRoot, withDesktopEntry, launcherBinaryOverride, onStep);
    if (moves)
        record(updated);

    if (!retired.isEmpty() && Platform::existsAt(retired)) {
        unregisterDesktopEntry(retired);
        removeQuietly(retired);
        if (wasPinned) {
            try {
                DockPinService::removeFromDock(retired);
                DockPinService::addToDock(updated.shortcutBundlePath);
            } catch (const DockPinService::WriteRefused &) {
                // The pin stays where the desktop keeps it; the rebuilt shortcut is what matters here.
            }
        }
    }
    for (const QString &path : claimed)
        WorkInProgress::release(path);
    return updated;
}

void storeShortcutPath(ParvelStore &store, const CloneInstance &rebuilt, VantoLanguage language)
{
    store.updateClones(
        [&rebuilt](QList<CloneInstance> &clones) {
            for (CloneInstance &stored : clones)
                if (stored.id == rebuilt.id)
                    stored.shortcutBundlePath = rebuilt.shortcutBundlePath;
        },
        language);
}

CloneInstance relocateAndRecord(ParvelStore &store, const CloneInstance &clone, const QString &newProfilePath,
                                bool moveExistingData, const QString &runtimeRoot, bool withDesktopEntry, VantoLanguage language,
                                const std::optional<QString> &launcherBinaryOverride, const Platform::ByteProgress &onBytes)
{
    const QString from = Platform::standardizedPath(clone.profileDirectoryPath);
    const QString to = Platform::standardizedPath(newProfilePath);
    const QString thumbnails = store.thumbnailsDirectory();
    requireStoppedForMove(clone, newProfilePath, moveExistingData, runtimeRoot);
    // Claimed before anything moves. A failure leaves the claim: once this process ends, the
    // next run puts back whatever moved without being recorded.
    if (from != to)
        WorkInProgress::claimMove(from, to, clone.id);
    std::optional<CloneInstance> moved;
    store.updateClones([&](QList<CloneInstance> &clones) {
        for (CloneInstance &stored : clones) {
            // Moved from where the stored record has it, which the claim names.
            if (stored.id != clone.id || Platform::standardizedPath(stored.profileDirectoryPath) != from)
                continue;
            const CloneInstance relocated = relocateProfileData(stored, to, moveExistingData, thumbnails, onBytes);
            stored.profileDirectoryPath = relocated.profileDirectoryPath;
            stored.previewIconPath = relocated.previewIconPath;
            moved = stored;
            return;
        }
    }, language);
    // Once stored, the move is finished whoever ends it; its claim stays until the shortcut
    // names the new folder too, so that no other run builds the shortcut meanwhile.
    const auto released = [&] {
        if (from != to)
            WorkInProgress::release(to);
    };
    if (!moved) {
        released();
        throw ParvelError::cloneNotFound(clone.name);
    }
    try {
        const CloneInstance rebuilt = rebuildShortcut(*moved, runtimeRoot, withDesktopEntry, launcherBinaryOverride, {{}, onBytes},
                                                      [&](const CloneInstance &r) { storeShortcutPath(store, r, language); });
        released();
        return rebuilt;
    } catch (...) {
        released();
        throw;
    }
}

CloneInstance relocateProfileData(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                                  const QString &thumbnailsRoot, const Platform::ByteProgress &onBytes)
{
    return moveProfileData(clone, newProfilePath, moveExistingData, thumbnailsRoot, onBytes).record;
}

CloneInstance relocateProfileDirectory(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                                       const QString &runtimeRoot, const QString &thumbnailsRoot,
                                       bool withDesktopEntry,
                                       const std::optional<QString> &launcherBinaryOverride,
                                       const Platform::ByteProgress &onBytes)
{
    requireStoppedForMove(clone, newProfilePath, moveExistingData, runtimeRoot);
    const MovedData moved = moveProfileData(clone, newProfilePath, moveExistingData, thumbnailsRoot, onBytes);
    try {
        return rebuildShortcut(moved.record, runtimeRoot, withDesktopEntry, launcherBinaryOverride, {{}, onBytes});
    } catch (const std::exception &error) {
        // Nobody stores a record naming the new folder: the data goes back to where the
        // stored one has it.
        if (moved.moved.isEmpty())
            throw;
        const QString current = Platform::standardizedPath(clone.profileDirectoryPath);
        Platform::createFolders(current, Platform::Access::ownerOnly);
        undoMove(moved.moved, current, moved.record.profileDirectoryPath, moved.madeTarget, reasonOf(error, VantoLanguage::en),
                 reasonOf(error, VantoLanguage::tr));
    }
}

} // namespace CloneBundleBuilder
