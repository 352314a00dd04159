#pragma once

#include <QList>
#include <QtGlobal>

// Asking an application's windows to close under X11 (the display named by $DISPLAY), the way
// a desktop's close button or quit command does, so the application ends as it would for its
// user: its session saved, nothing left half-written.
namespace Platform::WindowClose {

// Sends WM_DELETE_WINDOW (a WM_PROTOCOLS client message, straight to the window, so it needs
// no window manager) to every top-level window whose _NET_WM_PID is one of `pids` and that
// lists that protocol. Returns how many windows were asked: 0 without an X11 display or such
// a window.
int requestClose(const QList<qint32> &pids);

} // namespace Platform::WindowClose
