/*
 * Asks the X server for the window's attributes and waits for the reply; getting none means the
 * window is gone.
 */
#include "Platform/X11/NativeWindow.h"

#include "Platform/X11/Xcb.h"

namespace Platform::NativeWindow {

bool exists(quintptr windowId)
{
    xcb_connection_t *c = Xcb::applicationConnection();
    // An id of 0 names no window to ask about and counts as existing.
    if (!c || windowId == 0)
        return true;
    xcb_generic_error_t *error = nullptr;
    const auto attributes = Xcb::reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(windowId)), &error));
    const auto failure = Xcb::reply(error);
    return attributes != nullptr;
}

} // namespace Platform::NativeWindow
