#pragma once

#include "Platform/Formats/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One budget warning from the gateway.
struct VantoBudgetWarning {
    QString kind = {};        // required
    QString severity = {};    // required; "critical" in any letter case is critical
    std::optional<QString> app = {};
    QString message = {};     // required

    static VantoBudgetWarning fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    // "kind|severity|app|message", with an absent app as the empty text.
    QString id() const;
    // Lower-cased, nothing trimmed.
    bool isCritical() const;

    friend bool operator==(const VantoBudgetWarning &, const VantoBudgetWarning &) = default;
};
