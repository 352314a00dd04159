#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneLaunchConfig.h"
#include "ParvelCore/Model/SymlinkShareOptions.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace CloneProcessCoordinator {

// The file inside a profile folder that names the clone owning it (its upper-case UUID, no
// line end). Erasing and cache cleaning look for it.
inline constexpr const char *profileMarkerFilename = ".parvel-profile";

// Whether the clone may use the folder as its profile: nothing is there, or a folder (a link
// to one followed) that is empty or already carries this clone's marker. Anything else (a
// user's own folder, a file, another clone's profile) throws
// ParvelError::profileFolderNotEmpty: the marker planted there would let a later erase empty it.
// The user's own folders (isUsersOwnFolder), even empty, throw ParvelError::userOwnFolder.
void requireClaimableProfileFolder(const QString &path, const QUuid &cloneID);

// A record that lost its id (read with one made from its bytes) still names the profile whose
// marker carries the id it had. When the clone's profile folder (no link) carries the marker of
// a clone that none of the stored records is (`stored` is read only then), and no other of them names that folder, the folder is this
// clone's: its marker is rewritten to the clone's id. Returns the id the marker named when it
// was; nothing for any other folder, which stays as it is. Throws Platform::FileError when the
// marker cannot be written.
std::optional<QUuid> adoptOrphanedProfile(const CloneInstance &clone,
                                          const std::function<QList<CloneInstance>()> &stored);

// Makes the clone's profile folder ready for a start: the folder, its marker (written once,
// never replaced), the subfolders its strategy points the application at, and, where the
// strategy replaces the home folder, the virtual "Home" with links to the shared items of
// the real home. A folder the clone may not claim (requireClaimableProfileFolder) is refused
// before anything is made. Throws Platform::FileError when a folder or the marker cannot be
// made; what was made before stays.
void prepareProfileDirectory(const CloneLaunchConfig &config);

// Brings the links in the virtual home in step with the switches: a link to the real item for
// each switch that is on (when the item exists), no link for each switch that is off. Real
// files and folders in the virtual home are never touched, and nothing is done when the
// virtual home is itself a link. Never fails.
void syncSelectiveSymlinks(const QString &virtualHome, const SymlinkShareOptions &options);

// True when the path itself, not followed, is a symbolic link.
bool isSymlink(const QString &path);

} // namespace CloneProcessCoordinator
