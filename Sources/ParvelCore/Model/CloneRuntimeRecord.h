#pragma once

#include "Platform/Formats/Json.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// The file a running clone's launcher keeps in the runtime folder, so other processes can
// find the clone's processes. `childPID` and the start marks are optional; every other key is
// required, and the date has whole seconds. A start mark (Platform::processStartMark) tells
// whether the identifier still belongs to the process recorded; records written before marks
// were kept have none.
struct CloneRuntimeRecord {
    QUuid cloneID;
    qint32 launcherPID = 0;
    std::optional<qint32> childPID;
    QDateTime startedAt;
    qint64 restartCount = 0;
    std::optional<QString> launcherStart = {};
    std::optional<QString> childStart = {};

    static CloneRuntimeRecord fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneRuntimeRecord &) const = default;
};
