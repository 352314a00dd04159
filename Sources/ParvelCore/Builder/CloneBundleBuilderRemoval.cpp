#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Builder/BundleFileSteps.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

// Apart from rebuilding, so that a program that only removes clones does not carry the
// bundle assembly (and its drawing code) along.
namespace CloneBundleBuilder {
namespace {

// Removes a file, a link (never what it points at) or a folder tree; what cannot go stays.
void removeQuietly(const QString &path)
{
    if (path.isEmpty() || !BundleFileSteps::existsAt(path))
        return;
    try {
        BundleFileSteps::removeItem(path);
    } catch (const Platform::FileError &) {
    }
}

} // namespace

void removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData, const QString &allowedProfilesRoot)
{
    CloneProcessCoordinator::stopClone(clone, false);
    if (!clone.shortcutBundlePath.isEmpty() && BundleFileSteps::existsAt(clone.shortcutBundlePath)) {
        unregisterLaunchServices(clone.shortcutBundlePath);
        removeQuietly(clone.shortcutBundlePath);
    }
    removeQuietly(clone.previewIconPath);
    if (deleteProfileData) {
        CloneProcessCoordinator::safelyEraseProfileData(clone.profileDirectoryPath, allowedProfilesRoot, clone.id, false);
        // rmdir removes the folder only when it is empty, and never through a link.
        ::rmdir(QFile::encodeName(clone.profileDirectoryPath).constData());
    }
    CloneProcessCoordinator::removeRuntimeRecord(clone.id, ParvelPaths::runtimeRoot());
}

} // namespace CloneBundleBuilder
