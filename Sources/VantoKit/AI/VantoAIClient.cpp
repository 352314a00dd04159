/*
 * Sends a system and a user prompt to a chat service and returns the answer whole or piece by
 * piece. Both ways share one request builder and one reading of error replies; they differ in how
 * the body arrives. The streamed way cuts incoming bytes into lines, takes the text out of each
 * and passes it on at once, while the plain way parses one complete object. For the credits
 * provider, balance figures are gathered from headers and JSON along the way and reported to the
 * callback, or else to the shared store. A stream reports them once, after its last line.
 */
#include "VantoKit/AI/VantoAIClient.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/AI/VantoAIChatRequest.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"

#include <QJsonArray>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Longest silence allowed in a plain request, not its whole length, which has its own bound below.
constexpr int plainTimeoutSeconds = 90;
constexpr int streamTimeoutSeconds = 180;
// Bounds a stream that keeps trickling in past the idle limit: far longer than any answer.
constexpr int maxStreamSeconds = 1800;
// Bounds a reply that keeps trickling in past the idle limit.
constexpr int maxPlainRequestSeconds = 600;
constexpr qint64 maxPlainReplyBytes = 8 * 1024 * 1024;
constexpr qsizetype maxErrorMessageCharacters = 300;
// Enough of a failed stream's body to read the error from; the transfer is stopped once this much
// has been collected.
constexpr qsizetype maxStreamErrorBodyBytes = 8192;
// A server that never ends a line ends the stream instead of filling memory.
constexpr qsizetype maxStreamLineBytes = 1024 * 1024;

// Broken JSON and JSON of another type look the same to callers, which lets the stream skip such a
// line and go on.
std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    try {
        const QJsonValue value = Json::parse(bytes);
        if (value.isObject())
            return value.toObject();
    } catch (const Json::DecodeError &) {
    }
    return std::nullopt;
}

// A finite number, or a trimmed decimal text that parses to one.
std::optional<double> parseFiniteDouble(const QJsonValue &value)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

std::optional<QString> stringValue(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// All or nothing: one invalid byte gives an empty text, so that no replacement characters show up
// in an error message.
QString utf8OrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Tries the known reply shapes in turn: the first choice's message, then a top-level message, then
// "response". A text is taken as it is, even when empty, while a list of parts that joins to
// nothing falls through to the next shape.
std::optional<QString> nonStreamingContent(const QJsonObject &reply)
{
    if (const QJsonArray choices = reply.value(u"choices"_s).toArray(); !choices.isEmpty()) {
        const QJsonObject message = choices.first().toObject().value(u"message"_s).toObject();
        const QJsonValue content = message.value(u"content"_s);
        if (content.isString())
            return content.toString();
        if (content.isArray()) {
            QStringList parts;
            for (const QJsonValue part : content.toArray())
                if (const QJsonValue text = part.toObject().value(u"text"_s); text.isString())
                    parts.append(text.toString());
            // Parts of a whole message are separate blocks and get a line break between them: "a"
            // and "b" give "a\nb". The streamed form joins them directly, as its pieces are
            // fragments of running text.
            if (const QString joined = parts.join(u'\n'); !joined.isEmpty())
                return joined;
        }
    }
    if (const QJsonValue content = reply.value(u"message"_s).toObject().value(u"content"_s); content.isString())
        return content.toString();
    return stringValue(reply.value(u"response"_s));
}

// A streamed chunk's piece: the first choice's delta (text parts joined), message or text.
std::optional<QString> openAIStreamDelta(const QJsonObject &chunk)
{
    // A chunk may come without choices, for instance with billing figures only; it has no text but
    // is no error.
    const QJsonArray choices = chunk.value(u"choices"_s).toArray();
    if (choices.isEmpty())
        return std::nullopt;
    const QJsonObject choice = choices.first().toObject();
    // A delta whose content is missing or null, such as one that only names the role, falls
    // through to the other two places.
    if (const QJsonValue delta = choice.value(u"delta"_s); delta.isObject()) {
        const QJsonValue content = delta.toObject().value(u"content"_s);
        if (content.isString())
            return content.toString();
        if (content.isArray()) {
            QString joined;
            for (const QJsonValue part : content.toArray())
                if (const QJsonValue text = part.toObject().value(u"text"_s); text.isString())
                    joined += text.toString();
            return joined;
        }
    }
    if (const QJsonValue content = choice.value(u"message"_s).toObject().value(u"content"_s); content.isString())
        return content.toString();
    return stringValue(choice.value(u"text"_s));
}

// Chat replies keep their text under "message", generate replies under "response".
std::optional<QString> ollamaStreamDelta(const QJsonObject &line)
{
    if (const QJsonValue content = line.value(u"message"_s).toObject().value(u"content"_s); content.isString())
        return content.toString();
    return stringValue(line.value(u"response"_s));
}

// Splits a byte stream into lines at line feeds and carriage returns. Empty lines mean
// nothing to a stream, so a CR LF pair may count as two breaks.
class LineSplitter {
public:
    // Calls `onLine` for every whole line; `onLine` returns false to stop. False when stopped,
    // or when the line in progress outgrew the bound.
    template <class OnLine>
    bool feed(QByteArrayView bytes, OnLine onLine)
    {
        // Marks where the current line begins within this block. With "ab\ncd" the callback gets
        // "ab" and "cd" waits; a next block "e\n" then completes "cde".
        qsizetype start = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '\n' && bytes[i] != '\r')
                continue;
            m_pending += bytes.sliced(start, i - start);
            start = i + 1;
            // The pending bytes are emptied before the callback runs, so the next line starts
            // clean. A stop drops the rest of the block.
            if (!onLine(std::exchange(m_pending, {})))
                return false;
        }
        m_pending += bytes.sliced(start);
        // Measured on the unfinished tail only. A stop by the callback returns earlier and leaves
        // the flag false, which is how callers tell the two reasons for false apart.
        m_overflow = m_pending.size() > maxStreamLineBytes;
        return !m_overflow;
    }
    bool overflowed() const { return m_overflow; }
    // The last line, when the body ended without a break after it.
    QByteArray rest() { return std::exchange(m_pending, {}); }

