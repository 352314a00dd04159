/*
 * Brings the windows of some processes to the front in one of two ways. Where a window manager
 * lists its windows, each window found gets an activation request through the root window;
 * otherwise the code restacks them and sets the input focus itself. windowCountOf uses the same
 * window lookup but changes nothing.
 */
#include "Platform/X11/WindowFocus.h"

#include "Platform/X11/X11Connection.h"

namespace Platform::WindowFocus {
namespace {

void requestActivation(const X11::Connection &x, xcb_atom_t activeWindow, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = activeWindow;
    event.data.data32[0] = 2; // source: acting for the user, so focus-stealing prevention allows it
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Window managers listen on the root window with these masks. Sent to the window itself, the
    // request would go to the application instead.
    xcb_send_event(x.get(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

int activateWindowsOf(const QList<qint32> &pids)
{
    QList<qint32> valid;
    // Process ids start at 1, so 0 and negative values are dropped. If nothing is left, no window
    // is touched.
    for (const qint32 pid : pids)
        if (pid >= 1)
            valid.append(pid);
    const X11::Connection x;
    if (valid.isEmpty() || !x.isOpen())
        return 0;
    // A window manager that follows the EWMH lists the windows it manages.
    const bool managed = x.managedWindows().has_value();
    const QList<xcb_window_t> windows = x.windowsOf(valid);
    const xcb_atom_t activeWindow = x.atom("_NET_ACTIVE_WINDOW");
    for (const xcb_window_t window : windows) {
        if (managed) {
            requestActivation(x, activeWindow, window);
        } else {
            // Each window is raised above its siblings in turn, so the last one in the list ends
            // on top.
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(x.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
    }
    // The focus goes to the window just raised last. If that window disappears, the focus falls
    // back to following the pointer.
    if (!managed && !windows.isEmpty())
        xcb_set_input_focus(x.get(), XCB_INPUT_FOCUS_POINTER_ROOT, windows.last(), XCB_CURRENT_TIME);
    x.sync();
    // Counts the windows found, whether or not the window manager grants the requests.
    return int(windows.size());
}

int windowCountOf(const QList<qint32> &pids)
{
    const X11::Connection x;
    if (pids.isEmpty() || !x.isOpen())
        return 0;
    return int(x.windowsOf(pids).size());
}

} // namespace Platform::WindowFocus
