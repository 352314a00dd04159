#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Builder/BundleFileSteps.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace CloneBundleBuilder {
namespace {

const QString previewFileName = u"preview.png"_s;

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

std::optional<struct stat> examine(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Removes a file, a link (never what it points at) or a folder tree; what cannot go stays.
void removeQuietly(const QString &path)
{
    try {
        BundleFileSteps::removeItem(path);
    } catch (const Platform::FileError &) {
    }
}

// Every name inside the folder, hidden ones included; empty when it cannot be listed.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Copies one entry to a place where nothing is yet: folders with their links made again,
// links as links, files with their mode. Never writes through a link.
void copyEntry(const QString &source, const QString &destination, const struct stat &info)
{
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(encoded(destination).constData(), info.st_mode & 0777) != 0)
            throw Platform::FileError::fromErrno(destination, errno, QFileDevice::WriteError);
        Platform::FileTree::copy(source, destination, {Platform::FileTree::SymlinkPolicy::recreate, {}});
    } else if (S_ISLNK(info.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(encoded(source).constData(), target.data(), size_t(target.size()));
        if (length < 0 || ::symlink(target.left(length).constData(), encoded(destination).constData()) != 0)
            throw Platform::FileError::fromErrno(destination, errno, QFileDevice::WriteError);
    } else if (S_ISREG(info.st_mode)) {
        BundleFileSteps::copyFile(source, destination);
    }
}

// Moves one entry into a folder where nothing of its name exists, whole. A rename never
// replaces what is there and never follows a link; across file systems the entry is copied,
// then removed. False when it stayed where it was.
bool moveEntry(const QString &source, const QString &destination)
{
    if (::renameat2(AT_FDCWD, encoded(source).constData(), AT_FDCWD, encoded(destination).constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    const std::optional<struct stat> info = examine(source);
    if (errno != EXDEV || !info || !(S_ISDIR(info->st_mode) || S_ISLNK(info->st_mode) || S_ISREG(info->st_mode)))
        return false;
    try {
        copyEntry(source, destination, *info);
    } catch (const Platform::FileError &) {
        removeQuietly(destination);
        return false;
    }
    removeQuietly(source);
    return true;
}

// The first free "<base>.app", "<base> (2).app" … in the folder, where the clone's own
// current bundle counts as free: a bundle that had to take a number keeps it, instead of
// moving between two numbers on every rebuild.
QString shortcutPathFor(const QString &baseName, const QString &folder, const QString &currentPath)
{
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? baseName + u".app"_s : baseName + u" (%1).app"_s.arg(n);
        const QString candidate = QDir(folder).filePath(name);
        if (candidate == currentPath || !BundleFileSteps::existsAt(candidate))
            return candidate;
    }
}

// A profile moves only into a folder that is missing, empty or already marked as this
// clone's: anything else holds someone's files, which the clone's data would be mixed with
// and which a later erase of the clone's data would take along. A link is refused too, so
// nothing is written through it.
void requireFolderForProfile(const QString &target, const QUuid &cloneID)
{
    const std::optional<struct stat> info = examine(target);
    if (!info)
        return;
    if (S_ISDIR(info->st_mode) &&
        (entriesOf(target).isEmpty() ||
         CloneProcessCoordinator::profileMarkerMatches(
             QDir(target).filePath(QLatin1String(CloneProcessCoordinator::profileMarkerFilename)), cloneID)))
        return;
    throw ParvelError::profileFolderNotEmpty(target);
}

} // namespace

CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &runtimeRoot, bool registerWithLaunchServices,
                              const std::optional<QString> &launcherBinaryOverride, const StepCallback &onStep)
{
    CloneInstance updated = clone;
    const QString oldPath = clone.shortcutBundlePath;
    const QString baseName = ParvelPaths::sanitizeFileName(clone.name);
    const QString domain = QLatin1String(DockPinService::dockDomain);
    const bool wasPinned = DockPinService::isPinned(oldPath, clone.shortcutBundleIdentifier, domain);

    QString retired;
    if (QFileInfo(oldPath).fileName() != baseName + u".app"_s) {
        const QString newPath = shortcutPathFor(baseName, QFileInfo(oldPath).absolutePath(), oldPath);
        if (newPath != oldPath) {
            retired = oldPath;
            updated.shortcutBundlePath = newPath;
        }
    }

    assembleBundle(updated, runtimeRoot, registerWithLaunchServices, launcherBinaryOverride, onStep);

    if (!retired.isEmpty() && BundleFileSteps::existsAt(retired)) {
        unregisterLaunchServices(retired);
        removeQuietly(retired);
        if (wasPinned) {
            DockPinService::removeFromDock(retired, clone.shortcutBundleIdentifier, false, domain);
            DockPinService::addBatchToDock({{updated.shortcutBundlePath, updated.name, updated.shortcutBundleIdentifier}},
                                           true, domain);
        }
    }
    return updated;
}

CloneInstance relocateProfileData(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                                  const QString &thumbnailsRoot)
{
    const QString current = Platform::standardizedPath(clone.profileDirectoryPath);
    const QString target = Platform::standardizedPath(newProfilePath);

    if (current != target) {
        requireFolderForProfile(target, clone.id);
        Platform::createFolders(target, Platform::Access::ownerOnly);
        if (moveExistingData && QFileInfo(current).isDir()) {
            for (const QString &name : entriesOf(current)) {
                const QString destination = QDir(target).filePath(name);
                if (name != previewFileName && !BundleFileSteps::existsAt(destination))
                    moveEntry(QDir(current).filePath(name), destination);
            }
            const QStringList left = entriesOf(current);
            if (left.isEmpty() || left == QStringList{previewFileName})
                removeQuietly(current);
        }
    }

    CloneInstance updated = clone;
    updated.profileDirectoryPath = target;
    updated.previewIconPath = ParvelPaths::previewIconFile(clone.id, thumbnailsRoot);
    return updated;
}

CloneInstance relocateProfileDirectory(const CloneInstance &clone, const QString &newProfilePath, bool moveExistingData,
                                       const QString &runtimeRoot, const QString &thumbnailsRoot,
                                       bool registerWithLaunchServices,
                                       const std::optional<QString> &launcherBinaryOverride)
{
    return rebuildShortcut(relocateProfileData(clone, newProfilePath, moveExistingData, thumbnailsRoot), runtimeRoot,
                           registerWithLaunchServices, launcherBinaryOverride);
}

} // namespace CloneBundleBuilder
