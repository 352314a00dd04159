/*
 * Checks how the credits records are read from JSON and written back, how their derived figures
 * are worked out, and how the credits errors are worded. JSON text passes through readerOf into a
 * record's fromJson, and a refusal comes back as Json::DecodeError, which decodes turns into
 * false. Refusals are mostly tested by starting from a good text and spoiling one key. The tests
 * share only these small helpers and no state, so they can run in any order. No request is sent
 * here.
 */
#include "Support/LanguageEnvironment.h"
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoCreditAccountProfile.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Credits/VantoCreditsError.h"
#include "VantoKit/Credits/VantoDeviceSignInStart.h"
#include "VantoKit/Credits/VantoGatewayAIModelsResponse.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

Json::Reader readerOf(const QByteArray &json) { return Json::Reader::of(Json::parse(json)); }

// Lets a DecodeError escape, so a text that should have been accepted fails the test through
// GoogleTest's own exception handling.
VantoCreditAccountProfile profileOf(const QByteArray &json) { return VantoCreditAccountProfile::fromJson(readerOf(json)); }

// Only DecodeError counts as a refusal. Any other exception passes through and fails the test, so
// an unrelated fault cannot pass for a rejected record.
template <class Record>
bool decodes(const QByteArray &json)
{
    try {
        Record::fromJson(readerOf(json));
        return true;
    } catch (const Json::DecodeError &) {
        return false;
    }
}

} // namespace

TEST(CreditsRecords, AnEmptyProfileTakesEveryDefault)
{
    const VantoCreditAccountProfile profile = profileOf("{}");
    EXPECT_EQ(profile.userId, std::nullopt);
    EXPECT_EQ(profile.email, std::nullopt);
    EXPECT_EQ(profile.name, std::nullopt);
    EXPECT_EQ(profile.availableMicros, 0);
    EXPECT_EQ(profile.heldMicros, 0);
    // With no balance in the JSON it is the sum of available and held, here 0 + 0.
    EXPECT_EQ(profile.balanceMicros, 0);
    // The unit is what micros are divided by to get credits, so its default is 1000 and not zero.
    EXPECT_EQ(profile.creditUnitMicros, 1000);
    EXPECT_FALSE(profile.lowBalance);
    EXPECT_EQ(profile.portalUrl, VantoCreditsAccountManager::defaultPortalURL());
    EXPECT_EQ(profile.lowBalanceThresholdCredits, std::nullopt);
    // The lists are optional as well, so a missing list stays distinct from an empty one.
    EXPECT_EQ(profile.appBudgets, std::nullopt);
    EXPECT_EQ(profile.currentAppBudget, std::nullopt);
    EXPECT_EQ(profile.budgetWarnings, std::nullopt);
    EXPECT_EQ(profile.creditsAvailable(), 0);
    // Null is the same as missing; what is written reads back the same.
    EXPECT_EQ(profileOf(R"({"email":null,"credit_unit_micros":null,"portal_url":null})"), profile);
    // Feeds the written value straight to a reader, with no trip through text.
    EXPECT_EQ(VantoCreditAccountProfile::fromJson(Json::Reader(profile.toJson())), profile);
}

TEST(CreditsRecords, ProfileFiguresAndTheirLimits)
{
    // A missing balance is derived: 5000 + 3000 = 8000. On the next line a balance that was sent
    // wins, even though 7 does not match that sum.
    EXPECT_EQ(profileOf(R"({"available_micros":5000,"held_micros":3000})").balanceMicros, 8000);
    EXPECT_EQ(profileOf(R"({"available_micros":5000,"held_micros":3000,"balance_micros":7})").balanceMicros, 7);
    // A unit below 1 is raised to 1, so 0 and -5 both give 1 while 250 is kept. This keeps the
    // division in creditsAvailable away from zero.
    for (const auto &[unit, expected] : {std::pair("0", 1), std::pair("-5", 1), std::pair("250", 250)})
        EXPECT_EQ(profileOf(QByteArray(R"({"credit_unit_micros":)") + unit + "}").creditUnitMicros, expected) << unit;
    // The models reply keeps its unit as sent.
    EXPECT_EQ(VantoGatewayAIModelsResponse::fromJson(readerOf(R"({"credit_unit_micros":0,"providers":[],"aliases":[]})"))
                  .creditUnitMicros,
              0);

    // Credits are micros over the unit: 2500 / 1000 = 2.5 available and 500 / 1000 = 0.5 held.
    // Dollars ignore the unit and divide by a million, so 2500 micros are 0.0025.
    const VantoCreditAccountProfile spent = profileOf(R"({"available_micros":2500,"held_micros":500,"credit_unit_micros":1000})");
    EXPECT_DOUBLE_EQ(spent.creditsAvailable(), 2.5);
    EXPECT_DOUBLE_EQ(spent.creditsHeld(), 0.5);
    EXPECT_DOUBLE_EQ(spent.availableUSD(), 0.0025);

    // A default balance that does not fit 64 bits, wrong types and bad nested records fail the profile.
    for (const QByteArray &bad : {QByteArray(R"({"available_micros":9223372036854775807,"held_micros":1})"),
                                  QByteArray(R"({"available_micros":1.5})"), QByteArray(R"({"email":5})"),
                                  QByteArray(R"({"low_balance":"yes"})"), QByteArray(R"({"app_budgets":[{"daily_ratio":1}]})"),
                                  QByteArray(R"({"current_app_budget":{"exceeded":true}})"),
                                  QByteArray(R"({"budget_warnings":[{"kind":"k","severity":"s"}]})")})
        EXPECT_FALSE(decodes<VantoCreditAccountProfile>(bad)) << bad.toStdString();
    // The largest 64-bit figure is itself accepted. In the first bad text above it was the sum
    // with 1 held that did not fit.
    EXPECT_TRUE(decodes<VantoCreditAccountProfile>(R"({"available_micros":9223372036854775807,"balance_micros":1})"));
}

