/*
 * Plays the browser in real sign-ins over loopback. The manager runs on a worker and announces the
 * address a browser would open; the tests take the port and state from that address, send requests
 * to the port, and read the token or error the worker ends with. A local gateway answers when a
 * code is redeemed, so its route is set before the callback is sent. The fixture counts open
 * descriptors before a sign-in, and the closing check compares against that count, which is why it
 * comes after the outcome and after the test's own sockets are closed.
 */
#include "Support/CreditsTesting.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/System/SecureRandom.h"
#include "Support/LanguageEnvironment.h"
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <future>
#include <variant>

using namespace Qt::StringLiterals;
namespace CreditsTesting {
using Manager = VantoCreditsAccountManager;
using CreditsError = VantoCreditsError;

namespace {

using SignInOutcome = std::variant<QString, std::exception_ptr>;

// Rethrowing is the way to look inside an exception_ptr. A token, or an exception of another type,
// gives nullopt, so a comparison with an expected error fails for both instead of throwing out of
// the test.
std::optional<CreditsError> creditsErrorOf(const SignInOutcome &outcome)
{
    if (const auto *thrown = std::get_if<std::exception_ptr>(&outcome)) {
        try {
            std::rethrow_exception(*thrown);
        } catch (const CreditsError &error) {
            return error;
        } catch (...) {
        }
    }
    return std::nullopt;
}

QByteArray statusLine(const QByteArray &answer) { return answer.left(answer.indexOf("\r\n")); }

// The 4 skips the blank line's own "\r\n\r\n". The answer must contain that separator: without it
// indexOf gives -1 and the body would start at byte 3.
QByteArray body(const QByteArray &answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

// One browser sign-in of the manager, run on a worker as the store runs it.
class SignIn {
public:
    // Starts the sign-in at once. The manager is held by reference and must outlive this object.
    // The default portal ends in two slashes on purpose of the address check, which expects a
    // single one before "baglan".
    explicit SignIn(Manager &manager, const QString &portal = u"http://127.0.0.1:9/portal//"_s, double timeout = 60,
                    bool syncSharedStore = false)
    {
        // Shared between the worker's closure and its callback, so the promise lives until the
        // worker is done with it, after this constructor has returned.
        auto ready = std::make_shared<std::promise<QUrl>>();
        m_address = ready->get_future();
        m_outcome = QtConcurrent::run(&m_pool, [&manager, portal, timeout, syncSharedStore, ready, stop = m_stop.get_token(),
                                       order = &order]() -> SignInOutcome {
            // The exception is carried as a value because QtConcurrent would replace one not
            // derived from QException with QUnhandledException, and the CreditsError inside would
            // be lost to the tests.
            try {
                return manager.startOneClickSignIn(
                    portal, timeout, true, syncSharedStore,
                    [ready, order](const QUrl &url) {
                        // Appended before set_value, so a thread that has received the address
                        // also sees this entry, without a lock on the list.
                        order->append(u"ready"_s);
                        ready->set_value(url);
                    },
                    stop);
            } catch (...) {
                return std::current_exception();
            }
        });
    }
    // A test that leaves early through a failed ASSERT still has a worker using the manager and
    // the order list. Stopping first keeps the wait from lasting the whole time limit; waiting
    // then keeps both alive until the worker has let go.
    ~SignIn()
    {
        m_stop.request_stop();
        m_outcome.waitForFinished();
    }

    QUrl address()
    {
        // A std::future gives its value once, so the address is kept for the later calls that
        // port(), state() and item() make. A sign-in expected to fail before it announces an
        // address is asked only for its outcome.
        if (!m_known) {
            EXPECT_EQ(m_address.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            m_known = m_address.get();
        }
        return *m_known;
    }
    // Fully decoded, so a percent-encoded value comes back as plain text and redirect_uri can be
    // parsed as a URL again.
    QString item(const QString &name) { return QUrlQuery(address()).queryItemValue(name, QUrl::FullyDecoded); }
    // The sign-in's own listening port, known only from the redirect_uri it hands to the portal.
    quint16 port() { return quint16(QUrl(item(u"redirect_uri"_s)).port()); }
    QByteArray state() { return item(u"state"_s).toUtf8(); }

    void cancel() { m_stop.request_stop(); }
    bool isRunning() const { return !m_outcome.isFinished(); }
    // Waits for the worker and gives its token or exception. If it is still running, the failed
    // expectation is recorded and an empty string stands in, which creditsErrorOf reads as no
    // error.
    SignInOutcome outcome()
    {
        EXPECT_TRUE(finished(m_outcome, 30000));
        // Its thread ends too, and with it the descriptors the thread's event loop held.
        m_pool.waitForDone();
        return m_outcome.isFinished() ? m_outcome.result() : SignInOutcome(QString());
    }

    // Written by the worker first; the test adds to it only after it has the address.
    QStringList order;

private:
    // A pool of its own, so that waiting for its threads to end does not depend on other work in
    // the global pool.
    QThreadPool m_pool;
    std::stop_source m_stop;
    std::future<QUrl> m_address;
    std::optional<QUrl> m_known;
    QFuture<SignInOutcome> m_outcome;
};

// Members are destroyed in reverse order: the recorder goes before the list its handler appends
// to, and the manager before the gateway and the environment it was set up with.
struct BrowserSignIn : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer gateway;
    std::unique_ptr<Manager> manager;
    QList<QUrl> opened;
    std::optional<Platform::UrlOpener::ScopedHandler> recorder;
    qsizetype descriptorsBefore = 0;

    void SetUp() override
    {
        // The environment is complete before the manager is constructed, so the settings hold
        // whether they are read then or later. Both folder settings are cleared so that none from
        // the surrounding session applies.
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        environment.set("TAVENMOOR_API_URL", gateway.baseUrl().toUtf8());
        manager = std::make_unique<Manager>();
        recorder.emplace([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // Taken last, so that the gateway's and the manager's descriptors belong to the count and
        // only what a sign-in adds shows up as a difference.
        descriptorsBefore = openDescriptors();
    }

    // Every exit closes what the sign-in opened: its port refuses and the descriptors are
    // back to their count (the test's own sockets close as they go).
    void expectEverythingClosed(quint16 port)
    {
        // Port 0 stands for a sign-in that never announced an address; only the descriptors can be
        // checked then.
        if (port != 0) {
            EXPECT_TRUE(refusesConnections(port));
        }
        // Polls, because sockets and threads may take a moment to let go. On failure the last
        // entry of /proc/self/fd is named as a hint; QDir::System is needed there, since links
        // such as those to sockets point to no real file and would be left out.
        EXPECT_TRUE(waitUntil([&] { return openDescriptors() == descriptorsBefore; }))
            << openDescriptors() << " descriptors open, " << descriptorsBefore << " before: "
            << QDir(u"/proc/self/fd"_s).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).constLast().symLinkTarget().toStdString();
    }
};

} // namespace

// Follows one sign-in from the address through harmless requests and the callback to the redeemed
// token, the saved token and the page shown.
TEST_F(BrowserSignIn, TheBrowserComesBackWithTheCodeThatIsRedeemedWithTheVerifier)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    SignIn signIn(*manager);

    const QString address = signIn.address().toString(QUrl::FullyEncoded);
    // Encoded like the address, with "/" and ":" left as they are, then escaped in the pattern
    // because its dots and other signs would act as regular expression syntax.
    const QString client = QString::fromLatin1(QUrl::toPercentEncoding(Manager::currentAppHeader(), "/:"));
    // The lengths follow from unpadded base64url at six bits a character: the 32 bytes of a
    // SHA-256 hash take 43 characters, and 16 bytes take 22. The pattern also fixes the order of
    // the query items.
    const QRegularExpression shape(u"^http://127\\.0\\.0\\.1:9/portal/baglan\\?redirect_uri=http://127\\.0\\.0\\.1:(\\d+)"
                                   "&code_challenge=([A-Za-z0-9_-]{43})&code_challenge_method=S256"
                                   "&state=([A-Za-z0-9_-]{22})&client="_s +
                                   QRegularExpression::escape(client) + u"$"_s);
    EXPECT_TRUE(shape.match(address).hasMatch()) << address.toStdString();
    EXPECT_TRUE(client.endsWith(u"%20Linux"_s));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    signIn.order.append(u"opened"_s);
    EXPECT_EQ(signIn.order, QStringList({u"ready"_s, u"opened"_s}));
    EXPECT_EQ(opened, QList{signIn.address()});

    // Probes and a callback without a code leave the wait going.
    EXPECT_EQ(browse(signIn.port(), "/favicon.ico"), QByteArray("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"));
    // The state is right but there is no code, so the browser is told and the sign-in keeps
    // listening.
    const QByteArray missing = browse(signIn.port(), "/cb?state=" + signIn.state());
    EXPECT_EQ(statusLine(missing), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(missing.contains("<title>Missing authorization code</title>"));
    EXPECT_TRUE(signIn.isRunning());

    // The code decodes to " abc\n"; the gateway must receive it trimmed, as "abc".
    const QByteArray connected = browse(signIn.port(), "/cb?code=%20abc%0A&state=" + signIn.state());
    const SignInOutcome outcome = signIn.outcome();
    ASSERT_TRUE(std::holds_alternative<QString>(outcome));
    EXPECT_EQ(std::get<QString>(outcome), u"tok"_s);
    EXPECT_EQ(manager->savedToken(), u"tok"_s);

    const QList<LocalHttpServer::Request> redeemed = gateway.requestsFor(u"/v1/connect/token"_s);
    // One request in all: the callback without a code never reached the gateway.
    ASSERT_EQ(redeemed.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(redeemed.first().body).object();
    // QJsonObject gives its keys sorted, so this checks which fields were sent and not their
    // order.
    EXPECT_EQ(sent.keys(), QStringList({u"code"_s, u"code_verifier"_s}));
    EXPECT_EQ(sent.value(u"code"_s).toString(), u"abc"_s);
    const QString verifier = sent.value(u"code_verifier"_s).toString();
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_s).match(verifier).hasMatch());
    // The S256 rule of PKCE: the challenge is the hash of the verifier's text, not of bytes
    // decoded from it, in base64url without padding. This ties the address the browser opened to
    // the verifier sent with the code.
    EXPECT_EQ(signIn.item(u"code_challenge"_s),
              QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));

