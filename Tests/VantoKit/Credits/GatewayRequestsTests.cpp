/*
 * Runs a real account manager against a local HTTP server and checks both what is sent and what
 * each reply turns into. The fixture points the gateway address at the server; a test then queues
 * replies with route, calls the manager and reads back the recorded requests. Replies queued for a
 * route are used up in order, so the order of the calls matters. Most tests save a token first,
 * because the calls that need one stop before sending without it. Failures are caught by
 * creditsError or failsToDecode, which keep refused requests apart from unreadable replies.
 */
#include "Platform/System/Bundle.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Logging/VantoAppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;
using Manager = VantoCreditsAccountManager;
using Response = LocalHttpServer::Response;
using CreditsError = VantoCreditsError;
using Poll = VantoDevicePollResult;

// GoogleTest finds this by argument-dependent lookup, so it has to sit at global scope beside the
// error type and not in the unnamed namespace below.
void PrintTo(const VantoCreditsError &error, std::ostream *out) { *out << error.what(); }

namespace {

using CreditsTesting::json;

// What a call threw: the credits error, or nothing.
template <class Call>
std::optional<CreditsError> creditsError(Call call)
{
    // Other exceptions pass through and fail the test. An empty result is unequal to any error, so
    // a call that wrongly succeeds fails the comparison too.
    try {
        call();
    } catch (const CreditsError &error) {
        return error;
    }
    return std::nullopt;
}

// The counterpart for replies whose status was fine but whose body could not be read. A credits
// error is not caught, so it cannot be mistaken for a decoding failure.
template <class Call>
bool failsToDecode(Call call)
{
    try {
        call();
    } catch (const Json::DecodeError &) {
        return true;
    }
    return false;
}

// Members are destroyed in reverse order, so the manager goes before the server and the
// environment it was working with.
struct GatewayRequests : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer server;
    std::unique_ptr<Manager> manager;

    void SetUp() override
    {
        // Clears both folder overrides, so a value set in the shell that runs the tests cannot
        // decide where the token is kept.
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        // The manager follows later changes of this variable, which is how tests swap the address
        // without making a new manager.
        environment.set("TAVENMOOR_API_URL", server.baseUrl().toUtf8());
        manager = std::make_unique<Manager>();
    }

    // Has to be called before a test sends its second request. It uses EXPECT because ASSERT
    // cannot be used in a function that returns a value, and value(0) gives an empty request when
    // none arrived, so the later checks fail instead of crashing.
    LocalHttpServer::Request onlyRequest() const
    {
        const QList<LocalHttpServer::Request> requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }
};

} // namespace

TEST_F(GatewayRequests, TheProfileRequestCarriesTheTokenAndTheApplication)
{
    // Without a stored token fetchProfile throws notSignedIn before sending, so nothing below
    // would mean anything.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    server.route("GET", u"/v1/me"_s, json(200, R"({"email":"a@b.c","available_micros":5000})"));
    const VantoCreditAccountProfile profile = manager->fetchProfile();
    EXPECT_EQ(profile.email, u"a@b.c"_s);
    EXPECT_EQ(profile.availableMicros, 5000);

    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/v1/me");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer tok");
    EXPECT_EQ(request.headers.value("x-tavenor-app"), Manager::currentAppHeader().toUtf8());
    EXPECT_TRUE(request.headers.value("x-tavenor-app").endsWith("/1.0.0 Linux"));
    // A GET has no body, so it names no content type either.
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_TRUE(request.body.isEmpty());

    // An override goes out instead of the saved token.
    manager->fetchProfile(u"other"_s);
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer other");
}

