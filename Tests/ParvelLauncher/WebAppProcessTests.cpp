/*
 * Starts the launcher as a separate process in each test and judges it from outside: by the
 * requests a local HTTP server receives, by its exit code and standard error, and by the files it
 * leaves. Most tests go through visit, which is one whole session of a clone, from writing the
 * configuration to the end after SIGTERM. Two visits with the same configuration share a profile
 * folder, which is how the tests see what survives a restart. The server keeps its requests
 * between visits, so a later visit waits for a path not asked for before.
 */
#include "LauncherTesting.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Processes/Processes.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <gtest/gtest.h>

namespace LauncherTesting {

namespace {

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;

// "/set" sets a session cookie and then loads "/after-set", whose request carries it;
// every page has a title.
Response cookieSite(const Request &request)
{
    Response response;
    if (request.target.startsWith("/set")) {
        // Max-Age gives the cookie a lifetime; without one it would end with the browser session
        // and could not be expected after a restart. The image then makes the page fetch
        // "/after-set", which does not start with "/set" and so sets no cookie again.
        response.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "session=alpha; Max-Age=3600; Path=/"));
        response.body = "<html><head><title>Set</title></head><body><img src=\"/after-set\"></body></html>";
    } else {
        response.body = "<html><head><title>Page</title></head><body>page</body></html>";
    }
    return response;
}

// Starts the web clone, waits until the server saw `path`, asks it to quit and waits for its
// end. Returns the requests for `path`.
QList<Request> visit(const TempHome &home, const CloneLaunchConfig &config, LocalHttpServer &server, const QString &path)
{
    const QString configPath = home.filePath(config.displayName + QStringLiteral(".json"));
    writeConfig(configPath, config);
    BackgroundProcess launcher(launcherPath(), {QStringLiteral("--config"), configPath});
    EXPECT_TRUE(launcher.start());
    // The end of the launcher ends the wait too, so a failed start is reported at once instead of
    // waiting for a request that can no longer come. The next expectation tells the two outcomes
    // apart.
    EXPECT_TRUE(waitUntil([&] { return !server.requestsFor(path).isEmpty() || !launcher.isRunning(); }))
        << launcher.standardError().toStdString();
    EXPECT_TRUE(launcher.isRunning()) << launcher.standardError().toStdString();
    // The record names the launcher as the running clone while it runs.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(ParvelPaths::runtimeFile(config.cloneID, config.runtimeDirectoryPath)); }));
    // SIGTERM has to lead to an ordinary quit: no crash, exit code 0, and the runtime record
    // removed, since a record left behind would name a clone that no longer runs.
    launcher.signal(SIGTERM);
    EXPECT_TRUE(launcher.waitForExit());
    EXPECT_FALSE(launcher.crashed());
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.standardError().toStdString();
    EXPECT_FALSE(QFile::exists(ParvelPaths::runtimeFile(config.cloneID, config.runtimeDirectoryPath)));
    return server.requestsFor(path);
}

} // namespace

TEST(WebAppClone, CookiesStayWithTheirCloneAndSurviveARestart)
{
    TempHome home;
    LocalHttpServer server(cookieSite);
    CloneLaunchConfig a = webClone(home, QStringLiteral("Clone A"), server.url(QStringLiteral("/set")));
    const QList<Request> afterSet = visit(home, a, server, QStringLiteral("/after-set"));
    ASSERT_FALSE(afterSet.isEmpty());
    EXPECT_EQ(afterSet.first().headers.value("cookie"), QByteArray("session=alpha"));
    EXPECT_TRUE(QDir(a.profileDirectoryPath + QStringLiteral("/user-data")).exists());

    // The same server means the same host and port, so only separate storage can keep the cookie
    // of Clone A out of the requests of Clone B.
    const CloneLaunchConfig b = webClone(home, QStringLiteral("Clone B"), server.url(QStringLiteral("/check-b")));
    const QList<Request> seenByB = visit(home, b, server, QStringLiteral("/check-b"));
    ASSERT_FALSE(seenByB.isEmpty());
    EXPECT_FALSE(seenByB.first().headers.contains("cookie"));

    // Only the start address changes; the profile folder stays. "/check-a" sets no cookie, so
    // "session=alpha" can come only from what the first run stored.
    a.webURL = server.url(QStringLiteral("/check-a"));
    const QList<Request> seenByA = visit(home, a, server, QStringLiteral("/check-a"));
    ASSERT_FALSE(seenByA.isEmpty());
    EXPECT_EQ(seenByA.first().headers.value("cookie"), QByteArray("session=alpha"));
}

