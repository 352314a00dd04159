#include "Platform/Messaging/InstanceChannel.h"

#include "Platform/Messaging/BusCall.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace Platform {
namespace {

const QString kChannelPath = QStringLiteral("/com/tavenmoor/InstanceChannel");
const QString kChannelInterface = QStringLiteral("com.tavenmoor.InstanceChannel");

bool busAvailable()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel()
{
    if (m_claimed.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kChannelPath);
    bus.unregisterService(m_claimed);
}

bool InstanceChannel::claim(const QString &serviceName)
{
    if (!busAvailable())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface)
        return false;
    // The object is there before the name: a start that finds the name can always reach it.
    if (!bus.registerObject(kChannelPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(kChannelPath);
        return false;
    }
    m_claimed = serviceName;
    return true;
}

bool InstanceChannel::isAvailable() { return busAvailable(); }

bool InstanceChannel::forward(const QString &serviceName, const QStringList &openedItems,
                              std::chrono::milliseconds answerWait)
{
    if (!busAvailable())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface)
        return false;
    // Sent to the owner's own connection: if it ends, the request is not passed on to a later
    // owner behind the caller's back, and the bus says it ended.
    const QDBusReply<QString> owner = busInterface->serviceOwner(serviceName);
    if (!owner.isValid() || owner.value().isEmpty())
        return false;
    QDBusMessage call = openedItems.isEmpty()
                            ? QDBusMessage::createMethodCall(owner.value(), kChannelPath, kChannelInterface, QStringLiteral("Reopen"))
                            : QDBusMessage::createMethodCall(owner.value(), kChannelPath, kChannelInterface, QStringLiteral("Open"));
    if (!openedItems.isEmpty())
        call << openedItems;
    const QDBusMessage reply = callWithin(bus, call, answerWait);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // No answer yet: a busy owner reads the request once it is free. An owner that ended
    // (the bus answers for it at once) or refused the call took nothing.
    const bool unanswered = reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
                            reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout");
    return unanswered && busInterface->isServiceRegistered(owner.value()).value();
}

void InstanceChannel::Open(const QStringList &items) { emit openRequested(items); }

void InstanceChannel::Reopen() { emit reopenRequested(); }

} // namespace Platform
