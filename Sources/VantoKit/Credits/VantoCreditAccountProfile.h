#pragma once

#include "VantoKit/Credits/VantoAppBudgetStatus.h"
#include "VantoKit/Credits/VantoBudgetWarning.h"

#include <QList>

// The signed-in account as the gateway describes it. Money in micros (millionths of a US
// dollar); a credit is creditUnitMicros micros. Every key may be missing or null.
struct VantoCreditAccountProfile {
    std::optional<QString> userId = {};
    std::optional<QString> email = {};
    std::optional<QString> name = {};
    qint64 balanceMicros = 0;          // default: available + held
    qint64 heldMicros = 0;
    qint64 availableMicros = 0;
    qint64 creditUnitMicros = 1000;    // a value below 1 from the gateway is stored as 1
    bool lowBalance = false;
    QString portalUrl = {};            // default: the built-in portal address
    std::optional<double> lowBalanceThresholdCredits = {};
    std::optional<QList<VantoAppBudgetStatus>> appBudgets = {};
    std::optional<VantoAppBudgetStatus> currentAppBudget = {};
    std::optional<QList<VantoBudgetWarning>> budgetWarnings = {};

    // A default balance that does not fit 64 bits fails the record.
    static VantoCreditAccountProfile fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    double creditsAvailable() const;
    double creditsHeld() const;
    double availableUSD() const;
    // A copy whose available balance comes from a reply's billing figures: the dollars when
    // finite, else the credits when finite, rounded half away from zero and at least 0; the
    // profile unchanged when neither counts or a figure does not fit 64 bits.
    VantoCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                              std::optional<double> creditsAvailable) const;

    friend bool operator==(const VantoCreditAccountProfile &, const VantoCreditAccountProfile &) = default;
};