TEST(WebAppClone, QuitRequestsDuringItsQuitNeitherEndItNorLoseItsCookies)
{
    TempHome home;
    LocalHttpServer server(cookieSite);
    CloneLaunchConfig config = webClone(home, QStringLiteral("Repeated"), server.url(QStringLiteral("/set")));
    const QString configPath = home.filePath(QStringLiteral("repeated.json"));
    writeConfig(configPath, config);
    BackgroundProcess launcher(launcherPath(), {QStringLiteral("--config"), configPath});
    ASSERT_TRUE(launcher.start());
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor(QStringLiteral("/after-set")).isEmpty(); }));
    // A stop asked for again and again while the web engine shuts down and writes its store.
    EXPECT_TRUE(waitUntil([&] {
        // Each poll sends one more SIGTERM, so the signals fall into different stages of the quit.
        // One that met the default action would end the process by signal, and the exit code 0
        // expected below would be missed.
        launcher.signal(SIGTERM);
        return !launcher.isRunning();
    }));
    EXPECT_FALSE(launcher.crashed());
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.standardError().toStdString();

    config.webURL = server.url(QStringLiteral("/check"));
    const QList<Request> later = visit(home, config, server, QStringLiteral("/check"));
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(later.first().headers.value("cookie"), QByteArray("session=alpha"));
}

TEST(WebAppClone, EraseOnExitKeepsNothingBetweenLaunches)
{
    TempHome home;
    LocalHttpServer server(cookieSite);
    CloneLaunchConfig config = webClone(home, QStringLiteral("Private"), server.url(QStringLiteral("/set")));
    config.eraseDataOnExit = true;
    const QList<Request> afterSet = visit(home, config, server, QStringLiteral("/after-set"));
    ASSERT_FALSE(afterSet.isEmpty());
    // Within one run the cookie works as usual; erasing concerns only what would outlast the run.
    EXPECT_EQ(afterSet.first().headers.value("cookie"), QByteArray("session=alpha"));

    config.webURL = server.url(QStringLiteral("/check"));
    const QList<Request> later = visit(home, config, server, QStringLiteral("/check"));
    ASSERT_FALSE(later.isEmpty());
    EXPECT_FALSE(later.first().headers.contains("cookie"));
    // This second run has used the profile as well, so the missing folder shows that each exit
    // erases, not only the first.
    EXPECT_FALSE(QDir(config.profileDirectoryPath + QStringLiteral("/user-data")).exists());
}

