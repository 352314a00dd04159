#pragma once

#include "Platform/Formats/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One application's credit budget as the gateway reports it, in credits.
struct VantoAppBudgetStatus {
    QString app = {};                         // required; also the identity
    std::optional<double> dailyLimitCredits = {};
    std::optional<double> monthlyLimitCredits = {};
    double spentTodayCredits = 0;
    double spentMonthCredits = 0;
    std::optional<double> dailyRatio = {};    // the gateway's share of the cap used
    std::optional<double> monthlyRatio = {};
    bool nearLimit = false;
    bool exceeded = false;
    std::optional<double> lowBalanceThresholdCredits = {};

    static VantoAppBudgetStatus fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    QString id() const { return app; }
    // The gateway's ratio when it sent one, else spent / cap for a cap above 0.
    std::optional<double> effectiveDailyRatio() const;
    std::optional<double> effectiveMonthlyRatio() const;
    // A cap above 0 is set; 0 or below counts as none.
    bool hasAnyLimit() const;

    friend bool operator==(const VantoAppBudgetStatus &, const VantoAppBudgetStatus &) = default;
};