TEST_F(GatewayRequests, ProfileRepliesBecomeTheirErrors)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    // Five replies for the five calls below, in the same order.
    server.route("GET", u"/v1/me"_s,
                 {json(401, "expired"), json(402, "Payment required: top up first"), json(403, R"({"error":"forbidden"})"),
                  json(500, "\xff\xfe broken"), json(503, QByteArray(2 * 1024 * 1024, 'x'))});
    // A 401 has its own error and its body is dropped. A 402 stays a plain server error with its
    // text, not insufficientCredits.
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::unauthorized());
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::serverError(402, u"Payment required: top up first"_s));
    // A JSON body is kept as raw text; the message inside is not unpacked.
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::serverError(403, uR"({"error":"forbidden"})"_s));
    // Bytes that are not valid UTF-8 leave the text empty but keep the status, and so does the
    // two-megabyte body on the next line.
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::serverError(500, QString()));
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::serverError(503, QString()));

    // The last reply is well-formed JSON with a proper name, but at 1048576 + 11 bytes it is just
    // over one megabyte and is refused for its size.
    server.route("GET", u"/v1/me"_s,
                 {json(200, "not json"), json(200, R"({"email":5})"), json(200, "[]"),
                  json(200, "{\"name\":\"" + QByteArray(1024 * 1024, 'n') + "\"}")});
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(failsToDecode([&] { manager->fetchProfile(); })) << i;
    // None of the failures above, the 401 included, removes the saved token.
    EXPECT_EQ(manager->savedToken(), u"tok"_s);
}

TEST_F(GatewayRequests, NothingIsSentWithoutATokenAnAppNameOrAnAddress)
{
    // The address is broken first so that the order of the checks shows. A missing token is
    // reported before a blank app name, and both before the bad address.
    environment.set("TAVENMOOR_API_URL", "not a url");
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::notSignedIn());
    EXPECT_EQ(creditsError([&] { manager->fetchAvailableAIProviders(); }), CreditsError::notSignedIn());
    EXPECT_EQ(creditsError([&] { manager->saveAppBudget(u"  "_s, 1, 1, std::nullopt); }), CreditsError::notSignedIn());
    EXPECT_EQ(creditsError([&] { manager->deleteAppBudget(u"\n"_s); }), CreditsError::notSignedIn());

    // With a token in place the blank name is the next thing noticed, still ahead of the address,
    // which is reported only once the other two are in order.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    const CreditsError missingApp = CreditsError::serverError(400, u"Missing app identifier."_s);
    EXPECT_EQ(creditsError([&] { manager->saveAppBudget(u"  "_s, 1, 1, std::nullopt); }), missingApp);
    EXPECT_EQ(creditsError([&] { manager->deleteAppBudget(u"\t"_s); }), missingApp);
    EXPECT_EQ(creditsError([&] { manager->fetchProfile(); }), CreditsError::invalidGatewayURL());
    // The token key follows the address, so the other addresses get the token as an override.
    // Plain http carries tokens and sign-in codes to this machine only.
    for (const QByteArray &address : {QByteArray("not a url"), QByteArray("ftp://gateway.example"), QByteArray("file:///etc"),
                                      QByteArray("http://gateway.example"), QByteArray("http://127.attacker.example.com")}) {
        // One of these hosts begins like a loopback number but is a name, so a match on the first
        // characters would wrongly let it through.
        environment.set("TAVENMOOR_API_URL", address);
        EXPECT_EQ(creditsError([&] { manager->fetchProfile(u"tok"_s); }), CreditsError::invalidGatewayURL()) << address.toStdString();
        // Starting a sign-in needs no token, so the address is what stops it.
        EXPECT_EQ(creditsError([&] { manager->startDeviceSignIn(u"Parvel"_s); }), CreditsError::invalidGatewayURL());
        EXPECT_EQ(creditsError([&] { manager->saveAppBudget(u"Parvel"_s, 1, 1, std::nullopt, u"tok"_s); }),
                  CreditsError::invalidGatewayURL());
    }
    // Returns to the address the token was saved under, so that signOut finds it.
    environment.set("TAVENMOOR_API_URL", "not a url");

    // Sign-out sends nothing to an address it cannot form, and clears the token all the same.
    manager->signOut();
    EXPECT_EQ(manager->savedToken(), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GatewayRequests, DeviceSignInStartsWithoutCredentials)
{
    // A token is saved so that the missing authorization header below shows it was held back, not
    // that there was none to send.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    const QByteArray start = R"({"device_code":"dc","user_code":"ABCD","verification_uri":"https://v","verification_uri_complete":"https://v?c=ABCD","expires_in":600,"interval":5})";
    server.route("POST", u"/v1/device/code"_s, {json(200, start), json(200, R"({"device_code":"dc"})")});
    EXPECT_EQ(manager->startDeviceSignIn(u"Parvel"_s).userCode, u"ABCD"_s);
    // Read before the second sign-in at the end, because onlyRequest expects exactly one.
    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    // The client name is the given app name followed by the platform.
    EXPECT_EQ(request.body, R"({"client":"Parvel Linux"})");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_FALSE(request.headers.contains("x-tavenor-app"));
    // The second reply has only the device code, and a start record needs all its keys.
    EXPECT_TRUE(failsToDecode([&] { manager->startDeviceSignIn(u"Parvel"_s); }));
}