TEST(WebAppClone, DownloadsTakeTheFirstFreeName)
{
    TempHome home;
    const QByteArray content = "%PDF-1.4 test content";
    LocalHttpServer server([&](const Request &) {
        Response response;
        response.contentType = "application/octet-stream";
        // The attachment header makes the engine download the answer instead of showing it, so the
        // start page itself triggers the download.
        response.headers.append(QPair<QByteArray, QByteArray>("Content-Disposition", "attachment; filename=\"report.pdf\""));
        response.body = content;
        return response;
    });
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    QDir().mkpath(downloads);
    // With "report.pdf" and "report (2).pdf" taken, the next name tried is "report (3).pdf".
    // Opening for writing is enough to create the empty files, which close at the end of each
    // pass.
    for (const char *name : {"report.pdf", "report (2).pdf"}) {
        QFile existing(downloads + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    const CloneLaunchConfig config = webClone(home, QStringLiteral("Files"), server.url(QStringLiteral("/report")));
    writeConfig(home.filePath(QStringLiteral("files.json")), config);
    BackgroundProcess launcher(launcherPath(), {QStringLiteral("--config"), home.filePath(QStringLiteral("files.json"))});
    ASSERT_TRUE(launcher.start());
    const QString expected = downloads + QStringLiteral("/report (3).pdf");
    // Compares the content and not just the presence of the file, as a file can exist before all
    // its bytes are written.
    const auto downloaded = [&] {
        QFile file(expected);
        return file.open(QIODevice::ReadOnly) && file.readAll() == content;
    };
    EXPECT_TRUE(waitUntil([&] { return downloaded() || !launcher.isRunning(); })) << launcher.standardError().toStdString();
    EXPECT_TRUE(downloaded()) << launcher.standardError().toStdString();
    EXPECT_TRUE(launcher.isRunning()) << launcher.standardError().toStdString();
    launcher.signal(SIGTERM);
    EXPECT_TRUE(launcher.waitForExit());
}

TEST(WebAppClone, EveryRequestGoesThroughTheClonesProxy)
{
    TempHome home;
    // This server plays the proxy: it answers whatever address it is asked for, so no page server
    // is needed behind it.
    LocalHttpServer proxy([](const Request &) {
        Response response;
        response.body = "<html><head><title>Proxied</title></head><body>via proxy</body></html>";
        return response;
    });
    // Loopback pages too: asked directly, the server would see "/loopback" rather than the
    // whole address a proxy is sent.
    const QString loopback = QStringLiteral("http://127.0.0.1:%1/loopback").arg(proxy.port());
    // The top-level domain "invalid" is reserved and never resolves, so the first request can
    // arrive only through the proxy. The second address would be reachable directly, and there the
    // form of the request target decides.
    for (const auto &[address, path] : {std::pair{QStringLiteral("http://parvel-proxy-test.invalid/start"), QStringLiteral("/start")},
                                        std::pair{loopback, QStringLiteral("/loopback")}}) {
        CloneLaunchConfig config = webClone(home, QStringLiteral("Proxied"), address);
        // The blanks around the host are deliberate: the proxy has to work although they are part
        // of the configured value.
        config.proxy = CloneProxyConfig(true, CloneProxyScheme::http, QStringLiteral(" 127.0.0.1 "), proxy.port(), QString());
        const QList<Request> seen = visit(home, config, proxy, path);
        ASSERT_FALSE(seen.isEmpty()) << address.toStdString();
        EXPECT_EQ(seen.first().target, address.toUtf8());
    }
}

TEST(WebAppClone, UserAgentAndColourSchemeReachThePage)
{
    TempHome home;
    // The page reports, with a second request, whether it is shown in a dark colour scheme.
    LocalHttpServer server([](const Request &request) {
        Response response;
        if (request.target.startsWith("/start"))
            response.body = "<html><head><title>Look</title><script>"
                            "new Image().src = '/scheme?dark=' + matchMedia('(prefers-color-scheme: dark)').matches;"
                            "</script></head><body>x</body></html>";
        return response;
    });
    // The first case sets both values. In the second, a user agent of blanks counts as none, so
    // the engine's own goes out, recognised by "QtWebEngine"; followSystem is expected to give a
    // light page, which relies on the test system not being set to dark.
    const struct {
        std::optional<QString> agent;
        AppearanceOverride appearance;
        const char *expectedAgent;
        const char *scheme;
    } cases[] = {
        {QStringLiteral("ParvelTest/1.0 (clone)"), AppearanceOverride::dark, "ParvelTest/1.0 (clone)", "/scheme?dark=true"},
        {QStringLiteral("   "), AppearanceOverride::followSystem, "QtWebEngine", "/scheme?dark=false"},
    };
    for (const auto &entry : cases) {
        CloneLaunchConfig config = webClone(home, QStringLiteral("Look"), server.url(QStringLiteral("/start")));
        config.webUserAgent = entry.agent;
        config.appearance = entry.appearance;
        // The expected colour scheme is part of the awaited path. The user agent is then read from
        // that same image request, so it is checked on what a page loads and not on the page
        // alone.
        const QList<Request> schemes = visit(home, config, server, QString::fromLatin1(entry.scheme));
        ASSERT_FALSE(schemes.isEmpty()) << entry.scheme;
        EXPECT_TRUE(schemes.first().headers.value("user-agent").contains(entry.expectedAgent))
            << schemes.first().headers.value("user-agent").toStdString();
    }
}

TEST(WebAppClone, ASecondStartReopensTheRunningOne)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus";
    TempHome home;
    LocalHttpServer server(cookieSite);
    const CloneLaunchConfig config = webClone(home, QStringLiteral("Single"), server.url(QStringLiteral("/page")));
    const QString configPath = home.filePath(QStringLiteral("single.json"));
    writeConfig(configPath, config);
    BackgroundProcess first(launcherPath(), {QStringLiteral("--config"), configPath});
    ASSERT_TRUE(first.start());
    // The first launcher has loaded its page before the second starts, so the second surely meets
    // a running clone.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor(QStringLiteral("/page")).isEmpty(); }));

    BackgroundProcess second(launcherPath(), {QStringLiteral("--config"), configPath});
    ASSERT_TRUE(second.start());
    // No signal is sent to the second launcher: it has to hand over and end by itself with exit
    // code 0.
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0) << second.standardError().toStdString();
    EXPECT_TRUE(first.isRunning());
    // Still one request: the second launcher loaded nothing, and reopening the first did not load
    // its start page again.
    EXPECT_EQ(server.requestsFor(QStringLiteral("/page")).size(), 1);

    first.signal(SIGTERM);
    EXPECT_TRUE(first.waitForExit());
}

