#pragma once

#include "Platform/Formats/Json.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// The file a running clone's launcher keeps in the runtime folder, so other processes can
// find the clone's processes. `childPID` is optional; every other key is required, and the
// date has whole seconds.
struct CloneRuntimeRecord {
    QUuid cloneID;
    qint32 launcherPID = 0;
    std::optional<qint32> childPID;
    QDateTime startedAt;
    qint64 restartCount = 0;

    static CloneRuntimeRecord fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneRuntimeRecord &) const = default;
};
