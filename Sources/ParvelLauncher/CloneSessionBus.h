#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace CloneProcessCoordinator {
struct LaunchPlan;
}

// A clone's own session bus: a dbus-daemon with the clone's environment in a private folder of
// its runtime, with a relay to the user's bus for what the desktop must still hear. A small
// host process (this executable started with hostArgument) runs the daemon and the relay and
// ends them when the clone's last process has ended. Every launch of the clone uses the same
// bus while it runs.
namespace CloneSessionBus {

// The host's command line: this argument, then the bus folder.
inline constexpr const char *hostArgument = "--clone-session-bus";
// In the bus folder: the socket, the host's settings, its readiness (its process identifier),
// why it failed, and one file per launcher that uses the bus ("launcher-<pid>").
inline constexpr const char *socketName = "bus";
inline constexpr const char *settingsName = "bus.json";
inline constexpr const char *readyName = "ready";
inline constexpr const char *failureName = "failure";
inline constexpr const char *launcherPrefix = "launcher-";

// The D-Bus address of a socket at `path`, escaped as addresses need.
QString socketAddress(const QString &path);
// The lock every launcher and the host take before they start, join or end the bus.
QString lockPath(const QUuid &cloneID, const QString &runtimeRoot);

// What the host is told: the environment of the daemon and of what it starts, and whether the
// clone keeps secrets in a keyring of its own (else the relay carries them to the user's).
struct HostSettings {
    QMap<QString, QString> environment;
    bool ownKeyring = false;

    QJsonObject toJson() const;
    static HostSettings fromJson(const QJsonObject &object);
};

// Starts the clone's bus, or joins the one that runs, and points the plan's program at it.
// False with the reason (naming dbus-daemon and how to turn the clone's own bus off) when no
// bus could be started; then nothing of it is left running.
bool startOrJoin(const CloneLaunchConfig &config, CloneProcessCoordinator::LaunchPlan &plan, QString *failure);

} // namespace CloneSessionBus
