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
    // The page first, for the icons it declares (it declares none).
    EXPECT_EQ(server.targets(), (QStringList{u"/"_s, u"/apple-touch-icon.png"_s, u"/apple-touch-icon-precomposed.png"_s}));
}

// The icon the page declares is the one taken, before the usual places: the largest declared,
// its address resolved against the page's.
TEST_F(FaviconFetch, ThePagesDeclaredIconComesFirst)
{
    server.route(u"/"_s, {200, "text/html",
                          "<!doctype html><html><head><title>Mail</title>"
                          "<link rel=\"mask-icon\" href=\"/mask.svg\" color=\"#000\">"
                          "<LINK REL='Shortcut Icon' href='static/small.png' sizes='16x16'>"
                          "<link href=\"/static/brand.png?v=2&amp;t=1\" sizes=\"192x192\" rel=\"icon\"></head></html>"});
    server.route(u"/static/brand.png?v=2&t=1"_s, image(Qt::red, 192));
    server.route(u"/apple-touch-icon.png"_s, image(Qt::green, 180));
    server.route(u"/favicon.ico"_s, image(Qt::blue, 32));
    ASSERT_EQ(fetch(), savedFile);
    EXPECT_TRUE(near(at(QImage(savedFile), 0.5, 0.5), Qt::red));
    EXPECT_EQ(server.targets(), (QStringList{u"/"_s, u"/static/brand.png?v=2&t=1"_s}));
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
    EXPECT_EQ(server.targets().size(), 4);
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
    EXPECT_TRUE(server.waitForRequests(4, 10000));
    EXPECT_EQ(server.targets().size(), 4);

    // The same with a usable icon last.
    server.route(u"/favicon.ico"_s, image(Qt::red, 64));
    EXPECT_EQ(fetch(), savedFile);
}

TEST_F(FaviconFetch, TheServiceIsAskedOnlyWhenConfigured)
{
    server.route(u"/s2/favicons?domain=127.0.0.1&sz=256"_s, image(Qt::green, 64));
    EXPECT_FALSE(fetch());
    EXPECT_EQ(server.targets().size(), 4);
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
    EXPECT_EQ(server.targets().size(), 4);
}

TEST(WebFaviconFetcher, DeclaredIconAddresses)
{
    const QByteArray page = "<html><head>"
                            "<link rel=\"icon\" href=\"data:image/png;base64,AAAA\">"
                            "<link rel=\"stylesheet\" href=\"/site.css\">"
                            "<link rel=\"icon\" href=\"//cdn.example.net/i.png\">"
                            "<link rel=apple-touch-icon href=touch.png>"
                            "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/logo.svg\" sizes=\"any\">"
                            "<link rel=\"icon\" href=\"\">"
                            "<link rel=\"icon\" href=\"javascript:alert(1)\">"
                            "</head></html>";
    EXPECT_EQ(WebFaviconFetcher::declaredIconAddresses(page, u"https://mail.example.org/inbox/"_s),
              (QStringList{u"https://mail.example.org/logo.svg"_s, u"https://mail.example.org/inbox/touch.png"_s,
                           u"https://cdn.example.net/i.png"_s}));
    EXPECT_TRUE(WebFaviconFetcher::declaredIconAddresses("<html>no links</html>", u"https://a.example/"_s).isEmpty());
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
