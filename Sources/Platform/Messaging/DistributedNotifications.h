#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Cross-process notifications on the D-Bus session bus: one signal, path
// /com/tavenmoor/DistributedNotifications, interface com.tavenmoor.DistributedNotifications,
// member Posted(string name, string object).
namespace Platform {

class DistributedNotificationCenter : public QObject {
    Q_OBJECT
public:
    static DistributedNotificationCenter &instance();

    // Posts the notification and waits until the bus has taken it, so a program may exit
    // right after. Without a session bus this does nothing.
    static void post(const QString &name, const QString &object = {});

    // Calls `handler(object)` on this thread's event loop for every notification named
    // `name` (case-sensitive). Returns false when no session bus is available.
    bool observe(const QString &name, QObject *context, std::function<void(const QString &object)> handler);

signals:
    void posted(const QString &name, const QString &object);

private slots:
    void onPosted(const QString &name, const QString &object);

private:
    DistributedNotificationCenter() = default;
    bool m_subscribed = false;
};

} // namespace Platform
