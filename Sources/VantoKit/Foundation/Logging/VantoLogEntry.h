#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Logging/VantoLogLevel.h"

#include <QJsonObject>
#include <QString>

// One line of an application log.
struct VantoLogEntry {
    QString id;        // upper-case UUID
    QString timestamp; // UTC, milliseconds: 2025-03-14T09:26:53.589Z
    VantoLogLevel level = VantoLogLevel::info;
    QString category;
    QString message;   // already redacted
    QString version;
    QString build;

    // Every key is required; a missing key, a wrong type or an unknown level throws.
    static VantoLogEntry fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;
    // The stored line: compact JSON, sorted keys, "/" written as "\/", no line feed.
    QByteArray encodedLine() const;
    // "[timestamp] [LEVEL] [vVERSION#BUILD] [category] message".
    QString plainTextLine() const;

    friend bool operator==(const VantoLogEntry &, const VantoLogEntry &) = default;
};
