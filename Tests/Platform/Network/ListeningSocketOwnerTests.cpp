/*
 * Opens a real TCP listener on each address in a table and checks whom loopbackListenerOwner names
 * for its port. The question is put by the test's own process and, when that runs as root, again
 * through Unprivileged::run, where the same listener must look like another user's. Each listener
 * is closed before the next one opens, and its port must then have no owner.
 */
#include "Platform/Network/ListeningSocketOwner.h"
#include "Platform/Processes/Processes.h"
#include "Support/Unprivileged.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

using Platform::ListenerOwner;

namespace {

// Listeners on each kind of address; their owner as this user and as "nobody" sees it.
struct Listener {
    QHostAddress address;
    ListenerOwner own;
    ListenerOwner seenByOthers;
};

const QList<Listener> listeners{
    {QHostAddress(QHostAddress::LocalHost), ListenerOwner::currentUser, ListenerOwner::otherUser},
    {QHostAddress(QHostAddress::AnyIPv4), ListenerOwner::currentUser, ListenerOwner::otherUser},
    {QHostAddress(QHostAddress::Any), ListenerOwner::currentUser, ListenerOwner::otherUser},
    {QHostAddress(QHostAddress::AnyIPv6), ListenerOwner::currentUser, ListenerOwner::otherUser},
    {QHostAddress(QStringLiteral("::ffff:127.0.0.1")), ListenerOwner::currentUser, ListenerOwner::otherUser},
    // Connections to 127.0.0.1 never reach these.
    {QHostAddress(QStringLiteral("127.0.0.2")), ListenerOwner::none, ListenerOwner::none},
    {QHostAddress(QHostAddress::LocalHostIPv6), ListenerOwner::none, ListenerOwner::none},
};

} // namespace

TEST(ListeningSocketOwner, LoopbackListenersAndTheirOwners)
{
    for (const Listener &listener : listeners) {
        QTcpServer server;
        // No port is passed, so the system picks a free one; serverPort() below tells which.
        if (!server.listen(listener.address)) {
            // A machine without IPv6 has no such listeners to worry about.
            EXPECT_NE(listener.address.protocol(), QAbstractSocket::IPv4Protocol);
            continue;
        }
        const quint16 port = server.serverPort();
        EXPECT_EQ(Platform::loopbackListenerOwner(port), listener.own) << listener.address.toString().toStdString();
        // Only root can take on another user's identity, so an ordinary run checks the owner's
        // view alone.
        if (Platform::currentUserID() == 0) {
            // The result comes back as a plain int, so the enum travels as its number and is
            // compared as one.
            const int status = Unprivileged::run([&] { return int(Platform::loopbackListenerOwner(port)); });
            EXPECT_EQ(status, int(listener.seenByOthers)) << listener.address.toString().toStdString();
        }
        server.close();
        EXPECT_EQ(Platform::loopbackListenerOwner(port), ListenerOwner::none);
    }
}
