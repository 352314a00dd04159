/*
 * Drives the agent loop against a local HTTP server that plays the model. A test routes one reply
 * or a list of replies, run() starts the loop with callbacks that record every tool call and step,
 * and the checks compare the returned text, those records and the requests the server received.
 * Failures come back through failure(), and credits tests save a token in the manager before they
 * run. The parsing of calls written as text and the wording of error messages are also tested
 * directly, without a server.
 */
#include "Platform/Formats/Json.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/AI/VantoAgentChatEngine.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using Response = LocalHttpServer::Response;
using Provider = VantoAIProvider;
using Value = AnySendableValue;

namespace {

const QString chatPath = u"/v1/chat/completions"_s;

using CreditsTesting::json;

// A reply whose message carries `content` (raw JSON) and `toolCalls` (raw JSON list).
Response reply(const QByteArray &content, const QByteArray &toolCalls = {})
{
    // Both arguments are pasted in as they stand, so content must already be JSON: null, or text
    // with its quotes and escapes.
    QByteArray message = R"({"content":)" + content;
    if (!toolCalls.isEmpty())
        message += R"(,"tool_calls":)" + toolCalls;
    return json(200, R"({"choices":[{"message":)" + message + "}}]}");
}

// Routed on its own, this reply is given to every request, so the model seems to ask for a tool
// without end. The arguments are a string that itself holds JSON, hence the double escaping.
Response callsSearch(const QByteArray &id = "call_1")
{
    return reply("null", R"([{"id":")" + id + R"(","type":"function","function":{"name":"search","arguments":"{\"q\":\"x\"}"}}])");
}

// With no history the system message is at index 0 and the user's at 1, so what the engine adds
// after the first reply starts at 2.
QJsonArray messagesOf(const LocalHttpServer::Request &request)
{
    return Json::parse(request.body).toObject().value(u"messages"_s).toArray();
}

QJsonObject object(const QByteArray &json) { return Json::parse(json).toObject(); }

VantoAgentChatMessage bubble(VantoAgentChatMessage::Role role, const QString &text, bool isError = false)
{
    return {QUuid::createUuid(), role, text, {}, isError, QDateTime::currentDateTimeUtc()};
}

