/*
 * Reads and writes one application's credit budget through a single key table, and works out how
 * much of each cap is used. Both directions walk appBudgetKeys, so a field added there is read and
 * written alike.
 */
#include "VantoKit/Credits/VantoAppBudgetStatus.h"

using namespace Qt::StringLiterals;

namespace {

const auto appBudgetKeys = [](auto &b, auto &&field) {
    field(u"app"_s, b.app);
    field(u"daily_limit_credits"_s, b.dailyLimitCredits);
    field(u"monthly_limit_credits"_s, b.monthlyLimitCredits);
    field(u"spent_today_credits"_s, b.spentTodayCredits);
    field(u"spent_month_credits"_s, b.spentMonthCredits);
    field(u"daily_ratio"_s, b.dailyRatio);
    field(u"monthly_ratio"_s, b.monthlyRatio);
    field(u"near_limit"_s, b.nearLimit);
    field(u"exceeded"_s, b.exceeded);
    field(u"low_balance_threshold_credits"_s, b.lowBalanceThresholdCredits);
};

// A cap that is not a number is not above 0 either.
bool isCap(const std::optional<double> &limit) { return limit && *limit > 0; }

// A reported ratio wins even without a cap. Otherwise 30 spent of a cap of 120 gives 0.25, and 150
// gives 1.25, as nothing is clamped; without a cap above 0 the result is empty, which also rules
// out a division by zero.
std::optional<double> effectiveRatio(const std::optional<double> &ratio, const std::optional<double> &limit, double spent)
{
    if (ratio)
        return ratio;
    if (isCap(limit))
        return spent / *limit;
    return std::nullopt;
}

} // namespace

VantoAppBudgetStatus VantoAppBudgetStatus::fromJson(const Json::Reader &reader)
{
    reader.require({u"app"});
    return Json::readFields<VantoAppBudgetStatus>(reader, appBudgetKeys);
}

QJsonObject VantoAppBudgetStatus::toJson() const { return Json::writeFields(*this, appBudgetKeys); }

std::optional<double> VantoAppBudgetStatus::effectiveDailyRatio() const
{
    return effectiveRatio(dailyRatio, dailyLimitCredits, spentTodayCredits);
}

std::optional<double> VantoAppBudgetStatus::effectiveMonthlyRatio() const
{
    return effectiveRatio(monthlyRatio, monthlyLimitCredits, spentMonthCredits);
}

bool VantoAppBudgetStatus::hasAnyLimit() const { return isCap(dailyLimitCredits) || isCap(monthlyLimitCredits); }
