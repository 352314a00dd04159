/*
 * Drives BrovikBridge against a local HTTP server and a token file in a temporary home, so the
 * checks look at the requests that really arrive. An API call reads the token file first and stops
 * with a 401 of its own if the file is not acceptable; the health check needs no token. The web
 * lookup and the external link are sequences of such requests: open, perhaps snapshot, then
 * release. After a lookup the release runs on the global thread pool, so tests must wait for that
 * pool before they count requests.
 */
#include "Platform/Files/PrivateFile.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Support/CreditsTesting.h"
#include "Support/LocalHttpServer.h"
#include "Support/TempHome.h"
#include "Support/Unprivileged.h"
#include "VantoKit/AI/BrovikBridge.h"
#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Response = LocalHttpServer::Response;

namespace {

// Sixteen characters is the shortest length accepted; the case table below shows that fifteen are
// refused.
const QString tokenText = u"0123456789abcdef"_s;
const QString noToken = u"Brovik API token not found (~/.brovik/token)."_s;

using CreditsTesting::json;

// The member order matters: the server must be listening before the bridge is given its port, and
// the home comes first so that it outlives both.
struct BrovikBridgeTest : ::testing::Test {
    TempHome home;
    LocalHttpServer server;
    BrovikBridge bridge{server.port()};

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(bridge.baseDirectory()));
        // The blanks and the newline around the token make every call in these tests depend on the
        // trimming.
        writeToken(u"  "_s + tokenText + u" \n"_s);
    }
    void TearDown() override
    {
        // Background releases finish before the server goes.
        QThreadPool::globalInstance()->waitForDone();
    }

    // The write has to leave a private file, because readToken refuses one that the group may read
    // or others may write.
    void writeToken(const QString &text) const
    {
        ASSERT_TRUE(Platform::writePrivateFileAtomically(bridge.tokenFilePath(), text.toUtf8()));
    }
    // The bridge's own error, or its code -1 when the call succeeded.
    std::pair<int, QString> failure(const std::function<void()> &work) const
    {
        // Only the bridge's own error type is turned into a pair. Any other exception passes
        // through and fails the test, so it cannot be mistaken for a status code.
        try {
            work();
        } catch (const BrovikBridgeError &error) {
            return {error.code(), error.message()};
        }
        return {-1, {}};
    }
    QJsonObject bodyOf(const LocalHttpServer::Request &request) const { return Json::parse(request.body).toObject(); }
};

} // namespace

TEST_F(BrovikBridgeTest, DefaultsAndPaths)
{
    EXPECT_EQ(bridge.baseDirectory(), home.path() + u"/.brovik"_s);
    EXPECT_EQ(bridge.tokenFilePath(), home.path() + u"/.brovik/token"_s);
    // A second argument replaces the whole base directory; only the file name "token" is appended
    // to it.
    EXPECT_EQ(BrovikBridge(1, u"/x/y"_s).tokenFilePath(), u"/x/y/token"_s);
    EXPECT_EQ(BrovikBridge().port(), 47891);
}

TEST_F(BrovikBridgeTest, CallSendsTheTokenAndTheBodyUnlessTheMethodIsGET)
{
    server.route(u"/api/x"_s, json(200, R"({"v":1})"));
    // The path lacks its leading slash and still arrives as /api/x. The object passed along with
    // GET is not sent.
    EXPECT_EQ(bridge.call(u"api/x"_s, u"GET"_s, QJsonObject{{u"a"_s, 1}}, 5), (QJsonObject{{u"v"_s, 1}}));
    // The method is compared exactly and sent as written: "get" is not "GET", so this request
    // keeps its body.
    EXPECT_EQ(bridge.call(u"/api/x"_s, u"get"_s, QJsonObject{{u"a"_s, 1}}, 5), (QJsonObject{{u"v"_s, 1}}));
    server.route(u"/api/y"_s, json(200, "not json"));
    // A successful status with a body that is not JSON gives an empty object, not an error.
    EXPECT_EQ(bridge.call(u"/api/y"_s, u"POST"_s, std::nullopt, 5), QJsonObject());

    const QList<LocalHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/x");
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer " + tokenText.toUtf8());
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[1].method, "get");
    EXPECT_EQ(bodyOf(requests[1]), (QJsonObject{{u"a"_s, 1}}));
    EXPECT_TRUE(requests[2].body.isEmpty());
}

