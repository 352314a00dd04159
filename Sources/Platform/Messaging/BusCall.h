#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>

namespace Platform {

// A method call that returns within its limit. Qt's blocking call can wait for ever when the
// bus goes away between the connection check and the call; this one answers NoReply then.
QDBusMessage callWithin(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds limit);

} // namespace Platform
