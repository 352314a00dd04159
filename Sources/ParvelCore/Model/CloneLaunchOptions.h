#pragma once

#include "ParvelCore/Model/AppearanceOverride.h"
#include "ParvelCore/Model/CloneProxyConfig.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"
#include "ParvelCore/Model/EnvVarEntry.h"
#include "ParvelCore/Model/IconStyleConfig.h"
#include "ParvelCore/Model/SymlinkShareOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a clone looks and starts, as chosen at creation and edited later. The stored record,
// the shortcut's configuration and a creation request each are one of these (as their base),
// so copying `launchOptions()` from one to another carries every option, a new one included.
// In JSON the options sit flat among the record's own keys. Members have the values that
// decoding gives missing keys.
struct CloneLaunchOptions {
    std::optional<QString> webUserAgent;
    IconStyleConfig iconStyle = IconStyleConfig::cloneDefault();
    DockIconEffectsConfig dockEffects;
    AppearanceOverride appearance = AppearanceOverride::followSystem;
    bool keepDockProxy = true;
    bool autoRestartOnExit = false;
    bool eraseDataOnExit = false;
    bool shareVSCodeExtensions = true;
    bool isolateHomeAndKeyring = true;
    // A clone with a virtual home runs on a session bus of its own: a new instance of its
    // program, with its own settings (dconf) and, with isolateHomeAndKeyring, its own keyring.
    bool ownSessionBus = true;
    QStringList customArguments;
    QList<EnvVarEntry> environmentVariables;
    QList<EnvVarEntry> infoPlistOverrides;
    bool enableOpenWithAndURLForwarding = false;
    SymlinkShareOptions symlinkShare;
    CloneProxyConfig proxy;

    CloneLaunchOptions &launchOptions() { return *this; }
    const CloneLaunchOptions &launchOptions() const { return *this; }

    // Reads the options' keys of a record into these options. With `defaulted`, an option
    // that does not decode keeps its default and its error is added there; without, it fails.
    void readJson(const Json::Reader &reader, QStringList *defaulted = nullptr);
    // Adds the options' keys to a record being written.
    void writeJson(Json::Writer &writer) const;

    bool operator==(const CloneLaunchOptions &) const = default;
};
