#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"

// Apart from rebuilding, so that a program that only removes clones does not carry the
// bundle assembly (and its drawing code) along.
namespace CloneBundleBuilder {
namespace {

// Removes a file, a link (never what it points at) or a folder tree; what cannot go stays.
void removeBundleQuietly(const QString &path)
{
    if (path.isEmpty() || !Platform::existsAt(path))
        return;
    try {
        Platform::FileTree::remove(path);
    } catch (const Platform::FileError &) {
    }
}

// What removal takes away: the clone's own shortcut with its menu entry and icon, the preview
// icon, and the profile folder when it is erased.
QStringList artifactPaths(const CloneInstance &clone, bool deleteProfileData)
{
    QStringList paths{clone.previewIconPath};
    const QString shortcut = clone.shortcutBundlePath;
    if (!shortcut.isEmpty() && (!Platform::existsAt(shortcut) || isShortcutOf(shortcut, clone.id)))
        paths << shortcut << Platform::ApplicationRegistry::entryPath(shortcut)
              << Platform::ApplicationRegistry::iconPath(shortcut);
    if (deleteProfileData)
        paths.append(clone.profileDirectoryPath);
    paths.removeAll(QString());
    return paths;
}

} // namespace

void claimArtifacts(const CloneInstance &clone, bool deleteProfileData, const QString &allowedProfilesRoot)
{
    if (deleteProfileData)
        CloneProcessCoordinator::requireErasable(clone.profileDirectoryPath, allowedProfilesRoot, clone.id);
    for (const QString &path : artifactPaths(clone, deleteProfileData))
        WorkInProgress::claim(path);
}

void releaseArtifacts(const CloneInstance &clone, bool deleteProfileData)
{
    for (const QString &path : artifactPaths(clone, deleteProfileData))
        WorkInProgress::release(path);
}

bool removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData, const QString &allowedProfilesRoot,
                          VantoLanguage language)
{
    // The record, the shortcut and the data go together or not at all.
    if (deleteProfileData)
        CloneProcessCoordinator::requireErasable(clone.profileDirectoryPath, allowedProfilesRoot, clone.id);
    CloneProcessCoordinator::stopBeforeTouchingFiles(clone, language);
    bool ownShortcut = true;
    if (!clone.shortcutBundlePath.isEmpty() && Platform::existsAt(clone.shortcutBundlePath)) {
        ownShortcut = isShortcutOf(clone.shortcutBundlePath, clone.id);
        if (ownShortcut) {
            unregisterDesktopEntry(clone.shortcutBundlePath);
            removeBundleQuietly(clone.shortcutBundlePath);
        }
    }
    removeBundleQuietly(clone.previewIconPath);
    if (deleteProfileData) {
        CloneProcessCoordinator::safelyEraseProfileData(clone.profileDirectoryPath, allowedProfilesRoot, clone.id, false);
        Platform::removeFolderIfEmpty(clone.profileDirectoryPath);
    }
    CloneProcessCoordinator::removeRuntimeFiles(clone.id, ParvelPaths::runtimeRoot());
    releaseArtifacts(clone, deleteProfileData);
    return ownShortcut;
}

} // namespace CloneBundleBuilder
