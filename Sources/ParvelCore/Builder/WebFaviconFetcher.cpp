#include "ParvelCore/Builder/WebFaviconFetcher.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/Files.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace WebFaviconFetcher {
namespace {

constexpr qsizetype minimumBodySize = 128;
constexpr int minimumSide = 16;

// The body of a successful answer, or nothing: a failed or timed-out request, a status
// outside 200 to 299, or an answer larger than the limit (abandoned as soon as it shows).
std::optional<QByteArray> fetch(QNetworkAccessManager &manager, const QUrl &url, const Options &options)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(options.requestTimeoutMs);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QByteArray body;
    bool tooLarge = false;
    const auto abandonIfTooLarge = [&](qint64 size) {
        if (size > options.maximumBytes && !tooLarge) {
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
        body += reply->read(options.maximumBytes + 1 - body.size());
        abandonIfTooLarge(body.size() + reply->bytesAvailable());
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(options.resourceTimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (tooLarge || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    body += reply->read(options.maximumBytes + 1 - body.size());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299 || body.size() > options.maximumBytes)
        return std::nullopt;
    return body;
}

// The body as PNG when it is an image of at least 16 × 16 pixels.
std::optional<QByteArray> asPng(const QByteArray &body)
{
    if (body.size() < minimumBodySize)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(body) || image.width() < minimumSide || image.height() < minimumSide)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

} // namespace

QStringList candidateAddresses(const QString &normalizedAddress, const Options &options)
{
    const QUrl address(normalizedAddress);
    const auto onSite = [&](const QString &path) {
        QUrl url;
        url.setScheme(address.scheme());
        url.setHost(address.host());
        url.setPort(address.port());
        url.setPath(path);
        return url;
    };
    QList<QUrl> candidates{onSite(QStringLiteral("/apple-touch-icon.png")),
                           onSite(QStringLiteral("/apple-touch-icon-precomposed.png"))};
    if (options.faviconServiceBase) {
        const QByteArray host =
            QUrl::toPercentEncoding(address.host(QUrl::FullyEncoded), QByteArrayLiteral("!$&'()*+,;=:@/?"));
        candidates << QUrl(*options.faviconServiceBase + QStringLiteral("/s2/favicons?domain=") +
                               QString::fromLatin1(host) + QStringLiteral("&sz=256"),
                           QUrl::StrictMode);
    }
    candidates << onSite(QStringLiteral("/favicon.ico"));
    QStringList addresses;
    for (const QUrl &url : candidates)
        if (url.isValid() && !url.host().isEmpty())
            addresses << url.toString(QUrl::FullyEncoded);
    return addresses;
}

std::optional<QString> fetchAndSaveIcon(const QString &webAddress, const QString &saveToDirectory,
                                        const Options &options)
{
    QString normalized;
    try {
        normalized = CloneBundleBuilder::normalizeWebURL(webAddress);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const QString host = QUrl(normalized).host();
    if (host.isEmpty())
        return std::nullopt;
    const QString target = QDir(saveToDirectory).filePath(QStringLiteral("favicon-") + ParvelPaths::slugify(host) +
                                                          QStringLiteral(".png"));

    // A fresh manager per call: its cookies and connections end with it.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const QString &candidate : candidateAddresses(normalized, options)) {
        const auto body = fetch(manager, QUrl(candidate), options);
        const auto png = body ? asPng(*body) : std::nullopt;
        if (png && QDir().mkpath(saveToDirectory) && Platform::writeFileAtomically(target, *png))
            return target;
    }
    return std::nullopt;
}

} // namespace WebFaviconFetcher
