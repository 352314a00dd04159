#include "VantoKit/AI/BrovikBridge.h"

#include "Platform/Files/Folders.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Formats/Json.h"
#include "Platform/Network/ListeningSocketOwner.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"
#include "VantoKit/Foundation/Localization/VantoGraphemeString.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QScopeGuard>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double healthTimeoutSeconds = 1.5;
constexpr double lookupTimeoutSeconds = 30;
constexpr double openLinkTimeoutSeconds = 8;
constexpr double releaseLinkTimeoutSeconds = 4;
// The shortest token accepted: 15 characters are refused, 16 pass.
constexpr qsizetype minimumTokenCharacters = 16;
constexpr qint64 maxTokenFileBytes = 64 * 1024;
// Bounds what a reply may hold; a page's text is far smaller.
constexpr qint64 maxBridgeReplyBytes = 16 * 1024 * 1024;

// Whose behalf the browser's agents act on.
QString aiClient() { return VantoAppIdentity(VantoAppIdentity::parvel).rawValue(); }

// Bad JSON and JSON that is not an object both give an empty object, so callers look up keys
// without a check of their own and simply find nothing.
QJsonObject objectOrEmpty(const QByteArray &body)
{
    try {
        return Json::parse(body).toObject();
    } catch (const Json::DecodeError &) {
        return {};
    }
}

// Gives an empty text for a missing or non-text value, so that one isEmpty() test covers absent,
// wrong type and empty.
QString nonEmptyString(const QJsonValue &value) { return value.isString() ? value.toString() : QString(); }

VantoHTTPResponse send(const VantoHTTPRequest &request, double timeoutSeconds)
{
    // Seconds become whole milliseconds, 1.5 giving 1500, and the floor of 1 keeps a tiny or
    // negative value from becoming zero or less. The same figure bounds both silence and the whole
    // exchange, so a reply that trickles in cannot outlast it.
    const int timeoutMs = std::max(1, int(std::lround(timeoutSeconds * 1000)));
    VantoHTTPClient client({.idleTimeoutMs = timeoutMs, .totalTimeoutMs = timeoutMs, .maximumBytes = maxBridgeReplyBytes});
    return client.send(request);
}

} // namespace

// The what() text is built once and stored, because what() hands out a pointer into it. It reads
// m_message, not the parameter, which has been moved from by then; this relies on m_message being
// declared before m_what. Code 502 gives "BrovikBridge 502: " and the message.
BrovikBridgeError::BrovikBridgeError(int code, QString message)
    : m_code(code), m_message(std::move(message)), m_what((domain() + u' ' + QString::number(code) + u": "_s + m_message).toUtf8())
{
}

QString BrovikBridgeError::domain() { return u"BrovikBridge"_s; }

BrovikBridge::BrovikBridge(quint16 port, const std::optional<QString> &baseDirectory)
    : m_port(port), m_baseDirectory(baseDirectory.value_or(Platform::homeDirectory() + u"/.brovik"_s))
{
}

const BrovikBridge &BrovikBridge::shared()
{
    static const BrovikBridge bridge;
    return bridge;
}

QString BrovikBridge::tokenFilePath() const { return m_baseDirectory + u"/token"_s; }

std::optional<QString> BrovikBridge::readToken() const
{
    const Platform::NoFollowRead read = Platform::readFileNoFollow(tokenFilePath(), maxTokenFileBytes);
    // A token others could have written or read is no token.
    if (read.status != Platform::NoFollowRead::Status::regularFile || !read.isPrivate)
        return std::nullopt;
    // Decoding takes place when the result is turned into a QString, so hasError() means something
    // only after that line. Stateless makes a character cut off at the end of the file count as an
    // error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Trimming drops the line break an editor may leave at the end, which would otherwise end up
    // inside the Authorization header.
    const QString token = QString(decoder(read.content)).trimmed();
    // If the first 15 characters are already the whole text, the token is too short. An empty file
    // fails the same way, since both sizes are 0.
    if (decoder.hasError() ||
        VantoGraphemeString::firstCharacters(token, minimumTokenCharacters - 1).size() == token.size())
        return std::nullopt;
    return token;
}

