// tray-item-probe [PATH]   a tray icon on the session bus, as a program makes one
//
// Registers with the bus's tray watcher by its own name (org.kde.StatusNotifierItem-PID-1, the
// item at /StatusNotifierItem) or, given PATH, by that path on its connection; again whenever
// a watcher comes to the bus. Prints "registered" or "failed: ERROR" each time, then each call
// it receives ("Activate 3 4", "Event 0 clicked", "Other INTERFACE.MEMBER" for any call a tray
// does not make). Reads commands from standard input: "icon" sends NewIcon, "layout" sends the
// menu's LayoutUpdated, "quit" (or the end of the input) ends it.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kMenuPath = u"/MenuBar"_s;

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class TrayItem : public QDBusVirtualObject {
public:
    explicit TrayItem(QString itemPath) : m_itemPath(std::move(itemPath)) {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString interface = message.interface();
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        QDBusMessage reply = message.createReply();
        if (interface == u"org.freedesktop.DBus.Properties"_s && member == u"GetAll"_s) {
            reply = message.createReply(QVariant::fromValue(properties(arguments.value(0).toString())));
        } else if (interface == u"org.freedesktop.DBus.Properties"_s && member == u"Get"_s) {
            const QVariantMap all = properties(arguments.value(0).toString());
            const QString name = arguments.value(1).toString();
            reply = all.contains(name) ? message.createReply(QVariant::fromValue(QDBusVariant(all.value(name))))
                                       : message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownProperty"_s, name);
        } else if (interface == u"org.kde.StatusNotifierItem"_s) {
            say(member + u' ' + arguments.value(0).toString() + u' ' + arguments.value(1).toString());
        } else if (interface == u"com.canonical.dbusmenu"_s && member == u"GetLayout"_s) {
            // The root alone: a structure of its id, its properties and no children.
            QDBusArgument layout;
            layout.beginStructure();
            layout << 0 << QVariantMap{{u"children-display"_s, u"submenu"_s}};
            layout.beginArray(QMetaType::fromType<QDBusVariant>());
            layout.endArray();
            layout.endStructure();
            say(member + u' ' + arguments.value(0).toString());
            reply = message.createReply(QVariantList{uint(1), QVariant::fromValue(layout)});
        } else if (interface == u"com.canonical.dbusmenu"_s && member == u"AboutToShow"_s) {
            say(member + u' ' + arguments.value(0).toString());
            reply = message.createReply(QVariant(false));
        } else if (interface == u"com.canonical.dbusmenu"_s && member == u"Event"_s) {
            say(member + u' ' + arguments.value(0).toString() + u' ' + arguments.value(1).toString());
        } else {
            say(u"Other "_s + interface + u'.' + member);
            reply = message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s, member);
        }
        QDBusConnection(connection).send(reply);
        return true;
    }

private:
    QVariantMap properties(const QString &interface) const
    {
        if (interface == u"org.kde.StatusNotifierItem"_s)
            return {{u"Id"_s, u"tray-item-probe"_s},     {u"Title"_s, u"Probe"_s},
                    {u"Status"_s, u"Active"_s},          {u"IconName"_s, u"dialog-information"_s},
                    {u"Category"_s, u"ApplicationStatus"_s}, {u"Menu"_s, QVariant::fromValue(QDBusObjectPath(kMenuPath))}};
        if (interface == u"com.canonical.dbusmenu"_s)
            return {{u"Version"_s, 3u}, {u"Status"_s, u"normal"_s}};
        return {};
    }

    const QString m_itemPath;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool byPath = app.arguments().size() > 1;
    const QString itemPath = byPath ? app.arguments().at(1) : u"/StatusNotifierItem"_s;
    TrayItem item(itemPath);
    if (!bus.registerVirtualObject(itemPath, &item) || !bus.registerVirtualObject(kMenuPath, &item)) {
        say(u"failed: "_s + bus.lastError().message());
        return 1;
    }
    const QString name = u"org.kde.StatusNotifierItem-%1-1"_s.arg(QCoreApplication::applicationPid());
    if (!byPath && !bus.registerService(name)) {
        say(u"failed: "_s + bus.lastError().message());
        return 1;
    }
    const auto registerItem = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                                           u"org.kde.StatusNotifierWatcher"_s, u"RegisterStatusNotifierItem"_s);
        call.setArguments({byPath ? itemPath : name});
        const QDBusMessage registered = bus.call(call);
        say(registered.type() == QDBusMessage::ErrorMessage ? u"failed: "_s + registered.errorName() : u"registered"_s);
        return registered.type() != QDBusMessage::ErrorMessage;
    };
    // Watched before the first registration: the bus handles the watch first, so a watcher that
    // comes back once "registered" is said is never missed.
    QDBusServiceWatcher watcher(u"org.kde.StatusNotifierWatcher"_s, bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &app, registerItem);
    if (!registerItem())
        return 1;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, read);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "icon")
                bus.send(QDBusMessage::createSignal(itemPath, u"org.kde.StatusNotifierItem"_s, u"NewIcon"_s));
            else if (command == "layout") {
                QDBusMessage signal = QDBusMessage::createSignal(kMenuPath, u"com.canonical.dbusmenu"_s, u"LayoutUpdated"_s);
                signal.setArguments({2u, 0});
                bus.send(signal);
            } else if (command == "quit")
                app.quit();
        }
    });
    return app.exec();
}
