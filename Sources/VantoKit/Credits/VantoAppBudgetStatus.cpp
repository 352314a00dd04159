#include "VantoKit/Credits/VantoAppBudgetStatus.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<double> optionalNumber(const Json::Reader &reader, QStringView key)
{
    return reader.has(key) ? std::optional(reader.number(key)) : std::nullopt;
}

// A cap that is not a number is not above 0 either.
bool isCap(const std::optional<double> &limit) { return limit && *limit > 0; }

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
    return {
        .app = reader.string(u"app"),
        .dailyLimitCredits = optionalNumber(reader, u"daily_limit_credits"),
        .monthlyLimitCredits = optionalNumber(reader, u"monthly_limit_credits"),
        .spentTodayCredits = reader.number(u"spent_today_credits"),
        .spentMonthCredits = reader.number(u"spent_month_credits"),
        .dailyRatio = optionalNumber(reader, u"daily_ratio"),
        .monthlyRatio = optionalNumber(reader, u"monthly_ratio"),
        .nearLimit = reader.boolean(u"near_limit"),
        .exceeded = reader.boolean(u"exceeded"),
        .lowBalanceThresholdCredits = optionalNumber(reader, u"low_balance_threshold_credits"),
    };
}

QJsonObject VantoAppBudgetStatus::toJson() const
{
    return Json::Writer()
        .set(u"app"_s, app)
        .setOptional(u"daily_limit_credits"_s, dailyLimitCredits)
        .setOptional(u"monthly_limit_credits"_s, monthlyLimitCredits)
        .set(u"spent_today_credits"_s, spentTodayCredits)
        .set(u"spent_month_credits"_s, spentMonthCredits)
        .setOptional(u"daily_ratio"_s, dailyRatio)
        .setOptional(u"monthly_ratio"_s, monthlyRatio)
        .set(u"near_limit"_s, nearLimit)
        .set(u"exceeded"_s, exceeded)
        .setOptional(u"low_balance_threshold_credits"_s, lowBalanceThresholdCredits)
        .object();
}

std::optional<double> VantoAppBudgetStatus::effectiveDailyRatio() const
{
    return effectiveRatio(dailyRatio, dailyLimitCredits, spentTodayCredits);
}

std::optional<double> VantoAppBudgetStatus::effectiveMonthlyRatio() const
{
    return effectiveRatio(monthlyRatio, monthlyLimitCredits, spentMonthCredits);
}

bool VantoAppBudgetStatus::hasAnyLimit() const { return isCap(dailyLimitCredits) || isCap(monthlyLimitCredits); }
