#pragma once

#include "VantoKit/AI/VantoAIClient.h"
#include "VantoKit/AI/VantoAIConfig.h"
#include "VantoKit/AI/VantoAgentMessages.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

class VantoCreditsAccountManager;

// Runs one tool-calling exchange with a chat-completions model for a host: sends the
// conversation and the host's tools, lets the host run every call the model asks for (native
// tool calls, or one JSON object in the reply text) and asks again, until the model answers
// without a call, a tool needs the user, or the step limit is reached.
//
// A plain value, usable from any thread; runs share nothing. `runAgentLoop` blocks its caller
// for the whole exchange: run it on a worker. It fails with VantoAIClientError, or
// VantoHTTPError when no answer came or `stop` was requested (checked before every request
// and every tool call).
class VantoAgentChatEngine {
public:
    // Called on the running thread and awaited: the next call starts when it returns.
    using OnToolStep = std::function<void(const VantoAgentStepRecord &)>;
    using ExecuteTool = std::function<VantoAgentToolResult(const VantoAgentToolCall &)>;

    struct NativeToolCalls {
        QList<VantoAgentToolCall> calls;
        // The reply's "tool_calls" as received, unreadable entries included.
        QJsonArray raw;
    };

    // `onBillingUpdate` gets the credits gateway's balance figures on the main thread; the
    // run waits for it before it reads the reply.
    VantoAgentChatEngine(VantoCreditsAccountManager &accountManager, VantoAIClient::BillingUpdate onBillingUpdate);

    // The final assistant text, a tool's output that needs the user, or the step-limit text.
    QString runAgentLoop(const QString &systemPrompt, const QList<VantoAgentChatMessage> &history,
                         const QString &userMessage, const QList<VantoAgentToolDefinition> &tools,
                         const VantoAIConfig &config, const std::optional<QString> &apiKey, int maxSteps,
                         const OnToolStep &onToolStep, const ExecuteTool &executeTool,
                         std::stop_token stop = {}) const;

    static NativeToolCalls parseNativeToolCalls(const QJsonObject &message);
    // A call written as {"tool":…,"arguments":{…}} in a ```json fence or as the whole reply.
    static std::optional<VantoAgentToolCall> parseFallbackJSONToolCall(const QString &text);
    // A short text for the user: the client's own errors in `language`, hints for a local
    // server that cannot be reached and for failed authentication.
    static QString friendlyErrorMessage(const std::exception &error, VantoLanguage language);

private:
    struct TurnResult {
        QString text;
        NativeToolCalls toolCalls;
    };

    TurnResult sendSingleTurn(const QJsonArray &messages, const QJsonArray &tools, const VantoAIConfig &config,
                              const std::optional<QString> &apiKey, bool allowTools, std::stop_token stop) const;
    static QString summarizeCall(const VantoAgentToolCall &call);

    VantoCreditsAccountManager *m_accountManager;
    VantoAIClient::BillingUpdate m_onBillingUpdate;
};
