/*
 * Tests the observable account state that an application shows for its credits: profile, health,
 * budgets, sync time and last error. The fixture supplies a store, its manager, a clock moved by
 * hand and a local gateway whose replies are set per route. A test saves a token and sets the
 * replies, then starts an operation, waits for its future and compares the state, the signals and
 * the requests received. The order matters, because a refresh takes the token and the replies as
 * they are when it runs.
 */
#include "Support/CreditsTesting.h"
#include "../KitProbe.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/System/Bundle.h"
#include "Support/FileTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
namespace CreditsTesting {
using namespace std::chrono_literals;
using Manager = VantoCreditsAccountManager;
using Store = VantoCreditsAccountStore;
using Health = VantoCreditsHealthStatus;

namespace {

// Resolves the name as the store is expected to, so the tests hold whatever the test program is
// called.
QString runningAppName() { return VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"Tavenmoor"_s); }

// Waits for the task and gives its result. A task that did not finish fails the test and yields a
// default value, because QFuture::result() would block for as long as it runs.
template <class T>
T resultOf(const QFuture<T> &task)
{
    EXPECT_TRUE(finished(task));
    if constexpr (!std::is_void_v<T>)
        return task.isFinished() ? task.result() : T();
}

struct AccountStore : CreditsAccountTest {
    // Saves the token before refreshing, since a refresh without one sends no request and leaves
    // the store signed out. An ASSERT in here ends only this helper, not the test that called it.
    void signInWith(const QByteArray &profile)
    {
        ASSERT_TRUE(manager->saveToken(u"tok"_s));
        gateway.route("GET", u"/v1/me"_s, json(200, profile));
        resultOf(store->refresh());
        ASSERT_TRUE(store->isSignedIn());
    }
};

} // namespace

TEST_F(AccountStore, StartsSignedOutAndNoticesAnotherApplicationsSignIn)
{
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->profile(), std::nullopt);
    EXPECT_EQ(store->healthStatus(), Health::disconnected);
    EXPECT_EQ(store->currentAppName(), runningAppName());
    EXPECT_EQ(store->currentAppBudget(), std::nullopt);
    EXPECT_FALSE(store->isRefreshing() || store->isSigningIn() || store->isSavingBudget());

    QSignalSpy signedIn(store.get(), &Store::isSignedInChanged);
    QSignalSpy refreshing(store.get(), &Store::isRefreshingChanged);
    resultOf(store->refresh());
    // Without a token there is nothing to ask the gateway, yet the refresh counts as a sync and
    // sets the time.
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_EQ(store->lastSyncedAt(), time->now());
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(signedIn.size(), 0);    // it was signed out already
    // One change when the refresh starts and one when it ends.
    EXPECT_EQ(refreshing.size(), 2);

    time->advance(10s);
    // The last sync is 10 of the allowed 300 seconds old and the file still holds no token, so
    // both reasons to refresh are missing.
    resultOf(store->refreshIfStale(300));
    EXPECT_TRUE(gateway.requests().isEmpty());

    // Another suite application signs in through the shared account file.
    const QString probe = KitProbe::installAt(environment.home().filePath(u"bin"_s), u"kit-probe"_s);
    // A separate process writes the token, so the store can learn of it only through the file.
    QProcess writer;
    writer.start(probe, {u"credits-token"_s, u"save"_s});
    writer.write("from-another-app\n");
    // Closing the channel gives the probe the end of its input after the token.
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"email":"a@b.c","available_micros":5000000})"));
    gateway.route("GET", u"/v1/ai/models"_s,
                  json(200, R"({"credit_unit_micros":1000,"providers":[{"id":"p","name":"P","description":"d","status":"up","price_multiplier":1,"hold_usd":0.5,"models":["m"]}],"aliases":[]})"));
    // The clock has not moved since the call above, so age is no reason to refresh. The requests
    // come from the file now holding a token while the store is signed out.
    resultOf(store->refreshIfStale(300));
    EXPECT_EQ(gateway.targets(), QStringList({u"/v1/me"_s, u"/v1/ai/models"_s}));
    EXPECT_EQ(gateway.requests().first().headers.value("authorization"), "Bearer from-another-app");
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->profile()->email, u"a@b.c"_s);
    EXPECT_EQ(store->activeAIProviders().size(), 1);
    EXPECT_EQ(store->healthStatus(), Health::healthy);
    EXPECT_EQ(signedIn.size(), 1);

    // Fresh and in agreement with the file: nothing; exactly the maximum age: stale.
    time->advance(299s);
    resultOf(store->refreshIfStale(300));
    EXPECT_EQ(gateway.requests().size(), 2);
    time->advance(1s);
    resultOf(store->refreshIfStale(300));
    EXPECT_EQ(gateway.requests().size(), 4);
}

