/*
 * Runs the streaming calls of the AI client against a local HTTP server and checks what a reader
 * of the stream gets. A test routes a reply cut into chosen pieces, run() opens the stream,
 * drain() pulls from it until it ends or throws, and the Outcome is compared with the expected
 * text or error. Credits tests first save a token in the fixture's manager, then look for the
 * balance in the reported figures or in the shared store. The queue test uses no server and feeds
 * a stream from its own producer.
 */
#include "AIClientTesting.h"
#include "Support/CreditsTesting.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QTest>

#include <atomic>
#include <exception>
#include <thread>

namespace {

Response streamed(QList<QByteArray> pieces, QList<QPair<QByteArray, QByteArray>> headers = {}, int status = 200)
{
    return {.status = status,
            .contentType = "text/event-stream",
            .headers = std::move(headers),
            .pieces = std::move(pieces)};
}

// What a stream gave before it ended.
struct Outcome {
    QStringList pieces;
    std::exception_ptr error;
};

// Blocks the caller until the stream ends. Pieces are stored as they come, so those read before a
// failure are still in the outcome next to the error.
Outcome drain(VantoAIStream &stream)
{
    Outcome outcome;
    try {
        while (const std::optional<QString> piece = stream.next())
            outcome.pieces.append(*piece);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// Rethrowing is how the stored exception gets its type back. The result is empty both when there
// was no error and when the error is of another type, so comparing it with an expected error fails
// in either case.
template <class E>
std::optional<E> errorOf(const Outcome &outcome)
{
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

struct AIStreaming : AIClient {
    Outcome run(const VantoAIConfig &config, const std::optional<QString> &key = u"sk-1"_s)
    {
        const std::unique_ptr<VantoAIStream> stream = client().completeStreaming(u"S"_s, u"U"_s, config, key);
        return drain(*stream);
    }
};

} // namespace

// The first two pieces give no text. A content list is joined from its text parts: "l", an entry
// without text, and "o " make "lo ". A line without the data prefix is still read, as "wor" shows,
// while empty content, an empty choices list and invalid JSON are passed over. A bare [DONE] line
// does not end the stream, since "!" still arrives; the one behind data: does, so "after" is not
// delivered.
TEST_F(AIStreaming, ServerSentEventsYieldTheirPiecesUntilDone)
{
    server.route("POST", u"/v1/chat/completions"_s,
                 streamed({": keep-alive\n",
                           "event: message\nid: 1\nretry: 10\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\" Hel\"}}]}\n\n",
                           // Split inside a line, with a CR LF.
                           "data:{\"choices\":[{\"delta\":{\"content\":[{\"text\":\"l\"},{\"x\":1},{\"text\":\"o \"}]}}]}\r",
                           "\n{\"choices\":[{\"message\":{\"content\":\"wor\"}}]}\n",
                           "data: {\"choices\":[{\"text\":\"ld\"}]}\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n",
                           "data: {\"choices\":[]}\ndata: not json\n[DONE]\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\"!\"}}]}\n",
                           "data:[DONE]\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\"after\"}}]}\n"}));
    const Outcome outcome = run(config(Provider::openAI));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.pieces, QStringList({u" Hel"_s, u"lo "_s, u"wor"_s, u"ld"_s, u"!"_s}));

    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_EQ(request.headers.value("accept"), "text/event-stream");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-1");
    EXPECT_EQ(Json::parse(request.body).toObject().value(u"stream"_s), QJsonValue(true));
}

// Lines are plain JSON objects here, and the one with a data prefix is passed over, so "sse" is
// missing from the result. Text in the done line still counts: "c" is delivered before the end.
// The server holds back the fourth piece, index 3.
TEST_F(AIStreaming, OllamaLinesEndAtDone)
{
    server.route("POST", u"/api/chat"_s,
                 {.contentType = "application/x-ndjson",
                  .pieces = {"{\"message\":{\"content\":\"a\"}}\n",
                             "data: {\"message\":{\"content\":\"sse\"}}\n{\"response\":\"b\"}\n",
                             "{\"message\":{\"content\":\"c\"},\"done\":true}\n",
                             "{\"message\":{\"content\":\"never\"}}\n"},
                  .holdFrom = 3});
    const Outcome outcome = run(config(Provider::ollamaLocal, u"/api/chat"_s));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.pieces, QStringList({u"a"_s, u"b"_s, u"c"_s}));
    // It stopped reading at "done": the held rest was never waited for.
    EXPECT_TRUE(server.waitForAbandonedAnswers(1));

    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_FALSE(request.headers.contains("accept"));
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_EQ(Json::parse(request.body).toObject().value(u"stream"_s), QJsonValue(true));
}

TEST_F(AIStreaming, PiecesArriveBeforeTheRestAndStoppingClosesTheConnection)
{
    server.route("POST", u"/v1/chat/completions"_s,
                 streamed({"data: {\"choices\":[{\"delta\":{\"content\":\"first\"}}]}\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\"second\"}}]}\n"}));
    server.route("POST", u"/held"_s,
                 {.contentType = "text/event-stream",
                  .pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"first\"}}]}\n",
                             "data: {\"choices\":[{\"delta\":{\"content\":\"second\"}}]}\n"},
                  .holdFrom = 1});
    // The server sends piece 0 and holds piece 1, so getting "first" proves that a piece is handed
    // over before the reply is complete.
    std::unique_ptr<VantoAIStream> stream = client().completeStreaming(u"S"_s, u"U"_s, config(Provider::openAI, u"/held"_s), u"k"_s);
    EXPECT_EQ(stream->next(), u"first"_s);
    stream.reset();
    EXPECT_TRUE(server.waitForAbandonedAnswers(1));