TEST_F(BrovikBridgeTest, OnlyAPrivateFileOfThisUserHoldsAToken)
{
    const QString path = bridge.tokenFilePath();
    // Each case puts something at the token path; usable says whether readToken may return it.
    struct Case {
        const char *what;
        std::function<void()> prepare;
        bool usable;
    };
    // Each refused row has one thing wrong with it. The text that is not UTF-8, for example, is 17
    // bytes long, so its length cannot be the reason.
    const QList<Case> cases{
        {"16 characters in blanks", [&] { writeToken(u"\t"_s + tokenText + u"  \r\n"_s); }, true},
        {"15 characters", [&] { writeToken(tokenText.left(15) + u"\n"_s); }, false},
        {"empty", [&] { writeToken({}); }, false},
        {"not UTF-8", [&] { Platform::writePrivateFileAtomically(path, "0123456789abcdef\xff"); }, false},
        {"missing", [&] { QFile::remove(path); }, false},
        {"group may read", [&] { writeToken(tokenText); QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup); }, false},
        {"others may write", [&] { writeToken(tokenText); QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther); }, false},
        {"a link to a private file", [&] {
             // The link's target is private and holds a good token, so the refusal can only come
             // from the path being a link.
             QFile::remove(path);
             ASSERT_TRUE(Platform::writePrivateFileAtomically(home.filePath(u"real"_s), tokenText.toUtf8()));
             ASSERT_TRUE(QFile::link(home.filePath(u"real"_s), path));
         }, false},
        {"a folder", [&] { QFile::remove(path); QDir().mkpath(path); }, false},
    };
    for (const Case &c : cases) {
        // The previous case may have left a folder, a file or a link, and no single call removes
        // all of them.
        QDir(path).removeRecursively();
        QFile::remove(path);
        c.prepare();
        EXPECT_EQ(bridge.readToken().has_value(), c.usable) << c.what;
        if (!c.usable) {
            // The call must fail with the same 401 for every kind of unusable token, before
            // anything is sent; the empty request list at the end confirms that.
            EXPECT_EQ(failure([&] { bridge.call(u"/api/x"_s, u"POST"_s, QJsonObject(), 5); }),
                      std::pair(401, noToken)) << c.what;
        }
    }
    QDir(path).removeRecursively();
    writeToken(tokenText);
    EXPECT_EQ(bridge.readToken(), tokenText);
    // Giving a file away takes root. Root could still read the contents, so the empty result here
    // comes from the owner check and not from a failed read.
    if (Platform::currentUserID() == 0) {
        Unprivileged::handOver(path);
        EXPECT_FALSE(bridge.readToken()) << "a file of another user";
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BrovikBridgeTest, ErrorReplies)
{
    // The message is taken from "error" only if that is a string. An empty body, or an object
    // under "error" as in the 503 reply, falls back to "HTTP" and the status.
    server.route(u"/a"_s, json(404, R"({"error":"nope"})"));
    server.route(u"/b"_s, json(500, ""));
    server.route(u"/c"_s, json(503, R"({"error":{"message":"x"}})"));
    EXPECT_EQ(failure([&] { bridge.call(u"a"_s, u"POST"_s, QJsonObject(), 5); }), std::pair(404, u"nope"_s));
    EXPECT_EQ(failure([&] { bridge.call(u"b"_s, u"POST"_s, QJsonObject(), 5); }), std::pair(500, u"HTTP 500"_s));
    EXPECT_EQ(failure([&] { bridge.call(u"c"_s, u"POST"_s, QJsonObject(), 5); }), std::pair(503, u"HTTP 503"_s));
    EXPECT_EQ(failure([&] { bridge.call(u"a b"_s, u"POST"_s, QJsonObject(), 5); }),
              std::pair(400, u"Invalid Brovik endpoint path."_s));
    EXPECT_EQ(BrovikBridgeError(404, u"nope"_s).domain(), u"BrovikBridge"_s);

    // Nothing listening: the network layer's own error.
    auto gone = std::make_unique<LocalHttpServer>();
    // Resetting the server frees a port that was just in use, so nobody answers there. The bridge
    // shares the base directory, so its token is readable and the failure comes from the
    // connection, not from a 401.
    const BrovikBridge nowhere(gone->port(), bridge.baseDirectory());
    gone.reset();
    EXPECT_THROW(nowhere.call(u"a"_s, u"POST"_s, QJsonObject(), 5), VantoHTTPError);
}

