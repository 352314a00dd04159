#pragma once

#include "Platform/Formats/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// A named, coloured set of clones launched or stopped together, in member order.
struct CloneWorkspaceGroup {
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("Workspace");
    QString colorHex = QStringLiteral("#3B82F6");
    // Identifiers that name no clone are kept as they are.
    QList<QUuid> cloneIDs;
    // Zero or less: no pause between two launches.
    qint64 launchDelayMilliseconds = 350;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // Dates are whole-second ISO 8601 texts. A missing or null id decodes as the nil id.
    static CloneWorkspaceGroup fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const CloneWorkspaceGroup &) const = default;
};