TEST_F(GatewayRequests, DevicePollsAnswerWithTheirState)
{
    // An empty result means the poll is expected to throw a server error. The error word decides
    // and not the status, so authorization_pending counts even with a 200. It is matched with its
    // case, so SLOW_DOWN is not recognised. An empty access token is no approval, and neither is a
    // token that comes with a 401.
    const struct {
        Response reply;
        std::optional<Poll> result;
    } cases[] = {
        {json(400, R"({"error":"authorization_pending"})"), Poll::of(Poll::Kind::pending)},
        {json(400, R"({"error":"slow_down"})"), Poll::of(Poll::Kind::slowDown)},
        {json(403, R"({"error":"access_denied"})"), Poll::of(Poll::Kind::denied)},
        {json(400, R"({"error":"expired_token"})"), Poll::of(Poll::Kind::expired)},
        {json(400, R"({"error":"invalid_grant"})"), Poll::of(Poll::Kind::expired)},
        {json(200, R"({"error":"authorization_pending","access_token":""})"), Poll::of(Poll::Kind::pending)},
        {json(400, R"({"error":"SLOW_DOWN"})"), std::nullopt},
        {json(200, R"({"access_token":""})"), std::nullopt},
        {json(200, "not json"), std::nullopt},
        {json(401, R"({"access_token":"t"})"), std::nullopt},
    };
    // The replies are queued in table order and polled in the same order, so each case meets its
    // own reply.
    QList<Response> replies;
    for (const auto &c : cases)
        replies.append(c.reply);
    server.route("POST", u"/v1/device/token"_s, replies);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.body.toStdString());
        if (c.result) {
            EXPECT_EQ(manager->pollDeviceSignIn(u"dc"_s), *c.result);
        } else {
            // The error carries the status and the body unchanged, even when the status is 200.
            EXPECT_EQ(creditsError([&] { manager->pollDeviceSignIn(u"dc"_s); }),
                      CreditsError::serverError(c.reply.status, QString::fromUtf8(c.reply.body)));
        }
    }
    EXPECT_EQ(server.requests().first().body, R"({"device_code":"dc"})");
    // No case so far may have stored a token, the one with a token in a 401 included.
    EXPECT_EQ(manager->savedToken(), std::nullopt);

    // Approval stores the token trimmed and hands it back as it came.
    server.route("POST", u"/v1/device/token"_s, json(200, R"({"access_token":" granted "})"));
    EXPECT_EQ(manager->pollDeviceSignIn(u"dc"_s), Poll::approved(u" granted "_s));
    EXPECT_EQ(manager->savedToken(), u"granted"_s);
}

TEST_F(GatewayRequests, ConnectCodesAreRedeemedForAToken)
{
    // Only a good status together with a token counts. An empty object fails although the status
    // is 200, and a token in a 400 is ignored.
    server.route("POST", u"/v1/connect/token"_s,
                 {json(200, "{}"), json(400, R"({"access_token":"no"})"), json(200, R"({"access_token":"T"})")});
    EXPECT_EQ(creditsError([&] { manager->redeemConnectCode(u"c"_s, u"v"_s); }), CreditsError::serverError(200, u"{}"_s));
    EXPECT_EQ(creditsError([&] { manager->redeemConnectCode(u"c"_s, u"v"_s); }),
              CreditsError::serverError(400, uR"({"access_token":"no"})"_s));
    EXPECT_EQ(manager->redeemConnectCode(u"c"_s, u"v"_s), u"T"_s);
    // Redeeming also stores the token, so the caller has no separate save to make.
    EXPECT_EQ(manager->savedToken(), u"T"_s);
    EXPECT_EQ(server.requests().first().body, R"({"code":"c","code_verifier":"v"})");
}

