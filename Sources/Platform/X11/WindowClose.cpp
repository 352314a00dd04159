/*
 * Looks up the windows of the given processes, keeps those that announce WM_DELETE_WINDOW and
 * sends each a message. The result counts requests, not closed windows, since an application may
 * ask its user first or stay open.
 */
#include "Platform/X11/WindowClose.h"

#include "Platform/X11/X11Connection.h"

namespace Platform::WindowClose {

int requestClose(const QList<qint32> &pids)
{
    const X11::Connection x;
    if (pids.isEmpty() || !x.isOpen())
        return 0;
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = x.atom("WM_DELETE_WINDOW");
    int asked = 0;
    for (const xcb_window_t window : x.windowsOf(pids)) {
        const std::optional<QList<uint32_t>> listed = x.property32(window, protocols, XCB_ATOM_ATOM);
        // A client that does not list the protocol need not understand the message, so its window
        // is neither asked nor counted.
        if (!listed || !listed->contains(deleteWindow))
            continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        ++asked;
    }
    x.sync();
    return asked;
}

} // namespace Platform::WindowClose
