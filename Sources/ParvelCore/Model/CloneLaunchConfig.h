#pragma once

#include "ParvelCore/Model/CloneKind.h"
#include "ParvelCore/Model/CloneLaunchOptions.h"
#include "ParvelCore/Model/IsolationStrategy.h"

#include <QString>
#include <QUuid>

#include <optional>

// Everything needed to start one clone; every shortcut carries one as clone-config.json and
// its launcher reads nothing else. Members have the values that decoding gives missing keys.
struct CloneLaunchConfig : CloneLaunchOptions {
    static constexpr qint64 currentSchemaVersion = 2;

    qint64 schemaVersion = 1;
    QUuid cloneID = QUuid::createUuid();
    QString displayName = QStringLiteral("Cloned App");
    CloneKind kind = CloneKind::appInstance;
    QString targetAppPath;
    QString targetBundleIdentifier;
    std::optional<QString> webURL;
    IsolationStrategy strategy = IsolationStrategy::homeOverride;
    QString profileDirectoryPath;
    // Empty, or a protected folder, stands for ParvelPaths::runtimeRoot().
    QString runtimeDirectoryPath;
    // Set only for an in-place copy: the application's own executable, which the launcher becomes.
    std::optional<QString> inPlaceExecutableName;
    QString badgeColorHex = QStringLiteral("#3B82F6");

    static CloneLaunchConfig fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneLaunchConfig &) const = default;
};
