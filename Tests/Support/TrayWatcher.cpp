/*
 * Plays the StatusNotifierWatcher service on a bus connection of its own, as a virtual object that
 * answers the raw D-Bus calls itself. A registration call puts the item's service name in the list
 * and under watch. When that name leaves the bus, the item is dropped and a signal tells the
 * listeners.
 */
#include "Support/TrayWatcher.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QUuid>

using namespace Qt::StringLiterals;

// QtDBus shares connections by name, so the random part gives each watcher its own, which the
// destructor can close without touching another's.
TrayWatcher::TrayWatcher(const QString &address)
    : m_bus(QDBusConnection::connectToBus(address, u"test-tray-watcher-"_s + QUuid::createUuid().toString(QUuid::Id128)))
{
    m_gone = new QDBusServiceWatcher(this);
    m_gone->setConnection(m_bus);
    m_gone->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(m_gone, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
        m_items.removeAll(service);
        // Registration adds the watch again should the same name come back.
        m_gone->removeWatchedService(service);
        QDBusMessage signal = QDBusMessage::createSignal(u"/StatusNotifierWatcher"_s, u"org.kde.StatusNotifierWatcher"_s,
                                                         u"StatusNotifierItemUnregistered"_s);
        signal.setArguments({service});
        m_bus.send(signal);
    });
    // The object goes up before the name is claimed, so whoever sees the name finds something that
    // answers. If the object fails, the name is not asked for.
    m_owned = m_bus.registerVirtualObject(u"/StatusNotifierWatcher"_s, this) &&
              m_bus.registerService(u"org.kde.StatusNotifierWatcher"_s);
}

TrayWatcher::~TrayWatcher()
{
    m_bus.unregisterService(u"org.kde.StatusNotifierWatcher"_s);
    m_bus.unregisterObject(u"/StatusNotifierWatcher"_s);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

QString TrayWatcher::introspect(const QString &) const
{
    return {};
}

bool TrayWatcher::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // False leaves the message to QtDBus; calls are answered below, whatever their interface.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString member = message.member();
    const QVariantMap properties{{u"RegisteredStatusNotifierItems"_s, m_items},
                                 {u"IsStatusNotifierHostRegistered"_s, true},
                                 {u"ProtocolVersion"_s, 0}};
    QDBusMessage reply;
    if (member == u"RegisterStatusNotifierItem"_s) {
        const QString service = message.arguments().value(0).toString();
        // A repeated registration gets its reply but no second entry.
        if (!m_items.contains(service)) {
            m_items.append(service);
            m_gone->addWatchedService(service);
        }
        reply = message.createReply();
    } else if (member == u"GetAll"_s) {
        reply = message.createReply(QVariant::fromValue(properties));
    } else if (member == u"Get"_s) {
        // Get carries the interface name first and the property name second, hence argument 1; the
        // value travels wrapped in a variant.
        reply = message.createReply(QVariant::fromValue(QDBusVariant(properties.value(message.arguments().value(1).toString()))));
    } else {
        reply = message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s, member);
    }
    QDBusConnection(connection).send(reply);
    return true;
}
