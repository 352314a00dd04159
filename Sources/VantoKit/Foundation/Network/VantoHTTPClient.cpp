#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

VantoHTTPClient::VantoHTTPClient(const Limits &limits)
    : m_limits(limits), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

VantoHTTPClient::~VantoHTTPClient() = default;

std::optional<VantoHTTPResponse> VantoHTTPClient::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_limits.idleTimeoutMs);
    const std::unique_ptr<QNetworkReply> reply(m_manager->get(request));
    const qint64 cap = m_limits.maximumBytes;
    QByteArray body;
    bool tooLarge = false;
    const auto abandonIfTooLarge = [&](qint64 size) {
        if (size > cap && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        abandonIfTooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        if (tooLarge)
            return;
        body += reply->read(cap + 1 - body.size());
        abandonIfTooLarge(body.size() + reply->bytesAvailable());
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(m_limits.totalTimeoutMs);
    if (!reply->isFinished())
        loop.exec();

    // An error status still is an answer; a transport failure or an abandoned request is not.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = error == QNetworkReply::NoError || (error >= QNetworkReply::ContentAccessDenied && status > 0);
    if (tooLarge || !answered)
        return std::nullopt;
    body += reply->read(cap + 1 - body.size());
    if (body.size() > cap)
        return std::nullopt;
    return VantoHTTPResponse{status, body};
}
