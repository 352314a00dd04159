/*
 * Opens a private display connection and finds process windows through it. The constructor stores
 * the connection and root together, and only after both are known, so a failed attempt leaves
 * isOpen() false. The queries use the stored connection without checking it, so callers must test
 * isOpen() first. Each query blocks for its reply.
 */
#include "Platform/X11/X11Connection.h"

#include <QtGlobal>

#include <cstring>

namespace Platform::X11 {
namespace {

bool isViewable(xcb_connection_t *c, xcb_window_t window)
{
    const auto attributes = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

Connection::Connection()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that object still has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps from the first screen to the requested one: a display of :0.1 gives screenNumber 1, so
    // the iterator advances once.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = screens.data->root;
}

Connection::~Connection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t Connection::atom(const char *name) const
{
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<QList<uint32_t>> Connection::property32(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
{
    const auto reply = owned(
        xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 4096), nullptr));
    // A missing property has type NONE, while one of a different type comes back with its real
    // type but no items, giving an empty list here.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return std::nullopt;
    const auto *items = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so 12 bytes make 3 items. The request limit of 4096 counts 32-bit
    // units, which caps a read at 16384 bytes.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<uint32_t>(items, items + count);
}

std::optional<QList<xcb_window_t>> Connection::managedWindows() const
{
    return property32(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

QList<xcb_window_t> Connection::windowsOf(const QList<qint32> &pids) const
{
    QList<xcb_window_t> candidates;
    const std::optional<QList<xcb_window_t>> managed = managedWindows();
    if (managed) {
        candidates = *managed;
    } else {
        const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            candidates = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    const xcb_atom_t wmPID = atom("_NET_WM_PID");
    QList<xcb_window_t> windows;
    for (const xcb_window_t window : std::as_const(candidates)) {
        const std::optional<QList<uint32_t>> owner = property32(window, wmPID, XCB_ATOM_CARDINAL);
        // Windows from the managed list pass even when not viewable, for example minimised ones;
        // the viewable test applies just to the root's children.
        if (owner && !owner->isEmpty() && pids.contains(qint32(owner->first())) &&
            (managed || isViewable(m_connection, window)))
            windows.append(window);
    }
    return windows;
}

void Connection::sync() const
{
    // The answer itself is discarded; waiting for it is the point, since the server handles one
    // client's requests in order.
    owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace Platform::X11
