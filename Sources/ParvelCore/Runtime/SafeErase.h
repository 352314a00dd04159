#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace CloneProcessCoordinator {

// Empties a clone's profile folder, and only that. Refused (ParvelError::unsafeCleanupPath
// carrying the path as given, nothing touched) for the root, the home folder and its main
// folders, a path shorter than five characters, and any folder that is neither inside
// `allowedProfilesRoot` or the legacy profiles root nor marked as this clone's profile
// (any clone's, without `expectedCloneID`). Paths are compared with their links resolved.
// A missing folder is no error. Links inside are removed, never entered. With
// `preservePreviewIcon`, "preview.png" and the marker at the top level stay. Throws
// Platform::FileError when a folder cannot be listed; what was deleted before stays deleted.
void safelyEraseProfileData(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                            const std::optional<QUuid> &expectedCloneID, bool preservePreviewIcon);

// The checks of safelyEraseProfileData alone: throws ParvelError::unsafeCleanupPath where it
// would refuse, and touches nothing.
void requireErasable(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                     const std::optional<QUuid> &expectedCloneID);

// Whether the resolved path lies below the allowed root or the legacy profiles root (both
// resolved here); a root is not inside itself.
bool isInsideAllowedRoot(const QString &resolvedPath, const QString &allowedProfilesRoot);

// Whether the marker file names the expected clone (letter case ignored, surrounding white
// space trimmed), or any valid clone UUID when none is expected. False when it cannot be read.
bool profileMarkerMatches(const QString &markerPath, const std::optional<QUuid> &expectedCloneID);

} // namespace CloneProcessCoordinator
