/*
 * Drives the device-code and the browser sign-in of the account store against a local gateway with
 * canned answers. A test sets its routes, starts a flow, spins until the store says it has ended,
 * then compares the recorded requests, pauses and opened pages with the state the store published.
 * Pauses are recorded by the fixture's time object, so an hour of waiting costs nothing, and they
 * can be held to catch a flow asleep. Routes have to be in place before the start, and records
 * shared by several runs are cleared or counted from a mark.
 */
#include "Support/CreditsTesting.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Support/LanguageEnvironment.h"
#include "Support/QtPrinters.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace CreditsTesting {
using namespace std::chrono_literals;
using Manager = VantoCreditsAccountManager;
using Store = VantoCreditsAccountStore;
using Response = LocalHttpServer::Response;

namespace {

// Joins the answer by hand without escaping, so the two links must hold no quotes or backslashes.
// The times go in as given, negative or huge ones included. An empty link yields an empty field,
// not a missing one.
QByteArray deviceStart(qint64 expiresIn, qint64 interval, const QByteArray &complete = "https://portal.example/device?c=AB-CD",
                       const QByteArray &plain = "https://portal.example/device")
{
    return R"({"device_code":"d","user_code":"AB-CD","verification_uri":")" + plain + R"(","verification_uri_complete":")" +
           complete + R"(","expires_in":)" + QByteArray::number(expiresIn) + R"(,"interval":)" + QByteArray::number(interval) + "}";
}

// A refused poll is an HTTP 400 whose body names the reason; the flow decides by that name whether
// to go on, slow down or stop.
Response pollAnswer(const QByteArray &error) { return json(400, R"({"error":")" + error + R"("})"); }

// Adds the questions the tests ask again and again. The two callback helpers dereference the
// pending connect URL, so a test has to wait until it has a value, and has to read the port before
// anything clears it.
struct SignInFlows : CreditsAccountTest {
    // Call it after a start: before one the store is not signing in and the wait is over at once.
    bool flowEnded() { return waitUntil([&] { return !store->isSigningIn(); }); }
    qsizetype polls() const { return gateway.requestsFor(u"/v1/device/token"_s).size(); }
    quint16 callbackPort() const
    {
        // The redirect address is itself a URL inside the query. Without a port QUrl gives -1,
        // which becomes 65535 here.
        return quint16(QUrl(QUrlQuery(*store->pendingConnectURL()).queryItemValue(u"redirect_uri"_s)).port());
    }
    QByteArray callbackState() const
    {
        // The callback has to carry this value back, as a real browser would by following the
        // redirect.
        return QUrlQuery(*store->pendingConnectURL()).queryItemValue(u"state"_s).toUtf8();
    }
};

} // namespace

TEST_F(SignInFlows, DeviceCodeExpiresAfterAMinuteOfPolls)
{
    // Both times lie below the floors: 30 seconds count as 60 and a 1-second interval as 3. That
    // leaves 60 / 3 = 20 pauses, each followed by one poll.
    gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart(30, 1)));
    gateway.route("POST", u"/v1/device/token"_s, pollAnswer("authorization_pending"));
    // Connected before the start, or the first of the two changes could be missed.
    QSignalSpy pending(store.get(), &Store::pendingDeviceSignInChanged);
    store->startDeviceSignIn();
    EXPECT_TRUE(store->isSigningIn());
    ASSERT_TRUE(flowEnded());

    EXPECT_EQ(store->lastError(), u"Device approval code expired."_s);
    EXPECT_EQ(store->pendingDeviceSignIn(), std::nullopt);
    EXPECT_EQ(pending.size(), 2);    // shown, then cleared
    EXPECT_EQ(opened, QList{QUrl(u"https://portal.example/device?c=AB-CD"_s)});
    EXPECT_EQ(time->pauses, QList<std::chrono::milliseconds>(20, 3s));
    EXPECT_EQ(polls(), 20);
    EXPECT_EQ(gateway.requestsFor(u"/v1/device/token"_s).first().body, R"({"device_code":"d"})");
    EXPECT_EQ(QJsonDocument::fromJson(gateway.requestsFor(u"/v1/device/code"_s).first().body)["client"].toString(),
              store->currentAppName() + u" Linux"_s);
    EXPECT_FALSE(store->isSignedIn());
}

