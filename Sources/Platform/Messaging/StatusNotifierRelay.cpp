/*
 * Shows the tray icons of programs on an inner bus in the tray of the desktop on an outer bus. The
 * relay plays the tray watcher inside: registerItem() checks a program's request, makes a route
 * that owns a fresh name outside, registers that name with the desktop's watcher and answers the
 * program only after the desktop has. From then on the route carries tray calls inwards and item
 * and menu signals outwards. m_items is the shared state: an item leaves it when its program goes,
 * when the desktop refuses it, or when the desktop's watcher changes owner.
 */
#include "Platform/Messaging/StatusNotifierRelay.h"

#include "Platform/Messaging/BusCall.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

const QString kTrayWatcherName = u"org.kde.StatusNotifierWatcher"_s;
const QString kTrayWatcherPath = u"/StatusNotifierWatcher"_s;
const QString kTrayWatcherInterface = u"org.kde.StatusNotifierWatcher"_s;
const QString kTrayItemInterface = u"org.kde.StatusNotifierItem"_s;
const QString kTrayItemPath = u"/StatusNotifierItem"_s;
const QString kTrayMenuInterface = u"com.canonical.dbusmenu"_s;
const QString kPropertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString kIntrospectableInterface = u"org.freedesktop.DBus.Introspectable"_s;

// A menu waits for its program to build it, an activation may open a window first.
constexpr int kTrayCallTimeoutMs = 25000;
// More icons than any program shows: a program that registers without end takes no more names
// on the user's bus.
constexpr int kMaxTrayItems = 32;

// The calls a tray makes to an item and its menu; nothing else reaches the program.
bool isTrayCall(const QDBusMessage &message)
{
    // The lists are matched exactly. A call without an interface matches no branch and is refused,
    // and so is a property Set; Get and GetAll pass only when their first argument names the
    // item's or the menu's interface.
    static const QStringList itemCalls{u"Activate"_s, u"SecondaryActivate"_s, u"ContextMenu"_s, u"Scroll"_s};
    static const QStringList menuCalls{u"GetLayout"_s, u"GetGroupProperties"_s, u"GetProperty"_s, u"Event"_s,
                                       u"EventGroup"_s, u"AboutToShow"_s, u"AboutToShowGroup"_s};
    const QString interface = message.interface();
    if (interface == kTrayItemInterface)
        return itemCalls.contains(message.member());
    if (interface == kTrayMenuInterface)
        return menuCalls.contains(message.member());
    if (interface == kPropertiesInterface && (message.member() == u"Get"_s || message.member() == u"GetAll"_s)) {
        const QString of = message.arguments().value(0).toString();
        return of == kTrayItemInterface || of == kTrayMenuInterface;
    }
    return false;
}

bool isBusName(const QString &name)
{
    // The first alternative is a unique name such as :1.42, whose elements may begin with a digit.
    // The second is a well-known name, which needs at least two elements, none beginning with a
    // digit: org.example passes, while example and org.1example do not.
    static const QRegularExpression pattern(u"^(:[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+|[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+)$"_s);
    return name.size() <= 255 && pattern.match(name).hasMatch();
}

bool isObjectPath(const QString &path)
{
    // The root path / passes, as does /a/b; an empty element or a trailing slash, as in /a//b or
    // /a/, does not.
    static const QRegularExpression pattern(u"^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"_s);
    return path.size() <= 1024 && pattern.match(path).hasMatch();
}

void answerError(const QDBusMessage &message, const QDBusConnection &connection, const QString &name, const QString &text)
{
    // A caller that asked for no reply gets none, not even an error.
    if (message.isReplyRequired())
        QDBusConnection(connection).send(message.createErrorReply(name, text));
}

} // namespace

// Each item has an outer connection of its own, because every route answers for the whole object
// tree from / and the desktop expects each item at the same path. The inner connection is shared
// with the relay.
StatusNotifierItemRoute::StatusNotifierItemRoute(const QString &service, const QString &path, const QDBusConnection &inner,
                                                 const QString &outerAddress, const QString &outerName)
    : m_service(service), m_path(path), m_outerName(outerName), m_inner(inner),
      m_outer(QDBusConnection::connectToBus(outerAddress, u"parvel-relay-"_s + outerName))
{
}

StatusNotifierItemRoute::~StatusNotifierItemRoute()
{
    // The arguments must be the same as those given to connect() in start(), or the subscription
    // stays on the shared inner connection, which outlives this route.
    m_inner.disconnect(m_service, m_path, kTrayItemInterface, QString(), this, SLOT(relaySignal(QDBusMessage)));
    m_inner.disconnect(m_service, QString(), kTrayMenuInterface, QString(), this, SLOT(relaySignal(QDBusMessage)));
    // The outer watcher unregisters the item once its name has gone.
    m_outer.unregisterService(m_outerName);
    m_outer.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_outer.name());
}