TEST_F(GatewayRequests, ATokenThatCannotBeStoredFailsTheSignIn)
{
    const QString open = environment.home().filePath(u"open"_s);
    QDir().mkpath(open);
    // Qt uses one hex digit each for owner, user, group and other, so 0x7755 is mode 0755. That
    // lets others into the folder, which the manager refuses.
    QFile::setPermissions(open, QFileDevice::Permissions(0x7755));
    // Set before the second manager is made, so that it works with this folder; the fixture's
    // manager is not used here.
    environment.set("TAVENMOOR_ACCOUNT_DIR", open.toUtf8());
    Manager named;
    server.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"T"})"));
    server.route("POST", u"/v1/device/token"_s, json(200, R"({"access_token":"T"})"));
    // The gateway grants the token and only storing it fails, which is why the error is
    // signInFailed and not a server error.
    const std::optional<CreditsError> redeemed = creditsError([&] { named.redeemConnectCode(u"c"_s, u"v"_s); });
    // Has to be an ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(redeemed);
    EXPECT_EQ(redeemed->kind(), CreditsError::Kind::signInFailed);
    EXPECT_EQ(redeemed->errorDescription(), u"The account token could not be saved: the folder "_s + open +
                                                u" (permissions 0755) must belong to you and have permissions 0700."_s);
    // The device sign-in fails with the very same error, so both ways in report a storage failure
    // alike.
    EXPECT_EQ(creditsError([&] { named.pollDeviceSignIn(u"dc"_s); }), redeemed);
    EXPECT_EQ(named.savedToken(), std::nullopt);
}

TEST_F(GatewayRequests, BudgetsAreSavedAndDeleted)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    const QByteArray good = R"({"app":"Parvel","daily_limit_credits":5})";
    // The first three replies are the accepted shapes: the budget itself, or one under "budget" or
    // "app_budget". The other four hold nothing readable. When "budget" is present it decides
    // alone, so a null or incomplete one does not fall through to a good "app_budget".
    server.route("PUT", u"/v1/app-budgets"_s,
                 {json(200, good), json(200, R"({"budget":)" + good + "}"), json(200, R"({"app_budget":)" + good + "}"),
                  json(200, R"({"budget":{"daily_limit_credits":5},"app_budget":)" + good + "}"), json(200, "{}"),
                  json(200, "not json"), json(200, R"({"budget":null,"app_budget":)" + good + "}")});
    const VantoAppBudgetStatus expected{.app = u"Parvel"_s, .dailyLimitCredits = 5};
    // The name is trimmed before it is sent, as the first body below shows.
    EXPECT_EQ(manager->saveAppBudget(u" Parvel\n"_s, 0, std::nullopt, std::nullopt), expected);
    EXPECT_EQ(manager->saveAppBudget(u"Parvel"_s, 5.5, 100, 0), expected);
    EXPECT_EQ(manager->saveAppBudget(u"Parvel"_s, -1, 0, 20), expected);
    // The status was good, so an unreadable reply gives an empty result and not an exception.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->saveAppBudget(u"Parvel"_s, 1, 1, std::nullopt), std::nullopt) << i;

    const QList<LocalHttpServer::Request> saves = server.requests();
    EXPECT_EQ(saves.first().method, "PUT");
    EXPECT_EQ(saves.first().headers.value("authorization"), "Bearer tok");
    // Limits that are zero, negative or missing all go out as null. The threshold has three forms:
    // left out when none is given, null for 0, and the number itself for 20.
    EXPECT_EQ(saves.at(0).body, R"({"app":"Parvel","daily_limit_credits":null,"monthly_limit_credits":null})");
    // The bodies are compared byte for byte, with their keys in alphabetical order.
    EXPECT_EQ(saves.at(1).body,
              R"({"app":"Parvel","daily_limit_credits":5.5,"low_balance_threshold_credits":null,"monthly_limit_credits":100})");
    EXPECT_EQ(saves.at(2).body,
              R"({"app":"Parvel","daily_limit_credits":null,"low_balance_threshold_credits":20,"monthly_limit_credits":null})");

    // A failing status does throw, unlike the unreadable replies above.
    server.route("PUT", u"/v1/app-budgets"_s, {json(401, ""), json(500, "down")});
    EXPECT_EQ(creditsError([&] { manager->saveAppBudget(u"Parvel"_s, 1, 1, std::nullopt); }), CreditsError::unauthorized());
    EXPECT_EQ(creditsError([&] { manager->saveAppBudget(u"Parvel"_s, 1, 1, std::nullopt); }),
              CreditsError::serverError(500, u"down"_s));

    // The name is trimmed and then percent-encoded as one path segment: the space becomes %20, the
    // slash %2F, the question mark %3F and the hash %23. Sent raw, the slash would split the path,
    // the question mark would start a query and the hash would start a fragment.
    server.route("DELETE", u"/v1/app-budgets/My%20App%2Fbeta%3Fx%23"_s, json(204, ""));
    manager->deleteAppBudget(u" My App/beta?x# "_s);
    EXPECT_EQ(server.requests().last().method, "DELETE");
    // Checks the path as the server received it, still encoded.
    EXPECT_EQ(server.targets().last(), u"/v1/app-budgets/My%20App%2Fbeta%3Fx%23"_s);
}

