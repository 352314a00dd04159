#include "Platform/X11/WindowFocus.h"

#include "Platform/X11/Xcb.h"

#include <memory>

namespace Platform::WindowFocus {
namespace {

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

QList<xcb_window_t> topLevelWindows(xcb_connection_t *c, xcb_window_t root)
{
    const auto tree = Xcb::reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

bool isViewable(xcb_connection_t *c, xcb_window_t window)
{
    const auto attributes = Xcb::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void requestActivation(xcb_connection_t *c, xcb_window_t root, xcb_atom_t activeWindow, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = activeWindow;
    event.data.data32[0] = 2; // source: acting for the user, so focus-stealing prevention allows it
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

int activateWindowsOf(qint32 pid)
{
    if (pid < 1 || qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    int screenNumber = 0;
    const Connection connection(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return 0;
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t clientList = Xcb::atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPID = Xcb::atom(c, "_NET_WM_PID");
    const xcb_atom_t activeWindow = Xcb::atom(c, "_NET_ACTIVE_WINDOW");
    // A window manager that follows the EWMH lists the windows it manages.
    const std::optional<QList<uint32_t>> managed = Xcb::property32(c, root, clientList, XCB_ATOM_WINDOW);
    const QList<xcb_window_t> candidates = managed ? *managed : topLevelWindows(c, root);

    QList<xcb_window_t> windows;
    for (const xcb_window_t window : candidates) {
        const std::optional<QList<uint32_t>> owner = Xcb::property32(c, window, wmPID, XCB_ATOM_CARDINAL);
        if (owner && !owner->isEmpty() && owner->first() == uint32_t(pid) && (managed || isViewable(c, window)))
            windows.append(window);
    }
    for (const xcb_window_t window : windows) {
        if (managed) {
            requestActivation(c, root, activeWindow, window);
        } else {
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
    }
    if (!managed && !windows.isEmpty())
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, windows.last(), XCB_CURRENT_TIME);
    // A round trip, so the server has handled everything before the connection closes.
    Xcb::reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return int(windows.size());
}

} // namespace Platform::WindowFocus
