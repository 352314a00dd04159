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
// would refuse, and touches nothing.
void requireErasable(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                     const std::optional<QUuid> &expectedCloneID);

// Whether the resolved path lies below the allowed root or the legacy profiles root (both
// resolved here); a root is not inside itself. Cache cleaning's permission.
bool isInsideAllowedRoot(const QString &resolvedPath, const QString &allowedProfilesRoot);

// Whether the marker file names the expected clone (letter case ignored, surrounding white
// space trimmed), or any valid clone UUID when none is expected. False when it cannot be read.
bool profileMarkerMatches(const QString &markerPath, const std::optional<QUuid> &expectedCloneID);

} // namespace CloneProcessCoordinator