TEST_F(GatewayRequests, TheGatewaysProvidersAreListed)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    // The second reply has a provider with nothing but an id, which makes the whole list fail to
    // decode.
    server.route("GET", u"/v1/ai/models"_s,
                 {json(200, R"({"credit_unit_micros":1000,"providers":[{"id":"p","name":"P","description":"d","status":"up","price_multiplier":1,"hold_usd":0.5,"models":["m"]}],"aliases":["auto"]})"),
                  json(200, R"({"credit_unit_micros":1000,"providers":[{"id":"p"}],"aliases":[]})")});
    const VantoGatewayAIModelsResponse reply = manager->fetchAvailableAIProviders();
    EXPECT_EQ(reply.providers.size(), 1);
    EXPECT_EQ(reply.aliases, QStringList{u"auto"_s});
    // Checked before the second fetch, while there is still only one request.
    EXPECT_EQ(onlyRequest().headers.value("authorization"), "Bearer tok");
    EXPECT_TRUE(failsToDecode([&] { manager->fetchAvailableAIProviders(); }));
}

TEST_F(GatewayRequests, SigningOutAlwaysClearsTheLocalToken)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    server.route("POST", u"/v1/logout"_s, json(500, "failed"));
    // The 500 from the gateway is not passed on: an exception here would end the test.
    manager->signOut();
    EXPECT_EQ(manager->savedToken(), std::nullopt);
    const LocalHttpServer::Request request = onlyRequest();
    // The request still carries the token although it is gone afterwards, so it has to be read
    // before it is cleared.
    EXPECT_EQ(request.headers.value("authorization"), "Bearer tok");
    EXPECT_TRUE(request.headers.contains("x-tavenor-app"));
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_TRUE(request.body.isEmpty());

    // Without a token nothing is sent; with the gateway gone the token still goes.
    manager->signOut();
    EXPECT_EQ(server.requests().size(), 1);
    {
        // The server is destroyed at the end of this block, which leaves an address where nothing
        // listens any more.
        LocalHttpServer stopped;
        environment.set("TAVENMOOR_API_URL", stopped.baseUrl().toUtf8());
    }
    // Saved after the address changed, because the token is kept per address and signOut looks
    // under the current one.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    manager->signOut();
    EXPECT_EQ(manager->savedToken(), std::nullopt);
}

TEST_F(GatewayRequests, ACallersStopEndsARequestInFlight)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    // The server takes the request but does not answer, so the call stays blocked until something
    // ends it.
    server.route("GET", u"/v1/me"_s, Response{.stall = true});
    std::stop_source stop;
    // Written by the worker and read only after join, so it needs no lock.
    std::optional<VantoHTTPError::Kind> failure;
    // fetchProfile blocks its caller, so it runs on its own thread while the test asks it to stop.
    std::thread worker([&] {
        try {
            manager->fetchProfile(std::nullopt, stop.get_token());
        } catch (const VantoHTTPError &error) {
            failure = error.kind();
        }
    });
    // Waits until the request has reached the server. A stop asked for earlier could end the call
    // before anything was sent, which would not test a request in flight.
    EXPECT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    worker.join();
    // The profile's time-out is twelve seconds; only the stop ends it as cancelled.
    EXPECT_EQ(failure, VantoHTTPError::Kind::cancelled);
    // Cancelling is not a sign-out, so the token stays.
    EXPECT_EQ(manager->savedToken(), u"tok"_s);
}

