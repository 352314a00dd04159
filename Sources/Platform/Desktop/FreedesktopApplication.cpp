/*
 * Finds a running application on D-Bus by its process id and hands it files or addresses. The
 * bus's registered names are narrowed to those the process owns, and each name also yields the
 * object path to call. The names are tried in turn until one answers with a normal reply.
 */
#include "Platform/Desktop/FreedesktopApplication.h"

#include "Platform/Messaging/BusCall.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace Platform::FreedesktopApplication {
namespace {

// A busy application answers late; one that hangs must not hold the caller for long.
constexpr std::chrono::milliseconds kCallTimeout{10000};

QStringList uris(const QStringList &items)
{
    QStringList result;
    for (const QString &item : items)
        result.append(QDir::isAbsolutePath(item) ? QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded) : item);
    return result;
}

// Where the interface lives for a well-known name: "org.example.App-2" gives "/org/example/App_2".
QString objectPath(const QString &busName)
{
    QString path = u'/' + busName;
    path.replace(u'.', u'/').replace(u'-', u'_');
    return path;
}

} // namespace

bool open(qint32 pid, const QStringList &items, const QString &busAddress)
{
    // Turning negative ids away here keeps the uint(pid) comparison below meaningful: -1 would
    // become 4294967295.
    if (pid <= 0 || (busAddress.isEmpty() && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")))
        return false;
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                               : QDBusConnection::connectToBus(busAddress, u"parvel-application-bus"_s);
    QDBusConnectionInterface *busInterface = bus.isConnected() ? bus.interface() : nullptr;
    if (!busInterface)
        return false;
    const QDBusReply<QStringList> names = busInterface->registeredServiceNames();
    if (!names.isValid())
        return false;
    for (const QString &name : names.value()) {
        // Unique names such as ":1.42" are listed too, but a colon is not allowed in an object
        // path.
        if (name.startsWith(u':'))
            continue;
        const QDBusReply<uint> owner = busInterface->servicePid(name);
        // A name can lose its owner after the listing; the failed lookup then just skips it.
        if (!owner.isValid() || owner.value() != uint(pid))
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(name, objectPath(name), u"org.freedesktop.Application"_s, u"Open"_s);
        call << uris(items) << QVariantMap();
        if (callWithin(bus, call, kCallTimeout).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return false;
}

} // namespace Platform::FreedesktopApplication
