/*
 * Runs the HTTP client against servers inside the test process and checks both sides: what the
 * caller gets back, and which requests the server recorded. A failure reaches a caller of get() as
 * an empty result and a caller of send() as a VantoHTTPError with a kind, so the test of limits
 * uses the first and the tests of causes the second. The long-body and redirect-loop tests give
 * their servers threads of their own; in the others the server answers from the test's thread.
 */
#include "Support/LocalHttpServer.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The cap of 1000 bytes is what the tests aim at: a body of 1000 passes and one of 1001 does not.
// A server that stays silent meets the idle limit first, after 1 second, well before the total of
// 3.
VantoHTTPClient::Limits shortLimits()
{
    // Far above what a loaded machine needs for a local answer, far below a hang.
    return {.idleTimeoutMs = 1000, .totalTimeoutMs = 3000, .maximumBytes = 1000};
}

// The client waits in an event loop on the test's thread with short limits: the server
// answers from that loop, so its answers and those limits share one clock.
constexpr LocalHttpServer::Thread sameClock = LocalHttpServer::Thread::callers;

} // namespace

TEST(HTTPClient, AnswersWithTheirStatusAndBody)
{
    LocalHttpServer server({}, sameClock);
    server.route(u"/page?x=1"_s, {.body = "hello"});
    server.route(u"/moved"_s, {.status = 302, .headers = {{"Location", "/page?x=1"}}});
    VantoHTTPClient client(shortLimits());

    const auto page = client.get(QUrl(server.url(u"/page?x=1"_s)));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->statusCode, 200);
    EXPECT_EQ(page->body, "hello");
    EXPECT_TRUE(page->isSuccess());

    const auto missing = client.get(QUrl(server.url(u"/nothing"_s)));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->statusCode, 404);
    EXPECT_EQ(missing->body, "not found");
    EXPECT_FALSE(missing->isSuccess());

    const auto redirected = client.get(QUrl(server.url(u"/moved"_s)));
    ASSERT_TRUE(redirected);
    EXPECT_EQ(redirected->body, "hello");
    // The redirect shows as two entries, /moved and then a second /page?x=1, so the client sent
    // the follow-up itself after resolving the relative Location against the server's address.
    EXPECT_EQ(server.targets(), (QStringList{u"/page?x=1"_s, u"/nothing"_s, u"/moved"_s, u"/page?x=1"_s}));
    EXPECT_EQ(server.requests().first().method, "GET");
}

TEST(HTTPClient, NoAnswerPastALimitOrFromNoServer)
{
    LocalHttpServer server({}, sameClock);
    const QByteArray atCap(1000, 'x');
    const QByteArray overCap(1001, 'x');
    server.route(u"/silent"_s, {.stall = true});
    server.route(u"/at-cap"_s, {.body = atCap});
    server.route(u"/over-cap"_s, {.body = overCap});
    // With no length announced, the client can't refuse from the head and has to count the bytes
    // as they come in.
    server.route(u"/over-cap-unannounced"_s, {.body = overCap, .omitLength = true});
    server.route(u"/huge"_s, {.body = QByteArray(4 * 1024 * 1024, 'x')});
    VantoHTTPClient client(shortLimits());

    EXPECT_FALSE(client.get(QUrl(server.url(u"/silent"_s))));
    EXPECT_EQ(client.get(QUrl(server.url(u"/at-cap"_s)))->body, atCap);
    for (const QString &path : {u"/over-cap"_s, u"/over-cap-unannounced"_s, u"/huge"_s})
        EXPECT_FALSE(client.get(QUrl(server.url(path)))) << path.toStdString();

    // Listening on port 0 lets the system pick a free port. Closing the server again leaves an
    // address where nobody answers, and the port is read before that, since a closed QTcpServer
    // reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(client.get(QUrl(u"http://127.0.0.1:%1/"_s.arg(port))));
}

TEST(HTTPClient, SendsItsMethodHeadersAndBody)
{
    LocalHttpServer server({}, sameClock);
    // The answers are given in turn and the last one stays: three sends get first, later, later.
    // The route is named without a query and still takes /items?x=1. The delay of 100 ms stays
    // under the idle limit of 1000.
    server.route("PUT", u"/items"_s,
                 {LocalHttpServer::Response{.status = 201, .body = "first"},
                  LocalHttpServer::Response{.body = "later", .delayMs = 100}});
    VantoHTTPClient client(shortLimits());
    const VantoHTTPRequest put{.method = "PUT", .url = QUrl(server.url(u"/items?x=1"_s)), .headers = {{"X-Test", "yes"}},
                               .body = "payload"};
    const VantoHTTPResponse created = client.send(put);
    EXPECT_EQ(created.statusCode, 201);
    EXPECT_EQ(created.body, "first");
    EXPECT_EQ(client.send(put).body, "later");
    EXPECT_EQ(client.send(put).body, "later");
    // A route answers its own method only.
    EXPECT_EQ(client.send({.url = QUrl(server.url(u"/items"_s))}).statusCode, 404);

    const LocalHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target, "/items?x=1");
    EXPECT_EQ(request.path(), "/items");
    EXPECT_EQ(request.headers.value("x-test"), "yes");
    EXPECT_EQ(request.body, "payload");
}