    // Content-Length counts bytes, not characters: the "✓" alone takes three in UTF-8, so the size
    // is taken from the raw body.
    const QByteArray page = body(connected);
    EXPECT_EQ(connected.left(connected.indexOf("\r\n\r\n") + 4),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(page.startsWith("<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>✓ Tavenmoor Account Connected</title>"));
    EXPECT_TRUE(page.contains("<h2 style=\"color:#3ee6a8;margin:0 0 12px 0\">✓ Tavenmoor Account Connected</h2>"));
    EXPECT_TRUE(page.endsWith("</div>\n</body>\n</html>"));
    expectEverythingClosed(signIn.port());
}

// The browser's answer depends on the redemption, so the page already reports the gateway's
// refusal, while the caller gets its status and untouched body.
TEST_F(BrowserSignIn, ARefusedCodeShowsTheExpiredPageAndPassesTheGatewaysError)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(400, R"({"error":"invalid_grant"})"));
    SignIn signIn(*manager);
    const QByteArray answer = browse(signIn.port(), "/cb?code=abc&state=" + signIn.state());
    EXPECT_EQ(creditsErrorOf(signIn.outcome()), CreditsError::serverError(400, uR"({"error":"invalid_grant"})"_s));
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(answer.contains("<title>Connection code expired or invalid</title>"));
    EXPECT_EQ(manager->savedToken(), std::nullopt);
    expectEverythingClosed(signIn.port());
}

