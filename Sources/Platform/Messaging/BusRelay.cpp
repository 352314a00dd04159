/*
 * Gives each listed service a route with its own inner connection and a shared outer one. A call
 * that reaches a route's handleMessage() is rebuilt for the service of the same name on the outer
 * bus and passed to forwardCall(), which answers the caller later; signals come back through
 * relaySignal(). relay() starts the routes in list order and stops at the first failure, keeping
 * those already made until it is destroyed itself.
 */
#include "Platform/Messaging/BusRelay.h"

#include "Platform/Messaging/BusCall.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

// A keyring's unlock or a notification server's answer can wait on its user.
constexpr int kCallTimeoutMs = 120000;

} // namespace

// The connection's name contains the service's name, so routes for different services do not share
// a connection, and the destructor closes it by that name.
BusRelayRoute::BusRelayRoute(const QString &name, const QString &innerAddress, const QDBusConnection &outer)
    : m_name(name), m_inner(QDBusConnection::connectToBus(innerAddress, u"parvel-relay-"_s + name)), m_outer(outer)
{
}

BusRelayRoute::~BusRelayRoute()
{
    m_inner.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_inner.name());
}

bool BusRelayRoute::start(const QStringList &signalInterfaces, QString *failure)
{
    if (!m_inner.isConnected()) {
        *failure = m_inner.lastError().message();
        return false;
    }
    // The object and the signal subscriptions come before the name: a program may call as soon as
    // it sees the name, and something must answer then.
    if (!m_inner.registerVirtualObject(u"/"_s, this, QDBusConnection::SubPath)) {
        *failure = u"the relay could not answer for "_s + m_name;
        return false;
    }
    for (const QString &interface : signalInterfaces)
        m_outer.connect(m_name, QString(), interface, QString(), this, SLOT(relaySignal(QDBusMessage)));
    if (!m_inner.registerService(m_name)) {
        *failure = m_name + u" could not be owned: "_s + m_inner.lastError().message();
        return false;
    }
    return true;
}

QString BusRelayRoute::introspect(const QString &) const
{
    return {};
}

bool BusRelayRoute::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Built anew because the received message is addressed to the relay; path, interface, member
    // and arguments are carried over unchanged.
    QDBusMessage call = QDBusMessage::createMethodCall(m_name, message.path(), message.interface(), message.member());
    call.setArguments(message.arguments());
    forwardCall(m_outer, call, message, connection, this, kCallTimeoutMs);
    return true;
}

void BusRelayRoute::relaySignal(const QDBusMessage &message)
{
    QDBusMessage again = QDBusMessage::createSignal(message.path(), message.interface(), message.member());
    again.setArguments(message.arguments());
    m_inner.send(again);
}

BusRelay::BusRelay(QString innerAddress, QDBusConnection outer, QObject *parent)
    : QObject(parent), m_innerAddress(std::move(innerAddress)), m_outer(std::move(outer))
{
}

BusRelay::BusRelay(QString innerAddress, QObject *parent)
    : BusRelay(std::move(innerAddress), QDBusConnection::sessionBus(), parent)
{
}

BusRelay::~BusRelay()
{
    qDeleteAll(m_routes);
}

bool BusRelay::relay(const QList<Service> &services, QString *failure)
{
    if (!m_outer.isConnected())
        return true;
    for (const Service &service : services) {
        auto *route = new BusRelayRoute(service.name, m_innerAddress, m_outer);
        // Listed before it is started, so the destructor also deletes a route whose start failed.
        m_routes.append(route);
        if (!route->start(service.signalInterfaces, failure))
            return false;
    }
    return true;
}

} // namespace Platform