TEST(CreditsRecords, StrictRecordsNeedEveryKey)
{
    // A complete record that the refusals below start from; each changes one key, so a refusal can
    // be put down to that key.
    const QByteArray start = R"({"device_code":"d","user_code":"U","verification_uri":"https://v","verification_uri_complete":"https://v?c=U","expires_in":600,"interval":5})";
    // Stops the test if the base text is refused, since the refusals below would then pass for the
    // wrong reason.
    ASSERT_TRUE(decodes<VantoDeviceSignInStart>(start));
    EXPECT_EQ(VantoDeviceSignInStart::fromJson(readerOf(start)),
              (VantoDeviceSignInStart{u"d"_s, u"U"_s, u"https://v"_s, u"https://v?c=U"_s, 600, 5}));
    // If the text to replace were not found, the record would stay complete and decode, so a stale
    // pattern fails the test rather than hiding.
    EXPECT_FALSE(decodes<VantoDeviceSignInStart>(QByteArray(start).replace(R"("verification_uri_complete":"https://v?c=U",)", "")));
    // Null counts as missing here too, but there is no default to fall back on, so it is an error
    // and not a fallback as in the profile.
    EXPECT_FALSE(decodes<VantoDeviceSignInStart>(QByteArray(start).replace(R"("interval":5)", R"("interval":null)")));

    const QByteArray provider = R"({"id":"p","name":"P","description":"d","status":"up","price_multiplier":1.5,"hold_usd":0.02,"models":["m1"]})";
    const QByteArray models = R"({"credit_unit_micros":1000,"providers":[)" + provider + R"(],"aliases":["auto"]})";
    ASSERT_TRUE(decodes<VantoGatewayAIModelsResponse>(models));
    const VantoGatewayAIModelsResponse reply = VantoGatewayAIModelsResponse::fromJson(readerOf(models));
    // value(0) yields an empty provider when the list is empty, so a lost entry shows as a failed
    // comparison and not as a crash.
    EXPECT_EQ(reply.providers.value(0).models, QStringList{u"m1"_s});
    EXPECT_EQ(VantoGatewayAIModelsResponse::fromJson(Json::Reader(reply.toJson())), reply);
    EXPECT_FALSE(decodes<VantoGatewayAIProvider>(QByteArray(provider).replace(R"("hold_usd":0.02,)", "")));
    EXPECT_FALSE(decodes<VantoGatewayAIModelsResponse>(QByteArray(models).replace(R"(,"aliases":["auto"])", "")));
    // One wrong element type deep inside a provider refuses the whole reply; no provider is
    // quietly dropped.
    EXPECT_FALSE(decodes<VantoGatewayAIModelsResponse>(QByteArray(models).replace(R"("models":["m1"])", R"("models":[1])")));
}

TEST(CreditsRecords, BudgetRatiosAndWarnings)
{
    // The app name is the one key a budget needs: this text has nothing else and decodes, while
    // the one with only a daily limit is refused.
    const VantoAppBudgetStatus bare = VantoAppBudgetStatus::fromJson(readerOf(R"({"app":"X"})"));
    // The expected value is filled by position, so reordering the struct's members changes what is
    // compared here.
    EXPECT_EQ(bare, (VantoAppBudgetStatus{u"X"_s, {}, {}, 0, 0, {}, {}, false, false, {}}));
    EXPECT_EQ(bare.effectiveDailyRatio(), std::nullopt);
    EXPECT_EQ(bare.effectiveMonthlyRatio(), std::nullopt);
    EXPECT_FALSE(bare.hasAnyLimit());
    EXPECT_FALSE(decodes<VantoAppBudgetStatus>(R"({"daily_limit_credits":5})"));

    // Each row gives a budget, its daily ratio and whether it counts as limited. A ratio that was
    // sent is used without a limit, giving 0.5. Otherwise it is spent over limit, 50 / 200 = 0.25.
    // A limit of 0 or NaN counts as none, which keeps the division away from both. A monthly limit
    // makes the budget limited but gives no daily ratio.
    struct Case {
        VantoAppBudgetStatus budget;
        std::optional<double> daily;
        bool hasAnyLimit;
    } cases[] = {
        {{.app = u"a"_s, .dailyRatio = 0.5}, 0.5, false},
        {{.app = u"a"_s, .dailyLimitCredits = 200, .spentTodayCredits = 50}, 0.25, true},
        {{.app = u"a"_s, .dailyLimitCredits = 0, .spentTodayCredits = 50}, std::nullopt, false},
        {{.app = u"a"_s, .dailyLimitCredits = std::nan(""), .spentTodayCredits = 1}, std::nullopt, false},
        {{.app = u"a"_s, .monthlyLimitCredits = 10}, std::nullopt, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.budget.effectiveDailyRatio(), c.daily) << c.budget.dailyLimitCredits.value_or(-1);
        EXPECT_EQ(c.budget.hasAnyLimit(), c.hasAnyLimit);
    }
    // 80 / 100 rounds to the same double as the literal 0.8, so the exact comparison below holds.
    const VantoAppBudgetStatus monthly{.app = u"a"_s, .monthlyLimitCredits = 100, .spentMonthCredits = 80};
    EXPECT_EQ(monthly.effectiveMonthlyRatio(), 0.8);

    const VantoBudgetWarning withoutApp = VantoBudgetWarning::fromJson(readerOf(R"({"kind":"k","severity":"s","message":"m"})"));
    // The id joins kind, severity, app and message with bars. A missing app leaves its place
    // empty, so it gives the same id as an app that is an empty string.
    EXPECT_EQ(withoutApp.id(), u"k|s||m"_s);
    EXPECT_EQ((VantoBudgetWarning{u"k"_s, u"s"_s, u""_s, u"m"_s}).id(), withoutApp.id());
    // Case is ignored when the severity is compared, but spaces are not trimmed, so the leading
    // blank below makes it not critical.
    EXPECT_TRUE((VantoBudgetWarning{u"k"_s, u"CRITICAL"_s, {}, u"m"_s}).isCritical());
    EXPECT_FALSE((VantoBudgetWarning{u"k"_s, u" critical"_s, {}, u"m"_s}).isCritical());
}

TEST(CreditsRecords, LiveBalanceUpdates)
{
    // The balance of 10 does not match 0 + 300, so an update that failed to work it out again
    // would show in the loop below.
    const VantoCreditAccountProfile profile{.balanceMicros = 10, .heldMicros = 300, .availableMicros = 0,
                                            .creditUnitMicros = 1000, .portalUrl = u"https://p"_s};
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    // Dollars win when finite: 2.5 gives 2500000 micros and the 1 credit is ignored. NaN or
    // infinite dollars give way to credits times the unit, 12.5 * 1000 = 12500. Half a credit at
    // unit 1 is rounded up to 1, and -3 dollars become 0.
    struct Case {
        std::optional<double> dollars;
        std::optional<double> credits;
        qint64 unit;
        // Without a threshold the limit is 2000 credits. Low means strictly below it: 1999.999 is
        // low and 2000 is not, just as 9.999 is low against 10 and 10 is not.
        std::optional<double> threshold;
        qint64 available;
        bool low;
    } cases[] = {
        {2.5, 1, 1000, {}, 2500000, false},
        {{}, 0.5, 1, {}, 1, true},
        {-3, {}, 1000, {}, 0, true},
        {nan, 12.5, 1000, {}, 12500, true},
        {infinity, 2, 1000, {}, 2000, true},
        {{}, 1999.999, 1000, {}, 1999999, true},
        {{}, 2000, 1000, {}, 2000000, false},
        {{}, 10, 1000, 10, 10000, false},
        {{}, 9.999, 1000, 10, 9999, true},
    };
    for (const Case &c : cases) {
        VantoCreditAccountProfile before = profile;
        before.creditUnitMicros = c.unit;
        before.lowBalanceThresholdCredits = c.threshold;
        const VantoCreditAccountProfile after = before.updatingBalance(c.dollars, c.credits);
        // A missing figure is printed as -1 in the trace.
        SCOPED_TRACE(testing::Message() << c.dollars.value_or(-1) << " / " << c.credits.value_or(-1));
        EXPECT_EQ(after.availableMicros, c.available);
        // The held amount is left alone and added to the new available figure, so the first row
        // gives 2500300.
        EXPECT_EQ(after.balanceMicros, c.available + 300);
        EXPECT_EQ(after.heldMicros, 300);
        EXPECT_EQ(after.lowBalance, c.low);
        EXPECT_EQ(after.portalUrl, u"https://p"_s);
    }

    // Nothing usable, or a figure that does not fit 64 bits: the profile as it was, unit included.
    VantoCreditAccountProfile odd = profile;
    // A unit of 0 cannot come from JSON, where it is raised to 1, so it shows that a dropped
    // update does not tidy the unit either.
    odd.creditUnitMicros = 0;
    // 1e20 dollars would be 1e26 micros, far past 64 bits. The huge negative figure is dropped
    // too, whereas the -3 dollars above became 0.
    for (const auto &[dollars, credits] : {std::pair<std::optional<double>, std::optional<double>>{},
                                           std::pair<std::optional<double>, std::optional<double>>{nan, infinity},
                                           std::pair<std::optional<double>, std::optional<double>>{1e20, {}},
                                           std::pair<std::optional<double>, std::optional<double>>{{}, -1e300}})
        EXPECT_EQ(odd.updatingBalance(dollars, credits), odd);
    VantoCreditAccountProfile heavy = profile;
    heavy.heldMicros = std::numeric_limits<qint64>::max();
    // One dollar fits on its own, but adding it to the held maximum overflows the balance. The
    // whole update is dropped, so available and balance cannot drift apart.
    EXPECT_EQ(heavy.updatingBalance(1, {}), heavy);
}

TEST(CreditsRecords, ErrorDescriptionsInEveryLanguage)
{
    // Sets the language used by the calls at the end that name none.
    LanguageEnvironment environment("en");
    using Error = VantoCreditsError;
    // The status and the gateway's own text are shown as they are in every language tested.
    EXPECT_EQ(Error::serverError(503, u"busy"_s).errorDescription(VantoLanguage::tr), u"HTTP 503: busy"_s);
    EXPECT_EQ(Error::serverError(503, u"busy"_s).errorDescription(VantoLanguage::ja), u"HTTP 503: busy"_s);
    EXPECT_EQ(Error::signInFailed({}).errorDescription(VantoLanguage::en), QString());
    EXPECT_EQ(Error::notSignedIn().errorDescription(VantoLanguage::en),
              u"Connect your tavenmoor.com account first to use Tavenmoor Credits."_s);
    EXPECT_EQ(Error::unauthorized().errorDescription(VantoLanguage::tr),
              u"Tavenmoor oturumunuzun süresi doldu. Lütfen tavenmoor.com hesabınızı yeniden bağlayın."_s);
    // The figure carried by the error does not appear in its text.
    EXPECT_EQ(Error::insufficientCredits(42).errorDescription(VantoLanguage::en),
              u"Insufficient Tavenmoor Credits. Top up at tavenmoor.com or switch to your own API key / local Ollama."_s);
    EXPECT_EQ(Error::invalidGatewayURL().errorDescription(VantoLanguage::tr), u"Geçersiz Tavenmoor API geçit adresi."_s);
    EXPECT_EQ(Error::signInCancelled().errorDescription(VantoLanguage::en), u"Sign-in was cancelled."_s);
    // Any other language from its shipped pack.
    EXPECT_EQ(Error::signInCancelled().errorDescription(VantoLanguage::de),
              vantoText(u"Sign-in was cancelled."_s, QString(), VantoLanguage::de));
    // Guards the comparison above, which would also hold if both sides fell back to English.
    EXPECT_NE(Error::signInCancelled().errorDescription(VantoLanguage::de), u"Sign-in was cancelled."_s);
    // A text naming the portal is translated too, with the host filled in.
    const QString german = Error::notSignedIn().errorDescription(VantoLanguage::de);
    // The host must be present and the English wording gone, which together show that the
    // translated template was used and filled in.
    EXPECT_TRUE(german.contains(u"tavenmoor.com"_s)) << german.toStdString();
    EXPECT_FALSE(german.contains(u"Connect your"_s)) << german.toStdString();
    EXPECT_EQ(Error::signInTimedOut().errorDescription(), u"Browser sign-in timed out. Please try connecting again."_s);
    // Compares the characters; EXPECT_EQ on two C strings would compare pointers.
    EXPECT_STREQ(Error::unauthorized().what(),
                 "Your Tavenmoor session expired. Please reconnect your tavenmoor.com account.");
}
