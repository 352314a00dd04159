#pragma once

#include <QList>

#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

// Small helpers over xcb replies, shared by the X11 services of this folder.
namespace Platform::Xcb {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply (or error) that xcb allocated; null stays null.
template <class T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// The application's own X connection (the toolkit's), so requests are ordered with the
// toolkit's; null when the application does not run on X11.
xcb_connection_t *applicationConnection();

// XCB_ATOM_NONE when the server cannot be asked.
xcb_atom_t atom(xcb_connection_t *connection, const char *name);

// A property of 32-bit items; nothing when the window does not have it.
std::optional<QList<uint32_t>> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                          xcb_atom_t type);

} // namespace Platform::Xcb