private:
    QByteArray m_pending;
    bool m_overflow = false;
};

} // namespace

// The account manager is not owned: it must outlive this client and its copies, including the one
// a running stream holds.
VantoAIClient::VantoAIClient(VantoCreditsAccountManager &accountManager, BillingUpdate onBillingUpdate)
    : m_accountManager(&accountManager), m_onBillingUpdate(std::move(onBillingUpdate))
{
}

VantoHTTPRequest VantoAIClient::buildRequest(const QString &systemPrompt, const QString &userPrompt,
                                             const VantoAIConfig &config, const std::optional<QString> &apiKey,
                                             bool stream) const
{
    QJsonObject body{
        {u"model"_s, config.model},
        {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt}},
                                   QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, userPrompt}}}},
    };
    // Ollama streams unless told otherwise, so it gets an explicit false for a plain request. For
    // the other providers a missing field already means no streaming.
    if (stream || config.provider == VantoAIProvider::ollamaLocal)
        body.insert(u"stream"_s, stream);
    return VantoAIChatRequest::build(config, apiKey, *m_accountManager, body, stream);
}

QString VantoAIClient::complete(const QString &systemPrompt, const QString &userPrompt, const VantoAIConfig &config,
                                const std::optional<QString> &apiKey, std::stop_token stop) const
{
    // Throws for a bad endpoint or missing key before anything goes over the network.
    const VantoHTTPRequest request = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
    VantoHTTPClient client(plainLimits());
    const VantoHTTPResponse response = client.send(request, stop);
    if (!response.isSuccess())
        throw parseHTTPError(response.statusCode, response.body);

    const std::optional<QJsonObject> reply = parseObject(response.body);
    // The balance is reported before the text is looked for, so a reply without usable text still
    // updates it. The headers count even when the body is not a JSON object.
    if (config.provider == VantoAIProvider::tavenmoorCredits)
        if (const BillingBalance balance = extractBillingBalance(&response, reply ? &*reply : nullptr); !balance.isEmpty())
            notifyBillingUpdate(balance);
    if (reply)
        if (const std::optional<QString> text = nonStreamingContent(*reply))
            return text->trimmed();
    // Reached when the body is no JSON object or holds no text in a known place. A text that is
    // present but empty has been returned above as an empty string.
    throw VantoAIClientError::emptyResponse();
}

std::unique_ptr<VantoAIStream> VantoAIClient::completeStreaming(const QString &systemPrompt, const QString &userPrompt,
                                                                const VantoAIConfig &config,
                                                                const std::optional<QString> &apiKey) const
{
    // The work holds copies of the client, prompts and settings, because it can go on after this
    // call has returned and the caller's objects are gone.
    return std::make_unique<VantoAIStream>([client = *this, systemPrompt, userPrompt, config, apiKey](auto &feed) {
        client.stream(feed, systemPrompt, userPrompt, config, apiKey);
    });
}

