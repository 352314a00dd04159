/*
 * Checks what the client sends, which key it chooses and how it reads replies, errors and billing
 * figures. Most tests go through complete() and then inspect the request that the local server
 * recorded or the error that was thrown. The error table and the billing cases call the static
 * parsers directly, which needs no server round trip. Expected values are exact, so a change in
 * trimming, precedence or fallback order shows up here.
 */
#include "AIClientTesting.h"



TEST_F(AIClient, OpenAIRequestCarriesTheKeyAndNothingElse)
{
    // Both the reply and the key carry spaces on purpose: "  hi \n" must come back as "hi", and "
    // sk-1 " must be sent as "Bearer sk-1".
    server.route("POST", u"/v1/chat/completions"_s, json(200, R"({"choices":[{"message":{"content":"  hi \n"}}]})"));
    EXPECT_EQ(client().complete(u"S"_s, u"U"_s, config(Provider::openAI), u" sk-1 "_s), u"hi"_s);

    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/chat/completions");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-1");
    EXPECT_FALSE(request.headers.contains("accept"));
    EXPECT_FALSE(request.headers.contains("x-tavenor-app"));
    // Comparing parsed values ignores key order and spacing but still fails on an additional key,
    // such as "stream".
    EXPECT_EQ(Json::parse(request.body),
              Json::parse(R"({"model":"gpt-4o-mini","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}]})"));
}

TEST_F(AIClient, BadEndpointsAndMissingKeysSendNothing)
{
    // A token must be stored for the gateway check further down to mean anything: without one,
    // missingAPIKey would be the answer for any address.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    for (const Provider provider : VantoAIProviders::allCases())
        for (const QString &endpoint : {u""_s, u"not a url"_s, u"file:///etc/passwd"_s})
            EXPECT_EQ(failure(VantoAIConfig::make(provider, endpoint), u"sk"_s), Error::invalidEndpoint());

    EXPECT_EQ(failure(config(Provider::openAI), u"   "_s), Error::missingAPIKey());
    EXPECT_EQ(failure(config(Provider::openAI), std::nullopt), Error::missingAPIKey());
    // The saved token is for the gateway only.
    LocalHttpServer elsewhere;
    // This server listens at an address other than the configured gateway. The blank key does not
    // count as one, and the saved token is not used in its place.
    EXPECT_EQ(failure(VantoAIConfig::make(Provider::tavenmoorCredits, elsewhere.url(u"/v1/chat"_s)), u"  "_s),
              Error::missingAPIKey());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    manager->clearLocalToken();
    // The address is now the gateway's own server, so the cleared token is what is missing.
    EXPECT_EQ(failure(config(Provider::tavenmoorCredits), std::nullopt), Error::missingAPIKey());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AIClient, OllamaIsAskedNotToStreamAndGetsNoKey)
{
    server.route("POST", u"/api/chat"_s, json(200, R"({"message":{"role":"assistant","content":"ok"}})"));
    // The key is passed only to show that it is dropped for this provider. The empty system prompt
    // is still sent as the first message.
    EXPECT_EQ(client().complete(u""_s, u"U"_s, config(Provider::ollamaLocal, u"/api/chat"_s), u"sk-1"_s), u"ok"_s);
    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_FALSE(request.headers.contains("authorization"));
    const QJsonObject body = Json::parse(request.body).toObject();
    // A missing key would read as undefined, which is not equal to false, so this also proves that
    // "stream" is present.
    EXPECT_EQ(body.value(u"stream"_s), QJsonValue(false));
    EXPECT_EQ(body.value(u"messages"_s).toArray().first().toObject().value(u"content"_s), QJsonValue(u""_s));
}

TEST_F(AIClient, CreditsUseTheSavedTokenAndReportTheBalanceFirst)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    // The config below names no endpoint, so this route is reached only if the default address is
    // built from the gateway URL set in SetUp.
    server.route("POST", u"/v1/ai/chat/completions"_s,
                 json(200, R"({"tavenmoor_billing":{"credits_available":"1200"}})",
                      {{"X-Tavenor-Available-Usd", "12.5"}, {"X-Tavenor-Credits-Available", "7"}}));
    // The reply holds billing figures but no text, so the call fails, yet the balance must already
    // have been reported. The blank key makes the client fall back to the saved token.
    EXPECT_EQ(failure(VantoAIConfig::make(Provider::tavenmoorCredits), u"   "_s), Error::emptyResponse());
    ASSERT_EQ(reports.size(), 1);
    // Dollars come from the header because the body has none. For credits the body's "1200", a
    // number given as text, wins over the header's 7.
    EXPECT_EQ(reports[0], (VantoAIClient::BillingBalance{12.5, 1200}));

    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_EQ(request.headers.value("authorization"), "Bearer tok");
    EXPECT_EQ(request.headers.value("x-tavenor-app"), VantoCreditsAccountManager::currentAppHeader().toUtf8());
    EXPECT_FALSE(Json::parse(request.body).toObject().contains(u"stream"_s));
}

