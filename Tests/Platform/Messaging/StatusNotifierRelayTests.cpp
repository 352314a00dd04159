#include "Platform/Messaging/StatusNotifierRelay.h"

#include "Support/EventLoopWait.h"
#include "Support/PrivateSessionBus.h"
#include "Support/Programs.h"
#include "Support/TrayWatcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace StatusNotifierRelayTesting {
namespace {

const QString kItemInterface = u"org.kde.StatusNotifierItem"_s;
const QString kMenuInterface = u"com.canonical.dbusmenu"_s;
const QString kProperties = u"org.freedesktop.DBus.Properties"_s;

template <class Condition>
bool within(Condition condition)
{
    return runEventsUntil(condition, QDeadlineTimer(30000));
}

// A call made from this thread, whose event loop the relay answers from: the loop turns while
// the answer comes.
QDBusMessage ask(const QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                 const QString &member, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
    call.setArguments(arguments);
    const QDBusPendingCall pending = bus.asyncCall(call, 20000);
    within([&] { return pending.isFinished(); });
    return pending.reply();
}

QDBusConnection connectionTo(const QString &address, const QString &name)
{
    return QDBusConnection::connectToBus(address, name);
}

bool hasName(const QDBusConnection &bus, const QString &name)
{
    return bus.interface()->isServiceRegistered(name).value();
}

QStringList trayItemNames(const QDBusConnection &bus)
{
    QStringList names = bus.interface()->registeredServiceNames().value();
    names.removeIf([](const QString &name) { return !name.startsWith(u"org.kde.StatusNotifierItem-"_s); });
    return names;
}

// A program's tray icon on the clone's bus (Tests/Tools/tray-item-probe.cpp), its output read
// line by line.
class TrayItemProbe {
public:
    TrayItemProbe(const QString &address, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        m_process.setProcessEnvironment(environment);
        m_process.start(TestPrograms::path(u"tray-item-probe"_s), arguments);
    }
    ~TrayItemProbe()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Waits until it has said `line` (`times` times in all).
    bool says(const QString &line, int times = 1)
    {
        within([&] {
            read();
            return m_lines.count(line) >= times || m_process.state() == QProcess::NotRunning;
        });
        read();
        return m_lines.count(line) >= times;
    }
    const QStringList &lines() const { return m_lines; }
    void command(const QByteArray &command) { m_process.write(command + '\n'); }
    bool ends()
    {
        m_process.closeWriteChannel();
        return within([&] { return m_process.state() == QProcess::NotRunning; });
    }

private:
    void read()
    {
        m_pending += m_process.readAllStandardOutput();
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            m_lines.append(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

// The signals a tray hears from an item.
class SignalLog : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> messages;
    bool heard(const QString &member) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const QDBusMessage &message) { return message.member() == member; });
    }

public slots:
    void take(const QDBusMessage &message) { messages.append(message); }
};

// Two buses of the test's own: the user's, with a tray watcher, and a clone's, with the relay.
class StatusNotifierRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user.isRunning());
        ASSERT_TRUE(clone.isRunning());
        inside = connectionTo(clone.address(), u"test-inside"_s);
        desktop = connectionTo(user.address(), u"test-desktop"_s);
        ASSERT_TRUE(inside.isConnected());
        ASSERT_TRUE(desktop.isConnected());
    }
    void TearDown() override
    {
        relay.reset();
        QDBusConnection::disconnectFromBus(inside.name());
        QDBusConnection::disconnectFromBus(desktop.name());
    }

    void startRelay()
    {
        relay = std::make_unique<Platform::StatusNotifierRelay>(clone.address(), user.address());
        QString failure;
        ASSERT_TRUE(relay->start(&failure)) << failure.toStdString();
    }

    PrivateSessionBus user{PrivateSessionBus::Announce::no};
    PrivateSessionBus clone{PrivateSessionBus::Announce::no};
    QDBusConnection inside{QString()};
    QDBusConnection desktop{QString()};
    std::unique_ptr<Platform::StatusNotifierRelay> relay;
};

} // namespace