TEST_F(AccountStore, RefreshFailuresKeepWhatTheyShould)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    // The replies are used in order, one for each refresh below: a profile, a server error, a
    // rejected token.
    gateway.route("GET", u"/v1/me"_s,
                  {json(200, R"({"email":"a@b.c","available_micros":5000000})"), json(500, "boom"), json(401, "no")});
    gateway.route("GET", u"/v1/ai/models"_s, json(502, "down"));

    resultOf(store->refresh());
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->lastError(), std::nullopt);    // the providers failing is no error
    EXPECT_TRUE(store->activeAIProviders().isEmpty());
    const std::optional<QDateTime> synced = store->lastSyncedAt();

    // Moves the clock so that a failed refresh that wrongly set the sync time would show.
    time->advance(1min);
    resultOf(store->refresh());
    // A server error says nothing about the account, so the profile, the sign-in and the sync time
    // stay as they were.
    EXPECT_EQ(store->lastError(), u"HTTP 500: boom"_s);
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->profile()->email, u"a@b.c"_s);
    EXPECT_EQ(store->lastSyncedAt(), synced);
    EXPECT_FALSE(store->isRefreshing());

    // Taken before the rejected refresh, which signs the store out in memory but must leave the
    // shared file as it is, byte for byte.
    const QByteArray accountFile = FileTesting::readFile(manager->primaryAccountFile());
    resultOf(store->refresh());
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->profile(), std::nullopt);
    EXPECT_EQ(store->lastError(), u"Your Tavenmoor session expired. Please reconnect your tavenmoor.com account."_s);
    EXPECT_EQ(store->lastSyncedAt(), synced);
    EXPECT_EQ(FileTesting::readFile(manager->primaryAccountFile()), accountFile);
    EXPECT_EQ(manager->savedToken(), u"tok"_s);
}

TEST_F(AccountStore, SignalsOnlyWhenAValueChanges)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"email":"a@b.c","available_micros":5000000})"));
    QSignalSpy profile(store.get(), &Store::profileChanged);
    QSignalSpy signedIn(store.get(), &Store::isSignedInChanged);
    QSignalSpy error(store.get(), &Store::lastErrorChanged);
    QSignalSpy synced(store.get(), &Store::lastSyncedAtChanged);
    resultOf(store->refresh());
    // The same reply at the same time: each value is set to what it already was, and no further
    // signal may come.
    resultOf(store->refresh());
    EXPECT_EQ(profile.size(), 1);
    EXPECT_EQ(signedIn.size(), 1);
    EXPECT_EQ(error.size(), 0);
    EXPECT_EQ(synced.size(), 1);    // the clock stood still
    // Now only the time differs, so the sync signal comes a second time.
    time->advance(1s);
    resultOf(store->refresh());
    EXPECT_EQ(synced.size(), 2);
}