    // Cancelled while a piece waits unread: nothing more comes, and no error.
    stream = client().completeStreaming(u"S"_s, u"U"_s, config(Provider::openAI), u"k"_s);
    // Counts both requests of this test, the held one and this one, so the cancel comes after the
    // second has reached the server.
    ASSERT_TRUE(server.waitForRequests(2));
    stream->cancel();
    EXPECT_EQ(stream->next(), std::nullopt);
    EXPECT_EQ(stream->next(), std::nullopt);
}

// The blank key makes the client fall back to the saved token. The 12.5 dollars come from the
// header and the 1200 credits from the first event, where they are written as a string. The "inf"
// in the second event is not a usable amount and leaves 1200 in place.
TEST_F(AIStreaming, CreditsBalanceIsReportedOnceBeforeTheEnd)
{
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    server.route("POST", u"/v1/ai/chat/completions"_s,
                 streamed({"data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}],\"tavenmoor_billing\":{\"credits_available\":\"1200\"}}\n",
                           "data: {\"tavenmoor_billing\":{\"available_micros\":\"inf\"}}\n",
                           "data: [DONE]\n"},
                          {{"X-Tavenor-Available-Usd", "12.5"}}));
    const std::unique_ptr<VantoAIStream> stream =
        client().completeStreaming(u"S"_s, u"U"_s, VantoAIConfig::make(Provider::tavenmoorCredits), u"  "_s);
    EXPECT_EQ(stream->next(), u"x"_s);
    EXPECT_EQ(stream->next(), std::nullopt);
    // Delivered before the end was seen.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (VantoAIClient::BillingBalance{12.5, 1200}));
    const LocalHttpServer::Request request = onlyRequest();
    EXPECT_EQ(request.headers.value("authorization"), "Bearer tok");
    EXPECT_EQ(request.headers.value("accept"), "text/event-stream");
    EXPECT_TRUE(request.headers.contains("x-tavenor-app"));
}

