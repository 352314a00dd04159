#pragma once

#include "Platform/System/Bundle.h"
#include "Platform/System/ProjectVersion.h"
#include "VantoKit/Foundation/Versions/VantoSemVer.h"

#include <QString>

#include <optional>

// An application's short version and build number, read from its bundle.
struct VantoAppVersion {
    QString shortVersion; // e.g. "1.4.2"
    QString buildNumber;  // e.g. "100"

    // CFBundleShortVersionString and CFBundleVersion, trimmed; a key that is missing, not
    // text or blank gives its fallback, by default this project's own version and build (the
    // programs run from the build folder, which holds no Info.plist). Reads the bundle afresh
    // on every call.
    static VantoAppVersion current(const Platform::Bundle &bundle = Platform::Bundle::main(),
                                   const QString &fallbackVersion = QLatin1String(Platform::ProjectVersion::shortVersion),
                                   const QString &fallbackBuild = QLatin1String(Platform::ProjectVersion::buildNumber));

    QString tag() const;             // "v1.4.2"
    QString detailedDisplay() const; // "v1.4.2 (100)"
    std::optional<VantoSemVer> semVer() const;

    friend bool operator==(const VantoAppVersion &, const VantoAppVersion &) = default;
};
