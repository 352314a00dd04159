#pragma once

#include "Platform/Formats/Json.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace CloneProcessCoordinator {

// What one cache cleaning freed. Every JSON key is required.
struct CacheCleanResult {
    // Sizes of the regular files found in the emptied folders, measured before deleting.
    quint64 freedBytes = 0;
    qint64 removedFileCount = 0;
    // Profile-relative paths of the emptied folders, in the order of the fixed cache list.
    QStringList cleanedDirectories;

    static CacheCleanResult fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CacheCleanResult &) const = default;
};

// Empties the cache folders that browsers and editors rebuild by themselves inside one
// profile folder; everything else stays. With `expectedCloneID` the folder must be the one
// Parvel made for that clone (requireOwnProfile's errors, nothing deleted); without one it
// must lie inside `allowedProfilesRoot` or the legacy profiles root and carry a clone's
// marker, else ParvelError::unsafeCleanupPath (carrying the path as given). A cache folder reached through a link
// is skipped. A missing profile folder gives an empty result. Throws Platform::FileError when
// a cache folder cannot be listed while it is emptied.
CacheCleanResult cleanDisposableCaches(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                                       const std::optional<QUuid> &expectedCloneID);

} // namespace CloneProcessCoordinator