BrovikBridge::Health BrovikBridge::checkHealth() const
{
    const QUrl url(u"http://127.0.0.1:%1/api/health"_s.arg(m_port), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    try {
        const VantoHTTPResponse response = send({.method = "GET", .url = url}, healthTimeoutSeconds);
        if (response.statusCode != 200)
            return {};
        const QJsonObject reply = objectOrEmpty(response.body);
        // Only a JSON true counts; the text "true" or the number 1 means not running.
        if (reply.value(u"ok"_s) != QJsonValue(true))
            return {};
        const QJsonValue version = reply.value(u"version"_s);
        // A missing or non-text version does not change the verdict: the service is running, its
        // version unknown.
        return {true, version.isString() ? std::optional(version.toString()) : std::nullopt};
    } catch (const std::exception &) {
        return {};
    }
}

QJsonObject BrovikBridge::call(const QString &path, const QString &method, const std::optional<QJsonObject> &body,
                               double timeoutSeconds) const
{
    // Both checks come before anything is sent. A port held by another user is reported with the
    // same 401 and message as a missing token.
    const std::optional<QString> token = readToken();
    // Whoever listens on the port gets the token: it must be this user's own program.
    if (!token || Platform::loopbackListenerOwner(m_port) == Platform::ListenerOwner::otherUser)
        throw BrovikBridgeError(401, u"Brovik API token not found (~/.brovik/token)."_s);

    const QString absolutePath = path.startsWith(u'/') ? path : u'/' + path;
    // The port is filled in first and the path last, so a percent sequence inside the path is not
    // taken for a placeholder.
    const QUrl url(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(absolutePath), QUrl::StrictMode);
    if (!url.isValid())
        throw BrovikBridgeError(400, u"Invalid Brovik endpoint path."_s);

    VantoHTTPRequest request{.method = method.toUtf8(), .url = url};
    request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // The comparison is case-sensitive: a method given as "get" would still carry the body.
    if (body && method != u"GET"_s)
        request.body = Json::encodeCompact(*body);

    const VantoHTTPResponse response = send(request, timeoutSeconds);
    if (response.statusCode <= 0)
        throw BrovikBridgeError(502, u"No HTTP response from Brovik."_s);
    // Parsed before the status is looked at, because a failed reply may explain itself in its
    // "error" text. Without such a text the message is the bare status, such as "HTTP 503".
    const QJsonObject reply = objectOrEmpty(response.body);
    if (response.isSuccess())
        return reply;
    const QJsonValue error = reply.value(u"error"_s);
    throw BrovikBridgeError(response.statusCode,
                            error.isString() ? error.toString() : u"HTTP "_s + QString::number(response.statusCode));
}

QString BrovikBridge::ephemeralWebLookup(const QString &url, const QString &agentId) const
{
    const QJsonObject opened = call(u"/api/agent/open"_s, u"POST"_s,
                                    QJsonObject{{u"agentId"_s, agentId},
                                                {u"url"_s, url},
                                                {u"ephemeral"_s, true},
                                                {u"snapshot"_s, true},
                                                {u"tokenMode"_s, u"max"_s},
                                                {u"focus"_s, false},
                                                {u"aiClient"_s, aiClient()}},
                                    lookupTimeoutSeconds);
    // From here on the agent goes away, whatever happens; nobody waits for it.
    const auto release = qScopeGuard([&] { releaseInBackground(agentId); });

    // The open call asked for a snapshot, so the text is often here already and the second request
    // is saved. When that second request throws, the guard above still releases the agent.
    if (const QString text = nonEmptyString(opened.value(u"snapshot"_s).toObject().value(u"compactText"_s)); !text.isEmpty())
        return text;
    const QJsonObject snapshot = call(u"/api/agent/snapshot"_s, u"POST"_s,
                                      QJsonObject{{u"agentId"_s, agentId}, {u"format"_s, u"compact"_s}},
                                      lookupTimeoutSeconds);
    // The first non-empty text wins, "compactText" before "text". If both are empty the caller
    // gets a plain sentence naming the address, not an error.
    for (const QString &key : {u"compactText"_s, u"text"_s})
        if (const QString text = nonEmptyString(snapshot.value(key)); !text.isEmpty())
            return text;
    return u"Loaded "_s + url + u" via Brovik."_s;
}

void BrovikBridge::releaseInBackground(const QString &agentId) const
{
    // The task owns copies of the bridge and the id, as it may run after the caller and its bridge
    // are gone. Exceptions have to be caught inside, since none may leave a pool task.
    QThreadPool::globalInstance()->start([bridge = *this, agentId] {
        try {
            bridge.call(u"/api/agent/release"_s, u"POST"_s,
                        QJsonObject{{u"agentId"_s, agentId}, {u"deleteProfile"_s, true}}, lookupTimeoutSeconds);
        } catch (const std::exception &) {
            // A failed release is never reported.
        }
    });
}

bool BrovikBridge::openExternalLink(const QString &url, const QString &agentId, bool bringToFront) const
{
    // A cheap probe of at most 1.5 seconds comes first, so that an absent browser is noticed
    // before the 8-second open call.
    if (!checkHealth().running)
        return false;
    try {
        call(u"/api/agent/open"_s, u"POST"_s,
             QJsonObject{{u"agentId"_s, agentId}, {u"url"_s, url}, {u"focus"_s, bringToFront}, {u"aiClient"_s, aiClient()}},
             openLinkTimeoutSeconds);
    } catch (const std::exception &) {
        return false;
    }
    // The link is open by now, so a failed release does not change the answer. Unlike the lookup,
    // this release runs on the caller's thread and does not ask for the profile to be deleted. The
    // three time-outs add up to 13.5 seconds.
    try {
        call(u"/api/agent/release"_s, u"POST"_s, QJsonObject{{u"agentId"_s, agentId}}, releaseLinkTimeoutSeconds);
    } catch (const std::exception &) {
    }
    return true;
}