TEST_F(BrowserSignIn, OnlyTheExpectedStateEndsTheWait)
{
    SignIn signIn(*manager);
    // Differs from the real state in the first character only, so length and alphabet give nothing
    // away. A leading 'A' becomes 'B', and any other character becomes 'A', so the two can't be
    // equal.
    QByteArray near = signIn.state();
    near[0] = near.at(0) == 'A' ? 'B' : 'A';
    // A repeated state is refused even when its first value is right. An error without the right
    // state shows the declined page but does not end the sign-in, and an empty error or code
    // counts as absent, which leads the last row to the missing code page.
    const struct {
        QByteArray target;
        QByteArray title;
    } refused[] = {
        {"/cb?code=planted", "Connection verification failed"},
        {"/cb?code=planted&state=" + near, "Connection verification failed"},
        {"/cb?code=planted&state=%20", "Connection verification failed"},
        {"/cb?state=" + signIn.state() + "&code=planted&state=" + near, "Connection verification failed"},
        {"/cb?error=access_denied&error_description=stolen", "Connection declined"},
        {"/cb?error=access_denied&state=" + near, "Connection declined"},
        {"/cb?error=&code=&state=" + signIn.state(), "Missing authorization code"},
    };
    for (const auto &[target, title] : refused) {
        const QByteArray answer = browse(signIn.port(), target);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 400 Bad Request") << target.constData();
        EXPECT_TRUE(answer.contains("<title>" + title + "</title>")) << target.constData();
        EXPECT_TRUE(signIn.isRunning()) << target.constData();
    }
    // None of the planted codes was sent on to be redeemed.
    EXPECT_TRUE(gateway.requests().isEmpty());

    // The portal's refusal, with this sign-in's state, ends it with its own words.
    const QByteArray declined =
        browse(signIn.port(), "/cb?error=access_denied&error_description=%3Cb%3E%22it's%22&state=" + signIn.state());
    // The description decodes to <b>"it's" and reaches the caller like that. In the page the same
    // text is escaped, so its tag shows as text; the apostrophe stays as it is.
    EXPECT_EQ(creditsErrorOf(signIn.outcome()), CreditsError::signInFailed(u"<b>\"it's\""_s));
    EXPECT_TRUE(declined.contains("<p style=\"color:rgba(255,255,255,0.78);margin:0\">&lt;b&gt;&quot;it's&quot;</p>"));
    EXPECT_TRUE(declined.contains("<h2 style=\"color:#ff647c;margin:0 0 12px 0\">Connection declined</h2>"));
    EXPECT_TRUE(gateway.requests().isEmpty());
    expectEverythingClosed(signIn.port());
}

