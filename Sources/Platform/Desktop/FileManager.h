#pragma once

#include <QString>
#include <QStringList>

// The desktop's file manager, through org.freedesktop.FileManager1 on the session bus.
// Calls do not wait for the file manager; they return false only when no session bus is
// there to carry them.
namespace Platform::FileManager {

// Opens the folders holding the items, with the items selected.
bool showItems(const QStringList &paths);
// Opens the folders themselves.
bool showFolders(const QStringList &paths);

} // namespace Platform::FileManager