// The callbacks in run() fill executed and steps, which keep growing over several runs in one test
// unless cleared. Members are destroyed in reverse order, so the manager goes before the server
// and the environment it was made with.
struct AgentChatEngine : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer server;
    std::unique_ptr<VantoCreditsAccountManager> manager;
    QList<VantoAgentToolCall> executed;
    QList<VantoAgentStepRecord> steps;
    // Plays the tool itself, and tests replace it. The result's fields are success, output, and
    // whether the user is needed, which ends the run.
    std::function<VantoAgentToolResult(const VantoAgentToolCall &)> tool = [](const VantoAgentToolCall &call) {
        return VantoAgentToolResult{true, u"out:"_s + call.name, false};
    };
    // The sole tool offered in each run. The engine does not hold the model to this list: tests
    // below have it run lookup, open and pay.
    const QList<VantoAgentToolDefinition> searchTool{
        {u"search"_s, u"Searches."_s,
         {{u"type"_s, Value::ofString(u"object"_s)},
          {u"properties"_s, Value::ofObject({{u"q"_s, Value::ofObject({{u"type"_s, Value::ofString(u"string"_s)}})}})}}}};

    // The environment is prepared before the manager is made, so that anything it reads from there
    // at construction is in place. Pointing the API URL at the server makes the server the
    // gateway, to which a saved token may go.
    void SetUp() override
    {
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        environment.set("TAVENMOOR_API_URL", server.baseUrl().toUtf8());
        manager = std::make_unique<VantoCreditsAccountManager>();
    }

    VantoAIConfig config(Provider provider) { return VantoAIConfig::make(provider, server.url(chatPath), u"m1"_s); }

    QString run(const VantoAIConfig &config, const std::optional<QString> &key = u"sk-1"_s, int maxSteps = 5,
                const QList<VantoAgentChatMessage> &history = {}, std::stop_token stop = {})
    {
        const VantoAgentChatEngine engine(*manager);
        return engine.runAgentLoop(
            u"SYS"_s, history, u"Hello"_s, searchTool, config, key, maxSteps,
            [this](const VantoAgentStepRecord &step) { steps.append(step); },
            [this](const VantoAgentToolCall &call) {
                executed.append(call);
                return tool(call);
            },
            stop);
    }

    // Gives a copy of the thrown error, or nothing when the run succeeds. An exception of another
    // type passes through and is not turned into an empty result.
    template <class Error>
    std::optional<Error> failure(const VantoAIConfig &config, const std::optional<QString> &key = u"sk-1"_s,
                                 std::stop_token stop = {})
    {
        try {
            run(config, key, 5, {}, stop);
        } catch (const Error &error) {
            return error;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(AgentChatEngine, FirstRequestCarriesTheToolsAndTheKeptHistory)
{
    server.route("POST", chatPath, reply(R"("  The answer. \n")"));
    QList<VantoAgentChatMessage> history;
    // Odd numbers are the user's, even ones the assistant's, and number 11 is marked as failed.
    // The indexes below are one lower: history[3] is bubble 4 and history[5] is bubble 6.
    for (int i = 1; i <= 12; ++i)
        history.append(bubble(i % 2 ? VantoAgentChatMessage::Role::user : VantoAgentChatMessage::Role::assistant,
                              u"b%1"_s.arg(i), i == 11));
    history[3].text = QString(3000, u'x');
    history[5].text = u"  \n "_s;

    EXPECT_EQ(run(config(Provider::openAI), u" sk-1 "_s, 5, history), u"The answer."_s);
    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-1");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");

    // Bubbles 3 to 12 are the last ten; the blank 6th and the failed 11th are left out.
    QJsonArray expectedMessages{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, u"SYS"_s}}};
    // The window of ten is taken first and filtered afterwards, so 8 bubbles go out and bubbles 1
    // and 2 do not fill the gaps. Bubble 4 is cut from 3,000 to 2,400 characters.
    for (int i : {3, 4, 5, 7, 8, 9, 10, 12})
        expectedMessages.append(QJsonObject{{u"role"_s, i % 2 ? u"user"_s : u"assistant"_s},
                                            {u"content"_s, i == 4 ? QString(2400, u'x') : u"b%1"_s.arg(i)}});
    expectedMessages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"Hello"_s}});
    const QJsonObject expected{
        {u"model"_s, u"m1"_s},
        {u"messages"_s, expectedMessages},
        {u"stream"_s, false},
        {u"tools"_s, Json::parse(R"([{"type":"function","function":{"name":"search","description":"Searches.",
            "parameters":{"type":"object","properties":{"q":{"type":"string"}}}}}])")},
        {u"tool_choice"_s, u"auto"_s},
    };
    EXPECT_EQ(Json::parse(request.body), QJsonValue(expected));
}

TEST_F(AgentChatEngine, OllamaGetsNoKeyAndNoToolChoiceAndIsAskedAgainWithoutTools)
{
    // The list is used up one reply per request. The refusal is recognised inside a longer text
    // and with a capital T, and the second request drops the tools.
    server.route("POST", chatPath,
                 QList<Response>{json(400, R"({"error":"registry/m1 does not support Tools"})"),
                                 json(200, R"({"message":{"role":"assistant","content":"plain"}})")});
    EXPECT_EQ(run(config(Provider::ollamaLocal), u"sk-1"_s), u"plain"_s);
    const QList<LocalHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const LocalHttpServer::Request &request : requests) {
        EXPECT_FALSE(request.headers.contains("authorization"));
        EXPECT_FALSE(Json::parse(request.body).toObject().contains(u"tool_choice"_s));
    }
    EXPECT_TRUE(Json::parse(requests[0].body).toObject().contains(u"tools"_s));
    EXPECT_FALSE(Json::parse(requests[1].body).toObject().contains(u"tools"_s));

    // Anyone else's refusal is an error; so is Ollama's own for other reasons.
    LocalHttpServer other;
    other.route("POST", chatPath, json(400, R"({"error":"model does not support tools"})"));
    EXPECT_EQ(failure<VantoAIClientError>(VantoAIConfig::make(Provider::openAI, other.url(chatPath))),
              VantoAIClientError::httpError(400, u"model does not support tools"_s));
    EXPECT_EQ(other.requests().size(), 1);
    other.route("POST", chatPath, json(400, R"({"error":"bad request"})"));
    EXPECT_EQ(failure<VantoAIClientError>(VantoAIConfig::make(Provider::ollamaLocal, other.url(chatPath))),
              VantoAIClientError::httpError(400, u"bad request"_s));
    // Two in total, one for each provider, so Ollama was not asked again either.
    EXPECT_EQ(other.requests().size(), 2);
}