TEST_F(AIStreaming, FailuresEndTheStreamWithTheirError)
{
    // An error reply is read up to 8,192 bytes: this one is cut inside its JSON, so its raw
    // text is the message.
    const QByteArray large = R"({"message":"m","padding":")" + QByteArray(20'000, 'x') + R"("})";
    // The limit falls 3,192 bytes into the second piece, so it is counted across pieces. Of the
    // raw text, the first 300 characters become the message.
    server.route("POST", u"/unauthorized"_s, streamed({large.left(5000), large.mid(5000)}, {}, 401));
    Outcome outcome = run(config(Provider::openAI, u"/unauthorized"_s));
    EXPECT_TRUE(outcome.pieces.isEmpty());
    EXPECT_EQ(errorOf<Error>(outcome), Error::httpError(401, QString::fromUtf8(large.left(300))));

    server.route("POST", u"/broke"_s, json(402, R"({"error":"app_budget_exceeded","app":"A"})"));
    EXPECT_EQ(errorOf<Error>(run(config(Provider::openAI, u"/broke"_s))), Error::appBudgetExceeded(u"A"_s, std::nullopt));

    // run() opens the stream outside drain()'s try block, so these two pass only if
    // completeStreaming() returns a stream and next() throws the error.
    EXPECT_EQ(errorOf<Error>(run(VantoAIConfig::make(Provider::openAI, u""_s))), Error::invalidEndpoint());
    EXPECT_EQ(errorOf<Error>(run(config(Provider::openAI), u" "_s)), Error::missingAPIKey());

    // Cut off mid-stream: the pieces so far, then the end. Whether the network layer reports
    // the cut depends on when it sees the close, so only the end is certain.
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    Response cut = streamed({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n"}, {{"X-Tavenor-Available-Usd", "1"}});
    cut.cutOff = true;
    server.route("POST", u"/v1/ai/chat/completions"_s, cut);
    outcome = run(VantoAIConfig::make(Provider::tavenmoorCredits), std::nullopt);
    EXPECT_EQ(outcome.pieces, QStringList{u"a"_s});

    // A line without end: a transfer error, and no balance report.
    reports.clear();
    QList<QByteArray> endless{"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\ndata: "};
    // 20 pieces of 64 KiB add 1,310,720 bytes to a data line without a line break, more than the
    // client agrees to collect.
    for (int i = 0; i < 20; ++i)
        endless.append(QByteArray(64 * 1024, 'x'));
    server.route("POST", u"/v1/ai/chat/completions"_s, streamed(endless));
    outcome = run(VantoAIConfig::make(Provider::tavenmoorCredits), std::nullopt);
    EXPECT_EQ(outcome.pieces, QStringList{u"a"_s});
    // Without an error, value_or supplies kind cancelled, which differs from failed, so the check
    // fails and no empty optional is read.
    EXPECT_EQ(errorOf<VantoHTTPError>(outcome).value_or(VantoHTTPError(VantoHTTPError::Kind::cancelled)).kind(),
              VantoHTTPError::Kind::failed);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(AIStreaming, WithoutABillingHandlerTheSharedStoreShowsTheBalance)
{
    VantoCreditsAccountStore &store = VantoCreditsAccountStore::shared();
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    const VantoAIClient client(*manager, {});
    const VantoAIConfig credits = VantoAIConfig::make(Provider::tavenmoorCredits);

    server.route("POST", u"/v1/ai/chat/completions"_s,
                 json(200, R"({"choices":[{"message":{"content":"hi"}}],"tavenmoor_billing":{"credits_available":"1200"}})",
                      {{"X-Tavenor-Available-Usd", "12.5"}}));
    // On a worker: the figures reach the store on the main thread before the text returns.
    const QFuture<bool> plain = QtConcurrent::run([&] {
        const QString text = client.complete(u"S"_s, u"U"_s, credits, std::nullopt);
        // Checked on the worker, right after the text returns; a later check on the main thread
        // would hide an update that came too late. The header's 12.5 dollars become 12.5 ×
        // 1,000,000 = 12,500,000 micros, ahead of the 1200 credits in the body.
        return text == u"hi"_s && store.profile() && store.profile()->availableMicros == 12'500'000;
    });
    ASSERT_TRUE(CreditsTesting::finished(plain));
    EXPECT_TRUE(plain.result());

    server.route("POST", u"/v1/ai/chat/completions"_s,
                 streamed({"data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}],\"tavenmoor_billing\":{\"available_usd\":3}}\n"}));
    const QFuture<bool> streaming = QtConcurrent::run([&] {
        const std::unique_ptr<VantoAIStream> stream = client.completeStreaming(u"S"_s, u"U"_s, credits, std::nullopt);
        const Outcome outcome = drain(*stream);
        return outcome.pieces == QStringList{u"x"_s} && store.profile()->availableMicros == 3'000'000;
    });
    ASSERT_TRUE(CreditsTesting::finished(streaming));
    EXPECT_TRUE(streaming.result());
}

TEST(AIStreamQueue, AProducerAheadOfItsReaderWaitsAndACancelReleasesIt)
{
    std::atomic<int> yielded = 0;
    std::atomic<bool> returned = false;
    auto stream = std::make_unique<VantoAIStream>([&](VantoAIStream::Feed &feed) {
        for (int i = 0; i < 10'000; ++i) {
            feed.yield(QString::number(i));
            ++yielded;
        }
        returned = true;
    });
    // Nothing read: the producer stops at the bound instead of queueing all 10,000.
    const auto settle = [](const std::atomic<int> &count, int expected) {
        for (int i = 0; i < 500 && count.load() < expected; ++i)
            QTest::qWait(10);
        QTest::qWait(100);
    };
    settle(yielded, int(VantoAIStream::maxQueuedPieces));
    EXPECT_EQ(yielded.load(), int(VantoAIStream::maxQueuedPieces));
    // Reading frees room; order is kept.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(stream->next(), QString::number(i));
    // A producer blocked on a full queue is released by a cancel, and the stream can go.
    stream->cancel();
    EXPECT_EQ(stream->next(), std::nullopt);
    stream.reset();
    // Read straight after the reset, so destroying the stream must wait for the producer. It also
    // shows that yield() returns normally after a cancel: the loop ran through to its end.
    EXPECT_TRUE(returned.load());

    // Large pieces are bounded by their size, not only their count.
    std::atomic<int> large = 0;
    // Three pieces of 100,000 characters are accepted and the fourth yield() waits. Nobody reads
    // or cancels this stream, so its destructor has to release the blocked producer before the
    // test can end.
    VantoAIStream bulky([&](VantoAIStream::Feed &feed) {
        for (int i = 0; i < 64; ++i) {
            feed.yield(QString(100'000, QLatin1Char('x')));
            ++large;
        }
    });
    settle(large, 3);
    EXPECT_EQ(large.load(), 3);
}

TEST_F(AIStreaming, ACreditsStreamReadOnTheMainThreadEndsAfterTheStoreHasTheBalance)
{
    VantoCreditsAccountStore &store = VantoCreditsAccountStore::shared();
    ASSERT_TRUE(manager->saveToken(u"tok"_s));
    const VantoAIClient client(*manager, {});
    server.route("POST", u"/v1/ai/chat/completions"_s,
                 streamed({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}],\"tavenmoor_billing\":{\"available_usd\":7}}\n",
                           "data: [DONE]\n"}));
    const std::unique_ptr<VantoAIStream> stream =
        client.completeStreaming(u"S"_s, u"U"_s, VantoAIConfig::make(Provider::tavenmoorCredits), std::nullopt);
    // Should the end never come, the watchdog cancels the stream and the checks below fail.
    std::atomic<bool> done = false;
    // Gives up after 200 × 100 ms, about 20 seconds. Use no ASSERT between here and the join: an
    // early return would destroy a joinable std::thread and terminate the program.
    std::thread watchdog([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done)
            stream->cancel();
    });
    // Read on the main thread, where the store is also updated, so next() must let that update run
    // while it waits; otherwise each would wait for the other.
    const Outcome outcome = drain(*stream);
    const bool balanceBeforeEnd = store.profile() && store.profile()->availableMicros == 7'000'000;
    done = true;
    watchdog.join();
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.pieces, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(balanceBeforeEnd);
}
