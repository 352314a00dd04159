/*
 * Gives the client tests a fixture that sends real HTTP requests to a local server and records the
 * balances reported back. SetUp points the credits address at that server before the account
 * manager is created, and clients borrow that manager.
 */
#pragma once

#include "Platform/Formats/Json.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/AI/VantoAIClient.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using Error = VantoAIClientError;
using Response = LocalHttpServer::Response;
using Provider = VantoAIProvider;

// GoogleTest finds this overload through the argument's type and prints the message when a
// comparison fails.
inline void PrintTo(const VantoAIClientError &error, std::ostream *out) { *out << error.what(); }

// The client against the test server, which also stands in for the credits gateway.
namespace {

using CreditsTesting::json;

struct AIClient : ::testing::Test {
    LanguageEnvironment environment{"en"};
    LocalHttpServer server;
    // Held by pointer so that it is constructed after SetUp has set the environment, not together
    // with the fixture.
    std::unique_ptr<VantoCreditsAccountManager> manager;
    QList<VantoAIClient::BillingBalance> reports;

    void SetUp() override
    {
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        environment.set("TAVENMOOR_API_URL", server.baseUrl().toUtf8());
        manager = std::make_unique<VantoCreditsAccountManager>();
    }

    // The callback captures the fixture, so a client must not outlive it.
    VantoAIClient client()
    {
        return VantoAIClient(*manager, [this](std::optional<double> usd, std::optional<double> credits) {
            reports.append({usd, credits});
        });
    }
    VantoAIConfig config(Provider provider, const QString &path = u"/v1/chat/completions"_s)
    {
        return VantoAIConfig::make(provider, server.url(path));
    }
    // Nothing returned means that complete() did not throw.
    std::optional<Error> failure(const VantoAIConfig &config, const std::optional<QString> &key)
    {
        try {
            client().complete(u"S"_s, u"U"_s, config, key);
        } catch (const Error &error) {
            return error;
        }
        return std::nullopt;
    }
    LocalHttpServer::Request onlyRequest() const
    {
        const QList<LocalHttpServer::Request> requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        // value(0) gives an empty request if none arrived, since EXPECT_EQ does not stop the
        // function.
        return requests.value(0);
    }
};

} // namespace
