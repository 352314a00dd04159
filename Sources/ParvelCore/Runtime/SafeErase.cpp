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

bool isProtected(const QString &resolved)
{
    const QString home = Platform::resolvedPath(Platform::homeDirectory());
    const QString protectedPaths[] = {
        u"/"_s,
        home,
        home + u"/Desktop"_s,
        home + u"/Documents"_s,
        home + u"/Downloads"_s,
        home + u"/Applications"_s,
        home + u"/Library"_s,
        home + u"/Library/Application Support"_s,
        u"/Applications"_s,
        u"/System"_s,
        u"/Users"_s,
        // Their counterparts here: the folder that holds the homes, and the data home that
        // plays the Application Support role.
        u"/home"_s,
        Platform::resolvedPath(Platform::applicationSupportDirectory()),
    };
    for (const QString &path : protectedPaths)
        if (resolved == path)
            return true;
    return false;
}

} // namespace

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
    if (target.size() < shortestErasablePath || isProtected(target))
        throw ParvelError::unsafeCleanupPath(profileDirectoryPath);
    const QString standardized = Platform::standardizedPath(profileDirectoryPath);
    const bool permitted =
        isInsideAllowedRoot(target, allowedProfilesRoot) ||
        profileMarkerMatches(standardized + u'/' + QLatin1String(profileMarkerFilename), expectedCloneID);
    if (!permitted)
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
    QSet<QString> keep;
    if (preservePreviewIcon)
        keep = {u"preview.png"_s, QLatin1String(profileMarkerFilename)};
    // The resolved path: exactly the folder that was checked.
    Platform::FileTree::removeContents(target, {}, keep);
}

} // namespace CloneProcessCoordinator