TEST_F(GatewayRequests, NoTokenReachesTheLog)
{
    const QString token = u"tok-0123456789-secret"_s;
    const QString granted = u"granted-9876543210-secret"_s;
    ASSERT_TRUE(manager->saveToken(token));
    // The gateway repeats the token in its replies, so a log line that quoted a reply body would
    // be caught as well as one that quoted the request.
    const QByteArray echo = "Bearer " + token.toUtf8();
    // Between them the routes cover good replies, error replies and, for DELETE, a connection
    // closed with no answer.
    server.route("GET", u"/v1/me"_s, {json(200, "{}"), json(401, echo), json(500, echo)});
    server.route("GET", u"/v1/ai/models"_s, json(502, echo));
    server.route("PUT", u"/v1/app-budgets"_s, json(500, echo));
    server.route("DELETE", u"/v1/app-budgets/Parvel"_s, Response{.closeWithoutReply = true});
    server.route("POST", u"/v1/device/code"_s, json(500, echo));
    server.route("POST", u"/v1/device/token"_s, {json(200, R"({"access_token":")" + granted.toUtf8() + "\"}"), json(418, echo)});
    server.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":")" + token.toUtf8() + "\"}"));
    server.route("POST", u"/v1/logout"_s, json(500, echo));

    // Outcomes do not matter here, only what gets logged on the way, so every standard exception
    // is swallowed.
    const auto attempt = [](auto call) {
        try {
            call();
        } catch (const std::exception &) {
        }
    };
    // Three calls, one for each reply queued for the profile.
    for (int i = 0; i < 3; ++i)
        attempt([&] { manager->fetchProfile(); });
    attempt([&] { manager->fetchAvailableAIProviders(); });
    attempt([&] { manager->saveAppBudget(u"Parvel"_s, 1, 1, 1); });
    attempt([&] { manager->deleteAppBudget(u"Parvel"_s); });
    attempt([&] { manager->startDeviceSignIn(u"Parvel"_s); });
    // The first poll is granted and stores a second token, so the search below covers one that
    // arrived in a reply. The next poll gets the 418.
    attempt([&] { manager->pollDeviceSignIn(u"dc"_s); });
    attempt([&] { manager->pollDeviceSignIn(u"dc"_s); });
    attempt([&] { manager->redeemConnectCode(u"c"_s, u"v"_s); });
    // A token file that others may read is passed over with a log line.
    const QStringList files{manager->primaryAccountFile(), manager->legacyGlenvarAccountFile().value()};
    for (const QString &file : files)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(manager->savedToken(), std::nullopt);
    // Takes the read right away from others again, so that signOut finds the token and sends its
    // logout request.
    for (const QString &file : files)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    manager->signOut();
    // Ten calls were made above, 3 + 1 + 1 + 1 + 1 + 2 + 1, and the logout makes eleven. A lower
    // bound allows for a request that is sent again.
    EXPECT_GE(server.requests().size(), 11);

    const VantoAppLogger &log =
        VantoAppLogger::shared(VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"Tavenmoor"_s));
    QByteArray logged;
    // Reads every file in the log folder, so the search does not depend on which one the lines
    // went to.
    for (const QFileInfo &file : QDir(log.logDirectory()).entryInfoList(QDir::Files)) {
        QFile content(file.filePath());
        ASSERT_TRUE(content.open(QIODevice::ReadOnly));
        logged += content.readAll();
    }
    // Without this check and the next one, an empty log would pass the search for tokens. The
    // second shows that the refused token files were logged too.
    EXPECT_TRUE(logged.contains("credits")) << "nothing was logged";
    EXPECT_TRUE(logged.contains("no token is read from it"));
    // Looks for both the saved token and the one granted by the poll.
    for (const QString &secret : {token, granted})
        EXPECT_FALSE(logged.contains(secret.toUtf8())) << secret.toStdString();
}