TEST_F(AccountStore, HealthFollowsBalanceBudgetsAndWarnings)
{
    const QString app = runningAppName();
    // Opens the budget object and ends in a comma; a case that uses it adds its last field and
    // closes both objects with "}}".
    const QByteArray budget = R"("current_app_budget":{"app":"A",)";
    // A spent share of 0.8 is the point where the warning starts: 8 of 10 credits warns, 0.79 does
    // not. A limit of 0 counts as no limit, so 8 spent against it stays healthy. The severity is
    // compared in any letter case but not trimmed, so " critical" with its leading blank is only a
    // warning.
    const struct {
        QByteArray profile;
        Health health;
    } cases[] = {
        {R"({"available_micros":0})", Health::critical},
        {R"({"available_micros":9000000,)" + budget + R"("exceeded":true}})", Health::critical},
        {R"({"available_micros":9000000,"budget_warnings":[{"kind":"k","severity":"Critical","message":"m"}]})", Health::critical},
        {R"({"available_micros":9000000,"budget_warnings":[{"kind":"k","severity":" critical","message":"m"}]})", Health::warning},
        {R"({"available_micros":9000000,)" + budget + R"("daily_ratio":0.8}})", Health::warning},
        {R"({"available_micros":9000000,)" + budget + R"("daily_ratio":0.79}})", Health::healthy},
        {R"({"available_micros":9000000,)" + budget + R"("daily_limit_credits":10,"spent_today_credits":8}})", Health::warning},
        {R"({"available_micros":9000000,)" + budget + R"("daily_limit_credits":0,"spent_today_credits":8}})", Health::healthy},
        {R"({"available_micros":9000000,)" + budget + R"("monthly_limit_credits":10,"spent_month_credits":9}})", Health::warning},
        {R"({"available_micros":9000000,)" + budget + R"("near_limit":true}})", Health::warning},
        {R"({"available_micros":9000000,"low_balance":true})", Health::warning},
        {R"({"available_micros":9000000})", Health::healthy},
        // This application's entry is found by its name in any letter case.
        {R"({"available_micros":9000000,"app_budgets":[{"app":")" + app.toUpper().toUtf8() + R"(","exceeded":true}]})", Health::critical},
    };
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    // Queues one reply per case in the same order, so the loop below must refresh exactly once for
    // each.
    QList<LocalHttpServer::Response> replies;
    for (const auto &[profile, health] : cases)
        replies.append(json(200, profile));
    gateway.route("GET", u"/v1/me"_s, replies);
    for (const auto &[profile, health] : cases) {
        resultOf(store->refresh());
        EXPECT_EQ(store->healthStatus(), health) << profile.constData();
        EXPECT_EQ(store->hasWarningOrAlert(), health != Health::healthy) << profile.constData();
    }
    // The last case's profile is still in place, with the name as the gateway spelled it.
    EXPECT_EQ(store->currentAppBudget()->app, app.toUpper());
    EXPECT_EQ(store->currentAppName(), app);    // only the gateway's own choice renames it
}

TEST_F(AccountStore, TheCurrentAppsBudgetAndName)
{
    const QString app = runningAppName();
    // The lower-case entry stands before the exact one. The spent amounts, 1 and 2, tell which was
    // taken.
    signInWith(R"({"available_micros":1,"app_budgets":[{"app":"Other"},{"app":")" + app.toLower().toUtf8() +
               R"(","spent_today_credits":1},{"app":")" + app.toUtf8() + R"(","spent_today_credits":2}]})");
    EXPECT_EQ(store->currentAppBudget()->spentTodayCredits, 1);    // the first match
    EXPECT_EQ(store->currentAppName(), app);

    gateway.route("GET", u"/v1/me"_s, json(200, R"({"current_app_budget":{"app":"Gateway Name"}})"));
    resultOf(store->refresh());
    EXPECT_EQ(store->currentAppName(), u"Gateway Name"_s);
    // An empty name from the gateway does not count, so the application's own name returns.
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"current_app_budget":{"app":""}})"));
    resultOf(store->refresh());
    EXPECT_EQ(store->currentAppName(), app);
}

