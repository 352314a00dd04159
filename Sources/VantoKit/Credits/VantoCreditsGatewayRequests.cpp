// The gateway requests of VantoCreditsAccountManager: how each is built, sent and answered.
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include "Platform/Files/PrivateFolder.h"
#include "VantoKit/Credits/VantoCreditsLog.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Replies are small JSON documents; a larger one is dropped as it arrives.
constexpr qint64 maxReplyBytes = 1024 * 1024;
// The time-outs of the requests are idle limits; a reply that keeps trickling in ends here.
constexpr int maxRequestSeconds = 120;

// The whole body as UTF-8 text; empty when it is not valid UTF-8.
QString bodyText(const QByteArray &body)
{
    // With this flag a leading byte order mark stays in the text as a character instead of being
    // dropped.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // The conversion to QString is what runs the decoder, so hasError() has an answer only after
    // this line.
    const QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

// The reply as a JSON object; an empty one when it is not an object.
QJsonObject replyObject(const QByteArray &body)
{
    try {
        return Json::parse(body).toObject();
    } catch (const Json::DecodeError &) {
        return {};
    }
}

// Turns a reply into a record through the record's own fromJson. The size is tested before
// parsing, so an oversized reply is reported as such and not as broken JSON. Callers check the
// HTTP status first, since this function does not look at it.
template <class Record>
Record decodeReply(const VantoHTTPResponse &response, Record (*decode)(const Json::Reader &))
{
    if (response.bodyTooLarge)
        throw Json::DecodeError(u"the reply is larger than %1 bytes"_s.arg(maxReplyBytes));
    return decode(Json::Reader::of(Json::parse(response.body)));
}

// Budget requests name their application; a blank name fails before anything is sent.
QString budgetAppName(const QString &app)
{
    const QString trimmed = app.trimmed();
    if (trimmed.isEmpty())
        throw VantoCreditsError::serverError(400, u"Missing app identifier."_s);
    return trimmed;
}

// One path segment: only what a segment may hold unencoded stays as it is.
QString pathSegment(const QString &name) { return QString::fromLatin1(QUrl::toPercentEncoding(name, "!$&'()*+,;=:@")); }

// No cap is sent as null.
QJsonValue capValue(const std::optional<double> &credits)
{
    // Zero, negative and NaN figures count as no cap too: 5 is sent as 5, while 0 and -1 are sent
    // as null.
    return credits && *credits > 0 ? QJsonValue(*credits) : QJsonValue(QJsonValue::Null);
}

// Names a request in the log by method and path, for example "GET /v1/me". Headers and body, which
// hold the tokens and sign-in codes, are left out.
QString describe(const VantoHTTPRequest &request)
{
    return QString::fromLatin1(request.method) + u' ' + request.url.path();
}

// What every reply passes through before its own handling.
void checkStatus(const VantoHTTPRequest &request, const VantoHTTPResponse &response, bool authenticated)
{
    // A 401 means an expired session only where a token was sent. Without one, as when a device
    // sign-in starts, it falls through to the general server error below.
    if (authenticated && response.statusCode == 401) {
        VantoCreditsLog::info(describe(request) + u" was refused: the session has expired."_s);
        throw VantoCreditsError::unauthorized();
    }
    if (!response.isSuccess()) {
        VantoCreditsLog::warn(describe(request) + u" answered HTTP %1."_s.arg(response.statusCode));
        throw VantoCreditsError::serverError(response.statusCode, bodyText(response.body));
    }
}

} // namespace