TEST_F(AIClient, ReplyShapes)
{
    struct Case {
        QByteArray body;
        std::optional<QString> text;    // nothing: emptyResponse
    };
    // Text parts are joined by a line break and parts without text are skipped. If no part has
    // text, the top-level "response" is used. Blank content is a valid empty answer, while a
    // missing one, a top-level array, broken JSON or invalid UTF-8 gives emptyResponse.
    const Case cases[] = {
        {R"({"choices":[{"message":{"content":[{"text":"a"},{"type":"x"},{"text":"b"}]}}]})", u"a\nb"_s},
        {R"({"choices":[{"message":{"content":[{"type":"x"}]}}],"response":"r"})", u"r"_s},
        {R"({"choices":[],"response":" r "})", u"r"_s},
        {R"({"choices":[{"message":{"content":"   "}}]})", u""_s},
        {R"([{"response":"r"}])", std::nullopt},
        {"not json", std::nullopt},
        {R"({"choices":[{"message":{}}]})", std::nullopt},
        {"{\"response\":\"\xff\"}", std::nullopt},
    };
    for (const Case &c : cases) {
        LocalHttpServer local;
        local.route("POST", u"/c"_s, json(200, c.body));
        // This provider needs no key, so each row can pass none and depend on the reply body
        // alone.
        const VantoAIConfig target = VantoAIConfig::make(Provider::ollamaLocal, local.url(u"/c"_s));
        if (c.text)
            EXPECT_EQ(client().complete(u"S"_s, u"U"_s, target, std::nullopt), *c.text) << c.body.toStdString();
        else
            EXPECT_EQ(failure(target, std::nullopt), Error::emptyResponse()) << c.body.toStdString();
    }
}

TEST_F(AIClient, ErrorRepliesAreMapped)
{
    const QString long400(400, u'x');
    // "e" plus a combining accent is one character: the cut never splits it.
    const QString accented = QString(299, u'y') + u"e\u0301z"_s;
    struct Case {
        int status;
        QByteArray body;
        Error error;
    };
    // An "error" string wins over a top-level "code", and inside an error object "code" wins over
    // "message". Bodies that are not JSON are trimmed and used as they are, and undecodable ones
    // give an empty message. Status 402 means a spent app budget if the marker appears, in any
    // case, in the error or the message; otherwise it means insufficient credits, with no message
    // for an empty body.
    const Case cases[] = {
        {500, Json::encodeCompact(QJsonObject{{u"message"_s, long400}}), Error::httpError(500, long400.left(300))},
        {500, accented.toUtf8(), Error::httpError(500, QString(299, u'y') + u"e\u0301"_s)},
        {400, R"({"error":"bad_model","code":"c"})", Error::httpError(400, u"bad_model"_s)},
        {400, R"({"error":{"type":"invalid_request"}})", Error::httpError(400, u"invalid_request"_s)},
        {400, R"({"error":{"code":"c","message":"m"},"message":""})", Error::httpError(400, u"c"_s)},
        {503, "  down  ", Error::httpError(503, u"down"_s)},
        {502, "", Error::httpError(502, u""_s)},
        {502, "\xff\xfe", Error::httpError(502, u""_s)},
        {402, R"({"error":"APP_Budget_Exceeded","app":"Notes","message":"cap"})",
         Error::appBudgetExceeded(u"Notes"_s, u"cap"_s)},
        {402, R"({"error":{"code":"x","app":"A","message":"App_budget_exceeded today"}})",
         Error::appBudgetExceeded(u"A"_s, u"App_budget_exceeded today"_s)},
        {402, R"({"message":"top up"})", Error::insufficientCredits(u"top up"_s)},
        {402, "", Error::insufficientCredits(std::nullopt)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VantoAIClient::parseHTTPError(c.status, c.body), c.error) << c.body.toStdString();

    // The same 400-letter message now passes through complete(), which shows that a failed request
    // throws the parser's result, cut to 300.
    server.route("POST", u"/v1/chat/completions"_s, json(500, Json::encodeCompact(QJsonObject{{u"message"_s, long400}})));
    EXPECT_EQ(failure(config(Provider::openAI), u"k"_s), Error::httpError(500, long400.left(300)));
}

TEST_F(AIClient, BillingFiguresAndTheirFallbacks)
{
    // The null response leaves the body as the only source, so no header can fill a gap.
    const auto fromBody = [](const char *text) {
        const QJsonObject object = Json::parse(text).toObject();
        return VantoAIClient::extractBillingBalance(nullptr, &object);
    };
    using Balance = VantoAIClient::BillingBalance;
    // Micros are millionths of a dollar: 2500000 gives 2.5. They are only a fallback, so in the
    // next case the "1" in available_usd wins.
    EXPECT_EQ(fromBody(R"({"tavenmoor_billing":{"available_micros":2500000}})"), (Balance{2.5, std::nullopt}));
    EXPECT_EQ(fromBody(R"({"tavenmoor_billing":{"available_usd":"1","available_micros":2500000}})"), (Balance{1, std::nullopt}));
    // "inf" can be read as a floating-point number but is not a finite amount, so it counts as
    // absent, just like "x".
    EXPECT_EQ(fromBody(R"({"tavenmoor_billing":{"available_usd":"inf","credits_available":"x"}})"), Balance{});
    EXPECT_EQ(fromBody(R"({"tavenmoor_billing":"1"})"), Balance{});

    // Header names match in lower case too, " 3 " is trimmed to 3, and "nan" is dropped and leaves
    // the credits unset.
    const VantoHTTPResponse response{200, {}, false, {{"x-tavenor-available-usd", " 3 "}, {"X-Tavenor-Credits-Available", "nan"}}};
    EXPECT_EQ(VantoAIClient::extractBillingBalance(&response, nullptr), (Balance{3, std::nullopt}));
}