// Runs one streamed request from start to end: the sink receives blocks, the splitter makes lines
// of them, and handleLine yields the text. Errors are thrown only after the transfer is over, so
// pieces already yielded stay with the consumer.
void VantoAIClient::stream(VantoAIStream::Feed &feed, const QString &systemPrompt, const QString &userPrompt,
                           const VantoAIConfig &config, const std::optional<QString> &apiKey) const
{
    const VantoHTTPRequest request = buildRequest(systemPrompt, userPrompt, config, apiKey, true);
    const bool credits = config.provider == VantoAIProvider::tavenmoorCredits;
    QByteArray errorBody;
    LineSplitter lines;
    bool headRead = false;
    // The latest figures seen so far: first those of the headers, then whatever later chunks
    // replace.
    BillingBalance running;

    // False once the stream is over ("[DONE]", or Ollama's "done").
    const auto handleLine = [&](const QByteArray &bytes) {
        // Asked for every line, since one block can hold many and none should be yielded after a
        // stop.
        if (feed.stopToken().stop_requested())
            return false;
        const QByteArray line = bytes.trimmed();
        if (line.isEmpty())
            return true;
        if (config.provider == VantoAIProvider::ollamaLocal) {
            const std::optional<QJsonObject> object = parseObject(line);
            if (!object)
                return true;
            // The text is passed on before "done" is checked, because the closing object may still
            // carry some.
            if (const std::optional<QString> piece = ollamaStreamDelta(*object); piece && !piece->isEmpty())
                feed.yield(*piece);
            return object->value(u"done"_s) != QJsonValue(true);
        }
        // Comments, often sent as keep-alives, and the event fields other than data carry no text.
        if (line.startsWith(':') || line.startsWith("event:") || line.startsWith("id:") || line.startsWith("retry:"))
            return true;
        QByteArray payload;
        // The space after "data:" is optional, and trimming accepts both forms. A bare JSON object
        // on a line is taken as well; other lines are skipped.
        if (line.startsWith("data:"))
            payload = line.mid(5).trimmed();
        else if (line.startsWith('{'))
            payload = line;
        else
            return true;
        if (payload == "[DONE]")
            return false;
        const std::optional<QJsonObject> chunk = parseObject(payload);
        if (!chunk)
            return true;
        // Each figure is replaced on its own. If the headers gave 5 dollars and 500 credits and a
        // chunk brings only 480 credits, the result is 5 dollars and 480 credits.
        if (credits) {
            const BillingBalance figures = extractBillingBalance(nullptr, &*chunk);
            if (figures.availableUSD)
                running.availableUSD = figures.availableUSD;
            if (figures.creditsAvailable)
                running.creditsAvailable = figures.creditsAvailable;
        }
        if (const std::optional<QString> piece = openAIStreamDelta(*chunk); piece && !piece->isEmpty())
            feed.yield(*piece);
        return true;
    };
    bool ended = false;
    const auto sink = [&](const VantoHTTPResponse &head, QByteArrayView bytes) {
        if (!head.isSuccess()) {
            // Takes only what still fits: with 8000 bytes held and 500 arriving, 192 are added,
            // the limit of 8192 is reached and the transfer stops.
            errorBody += bytes.first(qMin(bytes.size(), maxStreamErrorBodyBytes - errorBody.size()));
            return errorBody.size() < maxStreamErrorBodyBytes;
        }
        // Headers are read once, on the first block. Reading them again later would overwrite
        // newer figures from the chunks.
        if (!headRead && credits)
            running = extractBillingBalance(&head, nullptr);
        headRead = true;
        if (!lines.feed(bytes, handleLine)) {
            // The splitter returns false for a finished stream and for an overlong line; only the
            // first is a regular end.
            ended = !lines.overflowed();
            return false;
        }
        return true;
    };

    VantoHTTPClient client({.idleTimeoutMs = streamTimeoutSeconds * 1000, .totalTimeoutMs = maxStreamSeconds * 1000});
    const VantoHTTPResponse response = client.send(request, feed.stopToken(), sink);
    // A stopped stream ends quietly, without an error and without reporting a balance. This has to
    // come before the status check, as a broken-off request may have no usable status.
    if (feed.stopToken().stop_requested())
        return;
    if (!response.isSuccess())
        throw parseHTTPError(response.statusCode, errorBody);
    if (lines.overflowed())
        throw VantoHTTPError(VantoHTTPError::Kind::failed, u"a line of the streamed reply is longer than 1 MiB"_s);
    // A successful reply with an empty body never reaches the sink, so its headers are read here.
    if (!headRead && credits)
        running = extractBillingBalance(&response, nullptr);
    // Handles a last line that had no break after it. It may hold text or billing figures, so it
    // comes before the balance is reported.
    if (!ended)
        handleLine(lines.rest());
    if (!credits || running.isEmpty())
        return;
    if (m_onBillingUpdate)
        m_onBillingUpdate(running.availableUSD, running.creditsAvailable);
    else
        // The consumer may be waiting on the main thread: queue the balance there rather than
        // wait for it.
        feed.beforeEndOnMainThread([running] {
            VantoCreditsAccountStore::shared().applyLiveBillingBalance(running.availableUSD, running.creditsAvailable);
        });
}

