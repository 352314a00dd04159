/*
 * Runs a conversation in which a chat model may ask for tools, until it answers in plain text, a
 * tool needs a person or the step limit is reached. runAgentLoop sends the whole message list on
 * each step, runs the requested tools through the caller's callback and appends their outputs, so
 * that list carries the conversation forward. sendSingleTurn makes one request and reduces several
 * reply shapes to text and tool calls. A model may also write its call as JSON in the text.
 * Failures leave as exceptions, which friendlyErrorMessage turns into readable advice.
 */
#include "VantoKit/AI/VantoAgentChatEngine.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/AI/VantoAIChatRequest.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Foundation/Async/VantoMainThread.h"
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"
#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int historyBubbles = 10;
constexpr qsizetype historyCharacters = 2400;
constexpr qsizetype toolOutputCharacters = 6000;
constexpr qsizetype summaryValueCharacters = 36;
constexpr int maxStepLimit = 14;

// Turns a stop request into a thrown cancellation. The loop calls it before each request and each
// tool, so it does not interrupt a tool that is already running.
void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw VantoHTTPError(VantoHTTPError::Kind::cancelled);
}

// Invalid JSON and valid JSON that is not an object both give nothing, so callers have one case to
// test.
std::optional<QJsonObject> parseReplyObject(const QByteArray &bytes)
{
    try {
        if (const QJsonValue value = Json::parse(bytes); value.isObject())
            return value.toObject();
    } catch (const Json::DecodeError &) {
    }
    return std::nullopt;
}

// Every element an object, as a list of dictionaries must be.
bool isListOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray items = value.toArray();
    // all_of holds for an empty array, so an empty list passes. A caller that takes the first
    // element has to check for emptiness itself.
    return std::all_of(items.begin(), items.end(), [](const QJsonValue &item) { return item.isObject(); });
}

// A cut is recognised by the sizes: the mark is added only when the kept text is shorter than the
// output. It comes on top of the character limit.
QString cutOutput(const QString &output)
{
    const QString kept = VantoGraphemeString::firstCharacters(output, toolOutputCharacters);
    return kept.size() == output.size() ? output : kept + u"\n…[truncated]"_s;
}

// The system prompt goes first and the new user message last. With 14 bubbles, mid starts at index
// 4 and takes the last ten; if two of those are errors, eight are sent and older ones do not move
// up. With 3 bubbles the start would be -7, which max raises to 0.
QJsonArray initialMessages(const QString &systemPrompt, const QList<VantoAgentChatMessage> &history,
                           const QString &userMessage)
{
    QJsonArray messages{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt}}};
    // The last bubbles are chosen before errors and blanks are left out.
    for (const VantoAgentChatMessage &bubble : history.mid(std::max<qsizetype>(0, history.size() - historyBubbles))) {
        if (bubble.isError || bubble.text.trimmed().isEmpty())
            continue;
        const bool assistant = bubble.role == VantoAgentChatMessage::Role::assistant;
        messages.append(QJsonObject{{u"role"_s, assistant ? u"assistant"_s : u"user"_s},
                                    {u"content"_s, VantoGraphemeString::firstCharacters(bubble.text, historyCharacters)}});
    }
    messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, userMessage}});
    return messages;
}

// Content arrives as a string or as a list of parts, whose texts are joined by line breaks; parts
// without a text string are skipped. Anything else, such as the null that may accompany tool
// calls, gives an empty text.
QString replyText(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    if (!isListOfObjects(content))
        return {};
    QStringList parts;
    for (const QJsonValue part : content.toArray())
        if (const QJsonValue text = part.toObject().value(u"text"_s); text.isString())
            parts.append(text.toString());
    return parts.join(u'\n');
}

} // namespace

// Only the address is kept, so the account manager must outlive the engine.
VantoAgentChatEngine::VantoAgentChatEngine(VantoCreditsAccountManager &accountManager)
    : m_accountManager(&accountManager)
{
}

