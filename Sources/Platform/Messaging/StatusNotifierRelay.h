#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusMessage;
class QDBusServiceWatcher;

// Tray icons across two buses. While the outer bus has a tray watcher, the relay is the watcher
// of the inner bus; each item a program registers there gets a name of its own on the outer
// bus, registered with the outer watcher, that carries the desktop's calls to the item and the
// item's signals out. Only the item's and its menu's interfaces cross, and of them only the
// calls a tray makes: reading properties, the four actions and the menu's methods.
namespace Platform {

// One item of the inner bus on the outer bus: a connection of its own there, owning the
// item's outer name. Used by StatusNotifierRelay only.
class StatusNotifierItemRoute : public QDBusVirtualObject {
    Q_OBJECT
public:
    StatusNotifierItemRoute(const QString &service, const QString &path, const QDBusConnection &inner, const QString &outerAddress,
                            const QString &outerName);
    ~StatusNotifierItemRoute() override;
    bool start(QString *failure);
    const QString &service() const { return m_service; }
    const QString &path() const { return m_path; }
    const QString &outerName() const { return m_outerName; }
    QDBusConnection outer() const { return m_outer; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private slots:
    void relaySignal(const QDBusMessage &message);

private:
    const QString m_service;
    const QString m_path;
    const QString m_outerName;
    QDBusConnection m_inner;
    QDBusConnection m_outer;
};

class StatusNotifierRelay : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Nothing is relayed until start().
    StatusNotifierRelay(const QString &innerAddress, const QString &outerAddress, QObject *parent = nullptr);
    ~StatusNotifierRelay() override;

    // False with the reason when the inner bus cannot be reached; without the outer bus it
    // relays nothing.
    bool start(QString *failure);
    // The inner bus's items, as its watcher lists them.
    QStringList registeredItems() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private slots:
    void outerWatcherChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void relayHostSignal(const QDBusMessage &message);
    void itemGone(const QString &service);

private:
    void registerItem(const QDBusMessage &message);
    void answerProperties(const QDBusMessage &message);
    void dropItems();
    void unwatchUnlessUsed(const QString &service);
    void emitWatcherSignal(const QString &member, const QVariantList &arguments);

    const QString m_outerAddress;
    QDBusConnection m_inner;
    QDBusConnection m_outer;
    QDBusServiceWatcher *m_outerWatcher = nullptr;
    QDBusServiceWatcher *m_itemWatcher = nullptr;
    QList<StatusNotifierItemRoute *> m_items;
    int m_itemsMade = 0;
};

} // namespace Platform
