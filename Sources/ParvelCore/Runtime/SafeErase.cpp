#include "ParvelCore/Runtime/SafeErase.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {
namespace {

constexpr qsizetype shortestErasablePath = 5;
// A marker holds one UUID; anything much larger is no marker.
constexpr qint64 markerSizeLimit = 4096;

// Folders whose contents are the user's, or Parvel's own store: neither they nor any folder
// holding one of them is ever emptied, whatever marker it carries.
QStringList standardFolders(const QString &allowedProfilesRoot)
{
    const QString home = Platform::homeDirectory();
    QStringList folders = Platform::userDirectories();
    folders += {
        home,
        home + u"/.ssh"_s,
        home + u"/.config"_s,
        home + u"/.local"_s,
        home + u"/.cache"_s,
        home + u"/.gnupg"_s,
        home + u"/Library"_s,
        home + u"/Library/Application Support"_s,
        home + u"/Applications"_s,
        Platform::configDirectory(),
        Platform::cachesDirectory(),
        Platform::applicationSupportDirectory(),
        ParvelPaths::appSupportRoot(),
        ParvelPaths::legacyAppSupportProfilesRoot(),
    };
    if (!allowedProfilesRoot.isEmpty())
        folders.append(allowedProfilesRoot);
    return Platform::resolvedPaths(folders);
}

bool isProtected(const QString &resolved, const QString &allowedProfilesRoot)
{
    const QString fixed[] = {u"/"_s, u"/Applications"_s, u"/System"_s, u"/Users"_s, u"/home"_s};
    for (const QString &path : fixed)
        if (resolved == path)
            return true;
    const QString above = resolved == u"/"_s ? resolved : resolved + u'/';
    for (const QString &folder : standardFolders(allowedProfilesRoot))
        if (folder == resolved || folder.startsWith(above))
            return true;
    return false;
}

// The first folder on the path (the path itself included) that is a symbolic link, leaving out
// those that lead to the home folder: a home that a link places elsewhere is still the home.
std::optional<QString> linkOnTheWay(const QString &standardized)
{
    const QString home = Platform::standardizedPath(Platform::homeDirectory());
    QString walked;
    for (const QString &part : standardized.split(u'/', Qt::SkipEmptyParts)) {
        walked += u'/' + part;
        if (home == walked || home.startsWith(walked + u'/'))
            continue;
        const std::optional<Platform::FileStatus> status = Platform::fileStatus(walked);
        if (!status)
            return std::nullopt;
        if (status->kind == Platform::EntryKind::symlink)
            return walked;
    }
    return std::nullopt;
}

} // namespace

bool isUsersOwnFolder(const QString &path)
{
    return isProtected(Platform::resolvedPath(path), QString());
}

void requireOwnProfile(const QString &profileDirectoryPath, const QUuid &cloneID)
{
    const QString standardized = Platform::standardizedPath(profileDirectoryPath);
    if (standardized.isEmpty())
        throw ParvelError::profileWithoutMarker(profileDirectoryPath);
    if (linkOnTheWay(standardized))
        throw ParvelError::profileReachedThroughLink(profileDirectoryPath);
    if (!Platform::existsAt(standardized))
        return;
    if (standardized.size() < shortestErasablePath || isUsersOwnFolder(standardized))
        throw ParvelError::userOwnFolder(profileDirectoryPath);
    const QString marker = standardized + u'/' + QLatin1String(profileMarkerFilename);
    const std::optional<Platform::FileStatus> markerStatus = Platform::fileStatus(marker);
    if (!markerStatus || markerStatus->kind != Platform::EntryKind::regularFile || !profileMarkerMatches(marker, cloneID))
        throw ParvelError::profileWithoutMarker(profileDirectoryPath);
}

bool isInsideAllowedRoot(const QString &resolvedPath, const QString &allowedProfilesRoot)
{
    const QString roots[] = {
        Platform::resolvedPath(allowedProfilesRoot),
        Platform::resolvedPath(ParvelPaths::legacyAppSupportProfilesRoot()),
    };
    for (const QString &root : roots)
        // An empty root would hold every absolute path.
        if (!root.isEmpty() && resolvedPath.startsWith(root + u'/'))
            return true;
    return false;
}

bool profileMarkerMatches(const QString &markerPath, const std::optional<QUuid> &expectedCloneID)
{
    const std::optional<QByteArray> content = Platform::readSmallRegularFile(markerPath, markerSizeLimit);
    if (!content)
        return false;
    const QString text = QString::fromUtf8(*content).trimmed();
    if (text.isEmpty())
        return false;
    if (expectedCloneID)
        return text.compare(Json::formatUuid(*expectedCloneID), Qt::CaseInsensitive) == 0;
    return Json::parseUuid(text).has_value();
}

void requireErasable(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                     const std::optional<QUuid> &expectedCloneID)
{
    const QString target = Platform::resolvedPath(profileDirectoryPath);
    if (target.size() < shortestErasablePath || isProtected(target, allowedProfilesRoot))
        throw ParvelError::unsafeCleanupPath(profileDirectoryPath);
    // Exactly the folder named: what a link leads to is someone else's to keep.
    if (linkOnTheWay(Platform::standardizedPath(profileDirectoryPath)))
        throw ParvelError::profileReachedThroughLink(profileDirectoryPath);
    // Only what Parvel made: a folder carries the clone's marker only when a preparation
    // found it new or empty. A missing folder has nothing to lose.
    const QString standardized = Platform::standardizedPath(profileDirectoryPath);
    if (QFileInfo::exists(standardized) &&
        !profileMarkerMatches(standardized + u'/' + QLatin1String(profileMarkerFilename), expectedCloneID))
        throw ParvelError::unsafeCleanupPath(profileDirectoryPath);
}

void safelyEraseProfileData(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                            const std::optional<QUuid> &expectedCloneID, bool preservePreviewIcon)
{
    requireErasable(profileDirectoryPath, allowedProfilesRoot, expectedCloneID);
    const QString target = Platform::resolvedPath(profileDirectoryPath);
    const QString standardized = Platform::standardizedPath(profileDirectoryPath);
    if (!QFileInfo::exists(standardized))
        return;
    // The marker goes last: an erase cut short leaves a folder that is still known as a
    // profile, for the erase to be finished.
    QSet<QString> keep{QLatin1String(profileMarkerFilename)};
    if (preservePreviewIcon)
        keep.insert(u"preview.png"_s);
    // The resolved path: exactly the folder that was checked.
    Platform::FileTree::removeContents(target, {}, keep);
    if (!preservePreviewIcon)
        Platform::FileTree::remove(target + u'/' + QLatin1String(profileMarkerFilename));
}

} // namespace CloneProcessCoordinator