TEST_F(BrovikBridgeTest, Health)
{
    struct Case {
        Response answer;
        bool running;
        std::optional<QString> version;
    };
    // Running takes exactly status 200 and a boolean true in "ok": the string "true" and a 201
    // reply both count as not running. The version is optional, and a number there is ignored
    // without affecting running. A dropped connection is reported as not running, not thrown.
    const QList<Case> cases{
        {json(200, R"({"ok":true,"version":"2.1"})"), true, u"2.1"_s},
        {json(200, R"({"ok":true,"version":3})"), true, std::nullopt},
        {json(200, R"({"ok":"true"})"), false, std::nullopt},
        {json(200, R"({"ok":false})"), false, std::nullopt},
        {json(200, "[true]"), false, std::nullopt},
        {json(204, ""), false, std::nullopt},
        {json(201, R"({"ok":true})"), false, std::nullopt},
        {{.closeWithoutReply = true}, false, std::nullopt},
    };
    // Without a token file an ordinary call would fail with 401, so the rows that report running
    // prove that the health check does not depend on it.
    QFile::remove(bridge.tokenFilePath());
    for (const Case &c : cases) {
        server.route("GET", u"/api/health"_s, c.answer);
        const BrovikBridge::Health health = bridge.checkHealth();
        EXPECT_EQ(health.running, c.running) << c.answer.body.constData();
        EXPECT_EQ(health.version, c.version) << c.answer.body.constData();
    }
    EXPECT_FALSE(server.requests().first().headers.contains("authorization"));
}