TEST_F(AccountStore, LiveBillingBalanceNeedsNoRequest)
{
    QSignalSpy profile(store.get(), &Store::profileChanged);
    // Values that are not finite count as missing. With neither amount left, nothing changes, not
    // even the sync time.
    store->applyLiveBillingBalance(qQNaN(), std::numeric_limits<double>::infinity());
    store->applyLiveBillingBalance(std::nullopt, std::nullopt);
    EXPECT_EQ(profile.size(), 0);
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->lastSyncedAt(), std::nullopt);

    // Dollars win over credits when they are finite: 2.5 gives 2500000 micros although 1500
    // credits came along. Without a profile a credit is 1000 micros, so 1500 credits give 1500000.
    // A negative amount becomes 0. Of these amounts, 1500000 micros count as low and 2000000 do
    // not.
    const struct {
        std::optional<double> usd;
        std::optional<double> credits;
        qint64 micros;
        bool lowBalance;
    } cases[] = {
        {std::nullopt, 1500, 1500000, true},
        {2.5, 1500, 2500000, false},
        {qQNaN(), 2000, 2000000, false},
        {-3, std::nullopt, 0, true},
        {0.0000005, std::nullopt, 1, true},    // half a micro rounds away from zero
    };
    for (const auto &[usd, credits, micros, lowBalance] : cases) {
        // Each case gets a new store, because an earlier profile would bring its own unit and
        // threshold into the next.
        Store fresh(manager, time, time);
        fresh.applyLiveBillingBalance(usd, credits);
        ASSERT_TRUE(fresh.profile());
        EXPECT_EQ(fresh.profile()->availableMicros, micros) << micros;
        EXPECT_EQ(fresh.profile()->balanceMicros, micros);
        EXPECT_EQ(fresh.profile()->creditUnitMicros, 1000);
        EXPECT_EQ(fresh.profile()->lowBalance, lowBalance) << micros;
        EXPECT_EQ(fresh.profile()->portalUrl, Manager::defaultPortalURL());
        // No token has been saved at this point: a live balance alone creates a profile and makes
        // the store signed in.
        EXPECT_TRUE(fresh.isSignedIn());
        EXPECT_EQ(fresh.lastSyncedAt(), time->now());
    }
    EXPECT_TRUE(gateway.requests().isEmpty());

    // With a profile, its own unit and threshold decide; the rest of it stays.
    signInWith(R"({"email":"a@b.c","available_micros":900000,"held_micros":100,"credit_unit_micros":500,"low_balance_threshold_credits":10})");
    store->applyLiveBillingBalance(std::nullopt, 12);
    // 12 credits of 500 micros are 6000 available, and the 100 held micros on top make the balance
    // 6100.
    EXPECT_EQ(store->profile()->availableMicros, 6000);
    EXPECT_EQ(store->profile()->balanceMicros, 6100);
    EXPECT_FALSE(store->profile()->lowBalance);
    EXPECT_EQ(store->profile()->email, u"a@b.c"_s);
    // 9 credits are below the profile's threshold of 10, where 12 were above it.
    store->applyLiveBillingBalance(std::nullopt, 9);
    EXPECT_TRUE(store->profile()->lowBalance);
}

TEST_F(AccountStore, OneBudgetChangeAtATimeAndTheRefreshBeforeItEnds)
{
    // Each reply of this server waits for one permit, which keeps the save under way while the
    // test tries further changes.
    QSemaphore gate;
    LocalHttpServer held([&gate](const LocalHttpServer::Request &) {
        gate.acquire();
        return json(200, R"({"app":"Mail","exceeded":false})");
    });
    environment.set("TAVENMOOR_API_URL", held.baseUrl().toUtf8());
    ASSERT_TRUE(manager->saveToken(u"tok"_s));    // tokens are kept per gateway
    QStringList targetsWhenDone;
    // Notes what the server had received at the moment saving turned off. A refresh that began
    // only afterwards would be missing from the list.
    QObject::connect(store.get(), &Store::isSavingBudgetChanged, store.get(), [&](bool saving) {
        if (!saving)
            targetsWhenDone = held.targets();
    });

    const QFuture<bool> first = store->saveAppBudget(u"  Mail \n"_s, 10, std::nullopt, 2.5);
    EXPECT_TRUE(store->isSavingBudget());
    // A change made during another is refused, not queued: both calls give false, and the list of
    // targets further down holds a single budget request.
    EXPECT_FALSE(resultOf(store->deleteAppBudget(u"Mail"_s)));
    EXPECT_FALSE(resultOf(store->saveAppBudget(std::nullopt, 1, 1, 1)));
    // The save must have reached the server before permits are given, so that it really was under
    // way during the two refused calls.
    ASSERT_TRUE(held.waitForRequests(1));
    gate.release(3);    // the save, the profile and the providers
    EXPECT_TRUE(resultOf(first));
    EXPECT_FALSE(store->isSavingBudget());
    EXPECT_EQ(targetsWhenDone, QStringList({u"/v1/app-budgets"_s, u"/v1/me"_s, u"/v1/ai/models"_s}));
    const LocalHttpServer::Request save = held.requests().first();
    EXPECT_EQ(save.method, "PUT");
    const QJsonObject body = QJsonDocument::fromJson(save.body).object();
    // The blanks and the line break around the name were removed before it was sent.
    EXPECT_EQ(body.value(u"app"_s).toString(), u"Mail"_s);
    EXPECT_EQ(body.value(u"daily_limit_credits"_s).toDouble(), 10);
    EXPECT_EQ(body.value(u"low_balance_threshold_credits"_s).toDouble(), 2.5);

    // A blank name is this application's; a failure sets the error and refreshes nothing.
    environment.set("TAVENMOOR_API_URL", gateway.baseUrl().toUtf8());
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    const qsizetype before = gateway.requests().size();
    // The route holds the resolved application name in percent-encoded form, so a delete sent
    // under the blank name would not reach it.
    gateway.route("DELETE", u"/v1/app-budgets/"_s + QString::fromLatin1(QUrl::toPercentEncoding(runningAppName())),
                  json(500, "down"));
    EXPECT_FALSE(resultOf(store->deleteAppBudget(u" "_s)));
    EXPECT_EQ(store->lastError(), u"HTTP 500: down"_s);
    // The delete is the one new request; a refresh after it would have added more.
    EXPECT_EQ(gateway.requests().size(), before + 1);
    EXPECT_EQ(gateway.requests().last().method, "DELETE");
    EXPECT_FALSE(store->isSavingBudget());
}