TEST_F(AgentChatEngine, NativeToolCallsRunInOrderAndGoBackAsToolMessages)
{
    // The second entry has no function and is skipped. The third has neither an id nor readable
    // arguments, and still runs, with a made-up id and no arguments. The fourth gives its
    // arguments as an object, not as a string.
    const QByteArray toolCalls = R"([
        {"id":"call_1","type":"function","function":{"name":"search","arguments":"{\"q\":\"x\"}"}},
        {"type":"function"},
        {"type":"function","function":{"name":"lookup","arguments":"{not json"}},
        {"id":"call_3","function":{"name":"open","arguments":{"url":"u","n":2}}}])";
    server.route("POST", chatPath, QList<Response>{reply("null", toolCalls), reply(R"("finished")")});
    tool = [](const VantoAgentToolCall &call) {
        return VantoAgentToolResult{call.name != u"lookup"_s, u"<"_s + call.name + u">"_s, false};
    };

    EXPECT_EQ(run(config(Provider::openAI)), u"finished"_s);
    ASSERT_EQ(executed.size(), 3);
    EXPECT_EQ(executed[0], (VantoAgentToolCall{u"call_1"_s, u"search"_s, {{u"q"_s, Value::ofString(u"x"_s)}}}));
    EXPECT_EQ(executed[1].name, u"lookup"_s);
    EXPECT_TRUE(executed[1].arguments.isEmpty());
    EXPECT_TRUE(Json::parseUuid(executed[1].id).has_value()) << executed[1].id.toStdString();
    EXPECT_EQ(executed[2].arguments, (Value::Object{{u"url"_s, Value::ofString(u"u"_s)}, {u"n"_s, Value::ofNumber(2)}}));

    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].summary, u"search(q=x)"_s);
    EXPECT_EQ(steps[1].summary, u"lookup"_s);
    EXPECT_FALSE(steps[1].ok);
    // Arguments are listed by name, not in the order sent: url came first in the call.
    EXPECT_EQ(steps[2].summary, u"open(n=2, url=u)"_s);

    const QJsonArray sent = messagesOf(server.requests().at(1));
    // System, user, the assistant's calls and three tool results. The failed call is answered as
    // well.
    ASSERT_EQ(sent.size(), 6);
    // The calls go back exactly as received, with the skipped entry still among them.
    EXPECT_EQ(sent[2].toObject(), (QJsonObject{{u"role"_s, u"assistant"_s}, {u"tool_calls"_s, Json::parse(toolCalls)}}));
    EXPECT_EQ(sent[3].toObject(), object(R"({"role":"tool","tool_call_id":"call_1","name":"search","content":"<search>"})"));
    EXPECT_EQ(sent[4].toObject(), (QJsonObject{{u"role"_s, u"tool"_s}, {u"tool_call_id"_s, executed[1].id},
                                              {u"name"_s, u"lookup"_s}, {u"content"_s, u"<lookup>"_s}}));
    EXPECT_EQ(sent[5].toObject().value(u"tool_call_id"_s), QJsonValue(u"call_3"_s));
}

