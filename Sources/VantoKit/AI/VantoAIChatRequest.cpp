/*
 * Turns a configuration, an optional key and a finished JSON body into a POST ready to send. The
 * address is checked first, then the provider decides which key goes along, and only then are the
 * headers put together, so a bad setup throws before a request exists. A second function hands
 * billing figures to the shared account store on the main thread.
 */
#include "VantoKit/AI/VantoAIChatRequest.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/AI/VantoAIClientError.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Foundation/Async/VantoMainThread.h"
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

using namespace Qt::StringLiterals;

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https"_s || scheme == u"http"_s);
}

// The saved gateway token goes to the gateway only, and never in the clear over the network.
bool isGatewayAddress(const QUrl &url)
{
    const QUrl gateway(VantoCreditsAccountManager::resolvedGatewayURL(), QUrl::StrictMode);
    const auto defaultPort = [](const QUrl &u) { return u.scheme().toLower() == u"https"_s ? 443 : 80; };
    return gateway.isValid() && VantoServiceAddress::isSecureOrLocal(gateway) && url.scheme().toLower() == gateway.scheme().toLower() &&
           url.host().toLower() == gateway.host().toLower() &&
           url.port(defaultPort(url)) == gateway.port(defaultPort(gateway));
}

} // namespace

namespace VantoAIChatRequest {

VantoHTTPRequest build(const VantoAIConfig &config, const std::optional<QString> &apiKey,
                       VantoCreditsAccountManager &accountManager, const QJsonObject &body, bool stream)
{
    const QUrl url(config.endpointURL, QUrl::StrictMode);
    // Only web addresses: the network layer would read file: and data: addresses too.
    if (config.endpointURL.isEmpty() || !isWebAddress(url))
        throw VantoAIClientError::invalidEndpoint();

    std::optional<QString> key;
    // A key of blanks only becomes empty here and so counts as no key.
    const QString givenKey = apiKey.value_or(QString()).trimmed();
    switch (config.provider) {
    case VantoAIProvider::ollamaLocal:
        break;
    case VantoAIProvider::openAI:
        if (givenKey.isEmpty())
            throw VantoAIClientError::missingAPIKey();
        key = givenKey;
        break;
    case VantoAIProvider::tavenmoorCredits:
        // A key the caller gives goes to whatever endpoint is configured; the address test guards
        // only the saved token. For another address the key stays unset and the call ends in
        // missingAPIKey.
        if (!givenKey.isEmpty())
            key = givenKey;
        else if (isGatewayAddress(url))
            key = accountManager.savedToken();
        if (!key)
            throw VantoAIClientError::missingAPIKey();
        break;
    }

    VantoHTTPRequest request{.method = "POST", .url = url};
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // Ollama streams JSON lines, not server-sent events, so it is not asked for them.
    if (stream && config.provider != VantoAIProvider::ollamaLocal)
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/event-stream")));
    if (key)
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + key->toUtf8()));
    if (config.provider == VantoAIProvider::tavenmoorCredits)
        request.headers.append(
            qMakePair(QByteArray("X-Tavenor-App"), VantoCreditsAccountManager::currentAppHeader().toUtf8()));
    request.body = Json::encodeCompact(body);
    return request;
}

void applyBalanceToSharedStore(std::optional<double> availableUSD, std::optional<double> creditsAvailable)
{
    // The parameters are captured by reference, so the lambda must have finished before this
    // function returns.
    vantoOnMainThread([&] { VantoCreditsAccountStore::shared().applyLiveBillingBalance(availableUSD, creditsAvailable); });
}

} // namespace VantoAIChatRequest
