#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <optional>

// A session bus of the test's own: starts a dbus-daemon and points DBUS_SESSION_BUS_ADDRESS
// at it while the object lives, so a test can own well-known names (a stand-in file
// manager) without meeting other tests on the shared bus. It must be made before the test
// process first touches the session bus. isRunning() is false when no daemon could start.
// A test that needs two buses (a clone's beside the user's) makes the other one unannounced:
// it only runs, at its address.
class PrivateSessionBus {
public:
    enum class Announce { inEnvironment, no };
    explicit PrivateSessionBus(Announce announce = Announce::inEnvironment);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
    const bool m_announced;
    std::optional<QByteArray> m_saved;
};
