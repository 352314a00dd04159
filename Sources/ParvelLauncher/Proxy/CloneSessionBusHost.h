#pragma once

#include "ParvelLauncher/CloneSessionBus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

namespace Platform {
class BusRelay;
class ProcessExitWatcher;
class QuitRequestListener;
class StatusNotifierRelay;
} // namespace Platform

// The process that keeps a clone's own session bus: it starts the dbus-daemon with the
// clone's environment, relays what the desktop must hear to the user's bus (tray icons
// included), starts the clone's
// own keyring when the clone keeps its secrets apart, and ends all of it once the clone's last
// process has ended (or on a termination request when none is left).
class CloneSessionBusHost : public QObject {
    Q_OBJECT
public:
    explicit CloneSessionBusHost(QString folder, QObject *parent = nullptr);
    ~CloneSessionBusHost() override;

    // Brings the bus up and says it is ready; false when it could not, with the reason left in
    // the folder for the launcher that waits.
    bool start();

private:
    bool startDaemon(QString *failure);
    void startKeyring();
    // Looks for the clone's processes again: the launchers that use the bus and the processes
    // that carry the clone's identity but are not the bus's. Ends everything when none is left.
    void look();
    QSet<qint32> cloneProcesses() const;
    void watch(const QSet<qint32> &clone);
    void end();
    QString fail(const QString &reason);

    const QString m_folder;
    CloneSessionBus::HostSettings m_settings;
    QUuid m_cloneID;
    QString m_address;
    QProcess m_daemon;
    QProcess m_keyring;
    std::unique_ptr<Platform::BusRelay> m_relay;
    std::unique_ptr<Platform::StatusNotifierRelay> m_trayRelay;
    Platform::QuitRequestListener *m_quitListener = nullptr;
    QHash<qint32, QPointer<Platform::ProcessExitWatcher>> m_watched;
    bool m_ending = false;
};
