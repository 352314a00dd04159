#pragma once

#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoSuiteCommandKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One command for a sibling application, as it travels in an envelope file: compact JSON with
// the keys below, the date in whole seconds of UTC, absent optionals left out.
struct VantoSuiteCommandEnvelope {
    QUuid id;
    QDateTime timestamp;
    VantoSuiteApp sourceApp;
    VantoSuiteApp targetApp;
    VantoSuiteCommandKind kind;
    // A process the command acts on.
    std::optional<qint32> targetPID;
    // A name the command acts on (process, machine, container, window).
    std::optional<QString> targetName;
    // The command's free argument (prompt, path, switch value, JSON text).
    std::optional<QString> payload;

    QJsonObject toJson() const;
    QByteArray encode() const;
    // Throws Json::DecodeError for a missing key, a wrong type, a date with a fraction of a
    // second or without a zone, or an application or kind that names no case.
    static VantoSuiteCommandEnvelope fromJson(const QJsonValue &value);
    static VantoSuiteCommandEnvelope decode(const QByteArray &bytes);

    friend bool operator==(const VantoSuiteCommandEnvelope &, const VantoSuiteCommandEnvelope &) = default;
};