QString VantoAgentChatEngine::runAgentLoop(const QString &systemPrompt, const QList<VantoAgentChatMessage> &history,
                                           const QString &userMessage, const QList<VantoAgentToolDefinition> &tools,
                                           const VantoAIConfig &config, const std::optional<QString> &apiKey,
                                           int maxSteps, const OnToolStep &onToolStep,
                                           const ExecuteTool &executeTool, std::stop_token stop) const
{
    QJsonArray messages = initialMessages(systemPrompt, history, userMessage);
    QJsonArray toolObjects;
    for (const VantoAgentToolDefinition &tool : tools)
        toolObjects.append(tool.toOpenAIDictionary());
    // A limit of 0 or less still allows one step, and 50 becomes 14.
    const int stepLimit = std::clamp(maxSteps, 1, maxStepLimit);

    for (int step = 0;;) {
        throwIfStopped(stop);
        const TurnResult turn = sendSingleTurn(messages, toolObjects, config, apiKey, true, stop);

        QList<VantoAgentToolCall> calls = turn.toolCalls.calls;
        if (calls.isEmpty()) {
            // The text is searched for a written call only when the reply held no usable native
            // one. If neither is found, the text is the final answer.
            const std::optional<VantoAgentToolCall> written = parseFallbackJSONToolCall(turn.text);
            if (!written) {
                const QString answer = turn.text.trimmed();
                return answer.isEmpty() ? vantoText(u"Done."_s, u"Tamamlandı."_s, VantoLanguage::current()) : answer;
            }
            calls = {*written};
        }

        // Results go back in the form the call came in. For native calls the assistant message
        // repeats the raw array and each output follows as a tool message tied to it by call id. A
        // written call has no entry in such an array, so its output is sent as a user message that
        // names the tool. In both forms the assistant message must come before the results.
        const bool native = !turn.toolCalls.raw.isEmpty();
        QJsonObject assistant{{u"role"_s, u"assistant"_s}};
        if (native) {
            assistant.insert(u"tool_calls"_s, turn.toolCalls.raw);
            if (!turn.text.isEmpty())
                assistant.insert(u"content"_s, turn.text);
        } else {
            assistant.insert(u"content"_s, turn.text);
        }
        messages.append(assistant);

        // Filled by a tool that needs a person to act. The turn's remaining calls still run, and
        // the last such output wins. It is returned in full, not cut as the copy for the model is,
        // and no further request is made.
        std::optional<QString> humanActionOutput;
        for (const VantoAgentToolCall &call : calls) {
            throwIfStopped(stop);
            // A result that is not ok goes to the model like any other; the flag itself reaches
            // only the step report.
            const VantoAgentToolResult result = executeTool(call);
            const QString output = cutOutput(result.output);
            onToolStep({QUuid::createUuid(), call.name, summarizeCall(call), result.ok,
                        QDateTime::currentDateTimeUtc()});
            if (native)
                messages.append(QJsonObject{{u"role"_s, u"tool"_s},
                                            {u"tool_call_id"_s, call.id},
                                            {u"name"_s, call.name},
                                            {u"content"_s, output}});
            else
                messages.append(QJsonObject{{u"role"_s, u"user"_s},
                                            {u"content"_s, u"[Tool result for "_s + call.name + u"]:\n"_s + output}});
            if (result.requiresHumanAction)
                humanActionOutput = result.output;
        }
        if (humanActionOutput)
            return *humanActionOutput;

        // Counts turns, not tool calls. With a limit of 3, the tools of the third turn still run,
        // and then this notice is returned instead of a fourth request.
        if (++step == stepLimit)
            return vantoText(u"Reached maximum tool steps for this turn. Ask a follow-up to continue."_s,
                             u"Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir talimat verebilirsiniz."_s,
                             VantoLanguage::current());
    }
}

