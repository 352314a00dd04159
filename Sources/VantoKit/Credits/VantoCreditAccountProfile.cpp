/*
 * Turns a credit account's JSON into a profile and back, and converts its balances between micros,
 * credits and US dollars. Plain keys go through one table; the balance, the credit unit and the
 * two lists are handled apart. updatingBalance leaves the profile itself untouched and returns a
 * copy, unchanged when the new figure cannot be used.
 */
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
    // The upper bound is 2^63, which a double holds exactly while the largest qint64 does not fit
    // one, hence "<". The negated test also refuses NaN, which fails both comparisons.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        return std::nullopt;
    return qint64(rounded);
}

// The keys read and written as they are; the balance, the credit unit and the optional lists
// follow by hand (a default from other keys, a floor, a list kept apart from an empty one).
const auto accountKeys = [](auto &p, auto &&field) {
    field(u"user_id"_s, p.userId);
    field(u"email"_s, p.email);
    field(u"name"_s, p.name);
    field(u"available_micros"_s, p.availableMicros);
    field(u"held_micros"_s, p.heldMicros);
    field(u"low_balance"_s, p.lowBalance);
    field(u"portal_url"_s, p.portalUrl);
    field(u"low_balance_threshold_credits"_s, p.lowBalanceThresholdCredits);
    field(u"current_app_budget"_s, p.currentAppBudget);
};

} // namespace

VantoCreditAccountProfile VantoCreditAccountProfile::fromJson(const Json::Reader &reader)
{
    VantoCreditAccountProfile profile;
    // Set before the keys are read, so that a portal_url in the JSON replaces it.
    profile.portalUrl = VantoCreditsAccountManager::defaultPortalURL();
    // The balance defaults to the sum, so its parts are read first.
    accountKeys(profile, Json::FieldReader{reader});
    // A balance that was sent is taken as it is, even if it differs from the sum; without one, 5
    // available and 2 held give 7. A sum beyond 64 bits is an error, not a wrapped number.
    if (const std::optional<qint64> balance = reader.optionalInteger(u"balance_micros"))
        profile.balanceMicros = *balance;
    else if (__builtin_add_overflow(profile.availableMicros, profile.heldMicros, &profile.balanceMicros))
        throw Json::DecodeError(u"balance_micros: available_micros + held_micros is out of range"_s);
    if (const std::optional<qint64> unit = reader.optionalInteger(u"credit_unit_micros"))
        profile.creditUnitMicros = std::max<qint64>(*unit, 1);
    // An absent key leaves the list unset, and toJson then leaves the key out, while an empty list
    // is written as one.
    if (reader.has(u"app_budgets"))
        profile.appBudgets = reader.records<VantoAppBudgetStatus>(u"app_budgets", &VantoAppBudgetStatus::fromJson);
    if (reader.has(u"budget_warnings"))
        profile.budgetWarnings = reader.records<VantoBudgetWarning>(u"budget_warnings", &VantoBudgetWarning::fromJson);
    return profile;
}

QJsonObject VantoCreditAccountProfile::toJson() const
{
    Json::Writer writer;
    accountKeys(*this, Json::FieldWriter{writer});
    // Written even when the JSON read had neither key, so derived values become explicit.
    writer.set(u"balance_micros"_s, balanceMicros).set(u"credit_unit_micros"_s, creditUnitMicros);
    if (appBudgets)
        writer.setList(u"app_budgets"_s, *appBudgets, [](const VantoAppBudgetStatus &budget) { return budget.toJson(); });
    if (budgetWarnings)
        writer.setList(u"budget_warnings"_s, *budgetWarnings,
                       [](const VantoBudgetWarning &warning) { return warning.toJson(); });
    return writer.object();
}

double VantoCreditAccountProfile::creditsAvailable() const
{
    // The floor of 1 keeps the divisor above 0 even for a unit not set by fromJson. 2500000 micros
    // at 10000 a credit give 250.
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
    // Credits count only when the dollars are absent or not finite. 2.5 dollars make 2500000
    // micros, as do 250 credits at 10000 micros each.
    if (availableUSD && std::isfinite(*availableUSD))
        micros = roundedMicros(*availableUSD * 1000000.0);
    else if (creditsAvailable && std::isfinite(*creditsAvailable))
        micros = roundedMicros(*creditsAvailable * double(unit));
    else
        return *this;
    // Dollars that are finite but out of range end here; the credits are not tried instead.
    if (!micros)
        return *this;
    // A negative amount becomes 0. The held amount stays, and the balance is again available plus
    // held.
    const qint64 available = std::max<qint64>(*micros, 0);
    qint64 balance = 0;
    if (__builtin_add_overflow(available, heldMicros, &balance))
        return *this;

    VantoCreditAccountProfile copy = *this;
    copy.availableMicros = available;
    copy.balanceMicros = balance;
    copy.creditUnitMicros = unit;
    // Nothing available is low whatever the threshold. Otherwise the balance must be strictly
    // below it: exactly 2000 credits under the default is not low.
    copy.lowBalance = available == 0 ||
                      double(available) / double(unit) < lowBalanceThresholdCredits.value_or(defaultLowBalanceCredits);
    return copy;
}
