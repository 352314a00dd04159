#include "Platform/Desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Platform::FileManager {
namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

// The session bus, when one runs and a file manager answers there (or can be started by it).
std::optional<QDBusConnection> fileManagerBus()
{
    // Without an address libdbus might try to autolaunch a bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return std::nullopt;
    if (names->isServiceRegistered(service).value() || names->activatableServiceNames().value().contains(service))
        return bus;
    return std::nullopt;
}

bool call(QDBusConnection &bus, const QString &method, const QStringList &paths)
{
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    QDBusMessage message = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                          service, method);
    message << uris << QString(); // no startup notification id
    return bus.send(message);
}

// The desktop's default opener on each folder, started on its own.
bool openWithDesktop(const QStringList &folders)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    bool opened = !folders.isEmpty();
    for (const QString &folder : folders)
        opened = QProcess::startDetached(opener, {folder}, QDir::rootPath()) && opened;
    return opened;
}

} // namespace

bool showItems(const QStringList &paths)
{
    if (std::optional<QDBusConnection> bus = fileManagerBus())
        return call(*bus, QStringLiteral("ShowItems"), paths);
    // The opener cannot select an item: a folder is opened itself (a bundle is an item, not a
    // folder to browse), anything else shows the folder holding it.
    QStringList folders;
    for (const QString &path : paths) {
        const QFileInfo item(path);
        const bool isFolder = item.isDir() && !path.endsWith(QLatin1String(".app")) && !path.endsWith(QLatin1String(".app/"));
        const QString folder = isFolder ? item.absoluteFilePath() : item.absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return openWithDesktop(folders);
}

bool showFolders(const QStringList &paths)
{
    if (std::optional<QDBusConnection> bus = fileManagerBus())
        return call(*bus, QStringLiteral("ShowFolders"), paths);
    return openWithDesktop(paths);
}

} // namespace Platform::FileManager