VantoAgentChatEngine::TurnResult VantoAgentChatEngine::sendSingleTurn(const QJsonArray &messages,
                                                                      const QJsonArray &tools,
                                                                      const VantoAIConfig &config,
                                                                      const std::optional<QString> &apiKey,
                                                                      bool allowTools, std::stop_token stop) const
{
    const bool ollama = config.provider == VantoAIProvider::ollamaLocal;
    QJsonObject body{{u"model"_s, config.model}, {u"messages"_s, messages}, {u"stream"_s, false}};
    if (allowTools && !tools.isEmpty()) {
        body.insert(u"tools"_s, tools);
        if (!ollama)
            body.insert(u"tool_choice"_s, u"auto"_s);
    }
    const VantoHTTPRequest request = VantoAIChatRequest::build(config, apiKey, *m_accountManager, body, false);

    VantoHTTPClient client(VantoAIClient::plainLimits());
    const VantoHTTPResponse response = client.send(request, stop);
    if (!response.isSuccess()) {
        // Ollama refuses tools for models that cannot call them: ask once more without.
        if (ollama && allowTools && response.statusCode == 400 &&
            QString::fromUtf8(response.body).toLower().contains(u"tool"_s)) {
            throwIfStopped(stop);
            // The false passed here keeps the retry from repeating itself. The loop passes true
            // again on its next step, so the same refusal and retry can recur there.
            return sendSingleTurn(messages, {}, config, apiKey, false, stop);
        }
        throw VantoAIClient::parseHTTPError(response.statusCode, response.body);
    }

    const std::optional<QJsonObject> reply = parseReplyObject(response.body);
    if (!reply)
        throw VantoAIClientError::emptyResponse();
    // The balance is applied before the message is read, so it is updated even if the reply turns
    // out to hold no usable message. The lambda captures by reference, which relies on
    // vantoOnMainThread returning only after it has run.
    if (config.provider == VantoAIProvider::tavenmoorCredits) {
        const VantoAIClient::BillingBalance balance = VantoAIClient::extractBillingBalance(&response, &*reply);
        if (!balance.isEmpty())
            vantoOnMainThread([&] {
                VantoCreditsAccountStore::shared().applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable);
            });
    }

    // Three shapes are tried in order: the message of the first choice, as OpenAI-style services
    // send it; a top-level message, as in Ollama's chat replies; and a top-level response string.
    // A choices list whose first entry has no message object falls through to the next shape.
    const QJsonValue choices = reply->value(u"choices"_s);
    if (isListOfObjects(choices) && !choices.toArray().isEmpty())
        if (const QJsonValue message = choices.toArray().first().toObject().value(u"message"_s); message.isObject())
            return {replyText(message.toObject().value(u"content"_s)), parseNativeToolCalls(message.toObject())};
    if (const QJsonValue message = reply->value(u"message"_s); message.isObject()) {
        const QJsonValue content = message.toObject().value(u"content"_s);
        return {content.isString() ? content.toString() : QString(), parseNativeToolCalls(message.toObject())};
    }
    if (const QJsonValue generated = reply->value(u"response"_s); generated.isString())
        return {generated.toString(), {}};
    throw VantoAIClientError::emptyResponse();
}

// Fills two views of the same list: raw keeps the array as received, to be repeated to the
// service, while calls holds the entries that name a function. One element that is not an object
// makes the whole list count as absent.
VantoAgentChatEngine::NativeToolCalls VantoAgentChatEngine::parseNativeToolCalls(const QJsonObject &message)
{
    NativeToolCalls result;
    const QJsonValue toolCalls = message.value(u"tool_calls"_s);
    if (!isListOfObjects(toolCalls))
        return result;
    result.raw = toolCalls.toArray();
    for (const QJsonValue entry : result.raw) {
        const QJsonValue function = entry.toObject().value(u"function"_s);
        const QJsonValue name = function.toObject().value(u"name"_s);
        if (!function.isObject() || !name.isString())
            continue;
        const QJsonValue id = entry.toObject().value(u"id"_s);
        // Arguments come as JSON text from OpenAI-style services and as an object from Ollama.
        // Text that does not parse to an object becomes an empty set of arguments, and the call
        // still goes ahead.
        QJsonValue arguments = function.toObject().value(u"arguments"_s);
        if (arguments.isString())
            arguments = parseReplyObject(arguments.toString().toUtf8()).value_or(QJsonObject());
        // A call that came without a string id gets a new UUID, so its result has something to
        // refer to.
        result.calls.append({id.isString() ? id.toString() : Json::formatUuid(QUuid::createUuid()),
                             name.toString(), AnySendableValue::objectFromFoundation(arguments.toObject())});
    }
    return result;
}

