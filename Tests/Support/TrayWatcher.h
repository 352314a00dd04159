#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

class QDBusServiceWatcher;

// A desktop's tray watcher on the bus at `address`, as a panel runs it: it keeps each item
// registered with it until the item's name leaves the bus, and says a tray shows them. Its
// connection answers from the thread's event loop.
class TrayWatcher : public QDBusVirtualObject {
public:
    explicit TrayWatcher(const QString &address);
    ~TrayWatcher() override;
    TrayWatcher(const TrayWatcher &) = delete;
    TrayWatcher &operator=(const TrayWatcher &) = delete;

    bool owned() const { return m_owned; }
    // The items' services, in the order they registered.
    const QStringList &items() const { return m_items; }
    QDBusConnection bus() const { return m_bus; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_gone = nullptr;
    QStringList m_items;
    bool m_owned = false;
};