// Builds every request of this class, so the address check and the credential mark apply to each
// of them. A token adds the two identifying headers, and a body is sent as compact JSON. Throws
// invalidGatewayURL before anything is sent.
VantoHTTPRequest VantoCreditsAccountManager::gatewayRequest(const QByteArray &method, const QString &path,
                                                            const std::optional<QString> &token,
                                                            const std::optional<QJsonObject> &body,
                                                            const std::optional<QString> &gatewayURLOverride)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so the path has to
    // arrive already percent-encoded.
    const QUrl url(resolvedGatewayURL(gatewayURLOverride) + path, QUrl::StrictMode);
    // Tokens and sign-in codes never cross the network in the clear.
    if (!url.isValid() || !VantoServiceAddress::isSecureOrLocal(url))
        throw VantoCreditsError::invalidGatewayURL();
    // Every gateway request holds a token or a sign-in step: none follows a redirect elsewhere.
    VantoHTTPRequest request{.method = method, .url = url, .carriesCredentials = true};
    // The sign-in steps pass no token and therefore send neither header.
    if (token) {
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
        request.headers.append(qMakePair(QByteArray("X-Tavenor-App"), currentAppHeader().toUtf8()));
    }
    if (body) {
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = Json::encodeCompact(*body);
    }
    return request;
}

// An override wins over the saved token and is used as given, even when empty. With neither, the
// call fails here, before a request is built.
QString VantoCreditsAccountManager::requestToken(const std::optional<QString> &tokenOverride) const
{
    if (tokenOverride)
        return *tokenOverride;
    if (const std::optional<QString> token = savedToken())
        return *token;
    throw VantoCreditsError::notSignedIn();
}

// Returns whatever the gateway answered, error statuses included; judging the status is left to
// the caller. Just the lack of an answer throws.
VantoHTTPResponse VantoCreditsAccountManager::send(const VantoHTTPRequest &request, int timeoutSeconds,
                                                   std::stop_token stop) const
{
    // Two limits work together: a 15 second timeout becomes 15000 ms of silence, while the whole
    // exchange may take 120000 ms.
    VantoHTTPClient client({.idleTimeoutMs = timeoutSeconds * 1000,
                            .totalTimeoutMs = maxRequestSeconds * 1000,
                            .maximumBytes = maxReplyBytes});
    try {
        return client.send(request, stop);
    } catch (const VantoHTTPError &error) {
        // Logged in English whatever the interface language, then rethrown unchanged for the
        // caller to handle.
        VantoCreditsLog::warn(describe(request) + u" got no answer: "_s + error.errorDescription(VantoLanguage::en));
        throw;
    }
}

// Picks the explanation for a failed save and returns it for the caller to throw. The detailed
// text is used only if the folder exists and is not private; otherwise the general one is.
VantoCreditsError VantoCreditsAccountManager::tokenNotSaved() const
{
    const QString folder = QFileInfo(accountFiles().first().path).absolutePath();
    // Both values go into one arg() call, so a "%2" inside the folder's path is not mistaken for
    // the second placeholder.
    if (const Platform::PrivateFolderCheck check = Platform::checkPrivateFolder(folder); check.exists && !check.isPrivate)
        return VantoCreditsError::signInFailed(
            vantoText(u"The account token could not be saved: the folder %1 (permissions %2) must belong to you and have permissions 0700."_s,
                      u"Hesap jetonu kaydedilemedi: %1 klasörü (izinler %2) size ait olmalı ve izinleri 0700 olmalı."_s,
                      VantoLanguage::current())
                .arg(folder, check.permissions));
    return VantoCreditsError::signInFailed(vantoText(u"The account token could not be saved on this computer."_s,
                                                     u"Hesap jetonu bu bilgisayara kaydedilemedi."_s,
                                                     VantoLanguage::current()));
}

// Last step of both sign-in flows. The token is handed on only once it is saved, so a flow cannot
// report success with a token that would be missing on the next read.
QString VantoCreditsAccountManager::storeReceivedToken(const QString &token)
{
    if (!saveToken(token))
        throw tokenNotSaved();
    VantoCreditsLog::info(u"Signed in to the credits gateway."_s);
    return token;
}

// Asks for the codes of a device sign-in. The client is named as the given name, a space and the
// platform's name.
VantoDeviceSignInStart VantoCreditsAccountManager::startDeviceSignIn(const QString &clientName, std::stop_token stop)
{
    const VantoHTTPRequest request = gatewayRequest("POST", u"/v1/device/code"_s, std::nullopt,
                                                    QJsonObject{{u"client"_s, clientName + u' ' + VantoPlatformTerms::platformName()}},
                                                    m_gatewayURLOverride);
    const VantoHTTPResponse response = send(request, 15, stop);
    checkStatus(request, response, false);
    return decodeReply(response, &VantoDeviceSignInStart::fromJson);
}

