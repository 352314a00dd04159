#include "Support/LocalHttpServer.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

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
    server.route(u"/over-cap-unannounced"_s, {.body = overCap, .omitLength = true});
    server.route(u"/huge"_s, {.body = QByteArray(4 * 1024 * 1024, 'x')});
    VantoHTTPClient client(shortLimits());

    EXPECT_FALSE(client.get(QUrl(server.url(u"/silent"_s))));
    EXPECT_EQ(client.get(QUrl(server.url(u"/at-cap"_s)))->body, atCap);
    for (const QString &path : {u"/over-cap"_s, u"/over-cap-unannounced"_s, u"/huge"_s})
        EXPECT_FALSE(client.get(QUrl(server.url(path)))) << path.toStdString();

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(client.get(QUrl(u"http://127.0.0.1:%1/"_s.arg(port))));
}

TEST(HTTPClient, SendsItsMethodHeadersAndBody)
{
    LocalHttpServer server({}, sameClock);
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