TEST_F(SignInFlows, DeviceCodeAnswers)
{
    // Each row holds the answers to successive polls, the interval the gateway asks for, the error
    // published at the end and the pause before each poll. An answer of slow_down adds 3 seconds
    // up to 20: from 5 the pauses are 8, 11, 14, 17, 20 and then 20 again, not 23. The ceiling
    // holds even when the gateway began higher, so 30 is followed by 20.
    const struct {
        QList<Response> answers;
        qint64 interval;
        std::optional<QString> error;
        QList<std::chrono::milliseconds> pauses;
    } cases[] = {
        {{pollAnswer("access_denied")}, 1, u"Device connection was denied."_s, {3s}},
        {{pollAnswer("expired_token")}, 1, u"Device approval code expired."_s, {3s}},
        {{json(418, "teapot")}, 1, u"HTTP 418: teapot"_s, {3s}},
        {{pollAnswer("slow_down"), pollAnswer("slow_down"), pollAnswer("slow_down"), pollAnswer("slow_down"),
          pollAnswer("slow_down"), pollAnswer("slow_down"), pollAnswer("access_denied")},
         5,
         u"Device connection was denied."_s,
         {5s, 8s, 11s, 14s, 17s, 20s, 20s}},
        {{pollAnswer("slow_down"), pollAnswer("access_denied")}, 30, u"Device connection was denied."_s, {30s, 20s}},
    };
    for (const auto &[answers, interval, error, pauses] : cases) {
        // A server for each case keeps its answers and requests apart from the others. The address
        // is set before the start, and the flow must have ended before the server goes out of
        // scope.
        LocalHttpServer server;
        environment.set("TAVENMOOR_API_URL", server.baseUrl().toUtf8());
        server.route("POST", u"/v1/device/code"_s, json(200, deviceStart(3600, interval)));
        // Answers are served in order, one a poll, and the last of each row ends the flow.
        server.route("POST", u"/v1/device/token"_s, answers);
        // The record belongs to the fixture and would otherwise still hold the previous case's
        // pauses.
        time->pauses.clear();
        store->startDeviceSignIn();
        ASSERT_TRUE(flowEnded());
        EXPECT_EQ(store->lastError(), error) << interval;
        EXPECT_EQ(time->pauses, pauses) << interval;
        EXPECT_EQ(store->pendingDeviceSignIn(), std::nullopt);
        EXPECT_FALSE(store->isSignedIn());
    }
}

TEST_F(SignInFlows, AnApprovedDeviceSignsInAfterClearingTheCode)
{
    gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart(600, 5)));
    gateway.route("POST", u"/v1/device/token"_s, {pollAnswer("authorization_pending"), json(200, R"({"access_token":"granted"})")});
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"email":"a@b.c","available_micros":9000000})"));
    // Stays empty if the code is never cleared, so the comparison below then fails.
    std::optional<QStringList> targetsWhenCleared;
    bool signedInWhenDone = false;
    // Notes which requests had gone out at the moment the code disappeared. The signal also fires
    // when the code is first shown, hence the test for an empty value.
    QObject::connect(store.get(), &Store::pendingDeviceSignInChanged, store.get(), [&] {
        if (!store->pendingDeviceSignIn())
            targetsWhenCleared = gateway.targets();
    });
    // Looks at the state from inside the signal, as a listener would: whoever hears that signing
    // in is over must already find the account signed in.
    QObject::connect(store.get(), &Store::isSigningInChanged, store.get(), [&](bool signingIn) {
        if (!signingIn)
            signedInWhenDone = store->isSignedIn();
    });
    store->startDeviceSignIn();
    ASSERT_TRUE(flowEnded());
    // The profile request is absent from the list, so the code was taken off the screen as soon as
    // the token came, before the profile was fetched.
    EXPECT_EQ(targetsWhenCleared, QStringList({u"/v1/device/code"_s, u"/v1/device/token"_s, u"/v1/device/token"_s}));
    EXPECT_TRUE(signedInWhenDone);
    EXPECT_EQ(store->profile()->email, u"a@b.c"_s);
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(manager->savedToken(), u"granted"_s);
}