// An item a program registers inside shows on the desktop's tray under a name of its own: the
// tray reads it, activates it, opens its menu and hears its signals; a call a tray does not
// make never reaches the program; the item leaves the tray when its program ends. Both ways a
// program names its item: by its own name, or by a path on its connection.
TEST_F(StatusNotifierRelayTest, AnItemInsideReachesTheDesktopsTrayAndLeavesItWhenItsProgramEnds)
{
    TrayWatcher watcher(user.address());
    ASSERT_TRUE(watcher.owned());
    startRelay();
    ASSERT_TRUE(hasName(inside, u"org.kde.StatusNotifierWatcher"_s));
    const struct {
        const char *form;
        QStringList arguments;
        QString itemPath;
    } forms[] = {
        {"by its name", {}, u"/StatusNotifierItem"_s},
        {"by a path", {u"/org/example/Tray/item_1"_s}, u"/org/example/Tray/item_1"_s},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.form);
        TrayItemProbe probe(clone.address(), form.arguments);
        ASSERT_TRUE(probe.says(u"registered"_s)) << probe.lines().join(u" | "_s).toStdString();
        ASSERT_EQ(watcher.items().size(), 1);
        const QString item = watcher.items().first();
        EXPECT_TRUE(item.startsWith(u"org.kde.StatusNotifierItem-"_s)) << item.toStdString();
        EXPECT_EQ(trayItemNames(desktop), QStringList{item});

        // The clone's own watcher lists the item as the program named it, and the desktop's tray.
        const QDBusMessage listed = ask(inside, u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s, kProperties,
                                        u"GetAll"_s, {u"org.kde.StatusNotifierWatcher"_s});
        ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage) << listed.errorMessage().toStdString();
        const QVariantMap watched = qdbus_cast<QVariantMap>(listed.arguments().value(0));
        EXPECT_TRUE(watched.value(u"IsStatusNotifierHostRegistered"_s).toBool());
        const QStringList registered = qdbus_cast<QStringList>(watched.value(u"RegisteredStatusNotifierItems"_s));
        ASSERT_EQ(registered.size(), 1);
        EXPECT_TRUE(registered.first().endsWith(form.itemPath)) << registered.first().toStdString();

        SignalLog log;
        for (const QString &interface : {kItemInterface, kMenuInterface})
            desktop.connect(item, QString(), interface, QString(), &log, SLOT(take(QDBusMessage)));

        // The tray reads the item and its menu, clicks it and opens the menu.
        const QDBusMessage title = ask(desktop, item, u"/StatusNotifierItem"_s, kProperties, u"Get"_s, {kItemInterface, u"Title"_s});
        ASSERT_EQ(title.type(), QDBusMessage::ReplyMessage) << title.errorMessage().toStdString();
        EXPECT_EQ(title.arguments().value(0).value<QDBusVariant>().variant().toString(), u"Probe"_s);
        const QDBusMessage all = ask(desktop, item, u"/StatusNotifierItem"_s, kProperties, u"GetAll"_s, {kItemInterface});
        const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().value(0));
        EXPECT_EQ(properties.value(u"IconName"_s).toString(), u"dialog-information"_s);
        const QString menu = qdbus_cast<QDBusObjectPath>(properties.value(u"Menu"_s)).path();
        EXPECT_EQ(menu, u"/MenuBar"_s);
        const struct {
            QString member;
            QVariantList arguments;
            QString heard;
        } actions[] = {
            {u"Activate"_s, {3, 4}, u"Activate 3 4"_s},
            {u"ContextMenu"_s, {7, 8}, u"ContextMenu 7 8"_s},
            {u"Scroll"_s, {120, u"vertical"_s}, u"Scroll 120 vertical"_s},
        };
        for (const auto &action : actions) {
            EXPECT_EQ(ask(desktop, item, u"/StatusNotifierItem"_s, kItemInterface, action.member, action.arguments).type(),
                      QDBusMessage::ReplyMessage);
            EXPECT_TRUE(probe.says(action.heard)) << action.member.toStdString();
        }
        EXPECT_EQ(ask(desktop, item, menu, kMenuInterface, u"AboutToShow"_s, {0}).type(), QDBusMessage::ReplyMessage);
        const QDBusMessage layout = ask(desktop, item, menu, kMenuInterface, u"GetLayout"_s, {0, -1, QStringList()});
        ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
        EXPECT_EQ(layout.arguments().value(0).toUInt(), 1u);
        const QDBusArgument root = layout.arguments().value(1).value<QDBusArgument>();
        int rootID = -1;
        QVariantMap rootProperties;
        root.beginStructure();
        root >> rootID >> rootProperties;
        EXPECT_EQ(rootID, 0);
        EXPECT_EQ(rootProperties.value(u"children-display"_s).toString(), u"submenu"_s);
        ask(desktop, item, menu, kMenuInterface, u"Event"_s, {0, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
        EXPECT_TRUE(probe.says(u"Event 0 clicked"_s));

        // Calls a tray does not make stay out; a call after them arrives, so they would have come first.
        const struct {
            QString path, interface, member;
            QVariantList arguments;
        } refused[] = {
            {u"/StatusNotifierItem"_s, kProperties, u"Set"_s, {kItemInterface, u"Title"_s, QVariant::fromValue(QDBusVariant(u"x"_s))}},
            {u"/StatusNotifierItem"_s, kProperties, u"GetAll"_s, {u"org.example.Private"_s}},
            {u"/StatusNotifierItem"_s, kItemInterface, u"ProvideXdgActivationToken"_s, {u"token"_s}},
            {u"/org/example/Private"_s, u"org.example.Private"_s, u"Leak"_s, {}},
            {menu, kMenuInterface, u"SetProperty"_s, {0, u"label"_s}},
        };
        for (const auto &call : refused) {
            const QDBusMessage answer = ask(desktop, item, call.path, call.interface, call.member, call.arguments);
            EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << call.interface.toStdString() << '.' << call.member.toStdString();
        }
        ask(desktop, item, u"/StatusNotifierItem"_s, kItemInterface, u"SecondaryActivate"_s, {5, 6});
        ASSERT_TRUE(probe.says(u"SecondaryActivate 5 6"_s));
        for (const QString &line : probe.lines())
            EXPECT_FALSE(line.startsWith(u"Other"_s)) << line.toStdString();

        // The item's and its menu's signals reach the tray, from the path the tray knows.
        probe.command("icon");
        probe.command("layout");
        EXPECT_TRUE(within([&] { return log.heard(u"NewIcon"_s) && log.heard(u"LayoutUpdated"_s); }));
        for (const QDBusMessage &signal : std::as_const(log.messages)) {
            if (signal.member() == u"NewIcon"_s) {
                EXPECT_EQ(signal.path(), u"/StatusNotifierItem"_s);
            } else if (signal.member() == u"LayoutUpdated"_s) {
                EXPECT_EQ(signal.path(), menu);
                EXPECT_EQ(signal.arguments(), (QVariantList{2u, 0}));
            }
        }

        // Its program ends: the item leaves the desktop's tray and the clone's watcher.
        ASSERT_TRUE(probe.ends());
        EXPECT_TRUE(within([&] { return watcher.items().isEmpty() && relay->registeredItems().isEmpty(); }));
        EXPECT_TRUE(trayItemNames(desktop).isEmpty());
        for (const QString &interface : {kItemInterface, kMenuInterface})
            desktop.disconnect(item, QString(), interface, QString(), &log, SLOT(take(QDBusMessage)));
    }
}

