/*
 * Makes D-Bus calls with a bounded wait, relays calls from one connection to another and polls for
 * a service to appear. callWithin and waitForService block the calling thread, whereas forwardCall
 * returns without waiting and answers from a callback.
 */
#include "Platform/Messaging/BusCall.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QThread>

namespace Platform {

QDBusMessage callWithin(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds limit)
{
    // The bus's own timeout normally answers first; the margin only covers a reply that never comes.
    const QDBusPendingCall pending = bus.asyncCall(message, int(limit.count()));
    const QDeadlineTimer deadline(limit + std::chrono::milliseconds(500));
    // The connection's own thread completes the call, so a short sleep sees it.
    while (!pending.isFinished()) {
        if (deadline.hasExpired())
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                            QStringLiteral("No reply within %1 ms").arg(limit.count()));
        QThread::msleep(1);
    }
    return pending.reply();
}

void forwardCall(const QDBusConnection &to, const QDBusMessage &call, const QDBusMessage &message, const QDBusConnection &from,
                 QObject *context, int timeoutMs)
{
    if (!message.isReplyRequired()) {
        to.asyncCall(call, timeoutMs);
        return;
    }
    // Keeps Qt from sending an automatic reply when the handler returns; the callback below sends
    // the real one.
    message.setDelayedReply(true);
    auto *watcher = new QDBusPendingCallWatcher(to.asyncCall(call, timeoutMs), context);
    // The message and the connection are captured by value because the callback runs after this
    // function has returned. Destroying the context removes the watcher and the callback, and then
    // no reply is sent.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [message, from](QDBusPendingCallWatcher *finished) {
        const QDBusMessage reply = finished->reply();
        QDBusConnection(from).send(reply.type() == QDBusMessage::ErrorMessage
                                       ? message.createErrorReply(reply.errorName(), reply.errorMessage())
                                       : message.createReply(reply.arguments()));
        finished->deleteLater();
    });
}

bool waitForService(const QString &address, const QString &service, QDeadlineTimer deadline,
                    const std::function<bool()> &keepWaiting)
{
    const QString name = QStringLiteral("parvel-service-wait");
    bool registered = false;
    {
        // The inner scope drops this reference before disconnectFromBus, which closes the
        // connection only once no reference is left. The deadline is tested before each query, so
        // one that has already expired gives false without asking the bus.
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        while (bus.isConnected() && keepWaiting() && !deadline.hasExpired() &&
               !(registered = bus.interface()->isServiceRegistered(service).value()))
            QThread::msleep(20);
    }
    QDBusConnection::disconnectFromBus(name);
    return registered;
}

} // namespace Platform
