/*
 * Sends named notifications as one fixed D-Bus signal and hands received ones to handlers in this
 * process. post() works without the shared instance, while observe() needs it as the receiver: the
 * bus signal enters at onPosted(), is emitted again as posted(), and each handler's connection
 * compares the name for itself. Both check for a session bus first.
 */
#include "Platform/Messaging/DistributedNotifications.h"

#include "Platform/Messaging/BusCall.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace Platform {
namespace {

const QString kPath = QStringLiteral("/com/tavenmoor/DistributedNotifications");
const QString kInterface = QStringLiteral("com.tavenmoor.DistributedNotifications");
const QString kMember = QStringLiteral("Posted");

bool sessionBusAvailable()
{
    // Without an address libdbus might try to autolaunch a bus; a missing bus means "no-op".
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

DistributedNotificationCenter &DistributedNotificationCenter::instance()
{
    // Held by pointer and not deleted, so its destructor does not run among the static ones at
    // exit.
    static DistributedNotificationCenter *center = new DistributedNotificationCenter;
    return *center;
}

void DistributedNotificationCenter::post(const QString &name, const QString &object)
{
    if (!sessionBusAvailable())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kMember);
    signal << name << object;
    bus.send(signal);
    // A round trip to the bus daemon flushes the signal before the caller goes on (or exits).
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // The bus reads one connection's messages in order, so an answer to Ping means the signal was
    // read before it. The result is not looked at: after 2 seconds the caller goes on either way.
    callWithin(bus, ping, std::chrono::milliseconds(2000));
}

bool DistributedNotificationCenter::observe(const QString &name, QObject *context,
                                            std::function<void(const QString &)> handler)
{
    if (!sessionBusAvailable())
        return false;
    // One bus subscription serves every handler. A failed attempt leaves the flag false, so the
    // next observe() tries again.
    if (!m_subscribed) {
        m_subscribed = QDBusConnection::sessionBus().connect(
            QString(), kPath, kInterface, kMember, this, SLOT(onPosted(QString, QString)));
        if (!m_subscribed)
            return false;
    }
    connect(this, &DistributedNotificationCenter::posted, context,
            [name, handler = std::move(handler)](const QString &posted, const QString &object) {
                if (posted == name)
                    handler(object);
            });
    return true;
}

void DistributedNotificationCenter::onPosted(const QString &name, const QString &object)
{
    emit posted(name, object);
}

} // namespace Platform
