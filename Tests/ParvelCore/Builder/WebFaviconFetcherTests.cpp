#include "IconTesting.h"

#include "../ModelTesting.h"
#include "ParvelCore/Builder/WebFaviconFetcher.h"
#include "Support/LocalHttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace IconTesting {

namespace {

struct FaviconFetch : ::testing::Test {
    QTemporaryDir dir;
    // The fetch waits in an event loop on this thread with short limits: the server answers
    // from that loop, so its answers and those limits share one clock.
    LocalHttpServer server{{}, LocalHttpServer::Thread::callers};
    WebFaviconFetcher::Options options = [] {
        WebFaviconFetcher::Options o;
        // Limits far above what a loaded machine needs for a local answer, far below a hang.
        o.requestTimeoutMs = 1000;
        o.resourceTimeoutMs = 3000;
        o.maximumBytes = 256 * 1024;
        return o;
    }();
    QString destination = dir.filePath(u"Thumbnails"_s);
    QString savedFile = destination + u"/favicon-127-0-0-1.png"_s;

    std::optional<QString> fetch() { return WebFaviconFetcher::fetchAndSaveIcon(server.baseUrl(), destination, options); }

    QStringList filesLeft() const { return QDir(destination).entryList(QDir::Files | QDir::Hidden); }
};

LocalHttpServer::Response image(const QColor &colour, int size, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    solid(colour, size).save(&buffer, format);
    return {200, "image/png", bytes};
}

} // namespace

TEST_F(FaviconFetch, TheFirstUsableCandidateWins)
{
    server.route(u"/apple-touch-icon.png"_s, {404, "text/plain", "missing"});
    server.route(u"/apple-touch-icon-precomposed.png"_s, image(Qt::red, 180));
    server.route(u"/favicon.ico"_s, image(Qt::blue, 32));
    const auto saved = fetch();
    ASSERT_EQ(saved, savedFile);
    const QImage result(*saved);
    EXPECT_EQ(result.size(), QSize(180, 180));
    EXPECT_TRUE(near(at(result, 0.5, 0.5), Qt::red));
    EXPECT_EQ(server.targets(), (QStringList{u"/apple-touch-icon.png"_s, u"/apple-touch-icon-precomposed.png"_s}));
}

TEST_F(FaviconFetch, UnusableAnswersMoveOnToTheNextCandidate)
{
    QByteArray tiny;
    {
        QBuffer buffer(&tiny);
        buffer.open(QIODevice::WriteOnly);
        solid(Qt::green, 16).save(&buffer, "PNG");
    }
    ASSERT_LT(tiny.size(), 128);
    server.route(u"/apple-touch-icon.png"_s, {200, "text/html", QByteArray("<html>").repeated(100)});
    server.route(u"/apple-touch-icon-precomposed.png"_s, {200, "image/png", tiny});
    LocalHttpServer::Response ico = image(Qt::blue, 32, "ICO");
    server.route(u"/favicon.ico"_s, ico);
    ASSERT_EQ(fetch(), savedFile);
    EXPECT_TRUE(near(at(QImage(savedFile), 0.5, 0.5), Qt::blue));
    EXPECT_EQ(server.targets().size(), 3);
}

TEST_F(FaviconFetch, TooSmallPictures)
{
    server.route(u"/favicon.ico"_s, image(Qt::blue, 12));
    LocalHttpServer::Response wide = image(Qt::blue, 15);
    server.route(u"/apple-touch-icon.png"_s, wide);
    EXPECT_FALSE(fetch());
    EXPECT_TRUE(filesLeft().isEmpty());
}

TEST_F(FaviconFetch, StalledAndOversizedServersAreLeftBehind)
{
    server.route(u"/apple-touch-icon.png"_s, {.contentType = "image/png", .stall = true});
    const QByteArray huge(4 * 1024 * 1024, 'x');
    server.route(u"/apple-touch-icon-precomposed.png"_s, {200, "image/png", huge});
    server.route(u"/favicon.ico"_s, {.contentType = "image/png", .body = huge, .omitLength = true});
    EXPECT_FALSE(fetch());
    EXPECT_TRUE(filesLeft().isEmpty());
    // The last request may have been given up before the server's thread took it in.
    EXPECT_TRUE(server.waitForRequests(3, 10000));
    EXPECT_EQ(server.targets().size(), 3);

    // The same with a usable icon last.
    server.route(u"/favicon.ico"_s, image(Qt::red, 64));
    EXPECT_EQ(fetch(), savedFile);
}

TEST_F(FaviconFetch, TheServiceIsAskedOnlyWhenConfigured)
{
    server.route(u"/s2/favicons?domain=127.0.0.1&sz=256"_s, image(Qt::green, 64));
    EXPECT_FALSE(fetch());
    EXPECT_EQ(server.targets().size(), 3);
    options.faviconServiceBase = server.baseUrl();
    EXPECT_EQ(fetch(), savedFile);
    EXPECT_EQ(server.targets().last(), u"/s2/favicons?domain=127.0.0.1&sz=256"_s);
}

TEST_F(FaviconFetch, BadAddressesAndDestinations)
{
    server.route(u"/favicon.ico"_s, image(Qt::red, 64));
    for (const QString &address : {u"ftp://127.0.0.1/"_s, u"https://"_s, u"   "_s}) {
        EXPECT_FALSE(WebFaviconFetcher::fetchAndSaveIcon(address, destination, options)) << address.toStdString();
    }
    EXPECT_TRUE(server.targets().isEmpty());

    // A file where the folder should be.
    QFile blocker(destination);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(fetch());
    EXPECT_EQ(server.targets().size(), 3);
}

TEST(WebFaviconFetcher, CandidateAddresses)
{
    WebFaviconFetcher::Options options;
    EXPECT_EQ(WebFaviconFetcher::candidateAddresses(u"https://user:secret@docs.example.org:8443/a/b?c"_s, options),
              (QStringList{u"https://docs.example.org:8443/apple-touch-icon.png"_s,
                           u"https://docs.example.org:8443/apple-touch-icon-precomposed.png"_s,
                           u"https://docs.example.org:8443/favicon.ico"_s}));
    options.faviconServiceBase = u"https://icons.example.net"_s;
    EXPECT_EQ(WebFaviconFetcher::candidateAddresses(u"http://[::1]:8080/"_s, options),
              (QStringList{u"http://[::1]:8080/apple-touch-icon.png"_s,
                           u"http://[::1]:8080/apple-touch-icon-precomposed.png"_s,
                           u"https://icons.example.net/s2/favicons?domain=::1&sz=256"_s,
                           u"http://[::1]:8080/favicon.ico"_s}));
}

} // namespace IconTesting