// Programs look for a tray watcher before they show an icon: a clone has one only while the
// desktop has one (and none without a user's bus), and a desktop's watcher that starts again gets the clone's items again from
// the programs, which see the clone's watcher come back.
TEST_F(StatusNotifierRelayTest, TheCloneHasATrayWatcherOnlyWhileTheDesktopHasOne)
{
    // Without a user's bus there is nothing to relay, and the clone's bus still starts.
    for (const QString &unreachable : {QString(), u"unix:path=/nonexistent/bus"_s}) {
        Platform::StatusNotifierRelay alone(clone.address(), unreachable);
        QString failure;
        EXPECT_TRUE(alone.start(&failure)) << failure.toStdString();
        EXPECT_FALSE(hasName(inside, u"org.kde.StatusNotifierWatcher"_s));
    }
    startRelay();
    EXPECT_FALSE(hasName(inside, u"org.kde.StatusNotifierWatcher"_s));
    auto watcher = std::make_unique<TrayWatcher>(user.address());
    ASSERT_TRUE(watcher->owned());
    EXPECT_TRUE(within([&] { return hasName(inside, u"org.kde.StatusNotifierWatcher"_s); }));
    TrayItemProbe probe(clone.address(), {});
    ASSERT_TRUE(probe.says(u"registered"_s));
    EXPECT_TRUE(within([&] { return trayItemNames(desktop).size() == 1; }));

    watcher.reset();
    EXPECT_TRUE(within([&] { return !hasName(inside, u"org.kde.StatusNotifierWatcher"_s) && trayItemNames(desktop).isEmpty(); }));
    EXPECT_TRUE(relay->registeredItems().isEmpty());

    watcher = std::make_unique<TrayWatcher>(user.address());
    ASSERT_TRUE(watcher->owned());
    EXPECT_TRUE(within([&] { return hasName(inside, u"org.kde.StatusNotifierWatcher"_s); }));
    ASSERT_TRUE(probe.says(u"registered"_s, 2)) << probe.lines().join(u" | "_s).toStdString();
    EXPECT_EQ(watcher->items().size(), 1);
    EXPECT_EQ(trayItemNames(desktop).size(), 1);
    EXPECT_EQ(relay->registeredItems().size(), 1);
}

