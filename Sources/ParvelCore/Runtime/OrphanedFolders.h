#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QList>
#include <QString>

namespace CloneProcessCoordinator {

// A shortcut or profile folder of Parvel's that no stored clone names: left by a clone whose
// record was lost or set aside, or by a run killed before it stored one.
struct OrphanedFolder {
    QString path;
    bool isShortcut = false;
    quint64 bytes = 0;
    // The shell command that removes it, for the user to run: nothing removes it unasked.
    QString removeCommand;
};

// The profile folders (those holding Parvel's profile marker) in `profilesRoot` and the
// shortcuts (".app" folders holding a clone-config.json) in `shortcutsRoot` that none of the
// clones names, in name order, each with the bytes of its regular files. What a live run has
// claimed (WorkInProgress) is left out: it is being made.
QList<OrphanedFolder> findOrphanedFolders(const QList<CloneInstance> &clones, const QString &profilesRoot,
                                          const QString &shortcutsRoot);

} // namespace CloneProcessCoordinator
