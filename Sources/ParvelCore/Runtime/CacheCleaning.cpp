/*
 * Empties a fixed list of cache folders inside one clone's profile and reports what was freed.
 * cleanDisposableCaches first settles whether the folder may be touched, by clone id or by
 * location plus marker, and only then takes the listed folders in turn: check the kind, measure,
 * empty, add to the result. A single key list drives both directions of the result's JSON.
 */
#include "ParvelCore/Runtime/CacheCleaning.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Folders.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CloneProcessCoordinator {
namespace {

// Relative to the profile folder. An entry is also reported word for word in cleanedDirectories,
// so changing its spelling changes the result.
const QString disposableCacheDirectories[] = {
    u"user-data/Cache"_s,
    u"user-data/Code Cache"_s,
    u"user-data/GPUCache"_s,
    u"user-data/GPUPersistentCache"_s,
    u"user-data/DawnGraphiteCache"_s,
    u"user-data/DawnWebGPUCache"_s,
    u"user-data/GraphiteDawnCache"_s,
    u"user-data/GrShaderCache"_s,
    u"user-data/ShaderCache"_s,
    u"user-data/Crashpad"_s,
    u"user-data/Default/Cache"_s,
    u"user-data/Default/Code Cache"_s,
    u"user-data/Default/GPUCache"_s,
    u"user-data/Default/Service Worker/CacheStorage"_s,
    u"user-data/Default/Service Worker/ScriptCache"_s,
    u"user-data/Service Worker/CacheStorage"_s,
    u"user-data/CachedData"_s,
    u"user-data/CachedProfilesData"_s,
    u"gecko-profile/cache2"_s,
    u"gecko-profile/startupCache"_s,
    u"Home/.cache"_s,
};

} // namespace

namespace {

const auto cacheCleanKeys = [](auto &result, auto &&field) {
    field(u"freedBytes"_s, result.freedBytes);
    field(u"removedFileCount"_s, result.removedFileCount);
    field(u"cleanedDirectories"_s, result.cleanedDirectories);
};

} // namespace

CacheCleanResult CacheCleanResult::fromJson(const Json::Reader &r)
{
    // A key added to cacheCleanKeys has to be named here too to be required.
    r.require({u"freedBytes", u"removedFileCount", u"cleanedDirectories"});
    return Json::readFields<CacheCleanResult>(r, cacheCleanKeys);
}

QJsonObject CacheCleanResult::toJson() const
{
    return Json::writeFields(*this, cacheCleanKeys);
}

CacheCleanResult cleanDisposableCaches(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                                       const std::optional<QUuid> &expectedCloneID)
{
    // Only the folder Parvel made for the clone: cache folders of the same names elsewhere hold
    // whatever their owner put there.
    if (expectedCloneID)
        requireOwnProfile(profileDirectoryPath, *expectedCloneID);
    // The resolved path is the one compared with the allowed root and later emptied, so check and
    // deletion concern the same place.
    const QString profile = Platform::resolvedPath(profileDirectoryPath);
    const QString standardized = Platform::standardizedPath(profileDirectoryPath);
    // With an id, requireOwnProfile has already thrown for a wrong folder. Without one, location
    // and marker must both agree.
    const bool permitted =
        expectedCloneID ||
        (isInsideAllowedRoot(profile, allowedProfilesRoot) &&
         profileMarkerMatches(standardized + u'/' + QLatin1String(profileMarkerFilename), std::nullopt));
    if (!permitted)
        throw ParvelError::unsafeCleanupPath(profileDirectoryPath);

    CacheCleanResult result;
    if (!QFileInfo::exists(standardized))
        return result;
    for (const QString &relative : disposableCacheDirectories) {
        // Every step below the profile is examined without following links, so a cache
        // folder that lies behind a link, anywhere on its way, is left alone.
        if (Platform::FileTree::entryKind(profile, relative) != Platform::FileTree::EntryKind::folder)
            continue;
        const Platform::FileTree::Stats stats = Platform::FileTree::measure(profile, relative);
        // No bytes but 3 empty files still counts as work: the folder is emptied and 3 is added.
        // Only 0 and 0 is skipped and left unlisted.
        if (stats.bytes == 0 && stats.files == 0)
            continue;
        // If this throws, folders emptied earlier stay empty and their totals are lost with the
        // result.
        Platform::FileTree::removeContents(profile, relative);
        result.freedBytes += stats.bytes;
        result.removedFileCount += stats.files;
        result.cleanedDirectories.append(relative);
    }
    return result;
}

} // namespace CloneProcessCoordinator
