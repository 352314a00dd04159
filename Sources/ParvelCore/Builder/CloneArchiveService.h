#pragma once

#include "ParvelCore/Builder/CloneArchiveManifest.h"

#include <QString>

#include <functional>
#include <optional>

// Backup archives of one clone: a zip whose single top folder "parvel-export-<UUID>" holds
// "clone-manifest.json" and, when asked, "profile-data" (the profile without symbolic
// links, profile marker or preview icons). Export never changes the clone; import always
// makes a new clone. Nothing here touches the store or the Dock.
namespace CloneArchiveService {

struct ExportResult {
    QString archiveURL;
    quint64 archiveBytes = 0;
    int copiedFileCount = 0;
    int skippedSymlinkCount = 0;
};

// Progress of a long run: the item's number (from 1), the number of items and what it is.
using Progress = std::function<void(int step, int count, const QString &message)>;

// Writes the archive at `archivePath`; an existing file there is replaced once the new
// archive is complete, while an existing folder is never touched (the export fails).
// Throws ParvelError, Platform::FileError or Json errors.
ExportResult exportClone(const CloneInstance &clone, const QString &archivePath, bool includeProfileData,
                         const Progress &onStep = {});

} // namespace CloneArchiveService