TEST_F(BrovikBridgeTest, LookupReturnsTheSnapshotTextAndReleasesTheAgent)
{
    server.route("POST", u"/api/agent/open"_s, json(200, R"({"snapshot":{"compactText":" PAGE \n"}})"));
    server.route("POST", u"/api/agent/release"_s, json(200, "{}"));
    // The text comes back with its blanks and newline, untrimmed.
    EXPECT_EQ(bridge.ephemeralWebLookup(u"https://ex.test/a"_s, u"ag1"_s), u" PAGE \n"_s);
    // The release is sent in the background and may arrive after the lookup has returned.
    ASSERT_TRUE(server.waitForRequests(2));
    const QList<LocalHttpServer::Request> requests = server.requests();
    EXPECT_EQ(bodyOf(requests[0]), Json::parse(R"({"agentId":"ag1","url":"https://ex.test/a","ephemeral":true,
        "snapshot":true,"tokenMode":"max","focus":false,"aiClient":"parvel"})"));
    EXPECT_EQ(requests[1].target, "/api/agent/release");
    EXPECT_EQ(bodyOf(requests[1]), Json::parse(R"({"agentId":"ag1","deleteProfile":true})"));
    // Once the pool is idle nothing more can follow, so a count of two also shows that no separate
    // snapshot was requested when the open reply already had text.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(BrovikBridgeTest, LookupFallsBackToTheSnapshotRequest)
{
    struct Case {
        Response snapshot;
        std::optional<QString> text;    // none: the lookup fails with the snapshot's status
    };
    // The order of preference is compactText, then text, then a fixed sentence naming the address.
    // With "" and "T" the result is "T"; a 200 reply that is not JSON reads as an empty object and
    // ends at the sentence.
    const QList<Case> cases{
        {json(200, R"({"compactText":"C","text":"T"})"), u"C"_s},
        {json(200, R"({"compactText":"","text":"T"})"), u"T"_s},
        {json(200, R"({"compactText":"","text":""})"), u"Loaded https://ex.test/a via Brovik."_s},
        {json(200, "oops"), u"Loaded https://ex.test/a via Brovik."_s},
        {json(500, ""), std::nullopt},
    };
    // The empty text in the open reply is what forces the separate snapshot request.
    server.route("POST", u"/api/agent/open"_s, json(200, R"({"snapshot":{"compactText":""}})"));
    for (const Case &c : cases) {
        server.route("POST", u"/api/agent/snapshot"_s, c.snapshot);
        // The server's log grows across the rows, so each row looks only at what was added after
        // this point.
        const qsizetype before = server.requests().size();
        if (c.text)
            EXPECT_EQ(bridge.ephemeralWebLookup(u"https://ex.test/a"_s, u"ag2"_s), *c.text);
        else
            EXPECT_EQ(failure([&] { bridge.ephemeralWebLookup(u"https://ex.test/a"_s, u"ag2"_s); }),
                      std::pair(500, u"HTTP 500"_s));
        QThreadPool::globalInstance()->waitForDone();
        const QStringList targets = server.targets().mid(before);
        // The release comes last in every row, including the one where the snapshot fails with
        // 500: an agent that was opened is released even if the lookup throws.
        EXPECT_EQ(targets, (QStringList{u"/api/agent/open"_s, u"/api/agent/snapshot"_s, u"/api/agent/release"_s}))
            << c.snapshot.body.constData();
        EXPECT_EQ(bodyOf(server.requests().at(before + 1)), Json::parse(R"({"agentId":"ag2","format":"compact"})"));
    }

    // An open that fails releases nothing.
    server.route("POST", u"/api/agent/open"_s, json(404, R"({"error":"nope"})"));
    // Only the open request may be added. Waiting for the pool first makes sure that a late
    // release would be counted.
    const qsizetype before = server.requests().size();
    EXPECT_EQ(failure([&] { bridge.ephemeralWebLookup(u"https://ex.test/a"_s, u"ag3"_s); }), std::pair(404, u"nope"_s));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(server.requests().size(), before + 1);
}

TEST_F(BrovikBridgeTest, OpenExternalLink)
{
    server.route("GET", u"/api/health"_s, json(204, ""));
    // A health reply of 204 means not running, so the open request is not even tried.
    EXPECT_FALSE(bridge.openExternalLink(u"https://ex.test/b"_s, u"ag4"_s, true));
    EXPECT_EQ(server.targets(), QStringList{u"/api/health"_s});

    server.route("GET", u"/api/health"_s, json(200, R"({"ok":true})"));
    server.route("POST", u"/api/agent/open"_s, json(200, "{}"));
    // The release fails on purpose: once the page is open, the result stays true.
    server.route("POST", u"/api/agent/release"_s, json(500, ""));
    EXPECT_TRUE(bridge.openExternalLink(u"https://ex.test/b"_s, u"ag4"_s, true));
    const QList<LocalHttpServer::Request> requests = server.requests();
    // One health check from the first attempt, then health, open and release. There is no wait
    // before the count, because here the release is finished before the method returns.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(bodyOf(requests[2]), Json::parse(R"({"agentId":"ag4","url":"https://ex.test/b","focus":true,"aiClient":"parvel"})"));
    EXPECT_EQ(requests[3].target, "/api/agent/release");
    // Unlike the release after a lookup, this one does not ask for the profile to be deleted.
    EXPECT_EQ(bodyOf(requests[3]), Json::parse(R"({"agentId":"ag4"})"));

    // Running, but the open fails (here: no token): false, and no release.
    QFile::remove(bridge.tokenFilePath());
    EXPECT_FALSE(bridge.openExternalLink(u"https://ex.test/b"_s, u"ag5"_s, false));
    // The fifth request is the health check, which works without a token; the open stopped before
    // it was sent.
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(BrovikBridgeTest, TheTokenGoesOnlyToAListenerOfThisUser)
{
    if (Platform::currentUserID() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Seen from "nobody", the test's server on that port belongs to someone else.
    Unprivileged::handOver(home.path());
    // The callback's result is the status: 2 means the token was unreadable, 3 another bridge
    // error, 4 another exception, 5 that the call went through. The home was handed over first so
    // that the token file passes its own checks, which leaves the owner of the listening port as
    // the reason for the refusal.
    const int status = Unprivileged::run([&] {
        if (!bridge.readToken())
            return 2;
        try {
            bridge.call(u"/api/x"_s, u"POST"_s, QJsonObject(), 5);
        } catch (const BrovikBridgeError &error) {
            // The refusal looks the same as a missing token, in code and message.
            return error.code() == 401 && error.message() == noToken ? 0 : 3;
        } catch (...) {
            return 4;
        }
        return 5;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}