// Makes a single poll; waiting and repeating are up to the caller. The known states are returned
// as results, and an answer that fits none of them throws.
VantoDevicePollResult VantoCreditsAccountManager::pollDeviceSignIn(const QString &deviceCode, std::stop_token stop)
{
    const VantoHTTPRequest request = gatewayRequest("POST", u"/v1/device/token"_s, std::nullopt,
                                                    QJsonObject{{u"device_code"_s, deviceCode}}, m_gatewayURLOverride);
    const VantoHTTPResponse response = send(request, 15, stop);
    // checkStatus is not used here, because a pending or refused sign-in arrives as an error code
    // in the body and would be thrown as a server error before that code was read.
    const QJsonObject reply = replyObject(response.body);
    // A token counts only with a success status and as a non-empty string. A success without one
    // goes on to the error codes below.
    if (response.isSuccess())
        if (const QJsonValue token = reply.value(u"access_token"_s); token.isString() && !token.toString().isEmpty())
            return VantoDevicePollResult::approved(storeReceivedToken(token.toString()));
    using Kind = VantoDevicePollResult::Kind;
    // Codes are compared exactly, letter case included. Two of them end the flow the same way, as
    // expired.
    static const QList<QPair<QString, Kind>> errors{
        {u"authorization_pending"_s, Kind::pending}, {u"slow_down"_s, Kind::slowDown},
        {u"access_denied"_s, Kind::denied},          {u"expired_token"_s, Kind::expired},
        {u"invalid_grant"_s, Kind::expired},
    };
    if (const QJsonValue error = reply.value(u"error"_s); error.isString())
        for (const auto &[code, kind] : errors)
            if (error.toString() == code)
                return VantoDevicePollResult::of(kind);
    VantoCreditsLog::warn(describe(request) + u" answered HTTP %1 without a token or a known state."_s.arg(response.statusCode));
    throw VantoCreditsError::serverError(response.statusCode, bodyText(response.body));
}

// Exchanges the browser flow's code and its verifier for a token. Unlike a device poll there is no
// waiting state, so anything but a saved token is a failure.
QString VantoCreditsAccountManager::redeemConnectCode(const QString &code, const QString &codeVerifier, std::stop_token stop)
{
    const VantoHTTPRequest request =
        gatewayRequest("POST", u"/v1/connect/token"_s, std::nullopt,
                       QJsonObject{{u"code"_s, code}, {u"code_verifier"_s, codeVerifier}}, m_gatewayURLOverride);
    const VantoHTTPResponse response = send(request, 15, stop);
    if (response.isSuccess())
        if (const QJsonValue token = replyObject(response.body).value(u"access_token"_s);
            token.isString() && !token.toString().isEmpty())
            return storeReceivedToken(token.toString());
    VantoCreditsLog::warn(describe(request) + u" answered HTTP %1 without a token."_s.arg(response.statusCode));
    // A success status can end up here too: a 200 without a usable token is thrown as a server
    // error with status 200.
    throw VantoCreditsError::serverError(response.statusCode, bodyText(response.body));
}

// The status is checked before decoding, so an expired session surfaces as unauthorized and not as
// a decoding error.
VantoCreditAccountProfile VantoCreditsAccountManager::fetchProfile(const std::optional<QString> &tokenOverride,
                                                                   std::stop_token stop)
{
    const QString token = requestToken(tokenOverride);
    const VantoHTTPRequest request = gatewayRequest("GET", u"/v1/me"_s, token, std::nullopt, m_gatewayURLOverride);
    const VantoHTTPResponse response = send(request, 12, stop);
    checkStatus(request, response, true);
    return decodeReply(response, &VantoCreditAccountProfile::fromJson);
}

