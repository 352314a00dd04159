#pragma once

#include "Platform/Formats/Json.h"

#include <QString>
#include <QUuid>

// One key/value row: an environment variable or an Info.plist override.
struct EnvVarEntry {
    QUuid id = QUuid::createUuid();
    QString key;
    QString value;

    static EnvVarEntry fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const EnvVarEntry &) const = default;
};
