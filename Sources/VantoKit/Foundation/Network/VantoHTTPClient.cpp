#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 readAheadBytes = 1024 * 1024;
constexpr int maxRedirects = 10;

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QString &scheme) { return scheme == u"http"_s || scheme == u"https"_s; }

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == u"https"_s ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// The request to send where the redirect points, or the reason it may not go there.
VantoHTTPRequest redirected(const VantoHTTPRequest &from, int status, const std::optional<QByteArray> &location)
{
    using Kind = VantoHTTPError::Kind;
    const QString target = QString::fromUtf8(location.value_or(QByteArray()));
    const QUrl url = from.url.resolved(QUrl(target, QUrl::StrictMode));
    const bool downgrade = from.url.scheme() == u"https"_s && url.scheme() == u"http"_s;
    if (target.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty() || !isWebScheme(url.scheme()) || downgrade)
        throw VantoHTTPError(Kind::unusableRedirect, target, status);
    if (from.hasCredentials() && !isSameOrigin(from.url, url))
        throw VantoHTTPError(Kind::redirectToOtherHost,
                             url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port()), status);
    VantoHTTPRequest next = from;
    next.url = url;
    if (from.method != "HEAD" && (status == 303 || ((status == 301 || status == 302) && from.method == "POST"))) {
        next.method = "GET";
        next.body.clear();
        next.headers.removeIf([](const auto &header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
    }
    return next;
}

// A line break or NUL in a header would let the value start a header, or a request, of its own.
bool isSafeHeaderText(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

VantoHTTPError transportError(QNetworkReply::NetworkError error, const QString &reason)
{
    using Kind = VantoHTTPError::Kind;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return VantoHTTPError(Kind::cannotConnect, reason);
    // The idle limit ends a request as an abort would.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return VantoHTTPError(Kind::timedOut, reason);
    case QNetworkReply::RemoteHostClosedError:
        return VantoHTTPError(Kind::connectionLost, reason);
    default:
        return VantoHTTPError(Kind::failed, reason);
    }
}

} // namespace

VantoHTTPClient::VantoHTTPClient(const Limits &limits)
    : m_limits(limits), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

VantoHTTPClient::~VantoHTTPClient() = default;

VantoHTTPResponse VantoHTTPClient::send(const VantoHTTPRequest &request, std::stop_token stop)
{
    return exchange(request, stop, nullptr);
}

VantoHTTPResponse VantoHTTPClient::send(const VantoHTTPRequest &request, std::stop_token stop, const BodySink &sink)
{
    return exchange(request, stop, &sink);
}

// One request and its answer, or the redirect it was answered with.
struct VantoHTTPClient::Hop {
    VantoHTTPResponse response = {};
    bool redirect = false;
    std::optional<QByteArray> location = std::nullopt;
};

VantoHTTPResponse VantoHTTPClient::exchange(const VantoHTTPRequest &request, std::stop_token stop, const BodySink *sink)
{
    if (!request.url.isValid() || !isSafeHeaderText(request.method))
        throw VantoHTTPError(VantoHTTPError::Kind::invalidRequest);
    for (const auto &[name, value] : request.headers)
        if (!isSafeHeaderText(name) || !isSafeHeaderText(value))
            throw VantoHTTPError(VantoHTTPError::Kind::invalidRequest);
    QElapsedTimer clock;
    clock.start();
    VantoHTTPRequest current = request;
    for (int redirects = 0;; ++redirects) {
        int remainingMs = 0;
        if (m_limits.totalTimeoutMs > 0) {
            remainingMs = m_limits.totalTimeoutMs - int(clock.elapsed());
            if (remainingMs <= 0)
                throw VantoHTTPError(VantoHTTPError::Kind::timedOut);
        }
        Hop hop = transfer(current, remainingMs, stop, sink);
        if (!hop.redirect)
            return std::move(hop.response);
        if (redirects == maxRedirects)
            throw VantoHTTPError(VantoHTTPError::Kind::tooManyRedirects, {}, hop.response.statusCode);
        current = redirected(current, hop.response.statusCode, hop.location);
    }
}

