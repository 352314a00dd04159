#include "Support/LocalHttpServer.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

VantoHTTPClient::Limits shortLimits()
{
    return {.idleTimeoutMs = 400, .totalTimeoutMs = 1500, .maximumBytes = 1000};
}

} // namespace

TEST(HTTPClient, AnswersWithTheirStatusAndBody)
{
    LocalHttpServer server;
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
    LocalHttpServer server;
    const QByteArray atCap(1000, 'x');
    const QByteArray overCap(1001, 'x');
    server.route(u"/silent"_s, {.stall = true});
    server.route(u"/at-cap"_s, {.body = atCap});
    server.route(u"/over-cap"_s, {.body = overCap});
    server.route(u"/over-cap-unannounced"_s, {.body = overCap, .omitLength = true});
    server.route(u"/huge"_s, {.body = QByteArray(50 * 1024 * 1024, 'x')});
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