TEST(HTTPClient, ABodySinkTakesALongBodyInOrderWithoutItPilingUp)
{
    // A request with a body starts later than one without: the bound must hold from its start,
    // or most of the body arrives at once.
    LocalHttpServer server;
    QList<QByteArray> pieces;
    constexpr qsizetype pieceBytes = 16 * 1024;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        pieces.append(QByteArray(pieceBytes, letter));
    // 26 letters times 16 KiB times 160 repeats make 68,157,440 bytes, so a body kept whole would
    // show up clearly in the largest piece.
    constexpr qsizetype repeats = 160;
    server.route("POST", u"/long"_s, {.contentType = "text/plain", .pieces = pieces, .repeatPieces = repeats});
    VantoHTTPClient client({.idleTimeoutMs = 10'000, .totalTimeoutMs = 60'000});

    qint64 received = 0;
    qsizetype largest = 0;
    qint64 misplaced = -1;
    const VantoHTTPResponse response = client.send(
        {.method = "POST", .url = QUrl(server.url(u"/long"_s)), .body = "{}"}, {},
        [&](const VantoHTTPResponse &, QByteArrayView bytes) {
            largest = qMax(largest, bytes.size());
            // A byte's letter follows from its offset in the whole body: offset 16384 gives 16384
            // / 16384 % 26 = 1, so 'b', and offset 425984 gives 26 % 26 = 0, so 'a' again. The
            // scan stops at the first wrong letter, so misplaced keeps its offset. received may
            // only grow after the scan, since i counts from the start of this piece.
            for (qsizetype i = 0; i < bytes.size() && misplaced < 0; ++i)
                if (bytes[i] != 'a' + (received + i) / pieceBytes % 26)
                    misplaced = received + i;
            received += bytes.size();
            return true;
        });
    EXPECT_EQ(response.statusCode, 200);
    // The total catches what the letters can't: a body cut short, or the loss of exactly one full
    // round of 26 pieces.
    EXPECT_EQ(received, 26 * pieceBytes * repeats);
    EXPECT_EQ(misplaced, -1);
    // The read-ahead and, at the end, what was left in the system's buffer for the connection
    // (about 1 MB each here): not the 66 MB body, nor a good part of it.
    EXPECT_LE(largest, 16 * 1024 * 1024);
}

TEST(HTTPClient, SaysWhyNoAnswerCame)
{
    LocalHttpServer server({}, sameClock);
    server.route(u"/closed"_s, {.closeWithoutReply = true});
    server.route(u"/silent"_s, {.stall = true});
    server.route(u"/large"_s, {.status = 500, .body = QByteArray(1001, 'x')});
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl nobody(u"http://127.0.0.1:%1/"_s.arg(closed.serverPort()));
    closed.close();
    const auto failure = [&](const VantoHTTPRequest &request, std::stop_token stop = {}) -> std::optional<VantoHTTPError::Kind> {
        try {
            VantoHTTPClient(shortLimits()).send(request, stop);
        } catch (const VantoHTTPError &error) {
            return error.kind();
        }
        return std::nullopt;
    };
    using Kind = VantoHTTPError::Kind;
    EXPECT_EQ(failure({.url = QUrl(server.url(u"/closed"_s))}), Kind::connectionLost);
    EXPECT_EQ(failure({.url = QUrl(server.url(u"/silent"_s))}), Kind::timedOut);
    EXPECT_EQ(failure({.url = nobody}), Kind::cannotConnect);
    // The stop is requested before the request starts, so the client has to notice it before it
    // sends anything. The check of /never below proves that for this request and for the one with
    // the bad header.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(failure({.url = QUrl(server.url(u"/never"_s))}, stopped.get_token()), Kind::cancelled);
    // A line break in a header would start a header of its own: nothing is sent.
    EXPECT_EQ(failure({.url = QUrl(server.url(u"/never"_s)), .headers = {{"Authorization", "Bearer a\r\nX-Evil: 1"}}}),
              Kind::invalidRequest);
    EXPECT_TRUE(server.requestsFor(u"/never"_s).isEmpty());

    // An answer past the cap keeps its status without its body.
    const VantoHTTPResponse large = VantoHTTPClient(shortLimits()).send({.url = QUrl(server.url(u"/large"_s))});
    EXPECT_EQ(large.statusCode, 500);
    EXPECT_TRUE(large.bodyTooLarge);
    EXPECT_TRUE(large.body.isEmpty());
}