// Sends malformed requests one after another to a single sign-in and then completes it on the same
// port, which shows that none of them ended or blocked the wait.
TEST_F(BrowserSignIn, BadRequestsAreAnsweredOrDroppedAndTheWaitGoesOn)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    SignIn signIn(*manager);
    const quint16 port = signIn.port();
    sendRaw(port, "GET /cb?code=x", true);    // no line end before the close
    // Method and protocol version play no part: BREW on a known probe path gets the 204, while
    // POST on /favicon.png is taken as a callback and refused for what it lacks.
    const struct {
        QByteArray request;
        QByteArray answerStarts;    // empty: closed without an answer
    } cases[] = {
        {QByteArray(8192, 'A'), ""},                                    // no line end within 8192 bytes
        {"GET /cb?code=\xff\xfe HTTP/1.1\r\n\r\n", ""},                 // not UTF-8
        {"GARBAGE\r\n\r\n", ""},                                        // no target
        {"GET /cb?code=<x> HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"}, // a target that does not parse
        {"BREW /robots.txt HTCPCP/1.0\r\n\r\n", "HTTP/1.1 204 No Content"},
        {"POST /favicon.png HTTP/9\r\n\r\n", "HTTP/1.1 400 Bad Request"},  // any other path is a callback
    };
    for (const auto &[request, answerStarts] : cases) {
        const QByteArray answer = sendRaw(port, request);
        // Needs its own branch, since every answer starts with an empty string and startsWith
        // would pass on an unwanted one. The messages show 40 bytes of the request, which keeps
        // the 8192-byte case readable.
        if (answerStarts.isEmpty()) {
            EXPECT_EQ(answer, QByteArray()) << request.left(40).constData();
        } else {
            EXPECT_TRUE(answer.startsWith(answerStarts)) << request.left(40).constData() << " got " << answer.left(60).constData();
        }
        EXPECT_TRUE(signIn.isRunning());
    }
    // The path is not a callback's usual one, yet the target that does not parse is what decides
    // the page.
    EXPECT_TRUE(sendRaw(port, "GET /x?code=<x HTTP/1.1\r\n\r\n").contains("<title>Invalid request</title>"));

    browse(port, "/cb?code=abc&state=" + signIn.state());
    EXPECT_EQ(std::get<QString>(signIn.outcome()), u"tok"_s);
    expectEverythingClosed(port);
}

