#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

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
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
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

VantoHTTPResponse VantoHTTPClient::exchange(const VantoHTTPRequest &request, std::stop_token stop, const BodySink *sink)
{
    if (!request.url.isValid() || !isSafeHeaderText(request.method))
        throw VantoHTTPError(VantoHTTPError::Kind::invalidRequest);
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(m_limits.idleTimeoutMs);
    for (const auto &[name, value] : request.headers) {
        if (!isSafeHeaderText(name) || !isSafeHeaderText(value))
            throw VantoHTTPError(VantoHTTPError::Kind::invalidRequest);
        networkRequest.setRawHeader(name, value);
    }
    if (stop.stop_requested())
        throw VantoHTTPError(VantoHTTPError::Kind::cancelled);

    const std::unique_ptr<QNetworkReply> reply(
        request.body.isEmpty() ? m_manager->sendCustomRequest(networkRequest, request.method)
                               : m_manager->sendCustomRequest(networkRequest, request.method, request.body));
    const qint64 cap = m_limits.maximumBytes;
    QByteArray body;
    int status = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool cancelled = false;
    bool sinkEnded = false;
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
        abandonIfTooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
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
    if (m_limits.totalTimeoutMs > 0)
        deadline.start(m_limits.totalTimeoutMs);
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

    if (const int finalStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); finalStatus > 0)
        status = finalStatus;
    if (cancelled)
        throw VantoHTTPError(VantoHTTPError::Kind::cancelled);
    if (sinkEnded)
        return head();
    if (tooLarge && status > 0)
        return VantoHTTPResponse{status, {}, true, reply->rawHeaderPairs()};
    if (timedOut)
        throw VantoHTTPError(VantoHTTPError::Kind::timedOut, reply->errorString());
    // An error status still is an answer; a transport failure or an abandoned request is not.
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = error == QNetworkReply::NoError || (error >= QNetworkReply::ContentAccessDenied && status > 0);
    if (!answered)
        throw transportError(error, reply->errorString());
    if (sink) {
        feedSink();
        return head();
    }
    body += reply->read(cap + 1 - body.size());
    if (body.size() > cap)
        return VantoHTTPResponse{status, {}, true, reply->rawHeaderPairs()};
    return VantoHTTPResponse{status, body, false, reply->rawHeaderPairs()};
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
