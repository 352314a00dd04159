// Every caller that sends a secret, against a server that redirects it to a second one.
#include "Platform/Files/PrivateFile.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "Support/TempHome.h"
#include "VantoKit/AI/BrovikBridge.h"
#include "VantoKit/AI/VantoAIClient.h"
#include "VantoKit/AI/VantoAgentChatEngine.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Provider = VantoAIProvider;

namespace {

// The first server answers seven paths with a 302 to the same path on the second, and the second
// records what reaches it. A test then needs two findings: the call ended with
// redirectToOtherHost, and the second server got no request, or none with a secret where a
// redirect may be followed.
struct CredentialRedirect : ::testing::Test {
    TempHome home;
    LanguageEnvironment environment{"en"};
    LocalHttpServer origin;
    LocalHttpServer elsewhere;
    // Built in SetUp and not with the other members, so the account folder and gateway address are
    // already in the environment when its constructor runs.
    std::unique_ptr<VantoCreditsAccountManager> manager;

    void SetUp() override
    {
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        environment.set("TAVENMOOR_API_URL", origin.baseUrl().toUtf8());
        manager = std::make_unique<VantoCreditsAccountManager>();
        // This value holds the word token, and the other secrets of these tests hold the word
        // secret. expectNoSecretElsewhere searches bodies for just these two, so a secret added
        // here needs one of them.
        ASSERT_TRUE(manager->saveToken(u"gateway-token"_s));
        // Every path of the first server points at the same path on the second.
        for (const QString &path : {u"/v1/me"_s, u"/v1/connect/token"_s, u"/v1/device/token"_s,
                                    u"/v1/ai/chat/completions"_s, u"/v1/chat/completions"_s, u"/api/chat"_s,
                                    u"/api/agent/list"_s})
            origin.route(path, {.status = 302, .headers = {{"Location", elsewhere.url(path).toUtf8()}}});
    }

    // The kind of error the call ended with, if any.
    static std::optional<VantoHTTPError::Kind> errorOf(const std::function<void()> &call)
    {
        // An exception of another type is swallowed and gives nullopt, the same as a call that
        // succeeds. A comparison with a kind fails in both cases, while the Ollama call below
        // drops the result and may end either way.
        try {
            call();
        } catch (const VantoHTTPError &error) {
            return error.kind();
        } catch (...) {
        }
        return std::nullopt;
    }
    void expectNoSecretElsewhere() const
    {
        // An empty list passes, so a test must first check that a request did arrive. Header names
        // are looked up in lower case.
        for (const LocalHttpServer::Request &request : elsewhere.requests()) {
            EXPECT_FALSE(request.headers.contains("authorization")) << request.target.constData();
            EXPECT_FALSE(request.body.contains("secret") || request.body.contains("token")) << request.target.constData();
        }
    }
};

void drainToEnd(VantoAIStream &stream)
{
    // The chunks are dropped. Reading to the end matters because an error may come from a later
    // next() as well as from opening the stream, and errorOf has to see either one.
    while (stream.next()) {
    }
}

} // namespace

TEST_F(CredentialRedirect, TheCreditsAccountKeepsItsTokenAndCodesAtTheGateway)
{
    using Kind = VantoHTTPError::Kind;
    EXPECT_EQ(errorOf([&] { manager->fetchProfile(); }), Kind::redirectToOtherHost);
    EXPECT_EQ(errorOf([&] { manager->redeemConnectCode(u"secret-code"_s, u"secret-verifier"_s); }),
              Kind::redirectToOtherHost);
    EXPECT_EQ(errorOf([&] { manager->pollDeviceSignIn(u"secret-device"_s); }), Kind::redirectToOtherHost);
    // Three calls, three requests: each one did reach the gateway, and none was tried again after
    // the refused redirect.
    EXPECT_EQ(origin.requests().size(), 3);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(CredentialRedirect, EachAIProviderKeepsItsKey)
{
    using Kind = VantoHTTPError::Kind;
    const VantoAIClient client(*manager, [](auto, auto) {});
    const VantoAIConfig openAI = VantoAIConfig::make(Provider::openAI, origin.url(u"/v1/chat/completions"_s));
    const VantoAIConfig credits = VantoAIConfig::make(Provider::tavenmoorCredits, origin.url(u"/v1/ai/chat/completions"_s));
    const VantoAIConfig ollama = VantoAIConfig::make(Provider::ollamaLocal, origin.url(u"/api/chat"_s));
    // The credits provider runs twice: once with no key, where the account's saved token is the
    // secret at stake, and once with a key of its own.
    for (const auto &[config, key] : {std::pair{openAI, std::optional(u"sk-secret"_s)},
                                      std::pair{credits, std::optional<QString>()}, std::pair{credits, std::optional(u"own-secret"_s)}}) {
        SCOPED_TRACE(VantoAIProviders::rawValue(config.provider).toStdString());
        EXPECT_EQ(errorOf([&] { client.complete(u"S"_s, u"U"_s, config, key); }), Kind::redirectToOtherHost);
        EXPECT_EQ(errorOf([&] { drainToEnd(*client.completeStreaming(u"S"_s, u"U"_s, config, key)); }), Kind::redirectToOtherHost);
    }
    // This has to come before the Ollama call, which adds the one request counted below.
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // A local server gets no key at all, so its redirect may be followed.
    errorOf([&] { client.complete(u"S"_s, u"U"_s, ollama, u"sk-secret"_s); });
    ASSERT_EQ(elsewhere.requests().size(), 1);
    expectNoSecretElsewhere();
}

TEST_F(CredentialRedirect, TheAgentEngineKeepsItsKey)
{
    const VantoAgentChatEngine engine(*manager);
    const auto run = [&](const VantoAIConfig &config, const std::optional<QString> &key) {
        return errorOf([&] {
            // The callbacks are stubs: the first server only answers with a redirect, so no model
            // reply can ask for a tool.
            engine.runAgentLoop(u"S"_s, {}, u"Hi"_s, {}, config, key, 3, [](const auto &) {},
                                [](const auto &) { return VantoAgentToolResult{true, {}, false}; });
        });
    };
    EXPECT_EQ(run(VantoAIConfig::make(Provider::openAI, origin.url(u"/v1/chat/completions"_s)), u"sk-secret"_s),
              VantoHTTPError::Kind::redirectToOtherHost);
    EXPECT_EQ(run(VantoAIConfig::make(Provider::tavenmoorCredits, origin.url(u"/v1/ai/chat/completions"_s)), std::nullopt),
              VantoHTTPError::Kind::redirectToOtherHost);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(CredentialRedirect, TheAgentBrowserBridgeKeepsItsToken)
{
    const BrovikBridge bridge(origin.port());
    // The folder has to exist before the token file can be written in it, and the file has to be
    // there before the call, so that the bridge has a secret to send.
    ASSERT_TRUE(QDir().mkpath(bridge.baseDirectory()));
    ASSERT_TRUE(Platform::writePrivateFileAtomically(bridge.tokenFilePath(), "bridge-secret-token"));
    EXPECT_EQ(errorOf([&] { bridge.call(u"/api/agent/list"_s, u"GET"_s, std::nullopt, 5); }),
              VantoHTTPError::Kind::redirectToOtherHost);
    EXPECT_EQ(origin.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}
