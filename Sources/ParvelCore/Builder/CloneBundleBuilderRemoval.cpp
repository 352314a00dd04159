#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelCore/Runtime/SafeErase.h"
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

} // namespace

bool removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData, const QString &allowedProfilesRoot)
{
    // The record, the shortcut and the data go together or not at all.
    if (deleteProfileData)
        CloneProcessCoordinator::requireErasable(clone.profileDirectoryPath, allowedProfilesRoot, clone.id);
    CloneProcessCoordinator::stopBeforeTouchingFiles(clone);
    bool ownShortcut = true;
    if (!clone.shortcutBundlePath.isEmpty() && Platform::existsAt(clone.shortcutBundlePath)) {
        ownShortcut = isShortcutOf(clone.shortcutBundlePath, clone.id);
        if (ownShortcut) {
            unregisterLaunchServices(clone.shortcutBundlePath);
            removeBundleQuietly(clone.shortcutBundlePath);
        }
    }
    removeBundleQuietly(clone.previewIconPath);
    if (deleteProfileData) {
        CloneProcessCoordinator::safelyEraseProfileData(clone.profileDirectoryPath, allowedProfilesRoot, clone.id, false);
        Platform::removeFolderIfEmpty(clone.profileDirectoryPath);
    }
    CloneProcessCoordinator::removeRuntimeRecord(clone.id, ParvelPaths::runtimeRoot());
    return ownShortcut;
}

} // namespace CloneBundleBuilder
