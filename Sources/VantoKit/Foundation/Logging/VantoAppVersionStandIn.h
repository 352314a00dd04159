#pragma once

#include "Platform/Bundle.h"

#include <QString>

// The short version and build number of a bundle's Info.plist, for the log and the badge.
// Stands in for the kit's application version type until that is available.
struct VantoAppVersionStandIn {
    QString shortVersion;
    QString buildNumber;

    // Values are trimmed; a missing, non-text or blank value gives the fallback as passed.
    static VantoAppVersionStandIn current(const Platform::Bundle &bundle = Platform::Bundle::main(),
                                          const QString &fallbackVersion = QStringLiteral("1.0.0"),
                                          const QString &fallbackBuild = QStringLiteral("100"))
    {
        const auto read = [&bundle](const QString &key, const QString &fallback) {
            const QString value = bundle.infoString(key).value_or(QString()).trimmed();
            return value.isEmpty() ? fallback : value;
        };
        return {read(QStringLiteral("CFBundleShortVersionString"), fallbackVersion),
                read(QStringLiteral("CFBundleVersion"), fallbackBuild)};
    }
    QString tag() const { return QLatin1Char('v') + shortVersion; }
    QString detailedDisplay() const { return tag() + QStringLiteral(" (") + buildNumber + QLatin1Char(')'); }
    friend bool operator==(const VantoAppVersionStandIn &, const VantoAppVersionStandIn &) = default;
};