TEST_F(SignInFlows, TheApprovalPageThatOpens)
{
    // The complete link is preferred and the plain one serves when it is empty. A complete link
    // that is not a web page opens nothing, and the plain link does not step in for it, as the
    // last row shows.
    const struct {
        QByteArray complete;
        QByteArray plain;
        QList<QUrl> opened;
    } cases[] = {
        {"", "https://portal.example/device", {QUrl(u"https://portal.example/device"_s)}},
        {"", "", {}},
        {"file:///etc/passwd", "", {}},    // only web pages are opened
        {"javascript:alert(1)", "https://portal.example/device", {}},
    };
    gateway.route("POST", u"/v1/device/token"_s, pollAnswer("access_denied"));
    for (const auto &[complete, plain, pages] : cases) {
        gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart(60, 3, complete, plain)));
        opened.clear();
        // The gateway keeps its requests over all cases, so only the difference counts.
        const qsizetype before = polls();
        store->startDeviceSignIn();
        ASSERT_TRUE(flowEnded());
        // Gives a page opened late the chance to show up before the list is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, pages) << complete.constData() << " " << plain.constData();
        EXPECT_EQ(polls(), before + 1);    // the flow went on
    }
}

TEST_F(SignInFlows, TheGatewaysTimesAreBounded)
{
    // Negative times are raised to the floors, giving 60 / 3 = 20 polls. Huge ones are cut to an
    // hour each, so a single pause of 3600 seconds uses up the whole lifetime. The value 2^62
    // would also overflow 64 bits if it were turned into milliseconds before being cut.
    const struct {
        qint64 expiresIn;
        qint64 interval;
        qsizetype polls;
        std::chrono::milliseconds pause;
    } cases[] = {
        {-5, -5, 20, 3s},                           // a minute of 3-second waits
        {qint64(1) << 62, qint64(1) << 62, 1, 3600s},    // at most an hour
    };
    gateway.route("POST", u"/v1/device/token"_s, pollAnswer("authorization_pending"));
    for (const auto &[expiresIn, interval, count, pause] : cases) {
        gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart(expiresIn, interval)));
        time->pauses.clear();
        const qsizetype before = polls();
        store->startDeviceSignIn();
        ASSERT_TRUE(flowEnded());
        EXPECT_EQ(polls() - before, count) << expiresIn;
        EXPECT_EQ(time->pauses, QList<std::chrono::milliseconds>(count, pause)) << expiresIn;
        EXPECT_EQ(store->lastError(), u"Device approval code expired."_s);
    }
}

TEST_F(SignInFlows, CancellingWhileTheDeviceFlowSleepsIsAtOnceAndFinal)
{
    gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart(600, 5)));
    // A poll sent in spite of the cancel would be answered with a denial and so leave an error
    // behind.
    gateway.route("POST", u"/v1/device/token"_s, pollAnswer("access_denied"));
    // Keeps the flow inside its first pause until release, so the cancel is sure to meet it
    // asleep.
    time->holdPauses = true;
    store->startDeviceSignIn();
    ASSERT_TRUE(waitUntil([&] { return time->isPaused(); }));
    EXPECT_TRUE(store->pendingDeviceSignIn());

    // The checks that follow run without spinning the event loop, so the state has to be reset
    // within this call.
    store->cancelPendingSignIn();
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_EQ(store->pendingDeviceSignIn(), std::nullopt);
    // Wakes the cancelled flow; the passes of the event loop let it run on if it still could.
    time->release();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The request for the code was the first, so a second one would be a poll after the cancel.
    EXPECT_FALSE(gateway.waitForRequests(2, 500));
    EXPECT_EQ(polls(), 0);
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_FALSE(store->isSigningIn());
}

