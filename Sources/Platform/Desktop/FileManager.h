#pragma once

#include <QString>
#include <QStringList>

// The desktop's file manager, through org.freedesktop.FileManager1 on the session bus. Where no
// such service runs (a window manager without a desktop), the desktop's default opener
// (xdg-open) opens the folders instead. Calls do not wait for either; false means nothing
// could be asked to open them.
namespace Platform::FileManager {

// Opens the folders holding the items, with the items selected. The desktop's opener, which
// cannot select, opens a folder item itself and the folder holding any other item.
bool showItems(const QStringList &paths);
// Opens the folders themselves.
bool showFolders(const QStringList &paths);

} // namespace Platform::FileManager