VantoHTTPClient::Hop VantoHTTPClient::transfer(const VantoHTTPRequest &request, int totalTimeoutMs, std::stop_token stop,
                                               const BodySink *sink)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(m_limits.idleTimeoutMs);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (stop.stop_requested())
        throw VantoHTTPError(VantoHTTPError::Kind::cancelled);

    const std::unique_ptr<QNetworkReply> reply(
        request.body.isEmpty() ? m_manager->sendCustomRequest(networkRequest, request.method)
                               : m_manager->sendCustomRequest(networkRequest, request.method, request.body));
    // What has not been taken yet (by the sink, or past the cap, or a redirect's body before
    // its head is looked at) stays on the network rather than piling up in memory. Qt's
    // network thread learns the bound only once it has the request, and a request with a body
    // starts from a queued call: set again behind that call, the bound holds from the first
    // byte. Set later, what arrived before it came unbounded and threw off Qt's count for the
    // rest of the reply (a slow reader got most of a long body at once).
    reply->setReadBufferSize(readAheadBytes);
    QMetaObject::invokeMethod(
        reply.get(), [reply = reply.get()] { reply->setReadBufferSize(readAheadBytes); }, Qt::QueuedConnection);
    const qint64 cap = m_limits.maximumBytes;
    QByteArray body;
    int status = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool cancelled = false;
    bool sinkEnded = false;
    bool redirect = false;
    const auto abandonIfTooLarge = [&](qint64 size) {
        if (!sink && size > cap && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    const auto head = [&] { return VantoHTTPResponse{status, {}, false, reply->rawHeaderPairs()}; };
    // Hands what has arrived to the sink; false once it wants no more.
    const auto feedSink = [&] {
        if (sinkEnded)
            return false;
        const QByteArray bytes = reply->readAll();
        if (!bytes.isEmpty() && !(*sink)(head(), bytes))
            sinkEnded = true;
        return !sinkEnded;
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Whatever a redirect's body holds, it is not the answer: the head is enough.
        if (request.followsRedirects && isRedirectStatus(status)) {
            redirect = true;
            reply->abort();
            return;
        }
        abandonIfTooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        if (redirect)
            return;
        if (sink) {
            if (!feedSink())
                reply->abort();
            return;
        }
        if (tooLarge)
            return;
        body += reply->read(cap + 1 - body.size());
        abandonIfTooLarge(body.size() + reply->bytesAvailable());
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    if (totalTimeoutMs > 0)
        deadline.start(totalTimeoutMs);
    // The stop may come from any thread; the abort runs here, inside the loop. Declared after
    // the reply, so it is gone before the reply is.
    const std::stop_callback onStop(stop, [&reply, &cancelled] {
        QMetaObject::invokeMethod(
            reply.get(),
            [&reply, &cancelled] {
                cancelled = true;
                reply->abort();
            },
            Qt::QueuedConnection);
    });
    if (!reply->isFinished())
        loop.exec();

    if (cancelled)
        throw VantoHTTPError(VantoHTTPError::Kind::cancelled);
    if (redirect)
        return {.response = {.statusCode = status}, .redirect = true, .location = head().header("Location")};
    if (const int finalStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); finalStatus > 0)
        status = finalStatus;
    if (sinkEnded)
        return {head()};
    if (tooLarge && status > 0)
        return {{status, {}, true, reply->rawHeaderPairs()}};
    if (timedOut)
        throw VantoHTTPError(VantoHTTPError::Kind::timedOut, reply->errorString());
    // An error status still is an answer; a transport failure or an abandoned request is not.
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = error == QNetworkReply::NoError || (error >= QNetworkReply::ContentAccessDenied && status > 0);
    if (!answered)
        throw transportError(error, reply->errorString());
    if (sink) {
        feedSink();
        return {head()};
    }
    body += reply->read(cap + 1 - body.size());
    if (body.size() > cap)
        return {{status, {}, true, reply->rawHeaderPairs()}};
    return {{status, body, false, reply->rawHeaderPairs()}};
}

bool VantoHTTPRequest::hasCredentials() const
{
    static const QByteArrayView secretHeaders[] = {"Authorization", "Proxy-Authorization", "Cookie", "X-Api-Key", "Api-Key"};
    return carriesCredentials || std::any_of(headers.begin(), headers.end(), [](const auto &header) {
               return std::any_of(std::begin(secretHeaders), std::end(secretHeaders), [&](QByteArrayView name) {
                   return header.first.compare(name, Qt::CaseInsensitive) == 0;
               });
           });
}

std::optional<QByteArray> VantoHTTPResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::optional<VantoHTTPResponse> VantoHTTPClient::get(const QUrl &url)
{
    try {
        VantoHTTPResponse response = send({.method = "GET", .url = url});
        if (response.bodyTooLarge)
            return std::nullopt;
        return response;
    } catch (const VantoHTTPError &) {
        return std::nullopt;
    }
}
