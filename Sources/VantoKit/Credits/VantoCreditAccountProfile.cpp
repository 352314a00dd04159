#include "VantoKit/Credits/VantoCreditAccountProfile.h"

#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Credits below which a balance is low when the account names no threshold.
constexpr double defaultLowBalanceCredits = 2000;

// The nearest 64-bit integer, halves away from zero; nothing outside the range.
std::optional<qint64> roundedMicros(double value)
{
    const double rounded = std::round(value);
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        return std::nullopt;
    return qint64(rounded);
}

} // namespace

VantoCreditAccountProfile VantoCreditAccountProfile::fromJson(const Json::Reader &reader)
{
    VantoCreditAccountProfile profile;
    profile.userId = reader.optionalString(u"user_id");
    profile.email = reader.optionalString(u"email");
    profile.name = reader.optionalString(u"name");
    // The balance defaults to the sum, so its parts are read first.
    profile.availableMicros = reader.integer(u"available_micros");
    profile.heldMicros = reader.integer(u"held_micros");
    if (const std::optional<qint64> balance = reader.optionalInteger(u"balance_micros"))
        profile.balanceMicros = *balance;
    else if (__builtin_add_overflow(profile.availableMicros, profile.heldMicros, &profile.balanceMicros))
        throw Json::DecodeError(u"balance_micros: available_micros + held_micros is out of range"_s);
    if (const std::optional<qint64> unit = reader.optionalInteger(u"credit_unit_micros"))
        profile.creditUnitMicros = std::max<qint64>(*unit, 1);
    profile.lowBalance = reader.boolean(u"low_balance");
    profile.portalUrl = reader.string(u"portal_url", VantoCreditsAccountManager::defaultPortalURL());
    if (reader.has(u"low_balance_threshold_credits"))
        profile.lowBalanceThresholdCredits = reader.number(u"low_balance_threshold_credits");
    if (reader.has(u"app_budgets"))
        profile.appBudgets = reader.records<VantoAppBudgetStatus>(u"app_budgets", &VantoAppBudgetStatus::fromJson);
    profile.currentAppBudget =
        reader.optionalRecord<VantoAppBudgetStatus>(u"current_app_budget", &VantoAppBudgetStatus::fromJson);
    if (reader.has(u"budget_warnings"))
        profile.budgetWarnings = reader.records<VantoBudgetWarning>(u"budget_warnings", &VantoBudgetWarning::fromJson);
    return profile;
}

QJsonObject VantoCreditAccountProfile::toJson() const
{
    Json::Writer writer;
    writer.setOptional(u"user_id"_s, userId)
        .setOptional(u"email"_s, email)
        .setOptional(u"name"_s, name)
        .set(u"balance_micros"_s, balanceMicros)
        .set(u"held_micros"_s, heldMicros)
        .set(u"available_micros"_s, availableMicros)
        .set(u"credit_unit_micros"_s, creditUnitMicros)
        .set(u"low_balance"_s, lowBalance)
        .set(u"portal_url"_s, portalUrl)
        .setOptional(u"low_balance_threshold_credits"_s, lowBalanceThresholdCredits);
    if (appBudgets)
        writer.setList(u"app_budgets"_s, *appBudgets, [](const VantoAppBudgetStatus &budget) { return budget.toJson(); });
    if (currentAppBudget)
        writer.set(u"current_app_budget"_s, QJsonValue(currentAppBudget->toJson()));
    if (budgetWarnings)
        writer.setList(u"budget_warnings"_s, *budgetWarnings,
                       [](const VantoBudgetWarning &warning) { return warning.toJson(); });
    return writer.object();
}

double VantoCreditAccountProfile::creditsAvailable() const
{
    return double(availableMicros) / double(std::max<qint64>(creditUnitMicros, 1));
}

double VantoCreditAccountProfile::creditsHeld() const
{
    return double(heldMicros) / double(std::max<qint64>(creditUnitMicros, 1));
}

double VantoCreditAccountProfile::availableUSD() const { return double(availableMicros) / 1000000.0; }

VantoCreditAccountProfile VantoCreditAccountProfile::updatingBalance(std::optional<double> availableUSD,
                                                                     std::optional<double> creditsAvailable) const
{
    const qint64 unit = std::max<qint64>(creditUnitMicros, 1);
    std::optional<qint64> micros;
    if (availableUSD && std::isfinite(*availableUSD))
        micros = roundedMicros(*availableUSD * 1000000.0);
    else if (creditsAvailable && std::isfinite(*creditsAvailable))
        micros = roundedMicros(*creditsAvailable * double(unit));
    else
        return *this;
    if (!micros)
        return *this;
    const qint64 available = std::max<qint64>(*micros, 0);
    qint64 balance = 0;
    if (__builtin_add_overflow(available, heldMicros, &balance))
        return *this;

    VantoCreditAccountProfile copy = *this;
    copy.availableMicros = available;
    copy.balanceMicros = balance;
    copy.creditUnitMicros = unit;
    copy.lowBalance = available == 0 ||
                      double(available) / double(unit) < lowBalanceThresholdCredits.value_or(defaultLowBalanceCredits);
    return copy;
}