TEST_F(BrowserSignIn, ATricklingClientIsCutOffAndTheRealCallbackStillComes)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    SignIn signIn(*manager);
    QTcpSocket trickler;
    trickler.connectToHost(QHostAddress::LocalHost, signIn.port());
    ASSERT_TRUE(trickler.waitForConnected(10000));
    // One byte at a time, never a line end: only a limit on the whole request ends it.
    QDeadlineTimer guard(30000);
    // Waiting for the disconnect does two jobs: it spaces the bytes about 200 ms apart and lets
    // the socket notice that the other side has closed. The guard ends the loop after 30 seconds
    // if that never happens.
    while (trickler.state() == QAbstractSocket::ConnectedState && !guard.hasExpired()) {
        trickler.write("G");
        trickler.waitForBytesWritten(1000);
        trickler.waitForDisconnected(200);
    }
    EXPECT_NE(trickler.state(), QAbstractSocket::ConnectedState);
    // The connection was dropped without any answer.
    EXPECT_TRUE(trickler.readAll().isEmpty());

    browse(signIn.port(), "/cb?code=abc&state=" + signIn.state());
    EXPECT_EQ(std::get<QString>(signIn.outcome()), u"tok"_s);
    expectEverythingClosed(signIn.port());
}

// Four clients connect first and send one byte without finishing a request, so the callback has to
// wait behind them. At a second each that is about 4 seconds, under the limit of 9.
TEST_F(BrowserSignIn, SilentClientsAheadOfTheCallbackHoldItASecondEachAtMost)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    SignIn signIn(*manager);
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, signIn.port());
        ASSERT_TRUE(silent.back()->waitForConnected(10000));
        silent.back()->write("G");
        silent.back()->flush();
    }
    QElapsedTimer clock;
    clock.start();
    browse(signIn.port(), "/cb?code=abc&state=" + signIn.state());
    EXPECT_EQ(std::get<QString>(signIn.outcome()), u"tok"_s);
    // Four dropped after a second each, with room for a loaded machine; five each before.
    EXPECT_LT(clock.elapsed(), 9000);
    // The test's own four sockets count as open descriptors too and must be gone before the
    // comparison.
    silent.clear();
    expectEverythingClosed(signIn.port());
}

TEST_F(BrowserSignIn, ATimeLimitOfZeroStillWaitsASecond)
{
    // Started before the sign-in, so the measured time covers the whole wait and the lower bound
    // can't fail because the clock began late.
    QElapsedTimer clock;
    clock.start();
    SignIn signIn(*manager, u"http://127.0.0.1:9/portal"_s, 0);
    const quint16 port = signIn.port();
    EXPECT_EQ(creditsErrorOf(signIn.outcome()), CreditsError::signInTimedOut());
    EXPECT_GE(clock.elapsed(), 1000);
    expectEverythingClosed(port);
}

// A client with half a request is connected when the one-second limit runs out; the sign-in must
// report the timeout and not stay with that client.
TEST_F(BrowserSignIn, TheTimeLimitCutsShortAConnectionThatSendsNothing)
{
    SignIn signIn(*manager, u"http://127.0.0.1:9/portal"_s, 1);
    const quint16 port = signIn.port();
    QElapsedTimer clock;
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(silent.waitForConnected(10000));
    silent.write("GET /cb?co");
    silent.waitForBytesWritten(1000);
    // Started only now, so a slow connect does not count against the upper bound.
    clock.start();
    EXPECT_EQ(creditsErrorOf(signIn.outcome()), CreditsError::signInTimedOut());
    EXPECT_LT(clock.elapsed(), 4500);
    silent.close();
    expectEverythingClosed(port);
}