namespace {

// What a request ended with: its status, or the kind of error it threw.
struct RequestOutcome {
    // Stays 0 when the request threw, as no real answer has that status.
    int status = 0;
    std::optional<VantoHTTPError::Kind> error = std::nullopt;
    int errorStatus = 0;
    QString errorDetail = {};
};

// The most this process has held in memory so far, in KiB.
qint64 peakResidentKiB()
{
    // Without a readable /proc both readings are 0, and so is their difference.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files in /proc report a size of 0, so the text is read in one go instead of up to an
    // expected end. From "VmHWM: 12345 kB" the six characters of the label are cut, the blanks
    // trimmed and the first word, 12345, converted.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

RequestOutcome outcomeOf(const VantoHTTPRequest &request)
{
    try {
        return {.status = VantoHTTPClient(shortLimits()).send(request).statusCode};
    } catch (const VantoHTTPError &error) {
        return {.error = error.kind(), .errorStatus = error.status(), .errorDetail = error.detail()};
    }
}

} // namespace

TEST(HTTPClient, CredentialsFollowNoRedirectToAnotherOrigin)
{
    using Kind = VantoHTTPError::Kind;
    LocalHttpServer origin({}, sameClock);
    LocalHttpServer elsewhere({}, sameClock);
    elsewhere.route(u"/landing"_s, {.body = "there"});
    origin.route(u"/here"_s, {.body = "here"});
    const QByteArray away = elsewhere.url(u"/landing"_s).toUtf8();
    const QString elsewhereHost = u"127.0.0.1:%1"_s.arg(elsewhere.port());
    struct Case {
        const char *what;
        VantoHTTPRequest request;
        int status;
        // Left empty, no Location header is sent at all.
        QByteArray location;
        RequestOutcome expected;
        qsizetype elsewhereRequests;
    };
    const QByteArray bearer = "Bearer secret";
    // Authorization, x-api-key and Cookie count as credentials by themselves. A token in the body
    // does not show from outside, so that request says so with carriesCredentials. With
    // followsRedirects off, the 302 comes back as a plain answer and not as an error, even with a
    // token and a foreign Location.
    const QList<Case> cases{
        {"no credentials: followed", {}, 302, away, {.status = 200}, 1},
        {"no credentials, 308 POST: followed", {.method = "POST", .body = "x"}, 308, away, {.status = 200}, 1},
        {"Authorization", {.headers = {{"Authorization", bearer}}}, 302, away,
         {.error = Kind::redirectToOtherHost, .errorStatus = 302, .errorDetail = elsewhereHost}, 0},
        {"API key header", {.headers = {{"x-api-key", "k"}}}, 301, away,
         {.error = Kind::redirectToOtherHost, .errorStatus = 301, .errorDetail = elsewhereHost}, 0},
        {"cookie", {.headers = {{"Cookie", "s=1"}}}, 303, away,
         {.error = Kind::redirectToOtherHost, .errorStatus = 303, .errorDetail = elsewhereHost}, 0},
        {"token in the body", {.method = "POST", .body = R"({"code":"c"})", .carriesCredentials = true}, 307, away,
         {.error = Kind::redirectToOtherHost, .errorStatus = 307, .errorDetail = elsewhereHost}, 0},
        {"Authorization, same origin: followed", {.headers = {{"Authorization", bearer}}}, 302, "/here", {.status = 200}, 0},
        {"not followed at all", {.headers = {{"Authorization", bearer}}, .followsRedirects = false}, 302, away,
         {.status = 302}, 0},
        {"no Location", {}, 302, {}, {.error = Kind::unusableRedirect, .errorStatus = 302}, 0},
        {"ftp Location", {}, 302, "ftp://127.0.0.1/x", {.error = Kind::unusableRedirect, .errorStatus = 302, .errorDetail = u"ftp://127.0.0.1/x"_s}, 0},
        {"file Location", {}, 307, "file:///etc/passwd", {.error = Kind::unusableRedirect, .errorStatus = 307, .errorDetail = u"file:///etc/passwd"_s}, 0},
        {"Location without host", {}, 302, "http:///x", {.error = Kind::unusableRedirect, .errorStatus = 302, .errorDetail = u"http:///x"_s}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The server keeps its requests from case to case, so only those past this count belong to
        // the current one.
        const qsizetype before = elsewhere.requests().size();
        LocalHttpServer::Response redirect{.status = c.status, .body = "moved"};
        if (!c.location.isEmpty())
            redirect.headers = {{"Location", c.location}};
        // Routing /start again replaces the answer of the case before.
        origin.route(u"/start"_s, redirect);
        VantoHTTPRequest request = c.request;
        request.url = QUrl(origin.url(u"/start"_s));
        const RequestOutcome outcome = outcomeOf(request);
        EXPECT_EQ(outcome.status, c.expected.status);
        EXPECT_EQ(outcome.error, c.expected.error);
        EXPECT_EQ(outcome.errorStatus, c.expected.errorStatus);
        if (c.expected.error) {
            EXPECT_EQ(outcome.errorDetail, c.expected.errorDetail);
        }
        const QList<LocalHttpServer::Request> arrived = elsewhere.requests().mid(before);
        ASSERT_EQ(arrived.size(), c.elsewhereRequests);
        for (const LocalHttpServer::Request &r : arrived) {
            EXPECT_FALSE(r.headers.contains("authorization"));
            EXPECT_FALSE(r.headers.contains("cookie"));
        }
    }
    // A 307/308 keeps the method and body; a 303 (and a 301 or 302 of a POST) turns into a GET.
    const QList<LocalHttpServer::Request> landed = elsewhere.requests();
    // Index 0 is the GET of the first case and index 1 the 308 POST of the second, the only two
    // cases that reach this server, so their order in the table matters. value() gives an empty
    // request instead of failing when one is absent.
    EXPECT_EQ(landed.value(1).method, "POST");
    EXPECT_EQ(landed.value(1).body, "x");
    origin.route(u"/form"_s, {.status = 303, .headers = {{"Location", "/here"}}});
    EXPECT_EQ(outcomeOf({.method = "POST", .url = QUrl(origin.url(u"/form"_s)),
                         .headers = {{"Content-Type", "application/json"}}, .body = "{}"})
                  .status,
              200);
    // The POST to /form and the GET that followed are both recorded, and the last one is the
    // follow-up. Its Content-Type has to go along with the body it described.
    const LocalHttpServer::Request followed = origin.requests().last();
    EXPECT_EQ(followed.target, "/here");
    EXPECT_EQ(followed.method, "GET");
    EXPECT_TRUE(followed.body.isEmpty());
    EXPECT_FALSE(followed.headers.contains("content-type"));
}

TEST(HTTPClient, HostileRedirectsEndInAClearErrorWithoutReadingTheirBody)
{
    using Kind = VantoHTTPError::Kind;
    // On threads of their own: they see the client hang up while the test waits.
    LocalHttpServer origin;
    LocalHttpServer elsewhere;
    origin.route(u"/loop"_s, {.status = 302, .headers = {{"Location", "/loop"}}});
    const RequestOutcome loop = outcomeOf({.url = QUrl(origin.url(u"/loop"_s))});
    EXPECT_EQ(loop.error, Kind::tooManyRedirects);
    // The first request and ten redirects, then no more.
    EXPECT_EQ(origin.requests().size(), 11);

    // 100 MB behind a redirect, to another origin with a token, or to nowhere: the head is
    // enough, the body is never taken in.
    LocalHttpServer::Response huge{.status = 302, .pieces = {QByteArray(1024 * 1024, 'x')}, .repeatPieces = 100};
    huge.headers = {{"Location", elsewhere.url(u"/x"_s).toUtf8()}};
    origin.route(u"/huge-away"_s, huge);
    huge.headers = {};
    origin.route(u"/huge-nowhere"_s, huge);
    // The peak never falls, so it is read once the loop test is over and the 1 MiB piece is made:
    // the difference is what the two requests add. The servers run in this process, so their
    // buffers count as well.
    const qint64 peakBefore = peakResidentKiB();
    EXPECT_EQ(outcomeOf({.url = QUrl(origin.url(u"/huge-away"_s)), .headers = {{"Authorization", "Bearer t"}}}).error,
              Kind::redirectToOtherHost);
    EXPECT_EQ(outcomeOf({.url = QUrl(origin.url(u"/huge-nowhere"_s))}).error, Kind::unusableRedirect);
    // One abandoned answer for each of the two large bodies: the server saw the client hang up
    // before the end.
    EXPECT_TRUE(origin.waitForAbandonedAnswers(2));
    // A few MiB of buffers at most, nowhere near the 100 MiB sent.
    EXPECT_LT(peakResidentKiB() - peakBefore, 32 * 1024);
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // The texts name the status and the host.
    const VantoHTTPError away(Kind::redirectToOtherHost, u"evil.example"_s, 302);
    EXPECT_EQ(away.errorDescription(VantoLanguage(VantoLanguage::en)),
              u"The server answered HTTP 302 with a redirect to another host, evil.example; the request was not sent there."_s);
    EXPECT_EQ(away.errorDescription(VantoLanguage(VantoLanguage::tr)),
              u"Sunucu HTTP 302 ile başka bir sunucuya (evil.example) yönlendirdi; istek oraya gönderilmedi."_s);
}
