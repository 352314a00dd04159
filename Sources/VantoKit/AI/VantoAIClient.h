#pragma once

#include "VantoKit/AI/VantoAIClientError.h"
#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

class VantoCreditsAccountManager;

// The kit's provider-neutral chat-completion client: one system and one user prompt to a
// local Ollama server, an OpenAI-compatible endpoint or the credits gateway.
//
// A plain value, usable from any thread. `complete` blocks its caller until the reply, its
// time-out or `stop`: run it on a worker. It fails with VantoAIClientError, or VantoHTTPError
// when no answer came (cancellation included).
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

    // Any error reply as the client's error; an httpError message is cut to 300 characters.
    static VantoAIClientError parseHTTPError(int statusCode, const QByteArray &data);
    // The body's "tavenmoor_billing" figures first, then the response's balance headers.
    static BillingBalance extractBillingBalance(const VantoHTTPResponse *http, const QJsonObject *jsonObject);

private:
    VantoHTTPRequest buildRequest(const QString &systemPrompt, const QString &userPrompt, const VantoAIConfig &config,
                                  const std::optional<QString> &apiKey, bool stream) const;
    void notifyBillingUpdate(const BillingBalance &balance) const;

    VantoCreditsAccountManager *m_accountManager;
    BillingUpdate m_onBillingUpdate;
};