TEST_F(AgentChatEngine, ToolCallWrittenInTheReplyText)
{
    const QString fenced = u"I will search.\n```json\n{\"tool\":\" search \",\"arguments\":{}}\n```"_s;
    server.route("POST", chatPath,
                 QList<Response>{reply(QJsonDocument(QJsonArray{fenced}).toJson(QJsonDocument::Compact).mid(1).chopped(1)),
                                 reply(R"("ok")")});
    EXPECT_EQ(run(config(Provider::openAI)), u"ok"_s);
    ASSERT_EQ(executed.size(), 1);
    EXPECT_EQ(executed[0].name, u"search"_s);
    const QJsonArray sent = messagesOf(server.requests().at(1));
    // A call written as text has no id to answer, so it goes back as ordinary text and its result
    // as a user message. The spaces around the name are gone.
    EXPECT_EQ(sent[2].toObject(), (QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, fenced}}));
    EXPECT_EQ(sent[3].toObject(), (QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"[Tool result for search]:\nout:search"_s}}));

    struct Case {
        QString text;
        std::optional<QString> tool;
    };
    // A call is a fenced json block or the whole trimmed text, with a non-blank string under
    // "tool". The refused cases each break one of these rules: a capital fence, prose before a
    // bare object, a missing closing fence, a blank or numeric name, another key, and a trailing
    // comma that makes the JSON invalid.
    const QList<Case> cases{
        {u"```json\n{\"tool\":\"search\",\"arguments\":{\"q\":1}}\n```"_s, u"search"_s},
        {u"  {\"tool\":\"open\",\"arguments\":[1]}  "_s, u"open"_s},
        {u"```JSON\n{\"tool\":\"search\",\"arguments\":{}}\n```"_s, std::nullopt},
        {u"Here: {\"tool\":\"search\"}"_s, std::nullopt},
        {u"```json\n{\"tool\":\"search\"}"_s, std::nullopt},
        {u"{\"tool\":\"  \"}"_s, std::nullopt},
        {u"{\"tool\":3}"_s, std::nullopt},
        {u"{\"name\":\"search\"}"_s, std::nullopt},
        {u"{\"tool\":\"search\",}"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<VantoAgentToolCall> call = VantoAgentChatEngine::parseFallbackJSONToolCall(c.text);
        EXPECT_EQ(call ? std::optional(call->name) : std::nullopt, c.tool) << c.text.toStdString();
    }
    const auto withArguments = VantoAgentChatEngine::parseFallbackJSONToolCall(cases[0].text);
    EXPECT_EQ(withArguments->arguments, (Value::Object{{u"q"_s, Value::ofNumber(1)}}));
    // A list holds no named arguments, so they end up empty, but the call itself stands.
    EXPECT_TRUE(VantoAgentChatEngine::parseFallbackJSONToolCall(cases[1].text)->arguments.isEmpty());

    // Written in capitals, the fence is not one: the text is the answer.
    server.route("POST", chatPath, reply(R"("```JSON\n{\"tool\":\"search\",\"arguments\":{}}\n```")"));
    EXPECT_EQ(run(config(Provider::openAI)), u"```JSON\n{\"tool\":\"search\",\"arguments\":{}}\n```"_s);
}

TEST_F(AgentChatEngine, StepLimitEndsTheRunAfterTheLastTurnsCalls)
{
    server.route("POST", chatPath, callsSearch());
    const QString limitText = u"Reached maximum tool steps for this turn. Ask a follow-up to continue."_s;
    // The limit is held between 1 and 14: 0 and -3 still give one turn, and 20 gives 14.
    for (const auto &[maxSteps, requests] : {std::pair{0, 1}, {-3, 1}, {2, 2}, {20, 14}}) {
        const qsizetype before = server.requests().size();
        executed.clear();
        EXPECT_EQ(run(config(Provider::openAI), u"sk"_s, maxSteps), limitText);
        EXPECT_EQ(server.requests().size() - before, requests) << maxSteps;
        // One call per request: the call of the last turn runs too, although no request follows to
        // carry its result.
        EXPECT_EQ(executed.size(), requests) << maxSteps;
    }
}

