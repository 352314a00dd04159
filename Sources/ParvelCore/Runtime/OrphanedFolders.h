#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QList>
#include <QString>

#include <optional>

namespace CloneProcessCoordinator {

// A shortcut, profile folder or menu entry of Parvel's that no stored clone names: left by a
// clone whose record was lost or set aside, or by a run killed before it stored one.
struct OrphanedFolder {
    enum class Kind { shortcut, profile, menuEntry };
    QString path;
    Kind kind = Kind::profile;
    quint64 bytes = 0;
    // What a record would name to own it: the folder itself, or the shortcut a menu entry
    // starts (empty when the entry names none).
    QString ownerPath;
    // The shell command that removes exactly it, for the user to run (nothing removes it
    // unasked); nothing when its name cannot be written for a shell.
    std::optional<QString> removeCommand;
};

// The profile folders (those holding Parvel's profile marker) in `profilesRoot`, the
// shortcuts (".app" folders holding a clone-config.json) in `shortcutsRoot` and the menu
// entries of shortcuts (ApplicationRegistry) that none of the clones names, in name order, each
// with the bytes of its regular files. What a live run has claimed (WorkInProgress) is left
// out: it is being made.
QList<OrphanedFolder> findOrphanedFolders(const QList<CloneInstance> &clones, const QString &profilesRoot,
                                          const QString &shortcutsRoot);

} // namespace CloneProcessCoordinator
