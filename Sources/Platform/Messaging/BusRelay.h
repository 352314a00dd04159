#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusMessage;

// Carries named services of one bus onto another: on the inner bus the relay owns each name
// and hands every method call made to it, at any object path, to the service of that name on
// the outer bus, and its answer back; the service's signals of the listed interfaces are sent
// again on the inner bus from that name. Nothing else crosses: a name that is not listed stays
// unknown on the inner bus unless a service of its own takes it.
namespace Platform {

// One relayed name: its own connection to the inner bus (a call there does not say which of a
// connection's names it was sent to), answering at every path. Used by BusRelay only.
class BusRelayRoute : public QDBusVirtualObject {
    Q_OBJECT
public:
    BusRelayRoute(const QString &name, const QString &innerAddress, const QDBusConnection &outer);
    ~BusRelayRoute() override;
    bool start(const QStringList &signalInterfaces, QString *failure);
    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private slots:
    void relaySignal(const QDBusMessage &message);

private:
    const QString m_name;
    QDBusConnection m_inner;
    QDBusConnection m_outer;
};

class BusRelay : public QObject {
    Q_OBJECT
public:
    struct Service {
        QString name;
        // The interfaces whose signals the inner bus hears.
        QStringList signalInterfaces;
    };

    // `outer` is the bus the services live on; a relay without one relays nothing.
    BusRelay(QString innerAddress, QDBusConnection outer, QObject *parent = nullptr);
    // Relays the services of the user's session bus.
    explicit BusRelay(QString innerAddress, QObject *parent = nullptr);
    ~BusRelay() override;

    // Owns every name on the inner bus; false with the reason when a name could not be owned.
    bool relay(const QList<Service> &services, QString *failure);

private:
    const QString m_innerAddress;
    QDBusConnection m_outer;
    QList<BusRelayRoute *> m_routes;
};

} // namespace Platform
