#pragma once

#include <QList>

#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

// A connection to the X11 display named by $DISPLAY and the few window queries the platform
// layer shares. Internal to Platform/X11.
namespace Platform::X11 {

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

class Connection {
public:
    // Connects to $DISPLAY; isOpen() is false without a display.
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_connection != nullptr; }
    xcb_connection_t *get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name) const;
    // A property of 32-bit items; nothing when the window does not have it.
    std::optional<QList<uint32_t>> property32(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const;
    // The windows a window manager manages (_NET_CLIENT_LIST); nothing without one.
    std::optional<QList<xcb_window_t>> managedWindows() const;
    // The top-level windows of the processes: the managed ones, or with no window manager the
    // root's children that are shown; a window belongs to the process its _NET_WM_PID names.
    QList<xcb_window_t> windowsOf(const QList<qint32> &pids) const;
    // A round trip, so the server has handled every request sent before.
    void sync() const;

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace Platform::X11