TEST_F(AgentChatEngine, LongOutputsAreCutForTheModelButNotForTheUser)
{
    const QString long6001 = QString(6000, u'a') + u'b';
    server.route("POST", chatPath, callsSearch());
    tool = [&](const VantoAgentToolCall &) { return VantoAgentToolResult{true, long6001, false}; };
    // Two turns are needed, because the first output is sent with the second request: system,
    // user, assistant, then the tool message at index 3.
    run(config(Provider::openAI), u"sk"_s, 2);
    EXPECT_EQ(messagesOf(server.requests().at(1)).at(3).toObject().value(u"content"_s),
              QJsonValue(QString(6000, u'a') + u"\n…[truncated]"_s));

    // The first of two calls needs the user: the second still runs, then the first's whole output.
    server.route("POST", chatPath,
                 reply("null", R"([{"id":"a","function":{"name":"pay"}},{"id":"b","function":{"name":"note"}}])"));
    executed.clear();
    tool = [&](const VantoAgentToolCall &call) {
        return VantoAgentToolResult{true, call.name == u"pay"_s ? long6001 : u"x"_s, call.name == u"pay"_s};
    };
    // The run ends after this turn with the full 6,001 characters. The routed reply would ask for
    // both tools again, so two calls in all mean a single turn.
    EXPECT_EQ(run(config(Provider::openAI)), long6001);
    EXPECT_EQ(executed.size(), 2);
}