VantoHTTPClient::Limits VantoAIClient::plainLimits()
{
    // In milliseconds: 90,000 of silence and 600,000 in total.
    return {.idleTimeoutMs = plainTimeoutSeconds * 1000,
            .totalTimeoutMs = maxPlainRequestSeconds * 1000,
            .maximumBytes = maxPlainReplyBytes};
}

// Makes one error out of the various shapes services use. Code, message and app are looked for
// both at the top level and inside an "error" object; what is not a text is passed over.
VantoAIClientError VantoAIClient::parseHTTPError(int statusCode, const QByteArray &data)
{
    const QString raw = utf8OrEmpty(data).trimmed();
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> app;
    if (const std::optional<QJsonObject> body = parseObject(data)) {
        // "error" may be an object or a plain text. For a text this object is empty, its lookups
        // find nothing, and the next line takes the text itself as the code.
        const QJsonObject error = body->value(u"error"_s).toObject();
        code = stringValue(body->value(u"error"_s));
        // Used in this order while no code is found: {"error":{"code":null,"type":"quota"}} gives
        // "quota".
        for (const QJsonValue &fallback : {error.value(u"code"_s), error.value(u"type"_s), body->value(u"code"_s)})
            if (!code)
                code = stringValue(fallback);
        message = stringValue(body->value(u"message"_s));
        if (!message)
            message = stringValue(error.value(u"message"_s));
        app = stringValue(body->value(u"app"_s));
        if (!app)
            app = stringValue(error.value(u"app"_s));
    }
    if (statusCode == 402) {
        const QString budgetCode = u"app_budget_exceeded"_s;
        // The raw text is searched too, which finds the code when the body is not JSON or keeps it
        // in another place.
        if (code.value_or(QString()).toLower() == budgetCode || raw.toLower().contains(budgetCode))
            return VantoAIClientError::appBudgetExceeded(app, message);
        return VantoAIClientError::insufficientCredits(message);
    }
    // The message is preferred, then the code, then the raw body. The raw body can be a whole web
    // page, hence the cut to 300 characters.
    QString text = raw;
    if (message && !message->isEmpty())
        text = *message;
    else if (code && !code->isEmpty())
        text = *code;
    return VantoAIClientError::httpError(statusCode, VantoGraphemeString::firstCharacters(text, maxErrorMessageCharacters));
}

// Either source may be null. JSON figures win, and headers fill in only what is still missing,
// each figure separately.
VantoAIClient::BillingBalance VantoAIClient::extractBillingBalance(const VantoHTTPResponse *http,
                                                                   const QJsonObject *jsonObject)
{
    BillingBalance balance;
    if (jsonObject) {
        if (const QJsonValue billing = jsonObject->value(u"tavenmoor_billing"_s); billing.isObject()) {
            const QJsonObject figures = billing.toObject();
            balance.availableUSD = parseFiniteDouble(figures.value(u"available_usd"_s));
            // The micros are a fallback for when the dollar figure is absent or not a finite
            // number: 2,500,000 micros give 2.5.
            if (!balance.availableUSD)
                if (const std::optional<double> micros = parseFiniteDouble(figures.value(u"available_micros"_s)))
                    balance.availableUSD = *micros / 1'000'000.0;
            balance.creditsAvailable = parseFiniteDouble(figures.value(u"credits_available"_s));
        }
    }
    if (http) {
        const auto headerNumber = [http](QByteArrayView name) -> std::optional<double> {
            const std::optional<QByteArray> value = http->header(name);
            // The header goes through the same parser as a text, so blanks around the number are
            // fine and a value that is no number counts as absent.
            return value ? parseFiniteDouble(QString::fromUtf8(*value)) : std::nullopt;
        };
        if (!balance.availableUSD)
            balance.availableUSD = headerNumber("X-Tavenor-Available-Usd");
        if (!balance.creditsAvailable)
            balance.creditsAvailable = headerNumber("X-Tavenor-Credits-Available");
    }
    return balance;
}

// The callback replaces the shared store, so one of the two gets the balance, not both. It runs on
// the thread that called complete().
void VantoAIClient::notifyBillingUpdate(const BillingBalance &balance) const
{
    if (m_onBillingUpdate)
        m_onBillingUpdate(balance.availableUSD, balance.creditsAvailable);
    else
        VantoAIChatRequest::applyBalanceToSharedStore(balance.availableUSD, balance.creditsAvailable);
}