std::optional<VantoAgentToolCall> VantoAgentChatEngine::parseFallbackJSONToolCall(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A cheap search that spares ordinary answers the parsing below.
    if (!trimmed.contains(u"\"tool\""_s))
        return std::nullopt;

    QString candidate;
    const QString fence = u"```"_s;
    const qsizetype opening = trimmed.indexOf(u"```json"_s);
    // Adding 7 skips the length of the opening mark, so its own backticks are not taken for the
    // closing fence. With the opening at 0 and the closing at 20, mid(7, 13) takes characters 7 to
    // 19.
    const qsizetype closing = opening < 0 ? -1 : trimmed.indexOf(fence, opening + 7);
    if (closing >= 0)
        candidate = trimmed.mid(opening + 7, closing - opening - 7).trimmed();
    else if (trimmed.startsWith(u'{') && trimmed.endsWith(u'}'))
        candidate = trimmed;
    else
        return std::nullopt;

    const std::optional<QJsonObject> object = parseReplyObject(candidate.toUtf8());
    if (!object)
        return std::nullopt;
    const QJsonValue tool = object->value(u"tool"_s);
    if (!tool.isString() || tool.toString().trimmed().isEmpty())
        return std::nullopt;
    // Missing arguments, or arguments that are not an object, become an empty set; only the tool
    // name is required.
    return VantoAgentToolCall{Json::formatUuid(QUuid::createUuid()), tool.toString().trimmed(),
                              AnySendableValue::objectFromFoundation(object->value(u"arguments"_s).toObject())};
}

// Builds the short label of a step from the tool's name and at most two arguments, for example
// open(path=a.txt, apiToken=••••). Further arguments are left out without a mark.
QString VantoAgentChatEngine::summarizeCall(const VantoAgentToolCall &call)
{
    if (call.arguments.isEmpty())
        return call.name;
    QStringList pairs;
    for (auto it = call.arguments.cbegin(); it != call.arguments.cend() && pairs.size() < 2; ++it) {
        const QString key = it.key().toLower();
        QString shown;
        // The test looks for a fragment of the lower-cased key, so apiToken and maxTokens are both
        // masked.
        if (key.contains(u"password"_s) || key.contains(u"secret"_s) || key.contains(u"token"_s)) {
            shown = u"••••"_s;
        } else {
            // A value without a string form is shown as an ellipsis. Longer strings are cut to 36
            // characters, and the ellipsis then follows.
            shown = it.value().stringValue().value_or(u"…"_s);
            if (const QString kept = VantoGraphemeString::firstCharacters(shown, summaryValueCharacters);
                kept.size() < shown.size())
                shown = kept + u"…"_s;
        }
        pairs.append(it.key() + u'=' + shown);
    }
    return call.name + u'(' + pairs.join(u", "_s) + u')';
}

// Engine errors already carry their own localized text and return at once. Other errors are sorted
// by words in their message, and one that matches nothing keeps its description.
QString VantoAgentChatEngine::friendlyErrorMessage(const std::exception &error, VantoLanguage language)
{
    if (const auto *clientError = dynamic_cast<const VantoAIClientError *>(&error))
        return clientError->localizedDescription(language);

    QString description = QString::fromUtf8(error.what());
    QString searched = description;
    if (const auto *transport = dynamic_cast<const VantoHTTPError *>(&error)) {
        // The localized description is what the user may see, while the search stays on the
        // untranslated text, because the words looked for are English.
        description = transport->errorDescription(language);
        // The network layer's English reason names the port and the refusal.
        searched = QString::fromUtf8(error.what()) + u' ' + transport->detail();
    }
    const QString lowered = searched.toLower();
    const auto mentions = [&](std::initializer_list<QStringView> words) {
        return std::any_of(words.begin(), words.end(), [&](QStringView word) { return lowered.contains(word); });
    };
    // Tested before the sign-in words, so a text with both 11434 and 401 gets the local-server
    // advice. 11434 is the port in the default Ollama endpoint.
    if (mentions({u"11434", u"1234", u"could not connect", u"connection refused"}))
        return vantoText(u"Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Tavenmoor Credits in AI Settings."_s,
                         u"Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık olduğundan emin olun veya AI Ayarları'ndan Tavenmoor Kredisi seçin."_s,
                         language);
    if (mentions({u"401", u"unauthorized", u"invalid_api_key"}))
        return vantoText(u"Authentication failed. Check your Tavenmoor sign-in or API key in Settings → AI Assistant."_s,
                         u"Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Tavenmoor oturumunuzu veya API anahtarınızı kontrol edin."_s,
                         language);
    return description;
}
