#pragma once

#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class VantoCreditsAccountManager;

// The head every chat request shares, the chat client's and the agent engine's: where it
// goes, which key it carries and its headers. The body is the caller's.
namespace VantoAIChatRequest {

// A POST of `body` (compact JSON) to the configured endpoint. Throws invalidEndpoint unless
// the endpoint is an http or https address with a host, and missingAPIKey when the provider
// needs a key and has none: openAI takes the trimmed `apiKey`; tavenmoorCredits the trimmed
// `apiKey`, else the token the account manager saved, which goes only to the gateway's own
// scheme, host and port; ollamaLocal never gets one. `stream` asks an OpenAI-compatible
// server for server-sent events.
VantoHTTPRequest build(const VantoAIConfig &config, const std::optional<QString> &apiKey,
                       VantoCreditsAccountManager &accountManager, const QJsonObject &body, bool stream);

} // namespace VantoAIChatRequest
