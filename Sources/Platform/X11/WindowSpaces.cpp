/*
 * Makes one window sticky by one of two routes: while it is unmapped its own state property is
 * edited, and once it is mapped a client message goes to the root window. Both routes first need
 * the root's _NET_SUPPORTED list to name the sticky atom. Nothing waits for an answer after that,
 * so the result only says whether the request was issued.
 */
#include "Platform/X11/WindowSpaces.h"

#include "Platform/X11/Xcb.h"

namespace Platform::WindowSpaces {

bool joinAllSpaces(quintptr windowId)
{
    xcb_connection_t *c = Xcb::applicationConnection();
    if (!c || windowId == 0)
        return false;
    const auto window = xcb_window_t(windowId);
    // The geometry supplies the root of the window's screen and the attributes its map state; a
    // window the server no longer knows yields neither.
    const auto geometry = Xcb::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const auto attributes = Xcb::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!geometry || !attributes)
        return false;
    const xcb_atom_t state = Xcb::atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = Xcb::atom(c, "_NET_WM_STATE_STICKY");
    const auto supported = Xcb::property32(c, geometry->root, Xcb::atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!supported || !supported->contains(sticky))
        return false;

    if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
        // A window that is not mapped states it itself; the manager reads it at mapping.
        if (!Xcb::property32(c, window, state, XCB_ATOM_ATOM).value_or(QList<uint32_t>()).contains(sticky))
            xcb_change_property(c, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &sticky);
    } else {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state;
        event.data.data32[0] = 1; // add
        event.data.data32[1] = sticky;
        event.data.data32[3] = 1; // source: an ordinary application
        xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    // Neither route reads a reply, so without this flush the request could sit in xcb's output
    // buffer.
    xcb_flush(c);
    return true;
}

} // namespace Platform::WindowSpaces
