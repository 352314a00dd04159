#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Pins shortcuts in the desktop's dock and unpins them: the desktop-file ids of their
// application entries in the dock's favourites (Platform::Dock). New ids go after the existing
// ones, which keep their order; every entry of a shortcut goes when it is unpinned. Every call
// reads the whole list afresh and writes it at most once; there is no lock between processes,
// so the last writer wins.
namespace DockPinService {

enum class DockState {
    available,
    // The desktop has no list of favourites: nothing can be pinned.
    noDock,
    // The list is there but is not a list of names: it is never replaced.
    unreadableList,
};

// A write the desktop refused; nothing was written.
struct WriteRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

DockState dockState();
// "This desktop has no dock to pin to.", in the language.
QString noDockText(VantoLanguage language);
// Why nothing can be pinned, in the language; empty when the dock is available.
QString stateText(DockState state, VantoLanguage language);

// The id the shortcut's application entry has, which the favourites name.
QString desktopFileId(const QString &appPath);

// False without a readable list.
bool isPinned(const QString &appPath);
// True when the shortcut was added. Throws WriteRefused.
bool addToDock(const QString &appPath);
// Appends every shortcut not pinned yet, in one write; the number added. Throws WriteRefused.
int addBatchToDock(const QStringList &appPaths);
// Removes every entry of the shortcut; true when one went. Throws WriteRefused.
bool removeFromDock(const QString &appPath);

} // namespace DockPinService
