#pragma once

#include <QtGlobal>

namespace Platform {

enum class ListenerOwner { none, currentUser, otherUser };

// Who owns the TCP sockets that would take a connection to 127.0.0.1:port (listening there,
// on every IPv4 address, or on every IPv6 address), as the kernel's socket tables
// (/proc/net/tcp and tcp6) say: otherUser as soon as one of them is not this user's. Another
// local user may bind a port before the program it stands for does.
ListenerOwner loopbackListenerOwner(quint16 port);

} // namespace Platform