TEST_F(SignInFlows, TheBrowserFlowSignsInThroughTheLoopbackCallback)
{
    gateway.route("POST", u"/v1/connect/token"_s, json(200, R"({"access_token":"tok"})"));
    gateway.route("GET", u"/v1/me"_s, json(200, R"({"email":"a@b.c","available_micros":9000000,"portal_url":"https://portal.example"})"));
    store->startOneClickSignIn();
    EXPECT_TRUE(store->isSigningIn());
    // The address is not there when the start returns; the event loop has to run first.
    ASSERT_TRUE(waitUntil([&] { return store->pendingConnectURL().has_value(); }));
    EXPECT_TRUE(store->pendingConnectURL()->toString().startsWith(u"https://tavenmoor.com/baglan?redirect_uri="_s));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList{*store->pendingConnectURL()});

    // Plays the browser's part: the code and the state arrive at the loopback port, the visitor
    // gets a page, and the flow trades the code for a token.
    const QByteArray page = browse(callbackPort(), "/cb?code=abc&state=" + callbackState());
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK"));
    ASSERT_TRUE(flowEnded());
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->pendingConnectURL(), std::nullopt);
    EXPECT_EQ(store->lastError(), std::nullopt);

    // Signed in, the next sign-in goes to the profile's portal; a refusal is published.
    store->startOneClickSignIn();
    ASSERT_TRUE(waitUntil([&] { return store->pendingConnectURL().has_value(); }));
    EXPECT_TRUE(store->pendingConnectURL()->toString().startsWith(u"https://portal.example/baglan?"_s));
    // The published error is the decoded description, not the code access_denied. The refusal
    // leaves the earlier sign-in as it was.
    browse(callbackPort(), "/cb?error=access_denied&error_description=Not%20now&state=" + callbackState());
    ASSERT_TRUE(flowEnded());
    EXPECT_EQ(store->lastError(), u"Not now"_s);
    EXPECT_TRUE(store->isSignedIn());
}

TEST_F(SignInFlows, AReplacedFlowLeavesTheNewOneAlone)
{
    gateway.route("POST", u"/v1/device/code"_s, json(200, deviceStart(600, 5)));
    gateway.route("POST", u"/v1/device/token"_s, pollAnswer("authorization_pending"));
    time->holdPauses = true;
    store->startOneClickSignIn();
    ASSERT_TRUE(waitUntil([&] { return store->pendingConnectURL().has_value(); }));
    // Replacing the flow clears the address, so the port has to be read now.
    const quint16 port = callbackPort();

    // The device flow replaces the browser flow, whose end comes later and must not touch it.
    store->startDeviceSignIn();
    EXPECT_EQ(store->pendingConnectURL(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return time->isPaused(); }));
    // A refused connection tells that the old flow has let go of its port. The event passes after
    // it let the rest of its ending run, which is when it could disturb the new flow.
    ASSERT_TRUE(waitUntil([&] { return refusesConnections(port); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->isSigningIn());
    EXPECT_TRUE(store->pendingDeviceSignIn());
    EXPECT_EQ(store->lastError(), std::nullopt);

    // Cancel still reaches the running flow.
    store->cancelPendingSignIn();
    time->release();
    QCoreApplication::processEvents();
    // The browser flow sends the gateway nothing before its callback, so the device code request
    // is the only one expected.
    EXPECT_FALSE(gateway.waitForRequests(2, 500));
    EXPECT_EQ(polls(), 0);
    EXPECT_FALSE(store->isSigningIn());
}

TEST_F(SignInFlows, CancellingTheBrowserFlowPublishesNothingAndClosesThePort)
{
    store->startOneClickSignIn();
    ASSERT_TRUE(waitUntil([&] { return store->pendingConnectURL().has_value(); }));
    const quint16 port = callbackPort();
    store->cancelPendingSignIn();
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_EQ(store->pendingConnectURL(), std::nullopt);
    // The port may close a little after the cancel returns, unlike the published state, which is
    // checked at once.
    EXPECT_TRUE(waitUntil([&] { return refusesConnections(port); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(store->lastError(), std::nullopt);
    // Without a callback there is no code to trade, so the gateway hears nothing of this flow.
    EXPECT_TRUE(gateway.requests().isEmpty());
}

} // namespace CreditsTesting