bool StatusNotifierItemRoute::start(QString *failure)
{
    if (!m_outer.isConnected()) {
        *failure = m_outer.lastError().message();
        return false;
    }
    // The object is registered first, so whoever sees the name can already call it.
    if (!m_outer.registerVirtualObject(u"/"_s, this, QDBusConnection::SubPath) || !m_outer.registerService(m_outerName)) {
        *failure = m_outerName + u" could not be owned: "_s + m_outer.lastError().message();
        return false;
    }
    // The menu's path is the item's to choose (its Menu property): any path of the item's.
    m_inner.connect(m_service, m_path, kTrayItemInterface, QString(), this, SLOT(relaySignal(QDBusMessage)));
    m_inner.connect(m_service, QString(), kTrayMenuInterface, QString(), this, SLOT(relaySignal(QDBusMessage)));
    return true;
}

QString StatusNotifierItemRoute::introspect(const QString &) const
{
    return {};
}

bool StatusNotifierItemRoute::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Returning false leaves the message to Qt, which handles introspection itself. Any other
    // method call is answered here, by the program or with an error, so it returns true.
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() == kIntrospectableInterface)
        return false;
    if (!isTrayCall(message)) {
        answerError(message, connection, u"org.freedesktop.DBus.Error.UnknownMethod"_s,
                    message.interface() + u'.' + message.member() + u" is not relayed"_s);
        return true;
    }
    // The desktop knows the item at the usual path; the program may keep it elsewhere.
    const QString path = message.path() == kTrayItemPath ? m_path : message.path();
    // With an item kept at /app/tray, a call to /StatusNotifierItem goes to /app/tray, while a
    // call to its menu at /app/menu keeps its path. relaySignal() does the reverse.
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, path, message.interface(), message.member());
    call.setArguments(message.arguments());
    forwardCall(m_inner, call, message, connection, this, kTrayCallTimeoutMs);
    return true;
}

void StatusNotifierItemRoute::relaySignal(const QDBusMessage &message)
{
    const QString path = message.path() == m_path ? kTrayItemPath : message.path();
    QDBusMessage again = QDBusMessage::createSignal(path, message.interface(), message.member());
    again.setArguments(message.arguments());
    m_outer.send(again);
}

StatusNotifierRelay::StatusNotifierRelay(const QString &innerAddress, const QString &outerAddress, QObject *parent)
    : QDBusVirtualObject(parent), m_outerAddress(outerAddress),
      m_inner(QDBusConnection::connectToBus(innerAddress, u"parvel-relay-"_s + kTrayWatcherName)),
      m_outer(QDBusConnection::connectToBus(outerAddress, u"parvel-relay-tray-host"_s))
{
}

StatusNotifierRelay::~StatusNotifierRelay()
{
    // The routes go first: their destructors still use the inner connection that is closed below.
    dropItems();
    m_inner.unregisterService(kTrayWatcherName);
    m_inner.unregisterObject(kTrayWatcherPath);
    QDBusConnection::disconnectFromBus(m_inner.name());
    QDBusConnection::disconnectFromBus(m_outer.name());
}

bool StatusNotifierRelay::start(QString *failure)
{
    if (!m_inner.isConnected()) {
        *failure = m_inner.lastError().message();
        return false;
    }
    // Without the outer bus there is no tray to show icons on.
    if (!m_outer.isConnected())
        return true;
    // Registered before the name is taken further down, so a program that finds the watcher can
    // already register with it.
    if (!m_inner.registerVirtualObject(kTrayWatcherPath, this)) {
        *failure = u"the relay could not answer for "_s + kTrayWatcherName;
        return false;
    }
    // Starts with no service to watch; registerItem() adds each one, and the service is removed
    // again when its last item goes.
    m_itemWatcher = new QDBusServiceWatcher(this);
    m_itemWatcher->setConnection(m_inner);
    m_itemWatcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_itemWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierRelay::itemGone);
    // In place before the desktop is asked below whether it has a watcher, so one that appears or
    // leaves in between is still reported to outerWatcherChanged().
    m_outerWatcher = new QDBusServiceWatcher(kTrayWatcherName, m_outer, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_outerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierRelay::outerWatcherChanged);
    // Only the host signals are passed on from the desktop. Its item signals would carry the
    // routes' outer names, so the relay emits those itself with the names the inner bus knows.
    for (const QString &member : {u"StatusNotifierHostRegistered"_s, u"StatusNotifierHostUnregistered"_s})
        m_outer.connect(kTrayWatcherName, kTrayWatcherPath, kTrayWatcherInterface, member, this, SLOT(relayHostSignal(QDBusMessage)));
    // Programs look for a watcher before they show an icon: the inner bus has one only while the
    // desktop has one.
    if (m_outer.interface()->isServiceRegistered(kTrayWatcherName).value())
        m_inner.registerService(kTrayWatcherName);
    return true;
}