TEST_F(BrowserSignIn, CancellingEndsTheWaitAtOnceAlsoWhileARequestIsBeingRead)
{
    // Each round makes a new sign-in on the same manager, first idle and then with half a request
    // sent, so a cancelled sign-in must also leave the manager usable. With a limit of 180
    // seconds, an end within 10 can't be the timeout.
    for (const bool whileReading : {false, true}) {
        SignIn signIn(*manager, u"http://127.0.0.1:9/portal"_s, 180);
        const quint16 port = signIn.port();
        QTcpSocket silent;
        if (whileReading) {
            silent.connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(silent.waitForConnected(10000));
            silent.write("GET /cb?co");
            silent.waitForBytesWritten(1000);
        }
        signIn.cancel();
        // A guard, not a goal: the latency itself is measured in Benchmarks/.
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(creditsErrorOf(signIn.outcome()), CreditsError::signInCancelled());
        EXPECT_LT(clock.elapsed(), 10000);
        silent.close();
        expectEverythingClosed(port);
    }
}

TEST_F(BrowserSignIn, NothingOpensWithoutSecureRandomnessOrAWebPortal)
{
    {
        // The failing source lasts for this block only; the portals below are then refused for
        // their own sake and not for lack of randomness.
        Platform::ScopedRandomSource failing([](qsizetype) { return std::nullopt; });
        SignIn signIn(*manager);
        EXPECT_EQ(creditsErrorOf(signIn.outcome()),
                  CreditsError::signInFailed(u"Could not create the sign-in's security codes."_s));
    }
    // Two schemes that are not web addresses, and a text with no scheme at all.
    for (const QString &portal : {u"javascript:alert(1)"_s, u"file:///etc/portal"_s, u"not a portal"_s}) {
        SignIn signIn(*manager, portal);
        EXPECT_EQ(creditsErrorOf(signIn.outcome()), CreditsError::invalidGatewayURL()) << portal.toStdString();
    }
    // Lets an opening still queued for this thread run, so that it would be in the list when the
    // list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    expectEverythingClosed(0);
}

TEST_F(BrowserSignIn, ATokenThatCannotBeSavedIsNoConnection)
{
    // A folder open to others never receives a token.
    const QString folder = environment.home().filePath(u"shared-folder"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owner 7, group 0, others 4 + 1 = 5: the 0705 that the error message below names.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    environment.set("TAVENMOOR_ACCOUNT_DIR", folder.toUtf8());
    // Constructed after the folder is set, unlike the fixture's manager, and declared before the
    // sign-in that refers to it.
    Manager unsaved;
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    SignIn signIn(unsaved);
    const QByteArray answer = browse(signIn.port(), "/cb?code=abc&state=" + signIn.state());
    // The error says which folder and what is wrong with it.
    EXPECT_EQ(creditsErrorOf(signIn.outcome()),
              CreditsError::signInFailed(u"The account token could not be saved: the folder "_s + folder +
                                  u" (permissions 0705) must belong to you and have permissions 0700."_s));
    // The gateway did issue a token, but the browser is not told of success when it can't be kept.
    EXPECT_TRUE(answer.contains("<title>Connection code expired or invalid</title>"));
    EXPECT_FALSE(QFile::exists(folder + u"/account.json"_s));
}

// Runs a sign-in with the shared store included and checks that its refresh began and ended before
// the worker returned the token.
TEST_F(BrowserSignIn, TheSharedStoreHasRefreshedBeforeTheTokenReturns)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    QSignalSpy refreshing(&VantoCreditsAccountStore::shared(), &VantoCreditsAccountStore::isRefreshingChanged);
    SignIn signIn(*manager, u"http://127.0.0.1:9/portal"_s, 60, true);
    // The browser's connection stays open until the refresh is over, and the refresh needs
    // this thread: the browser is played from another one.
    const QFuture<QByteArray> page =
        QtConcurrent::run([port = signIn.port(), state = signIn.state()] { return browse(port, "/cb?code=abc&state=" + state); });
    ASSERT_TRUE(waitUntil([&] { return !signIn.isRunning(); }));
    // Two changes of the flag: refreshing on, then off.
    EXPECT_EQ(refreshing.size(), 2);
    ASSERT_TRUE(finished(page));
    EXPECT_TRUE(page.result().startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(std::get<QString>(signIn.outcome()), u"tok"_s);
}

} // namespace CreditsTesting