// As root the web engine starts only with its sandbox off: without the variable the README
// names, the launcher says that remedy in plain words and loads nothing.
TEST(WebAppClone, AsRootWithoutTheSandboxVariableItSaysTheRemedy)
{
    if (Platform::currentUserID() != 0)
        GTEST_SKIP() << "runs as root only";
    TempHome home;
    LocalHttpServer server(cookieSite);
    const CloneLaunchConfig config = webClone(home, QStringLiteral("Root"), server.url(QStringLiteral("/page")));
    const QString configPath = home.filePath(QStringLiteral("root.json"));
    writeConfig(configPath, config);
    // A child takes its environment at its start, so the variable is absent only around start().
    // The result is kept in a variable and asserted after the value is back, because a failing
    // ASSERT leaves the test at once and would skip the restoring.
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    BackgroundProcess launcher(launcherPath(), {QStringLiteral("--config"), configPath});
    const bool started = launcher.start();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    ASSERT_TRUE(started);
    ASSERT_TRUE(launcher.waitForExit());
    EXPECT_EQ(launcher.exitCode(), 1);
    const QString said = launcher.standardError();
    EXPECT_TRUE(said.contains(QStringLiteral("cannot start as root with its sandbox on. Start Parvel (or parvel-cli launch) "
                                             "with QTWEBENGINE_DISABLE_SANDBOX=1 in the environment")))
        << said.toStdString();
    // Chromium's own refusal to run as root speaks of "--no-sandbox", a switch the user of the
    // launcher cannot pass; only the launcher's remedy may appear.
    EXPECT_FALSE(said.contains(QStringLiteral("--no-sandbox"))) << said.toStdString();
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/page")).isEmpty());
}

} // namespace LauncherTesting
