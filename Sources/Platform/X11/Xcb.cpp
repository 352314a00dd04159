/*
 * Borrows the toolkit's X connection and wraps two blocking queries, atom lookup and 32-bit
 * property reads, that take the connection as an argument. Replies are freed on scope exit, so
 * results are copied out first.
 */
#include "Platform/X11/Xcb.h"

#include <QGuiApplication>

#include <cstring>

namespace Platform::Xcb {

xcb_connection_t *applicationConnection()
{
    // Without a QGuiApplication, or on another platform plugin, there is no native X11 interface
    // and the result is null.
    auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<QList<uint32_t>> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                          xcb_atom_t type)
{
    const auto answer = reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr));
    if (!answer || answer->type == XCB_ATOM_NONE || answer->format != 32)
        return std::nullopt;
    const auto *items = static_cast<const uint32_t *>(xcb_get_property_value(answer.get()));
    // Bytes to items: 8 bytes give 2.
    const int count = xcb_get_property_value_length(answer.get()) / 4;
    return QList<uint32_t>(items, items + count);
}

} // namespace Platform::Xcb