QStringList StatusNotifierRelay::registeredItems() const
{
    QStringList items;
    // Service and path are joined without a separator, as in :1.42/StatusNotifierItem. The
    // registered and unregistered signals use the same form, so a listener can match them with
    // this list.
    for (const StatusNotifierItemRoute *item : m_items)
        items.append(item->service() + item->path());
    return items;
}

void StatusNotifierRelay::outerWatcherChanged(const QString &, const QString &, const QString &newOwner)
{
    // A watcher that starts again knows no item: the programs register theirs again once they
    // see the inner watcher come back.
    dropItems();
    // The name is given up even when one owner directly follows another, so that programs see it
    // go and come back. With an empty newOwner it stays free until the next change.
    m_inner.unregisterService(kTrayWatcherName);
    if (!newOwner.isEmpty())
        m_inner.registerService(kTrayWatcherName);
}

void StatusNotifierRelay::relayHostSignal(const QDBusMessage &message)
{
    emitWatcherSignal(message.member(), {});
}

void StatusNotifierRelay::unwatchUnlessUsed(const QString &service)
{
    // The item in question must already be out of m_items, or not yet in it; otherwise it counts
    // as a user and the watch stays.
    for (const StatusNotifierItemRoute *item : std::as_const(m_items))
        if (item->service() == service)
            return;
    m_itemWatcher->removeWatchedService(service);
}

void StatusNotifierRelay::itemGone(const QString &service)
{
    m_itemWatcher->removeWatchedService(service);
    // Walks a copy because the loop removes from m_items. It does not stop at the first match, as
    // one service can have items at several paths.
    for (StatusNotifierItemRoute *item : QList(m_items)) {
        if (item->service() != service)
            continue;
        m_items.removeOne(item);
        // Sent before the delete, since the service and path are read from the item.
        emitWatcherSignal(u"StatusNotifierItemUnregistered"_s, {item->service() + item->path()});
        delete item;
    }
}

void StatusNotifierRelay::dropItems()
{
    // Without items the loop does not touch m_itemWatcher, which matters when the destructor runs
    // and start() returned before creating it. No unregistered signals are sent here.
    for (StatusNotifierItemRoute *item : std::as_const(m_items))
        m_itemWatcher->removeWatchedService(item->service());
    qDeleteAll(m_items);
    m_items.clear();
}

void StatusNotifierRelay::emitWatcherSignal(const QString &member, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(kTrayWatcherPath, kTrayWatcherInterface, member);
    signal.setArguments(arguments);
    m_inner.send(signal);
}

QString StatusNotifierRelay::introspect(const QString &) const
{
    return {};
}

bool StatusNotifierRelay::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() == kIntrospectableInterface)
        return false;
    // The signature is checked too, so registerItem() can rely on having one string argument.
    if (message.interface() == kTrayWatcherInterface && message.member() == u"RegisterStatusNotifierItem"_s &&
        message.signature() == u"s"_s) {
        registerItem(message);
        return true;
    }
    if (message.interface() == kPropertiesInterface && (message.member() == u"Get"_s || message.member() == u"GetAll"_s) &&
        message.arguments().value(0).toString() == kTrayWatcherInterface) {
        answerProperties(message);
        return true;
    }
    answerError(message, connection, u"org.freedesktop.DBus.Error.UnknownMethod"_s,
                message.interface() + u'.' + message.member() + u" is not offered"_s);
    return true;
}

