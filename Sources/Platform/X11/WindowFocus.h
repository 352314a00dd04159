#pragma once

#include <QList>
#include <QtGlobal>

// Bringing an application's windows to the front under X11 (the display named by $DISPLAY).
namespace Platform::WindowFocus {

// Every top-level window whose _NET_WM_PID is one of `pids` is brought forward: through the
// window manager's _NET_ACTIVE_WINDOW request, or, with no window manager, raised directly
// with the input focus on the last one. Returns how many windows were brought forward: 0 when
// there is no X11 display or the processes show no window.
int activateWindowsOf(const QList<qint32> &pids);
inline int activateWindowsOf(qint32 pid)
{
    return activateWindowsOf(QList<qint32>{pid});
}
// How many top-level windows the processes show (by _NET_WM_PID); 0 without an X11 display.
int windowCountOf(const QList<qint32> &pids);

} // namespace Platform::WindowFocus