// Returns the budget as the gateway now holds it, or nullopt when the save succeeded but the reply
// could not be read as one. Callers must not take nullopt for a failure: failures throw.
std::optional<VantoAppBudgetStatus> VantoCreditsAccountManager::saveAppBudget(
    const QString &app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
    std::optional<double> lowBalanceThresholdCredits, const std::optional<QString> &tokenOverride, std::stop_token stop)
{
    // The token is looked up before the name is checked, so a signed-out user with a blank name
    // gets notSignedIn.
    const QString token = requestToken(tokenOverride);
    QJsonObject body{
        {u"app"_s, budgetAppName(app)},
        {u"daily_limit_credits"_s, capValue(dailyLimitCredits)},
        {u"monthly_limit_credits"_s, capValue(monthlyLimitCredits)},
    };
    // The threshold differs from the two limits: when absent, its key is left out altogether,
    // while a given 0 is sent as null. A daily limit of 5 alone sends 5 for the day, null for the
    // month and no threshold.
    if (lowBalanceThresholdCredits)
        body.insert(u"low_balance_threshold_credits"_s, capValue(lowBalanceThresholdCredits));
    const VantoHTTPRequest request = gatewayRequest("PUT", u"/v1/app-budgets"_s, token, body, m_gatewayURLOverride);
    const VantoHTTPResponse response = send(request, 15, stop);
    checkStatus(request, response, true);

    // The budget itself, else the object under "budget" or, without that key, "app_budget".
    if (response.bodyTooLarge)
        return std::nullopt;
    try {
        return decodeReply(response, &VantoAppBudgetStatus::fromJson);
    } catch (const Json::DecodeError &) {
    }
    const QJsonObject reply = replyObject(response.body);
    // The key's presence decides, not its value: with "budget" set to null, "app_budget" is not
    // tried.
    const QJsonValue nested = reply.contains(u"budget"_s) ? reply.value(u"budget"_s) : reply.value(u"app_budget"_s);
    try {
        return VantoAppBudgetStatus::fromJson(Json::Reader::of(nested));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// Succeeds on any success status; the reply's body is not read.
void VantoCreditsAccountManager::deleteAppBudget(const QString &app, const std::optional<QString> &tokenOverride,
                                                 std::stop_token stop)
{
    const QString token = requestToken(tokenOverride);
    // The name becomes a single segment: "My App/2" is sent as "My%20App%2F2", so its slash cannot
    // split the path.
    const QString path = u"/v1/app-budgets/"_s + pathSegment(budgetAppName(app));
    const VantoHTTPRequest request = gatewayRequest("DELETE", path, token, std::nullopt, m_gatewayURLOverride);
    checkStatus(request, send(request, 15, stop), true);
}

// Follows the same steps as fetchProfile, with the same failures.
VantoGatewayAIModelsResponse VantoCreditsAccountManager::fetchAvailableAIProviders(
    const std::optional<QString> &tokenOverride, std::stop_token stop)
{
    const QString token = requestToken(tokenOverride);
    const VantoHTTPRequest request = gatewayRequest("GET", u"/v1/ai/models"_s, token, std::nullopt, m_gatewayURLOverride);
    const VantoHTTPResponse response = send(request, 12, stop);
    checkStatus(request, response, true);
    return decodeReply(response, &VantoGatewayAIModelsResponse::fromJson);
}

// Works without a saved token as well: the request is skipped and the local clearing still runs.
void VantoCreditsAccountManager::signOut(std::stop_token stop)
{
    if (const std::optional<QString> token = savedToken()) {
        // The gateway's answer changes nothing: the token goes locally in every case.
        try {
            // The request is built inside the try because an unusable gateway address throws
            // there, and that must not keep the token on this computer. The status is ignored, and
            // the short 8 second limit bounds the wait for a silent gateway.
            send(gatewayRequest("POST", u"/v1/logout"_s, token, std::nullopt, m_gatewayURLOverride), 8, stop);
        } catch (const VantoCreditsError &) {
        } catch (const VantoHTTPError &) {
        }
    }
    // Comes after the request, which needs the token that is removed here.
    clearLocalToken();
    VantoCreditsLog::info(u"Signed out of the credits gateway."_s);
}