void StatusNotifierRelay::registerItem(const QDBusMessage &message)
{
    // A program names its item's service, or only the path of an item on its own connection.
    const QString named = message.arguments().value(0).toString();
    // With /app/tray sent by :1.42, the item is service :1.42 at path /app/tray. With
    // org.example.Tray it is that service at /StatusNotifierItem.
    const bool byPath = named.startsWith(u'/');
    const QString service = byPath ? message.service() : named;
    const QString path = byPath ? named : kTrayItemPath;
    if (!isBusName(service) || !isObjectPath(path)) {
        answerError(message, m_inner, u"org.freedesktop.DBus.Error.InvalidArgs"_s, u"not an item: "_s + named.left(300));
        return;
    }
    // Registering the same service and path again succeeds without making a second route, so the
    // desktop does not show the icon twice.
    for (const StatusNotifierItemRoute *item : std::as_const(m_items))
        if (item->service() == service && item->path() == path) {
            m_inner.send(message.createReply());
            return;
        }
    // Items still waiting for the desktop's answer count as well, because they are listed before
    // it is asked. With 32 listed, the next is refused.
    if (m_items.size() >= kMaxTrayItems) {
        answerError(message, m_inner, u"org.freedesktop.DBus.Error.LimitsExceeded"_s, u"too many tray items"_s);
        return;
    }
    // Watched before it is looked for, so an item that goes meanwhile is still seen to go.
    m_itemWatcher->addWatchedService(service);
    if (!m_inner.interface()->isServiceRegistered(service).value()) {
        unwatchUnlessUsed(service);
        answerError(message, m_inner, u"org.freedesktop.DBus.Error.ServiceUnknown"_s, service + u" is not on the bus"_s);
        return;
    }
    // Process id 4210 and count 3 give org.kde.StatusNotifierItem-4210-3. The count goes up even
    // if the start fails, so this relay does not use a name twice.
    const QString outerName = u"org.kde.StatusNotifierItem-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++m_itemsMade);
    auto *item = new StatusNotifierItemRoute(service, path, m_inner, m_outerAddress, outerName);
    QString failure;
    if (!item->start(&failure)) {
        delete item;
        unwatchUnlessUsed(service);
        answerError(message, m_inner, u"org.freedesktop.DBus.Error.Failed"_s, failure);
        return;
    }
    // Listed before the desktop answers, so itemGone() and dropItems() also find an item whose
    // registration is still under way.
    m_items.append(item);
    // The program hears that its item is registered once the desktop has it.
    message.setDelayedReply(true);
    QDBusMessage call = QDBusMessage::createMethodCall(kTrayWatcherName, kTrayWatcherPath, kTrayWatcherInterface,
                                                       u"RegisterStatusNotifierItem"_s);
    call.setArguments({outerName});
    auto *watcher = new QDBusPendingCallWatcher(item->outer().asyncCall(call, kTrayCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message, item = QPointer(item)](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // The item may have been deleted during the wait, by itemGone() or dropItems(); the
        // QPointer is null then, and the program still gets an answer.
        if (!item) {
            m_inner.send(message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"the item went away"_s));
            return;
        }
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Copied because it is needed after the item is deleted. The item has to leave m_items
            // before unwatchUnlessUsed() looks there.
            const QString service = item->service();
            m_items.removeOne(item.data());
            delete item.data();
            unwatchUnlessUsed(service);
            m_inner.send(message.createErrorReply(reply.errorName(), reply.errorMessage()));
            return;
        }
        emitWatcherSignal(u"StatusNotifierItemRegistered"_s, {item->service() + item->path()});
        m_inner.send(message.createReply());
    });
}

void StatusNotifierRelay::answerProperties(const QDBusMessage &message)
{
    // Whether a tray shows icons is the desktop's to say; the items are the inner bus's own.
    message.setDelayedReply(true);
    // GetAll is asked even when the program wants one property, so both requests share the code
    // below. The program's own choice is applied once the desktop has answered.
    QDBusMessage call = QDBusMessage::createMethodCall(kTrayWatcherName, kTrayWatcherPath, kPropertiesInterface, u"GetAll"_s);
    call.setArguments({kTrayWatcherInterface});
    auto *watcher = new QDBusPendingCallWatcher(m_outer.asyncCall(call, kTrayCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // If the desktop answers with an error or not in time, the map stays empty: the program
        // then reads no host and protocol version 0, but still gets the item list.
        const QVariantMap desktop =
            reply.type() == QDBusMessage::ErrorMessage ? QVariantMap() : qdbus_cast<QVariantMap>(reply.arguments().value(0));
        const QVariantMap properties{
            {u"RegisteredStatusNotifierItems"_s, registeredItems()},
            {u"IsStatusNotifierHostRegistered"_s, desktop.value(u"IsStatusNotifierHostRegistered"_s).toBool()},
            {u"ProtocolVersion"_s, desktop.value(u"ProtocolVersion"_s).toInt()},
        };
        if (message.member() == u"GetAll"_s) {
            m_inner.send(message.createReply(QVariant::fromValue(properties)));
            return;
        }
        const QString name = message.arguments().value(1).toString();
        if (!properties.contains(name)) {
            m_inner.send(message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownProperty"_s, name));
            return;
        }
        // Get returns its value as a D-Bus variant, hence the QDBusVariant; GetAll above returns
        // the map as it is.
        m_inner.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
    });
}

} // namespace Platform
