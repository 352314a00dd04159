#include "VantoKit/AI/VantoAIClient.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QJsonArray>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int plainTimeoutSeconds = 90;
constexpr int streamTimeoutSeconds = 180;
// Bounds a reply that keeps trickling in past the idle limit.
constexpr int maxPlainRequestSeconds = 600;
constexpr qint64 maxPlainReplyBytes = 8 * 1024 * 1024;
constexpr qsizetype maxErrorMessageCharacters = 300;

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

// The first `limit` user-perceived characters.
QString firstCharacters(const QString &text, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        if (++count == limit)
            return text.left(finder.position());
    return text;
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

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
            if (const QString joined = parts.join(u'\n'); !joined.isEmpty())
                return joined;
        }
    }
    if (const QJsonValue content = reply.value(u"message"_s).toObject().value(u"content"_s); content.isString())
        return content.toString();
    return stringValue(reply.value(u"response"_s));
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https"_s || scheme == u"http"_s);
}

// The saved gateway token goes to the gateway only.
bool isGatewayAddress(const QUrl &url)
{
    const QUrl gateway(VantoCreditsAccountManager::resolvedGatewayURL(), QUrl::StrictMode);
    const auto defaultPort = [](const QUrl &u) { return u.scheme().toLower() == u"https"_s ? 443 : 80; };
    return isWebAddress(gateway) && url.scheme().toLower() == gateway.scheme().toLower() &&
           url.host().toLower() == gateway.host().toLower() &&
           url.port(defaultPort(url)) == gateway.port(defaultPort(gateway));
}

} // namespace

VantoAIClient::VantoAIClient(VantoCreditsAccountManager &accountManager, BillingUpdate onBillingUpdate)
    : m_accountManager(&accountManager), m_onBillingUpdate(std::move(onBillingUpdate))
{
}

VantoHTTPRequest VantoAIClient::buildRequest(const QString &systemPrompt, const QString &userPrompt,
                                             const VantoAIConfig &config, const std::optional<QString> &apiKey,
                                             bool stream) const
{
    const QUrl url(config.endpointURL, QUrl::StrictMode);
    // Only web addresses: the network layer would read file: and data: addresses too.
    if (config.endpointURL.isEmpty() || !isWebAddress(url))
        throw VantoAIClientError::invalidEndpoint();

    std::optional<QString> key;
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
        if (!givenKey.isEmpty())
            key = givenKey;
        else if (isGatewayAddress(url))
            key = m_accountManager->savedToken();
        if (!key)
            throw VantoAIClientError::missingAPIKey();
        break;
    }

    VantoHTTPRequest request{.method = "POST", .url = url};
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (stream && config.provider != VantoAIProvider::ollamaLocal)
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/event-stream")));
    if (key)
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + key->toUtf8()));
    if (config.provider == VantoAIProvider::tavenmoorCredits)
        request.headers.append(qMakePair(QByteArray("X-Tavenor-App"), VantoCreditsAccountManager::currentAppHeader().toUtf8()));

    QJsonObject body{
        {u"model"_s, config.model},
        {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt}},
                                   QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, userPrompt}}}},
    };
    if (stream || config.provider == VantoAIProvider::ollamaLocal)
        body.insert(u"stream"_s, stream);
    request.body = Json::encodeCompact(body);
    return request;
}

QString VantoAIClient::complete(const QString &systemPrompt, const QString &userPrompt, const VantoAIConfig &config,
                                const std::optional<QString> &apiKey, std::stop_token stop) const
{
    const VantoHTTPRequest request = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
    VantoHTTPClient client({.idleTimeoutMs = plainTimeoutSeconds * 1000,
                            .totalTimeoutMs = maxPlainRequestSeconds * 1000,
                            .maximumBytes = maxPlainReplyBytes});
    const VantoHTTPResponse response = client.send(request, stop);
    if (!response.isSuccess())
        throw parseHTTPError(response.statusCode, response.body);

    const std::optional<QJsonObject> reply = parseObject(response.body);
    if (config.provider == VantoAIProvider::tavenmoorCredits)
        if (const BillingBalance balance = extractBillingBalance(&response, reply ? &*reply : nullptr); !balance.isEmpty())
            notifyBillingUpdate(balance);
    if (reply)
        if (const std::optional<QString> text = nonStreamingContent(*reply))
            return text->trimmed();
    throw VantoAIClientError::emptyResponse();
}

VantoAIClientError VantoAIClient::parseHTTPError(int statusCode, const QByteArray &data)
{
    const QString raw = utf8OrEmpty(data).trimmed();
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> app;
    if (const std::optional<QJsonObject> body = parseObject(data)) {
        const QJsonObject error = body->value(u"error"_s).toObject();
        code = stringValue(body->value(u"error"_s));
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
        if (code.value_or(QString()).toLower() == budgetCode || raw.toLower().contains(budgetCode))
            return VantoAIClientError::appBudgetExceeded(app, message);
        return VantoAIClientError::insufficientCredits(message);
    }
    QString text = raw;
    if (message && !message->isEmpty())
        text = *message;
    else if (code && !code->isEmpty())
        text = *code;
    return VantoAIClientError::httpError(statusCode, firstCharacters(text, maxErrorMessageCharacters));
}

VantoAIClient::BillingBalance VantoAIClient::extractBillingBalance(const VantoHTTPResponse *http,
                                                                   const QJsonObject *jsonObject)
{
    BillingBalance balance;
    if (jsonObject) {
        if (const QJsonValue billing = jsonObject->value(u"tavenmoor_billing"_s); billing.isObject()) {
            const QJsonObject figures = billing.toObject();
            balance.availableUSD = parseFiniteDouble(figures.value(u"available_usd"_s));
            if (!balance.availableUSD)
                if (const std::optional<double> micros = parseFiniteDouble(figures.value(u"available_micros"_s)))
                    balance.availableUSD = *micros / 1'000'000.0;
            balance.creditsAvailable = parseFiniteDouble(figures.value(u"credits_available"_s));
        }
    }
    if (http) {
        const auto headerNumber = [http](QByteArrayView name) -> std::optional<double> {
            const std::optional<QByteArray> value = http->header(name);
            return value ? parseFiniteDouble(QString::fromUtf8(*value)) : std::nullopt;
        };
        if (!balance.availableUSD)
            balance.availableUSD = headerNumber("X-Tavenor-Available-Usd");
        if (!balance.creditsAvailable)
            balance.creditsAvailable = headerNumber("X-Tavenor-Credits-Available");
    }
    return balance;
}

void VantoAIClient::notifyBillingUpdate(const BillingBalance &balance) const
{
    if (m_onBillingUpdate)
        m_onBillingUpdate(balance.availableUSD, balance.creditsAvailable);
}
