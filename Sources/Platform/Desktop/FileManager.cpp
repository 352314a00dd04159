#include "Platform/Desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace Platform::FileManager {
namespace {

bool call(const QString &method, const QStringList &paths)
{
    // Without an address libdbus might try to autolaunch a bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    message << uris << QString(); // no startup notification id
    return bus.send(message);
}

} // namespace

bool showItems(const QStringList &paths)
{
    return call(QStringLiteral("ShowItems"), paths);
}

bool showFolders(const QStringList &paths)
{
    return call(QStringLiteral("ShowFolders"), paths);
}

} // namespace Platform::FileManager

