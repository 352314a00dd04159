#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace CloneProcessCoordinator {

// Empties a clone's profile folder, and only that. Refused (ParvelError::unsafeCleanupPath
// carrying the path as given, nothing touched) for a path shorter than five characters, for
// the root, the home folder, the user's standard folders (XDG user folders, ~/.ssh,
// ~/.config, ~/.local …), Parvel's own folders and `allowedProfilesRoot`, and for any folder
// holding one of them; and for any folder whose profile marker does not name
// `expectedCloneID` (any clone's, without one). Paths are compared with their links resolved.
// A missing folder is no error. Links inside are removed, never entered. With
// `preservePreviewIcon`, "preview.png" and the marker at the top level stay. Throws
// Platform::FileError when a folder cannot be listed; what was deleted before stays deleted.
void safelyEraseProfileData(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                            const std::optional<QUuid> &expectedCloneID, bool preservePreviewIcon);

// The checks of safelyEraseProfileData alone: throws ParvelError::unsafeCleanupPath where it
// would refuse (ParvelError::profileReachedThroughLink for a folder reached through a link),
// and touches nothing.
void requireErasable(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                     const std::optional<QUuid> &expectedCloneID);

// What may be moved, emptied or erased as the clone's profile: nothing at the path, or the
// folder Parvel made for the clone, examined where it is. Throws ParvelError
// profileReachedThroughLink when the folder is a link or one of the folders above it is (the
// home folder's own place excepted), userOwnFolder for the user's own folders (the home, its
// standard folders, Parvel's own, and any folder holding one), and profileWithoutMarker when
// its marker is missing, a link, or names another clone. Touches nothing.
void requireOwnProfile(const QString &profileDirectoryPath, const QUuid &cloneID);

// Whether the folder is one of the user's own (the home, its standard folders, Parvel's own
// folders, or a folder holding one of them), links resolved: never a clone's profile.
bool isUsersOwnFolder(const QString &path);

// Whether the resolved path lies below the allowed root or the legacy profiles root (both
// resolved here); a root is not inside itself. Cache cleaning's permission.
bool isInsideAllowedRoot(const QString &resolvedPath, const QString &allowedProfilesRoot);

// Whether the marker file names the expected clone (letter case ignored, surrounding white
// space trimmed), or any valid clone UUID when none is expected. False when it cannot be read.
bool profileMarkerMatches(const QString &markerPath, const std::optional<QUuid> &expectedCloneID);

} // namespace CloneProcessCoordinator