TEST_F(AgentChatEngine, ReplyShapes)
{
    struct Case {
        QByteArray body;
        std::optional<QString> text;    // none: emptyResponse
    };
    // A message in the first choice is used before a response field, and once it is found the
    // search stops: content 7 gives "Done." and not "r". An empty choices list leaves room for a
    // top-level message. The text field of a choice is not read, and a tool_calls value that is no
    // list counts as no calls. A list at the top level is not searched at all.
    const QList<Case> cases{
        {R"({"choices":[{"message":{"content":[{"text":"a"},{"type":"image"},{"text":"b"}]}}]})", u"a\nb"_s},
        {R"({"choices":[{"message":{"content":7}}],"response":"r"})", u"Done."_s},
        {R"({"choices":[],"message":{"content":"m"}})", u"m"_s},
        {R"({"choices":[{"text":"old"}],"response":"r"})", u"r"_s},
        {R"({"message":{"content":null,"tool_calls":"x"}})", u"Done."_s},
        {R"({"choices":[{"message":{"content":" \n "}}]})", u"Done."_s},
        {R"({"choices":[1]})", std::nullopt},
        {R"({"response":5})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([{"response":"r"}])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        server.route("POST", chatPath, json(200, c.body));
        if (c.text)
            EXPECT_EQ(run(config(Provider::openAI)), *c.text) << c.body.constData();
        else
            EXPECT_EQ(failure<VantoAIClientError>(config(Provider::openAI)), VantoAIClientError::emptyResponse())
                << c.body.constData();
    }
    // The language is looked up late: the manager already exists, and switching the variable still
    // changes the text.
    environment.set("LANGUAGE", "tr");
    server.route("POST", chatPath, json(200, R"({"response":""})"));
    EXPECT_EQ(run(config(Provider::openAI)), u"Tamamlandı."_s);
}

TEST_F(AgentChatEngine, CredentialRulesSendNothingWhenTheyFail)
{
    EXPECT_EQ(failure<VantoAIClientError>(VantoAIConfig::make(Provider::openAI, u"ftp://x/chat"_s)),
              VantoAIClientError::invalidEndpoint());
    EXPECT_EQ(failure<VantoAIClientError>(config(Provider::openAI), u"  "_s), VantoAIClientError::missingAPIKey());
    EXPECT_EQ(failure<VantoAIClientError>(config(Provider::tavenmoorCredits), u"  "_s),
              VantoAIClientError::missingAPIKey());
    EXPECT_TRUE(server.requests().isEmpty());

    // A blank key falls back to the saved token, which goes to the gateway only.
    ASSERT_TRUE(manager->saveToken(u"gateway-token"_s));
    server.route("POST", chatPath, reply(R"("hi")"));
    EXPECT_EQ(run(config(Provider::tavenmoorCredits), u"  "_s), u"hi"_s);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("authorization"), "Bearer gateway-token");
    EXPECT_EQ(server.requests().first().headers.value("x-tavenor-app"), VantoCreditsAccountManager::currentAppHeader().toUtf8());
    LocalHttpServer elsewhere;
    // The token is saved by now, yet this address is not the gateway's, so the key counts as
    // missing and the token is not sent.
    EXPECT_EQ(failure<VantoAIClientError>(VantoAIConfig::make(Provider::tavenmoorCredits, elsewhere.url(chatPath)), u""_s),
              VantoAIClientError::missingAPIKey());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(AgentChatEngine, BillingIsAppliedOnTheMainThreadBeforeTheReplyIsRead)
{
    ASSERT_TRUE(manager->saveToken(u"gateway-token"_s));
    server.route("POST", chatPath,
                 QList<Response>{json(200, R"({"tavenmoor_billing":{"available_usd":4.5},"choices":[{"message":{"content":null,
                                     "tool_calls":[{"id":"c","function":{"name":"search"}}]}}]})"),
                                 json(402, R"({"error":"insufficient_credits","message":"Top up"})",
                                      {{"X-Tavenor-Credits-Available", "0"}})});
    VantoCreditsAccountStore &store = VantoCreditsAccountStore::shared();
    QList<std::optional<VantoCreditAccountProfile>> profiles;
    QList<QThread *> threads;
    QObject::connect(&store, &VantoCreditsAccountStore::profileChanged, &store, [&] {
        profiles.append(store.profile());
        threads.append(QThread::currentThread());
    });
    // -1 means that the tool did not run; otherwise this holds how many updates had arrived by
    // then.
    qsizetype profilesWhenToolRan = -1;
    tool = [&](const VantoAgentToolCall &) {
        profilesWhenToolRan = profiles.size();
        return VantoAgentToolResult{true, u"x"_s, false};
    };

    std::atomic_bool finished = false;
    std::optional<VantoAIClientError> error;
    // failure() lets other exception types through, and one that leaves a std::thread ends the
    // whole program.
    std::thread worker([&] {
        error = failure<VantoAIClientError>(config(Provider::tavenmoorCredits), std::nullopt);
        finished = true;
    });
    const QDeadlineTimer deadline(60'000);
    // The engine on the worker waits for the store update, which is made on this thread, so events
    // must be handled here; joining straight away would block both.
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.join();

    EXPECT_EQ(error, VantoAIClientError::insufficientCredits(u"Top up"_s));
    // Error replies carry no balance the engine reads; the first reply's figures were applied,
    // on the main thread, before its tool call ran.
    ASSERT_EQ(profiles.size(), 1);
    ASSERT_TRUE(profiles[0]);
    EXPECT_EQ(profiles[0]->availableMicros, 4'500'000);
    EXPECT_EQ(threads[0], QCoreApplication::instance()->thread());
    EXPECT_EQ(profilesWhenToolRan, 1);
}