// What a program inside registers is checked: a name that is not one, an item not on the bus
// and a program that registers without end take no names on the user's bus past a few.
TEST_F(StatusNotifierRelayTest, ARegistrationThatNamesNoItemIsRefusedAndItemsAreFew)
{
    TrayWatcher watcher(user.address());
    ASSERT_TRUE(watcher.owned());
    startRelay();
    for (const QString &named : {u"not a name!"_s, u""_s, u"org.example.Missing"_s, u"/bad//path"_s, u"org..example"_s}) {
        const QDBusMessage answer = ask(inside, u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                        u"org.kde.StatusNotifierWatcher"_s, u"RegisterStatusNotifierItem"_s, {named});
        EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << named.toStdString();
    }
    EXPECT_TRUE(watcher.items().isEmpty());

    int accepted = 0;
    for (int i = 0; i < 40; ++i) {
        const QDBusMessage answer = ask(inside, u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                        u"org.kde.StatusNotifierWatcher"_s, u"RegisterStatusNotifierItem"_s,
                                        {u"/item/%1"_s.arg(i)});
        accepted += answer.type() == QDBusMessage::ReplyMessage;
    }
    EXPECT_EQ(accepted, 32);
    EXPECT_EQ(watcher.items().size(), 32);
    EXPECT_EQ(trayItemNames(desktop).size(), 32);

    // The same item again is the same item.
    ask(inside, u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s, u"org.kde.StatusNotifierWatcher"_s,
        u"RegisterStatusNotifierItem"_s, {u"/item/0"_s});
    EXPECT_EQ(trayItemNames(desktop).size(), 32);

    // The program's connection goes: all of its items leave the desktop.
    QDBusConnection::disconnectFromBus(inside.name());
    inside = QDBusConnection(QString());
    EXPECT_TRUE(within([&] { return trayItemNames(desktop).isEmpty() && watcher.items().isEmpty(); }));
}

} // namespace StatusNotifierRelayTesting

#include "StatusNotifierRelayTests.moc"