TEST_F(AccountStore, ManualTokens)
{
    // A blank token is refused before it is stored, with an error meant for the user.
    EXPECT_FALSE(resultOf(store->saveManualToken(u"  \n"_s)));
    EXPECT_EQ(store->lastError(), u"Please paste a valid Tavenmoor token."_s);
    EXPECT_EQ(manager->savedToken(), std::nullopt);

    // The first token is answered with a rejection and the next with a profile.
    gateway.route("GET", u"/v1/me"_s, {json(401, "no"), json(200, R"({"available_micros":9000000})")});
    EXPECT_FALSE(resultOf(store->saveManualToken(u" rejected\n"_s)));
    EXPECT_EQ(manager->savedToken(), u"rejected"_s);    // it stays saved
    EXPECT_EQ(store->lastError(), u"Your Tavenmoor session expired. Please reconnect your tavenmoor.com account."_s);

    // The new token replaces the rejected one in the file and in the next request, and its success
    // clears the earlier error.
    EXPECT_TRUE(resultOf(store->saveManualToken(u"good"_s)));
    EXPECT_EQ(gateway.requestsFor(u"/v1/me"_s).last().headers.value("authorization"), "Bearer good");
    EXPECT_EQ(store->lastError(), std::nullopt);
}

TEST_F(AccountStore, SigningOutClearsTheAccountEvenWhenTheGatewayFails)
{
    signInWith(R"({"available_micros":9000000})");
    gateway.route("POST", u"/v1/logout"_s, json(500, "down"));
    // Separates the time of the sign-out from that of the sign-in, so the sync time checked below
    // must be the later one.
    time->advance(1min);
    resultOf(store->signOut());
    // The gateway is still told of the sign-out, and nothing is requested after it. Its failure
    // neither keeps the token nor shows as an error.
    EXPECT_EQ(gateway.targets().last(), u"/v1/logout"_s);
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->profile(), std::nullopt);
    EXPECT_EQ(store->lastSyncedAt(), time->now());
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(manager->savedToken(), std::nullopt);
}

TEST_F(AccountStore, PortalPagesOpenInTheBrowser)
{
    // No profile is loaded yet, so the default portal is used. Turkish has page names of its own.
    store->openTopUpPage(VantoLanguage::tr);
    store->openBudgetsPage(VantoLanguage::en);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(u"https://tavenmoor.com/kredi"_s), QUrl(u"https://tavenmoor.com/en/usage"_s)}));

    // The profile's portal is used; one that is no safe web page is not opened.
    signInWith(R"({"portal_url":"https://portal.example/"})");
    // German has no pages of its own and gets the English ones.
    store->openTopUpPage(VantoLanguage::de);
    EXPECT_EQ(opened.last(), QUrl(u"https://portal.example/en/credits"_s));
    // Emptied so that the check at the end sees only what the last call opened.
    opened.clear();
    gateway.route("GET", u"/v1/me"_s, json(200, R"j({"portal_url":"javascript:alert(1)"})j"));
    resultOf(store->refresh());
    store->openBudgetsPage(VantoLanguage::en);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace CreditsTesting