TEST_F(AgentChatEngine, CancellationIsCheckedBeforeRequestsAndCalls)
{
    std::stop_source stopped;
    stopped.request_stop();
    const auto cancelled = failure<VantoHTTPError>(config(Provider::openAI), u"sk"_s, stopped.get_token());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind(), VantoHTTPError::Kind::cancelled);
    EXPECT_TRUE(server.requests().isEmpty());

    std::stop_source source;
    server.route("POST", chatPath,
                 reply("null", R"([{"id":"a","function":{"name":"one"}},{"id":"b","function":{"name":"two"}}])"));
    // The stop comes from inside the first tool. That call still finishes and is recorded as a
    // step, but the second call and the next request do not happen.
    tool = [&](const VantoAgentToolCall &) {
        source.request_stop();
        return VantoAgentToolResult{true, u"x"_s, false};
    };
    EXPECT_TRUE(failure<VantoHTTPError>(config(Provider::openAI), u"sk"_s, source.get_token()));
    EXPECT_EQ(executed.size(), 1);
    EXPECT_EQ(steps.size(), 1);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AgentChatEngine, StepSummariesMaskSecretsAndShortenValues)
{
    const QString query = QString(50, u'q');
    server.route("POST", chatPath,
                 QList<Response>{reply("null", R"([
                     {"id":"1","function":{"name":"search","arguments":{"query":")" + query.toUtf8() + R"(","limit":5,"zeta":1}}},
                     {"id":"2","function":{"name":"login","arguments":{"apiTOKEN":"abc","Password":"p"}}},
                     {"id":"3","function":{"name":"list","arguments":{"items":[1],"opts":{}}}},
                     {"id":"4","function":{"name":"exact","arguments":{"s":")" + QByteArray(36, 's') + R"("}}}])"),
                                 reply(R"("done")")});
    run(config(Provider::openAI));
    ASSERT_EQ(steps.size(), 4);
    // Two of the three arguments are shown, sorted by name, so zeta is left out. The 50 characters
    // of the query are cut to 36 and an ellipsis.
    EXPECT_EQ(steps[0].summary, u"search(limit=5, query="_s + QString(36, u'q') + u"…)"_s);
    // Secret names are matched without regard to case and also inside a longer name, so apiTOKEN
    // is masked. Capital letters sort first, which puts Password ahead.
    EXPECT_EQ(steps[1].summary, u"login(Password=••••, apiTOKEN=••••)"_s);
    EXPECT_EQ(steps[2].summary, u"list(items=…, opts=…)"_s);
    // Exactly 36 characters fit, so no ellipsis is added.
    EXPECT_EQ(steps[3].summary, u"exact(s="_s + QString(36, u's') + u")"_s);
    EXPECT_EQ(steps[0].toolName, u"search"_s);
    EXPECT_NE(steps[0].id, steps[1].id);
}

TEST(AgentChatEngineErrors, FriendlyMessages)
{
    LanguageEnvironment environment{"en"};
    const QString local = u"Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Tavenmoor Credits in AI Settings."_s;
    const QString auth = u"Authentication failed. Check your Tavenmoor sign-in or API key in Settings → AI Assistant."_s;
    const VantoLanguage en(VantoLanguage::en);
    // The kind says no more than failed, so it is the text, with its local address, that leads to
    // this message.
    EXPECT_EQ(VantoAgentChatEngine::friendlyErrorMessage(
                  VantoHTTPError(VantoHTTPError::Kind::failed, u"Error transferring http://127.0.0.1:11434/api/chat"_s), en),
              local);
    EXPECT_EQ(VantoAgentChatEngine::friendlyErrorMessage(
                  VantoHTTPError(VantoHTTPError::Kind::cannotConnect, u"Connection refused"_s), en),
              local);
    EXPECT_EQ(VantoAgentChatEngine::friendlyErrorMessage(std::runtime_error("HTTP 401 Unauthorized"), en), auth);
    EXPECT_EQ(VantoAgentChatEngine::friendlyErrorMessage(std::runtime_error("Something Else"), en), u"Something Else"_s);
    EXPECT_EQ(VantoAgentChatEngine::friendlyErrorMessage(VantoHTTPError(VantoHTTPError::Kind::timedOut), VantoLanguage(VantoLanguage::tr)),
              u"İstek zaman aşımına uğradı."_s);
    const VantoAIClientError unauthorized = VantoAIClientError::httpError(401, u"unauthorized"_s);
    // The client's own error keeps its own description, although it is a 401 as well.
    EXPECT_EQ(VantoAgentChatEngine::friendlyErrorMessage(unauthorized, en), unauthorized.localizedDescription(en));
    // Lower case matches too, and the language passed in decides the wording, not the environment,
    // which is set to English.
    EXPECT_TRUE(VantoAgentChatEngine::friendlyErrorMessage(std::runtime_error("connection refused"), VantoLanguage(VantoLanguage::tr))
                    .startsWith(u"Yerel AI motoruna"_s));
}
