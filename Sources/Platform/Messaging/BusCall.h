#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>

class QObject;

#include <chrono>
#include <functional>

namespace Platform {

// A method call that returns within its limit. Qt's blocking call can wait for ever when the
// bus goes away between the connection check and the call; this one answers NoReply then.
QDBusMessage callWithin(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds limit);

// Sends `call` on `to` and answers `message`, received on `from`, with its reply or its error,
// without waiting; a message that wants no answer is only sent on. The wait ends with `context`.
void forwardCall(const QDBusConnection &to, const QDBusMessage &call, const QDBusMessage &message, const QDBusConnection &from,
                 QObject *context, int timeoutMs);

// Waits until `service` has its name on the bus at `address`, while the deadline has not
// passed and `keepWaiting` says so; false when it did not come (or the bus cannot be reached).
bool waitForService(const QString &address, const QString &service, QDeadlineTimer deadline,
                    const std::function<bool()> &keepWaiting);

} // namespace Platform
