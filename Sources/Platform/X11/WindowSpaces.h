#pragma once

#include <QtGlobal>

// Which desktops a window of this application shows on, under X11.
namespace Platform::WindowSpaces {

// Asks for the window (a native window id of this application) to show on every desktop:
// _NET_WM_STATE_STICKY, set on the window before it is mapped or requested from the window
// manager after. Goes through the application's own X connection, so it is ordered with the
// toolkit's requests. False when the application does not run on X11 or the window manager
// does not offer the state.
bool joinAllSpaces(quintptr window);

} // namespace Platform::WindowSpaces
