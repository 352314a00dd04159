#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

// Why a configuration file could not be used; the message names the file and the reason.
class LauncherConfigError : public std::runtime_error {
public:
    explicit LauncherConfigError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The launcher's clone-config.json and the places derived from it.
namespace LauncherConfig {

// Contents/Resources/clone-config.json of the bundle that holds the running launcher, when
// that file exists.
std::optional<QString> bundleConfigPath();
// Decodes a configuration file with the tolerant per-key defaults. Throws LauncherConfigError
// for a missing, unreadable, empty or malformed file, and for a pipe, a device or a file over
// 16 MB, which are never read.
CloneLaunchConfig read(const QString &path);
// The bundle's configuration, or nothing, without a word about why.
std::optional<CloneLaunchConfig> readBundleConfig();

// The configuration's runtime folder, unless it is empty or inside a protected folder; then
// the shared runtime root. Worked out afresh at every use.
QString runtimeFolder(const CloneLaunchConfig &config);

// The clone as this launcher knows it, for finding its running processes: its id, name,
// profile folder and the shortcut this launcher runs from.
CloneInstance cloneOf(const CloneLaunchConfig &config);

// Puts the clone's key (CloneProcessCoordinator::makeCloneKey) into this process's
// environment for what it starts; the system never shows it as this process's own.
void passOnCloneKey(const CloneLaunchConfig &config);

// How an opened item reaches the application: a file URL as its path, another URL as its
// text, and a plain path made absolute.
QString urlString(const QString &openedItem);

// The launcher's own environment, the base of every launch plan.
QMap<QString, QString> processEnvironment();

// The session-bus name through which a second start of a clone reaches the running launcher.
QString instanceServiceName(const CloneLaunchConfig &config);

} // namespace LauncherConfig
