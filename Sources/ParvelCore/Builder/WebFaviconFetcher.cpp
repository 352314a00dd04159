#include "ParvelCore/Builder/WebFaviconFetcher.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QUrl>

namespace WebFaviconFetcher {
namespace {

constexpr qsizetype minimumBodySize = 128;
constexpr int minimumSide = 16;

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

    // A fresh client per call: its cookies and connections end with it.
    VantoHTTPClient client({.idleTimeoutMs = options.requestTimeoutMs,
                            .totalTimeoutMs = options.resourceTimeoutMs,
                            .maximumBytes = options.maximumBytes});
    for (const QString &candidate : candidateAddresses(normalized, options)) {
        const std::optional<VantoHTTPResponse> answer = client.get(QUrl(candidate));
        const auto png = answer && answer->isSuccess() ? asPng(answer->body) : std::nullopt;
        if (!png || !QDir().mkpath(saveToDirectory))
            continue;
        try {
            Platform::writeFileAtomically(target, *png);
            return target;
        } catch (const Platform::FileError &) {
        }
    }
    return std::nullopt;
}

} // namespace WebFaviconFetcher
