#pragma once

#include "VantoKit/AI/VantoAIClientError.h"
#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/AI/VantoAIStream.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class VantoCreditsAccountManager;

// The kit's provider-neutral chat-completion client: one system and one user prompt to a
// local Ollama server, an OpenAI-compatible endpoint or the credits gateway.
//
// A plain value, usable from any thread; the account manager must outlive it and its streams.
// `complete` blocks its caller until the reply, its time-out or `stop`: run it on a worker. It
// fails with VantoAIClientError, or VantoHTTPError when no answer came (cancellation included).
class VantoAIClient {
public:
    // Balance figures of a credits reply; each finite when present.
    struct BillingBalance {
        std::optional<double> availableUSD;
        std::optional<double> creditsAvailable;

        bool isEmpty() const { return !availableUSD && !creditsAvailable; }
        friend bool operator==(const BillingBalance &, const BillingBalance &) = default;
    };
    // Called on the requesting thread with (available US dollars, available credits).
    using BillingUpdate = std::function<void(std::optional<double>, std::optional<double>)>;

    VantoAIClient(VantoCreditsAccountManager &accountManager, BillingUpdate onBillingUpdate);

    // The reply's text, trimmed. For the credits gateway the balance is reported first, even
    // when the reply holds no text.
    QString complete(const QString &systemPrompt, const QString &userPrompt, const VantoAIConfig &config,
                     const std::optional<QString> &apiKey, std::stop_token stop = {}) const;

    // Returns at once; the request is already on its way. The stream's pieces come unchanged
    // as their lines arrive; it ends with the same errors `complete` throws (an error reply
    // read up to its first 8,192 bytes), or with VantoHTTPError for a transfer that failed or
    // a line over 1 MiB. The credits balance is reported before a normal end.
    std::unique_ptr<VantoAIStream> completeStreaming(const QString &systemPrompt, const QString &userPrompt,
                                                     const VantoAIConfig &config,
                                                     const std::optional<QString> &apiKey) const;

    // Time limits and size cap of a reply that is not streamed, the agent's too.
    static VantoHTTPClient::Limits plainLimits();

    // Any error reply as the client's error; an httpError message is cut to 300 characters.
    static VantoAIClientError parseHTTPError(int statusCode, const QByteArray &data);
    // The body's "tavenmoor_billing" figures first, then the response's balance headers.
    static BillingBalance extractBillingBalance(const VantoHTTPResponse *http, const QJsonObject *jsonObject);

private:
    VantoHTTPRequest buildRequest(const QString &systemPrompt, const QString &userPrompt, const VantoAIConfig &config,
                                  const std::optional<QString> &apiKey, bool stream) const;
    void stream(VantoAIStream::Feed &feed, const QString &systemPrompt, const QString &userPrompt,
                const VantoAIConfig &config, const std::optional<QString> &apiKey) const;
    void notifyBillingUpdate(const BillingBalance &balance) const;

    VantoCreditsAccountManager *m_accountManager;
    BillingUpdate m_onBillingUpdate;
};
