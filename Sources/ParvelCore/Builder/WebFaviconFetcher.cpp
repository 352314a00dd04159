/*
 * Finds an icon for a web address by trying addresses in order until one yields a usable picture.
 * fetchAndSaveIcon loads the page, lets declaredIconAddresses read the icons from its link tags,
 * appends the fixed guesses of candidateAddresses, and downloads them one by one. asPng decides
 * whether an answer counts and converts it, so the saved file is PNG whatever format the site
 * sent. Requests run one after another on the calling thread, so their waiting times add up.
 */
#include "ParvelCore/Builder/WebFaviconFetcher.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace WebFaviconFetcher {
namespace {

constexpr qsizetype minimumBodySize = 128;
constexpr int minimumSide = 16;

// The body as PNG when it is an image of at least 16 × 16 pixels.
std::optional<QByteArray> asPng(const QByteArray &body)
{
    // Tiny bodies are turned away before the decoder sees them.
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

// Only the head of a page is read for its icons.
constexpr qsizetype pageHeadBytes = 512 * 1024;
// What an icon without a size is taken for: a touch icon is 180 pixels, any other unknown.
constexpr int touchIconSide = 180;

// The largest side a "sizes" attribute names ("32x32 64x64"; "any" for a vector icon).
int declaredSide(const QString &sizes)
{
    // Stays 0 when the attribute is absent or holds no number, which the caller reads as an
    // unknown size.
    int side = 0;
    for (const QString &size : sizes.split(u' ', Qt::SkipEmptyParts)) {
        // A vector icon scales to any size, so it is ranked above the usual pixel sizes.
        if (size.compare(QStringLiteral("any"), Qt::CaseInsensitive) == 0)
            return 1024;
        // Only the part before the "x" counts: "32x32 64x64" gives 64, and "180x120" gives 180.
        side = std::max(side, size.section(u'x', 0, 0, QString::SectionCaseInsensitiveSeps).toInt());
    }
    return side;
}

// An href with several query parameters writes "&amp;" between them in HTML; left as it is, the
// request would carry wrong parameter names.
QString decodedAttribute(QString value)
{
    return value.replace(QStringLiteral("&amp;"), QStringLiteral("&")).trimmed();
}

} // namespace

QStringList declaredIconAddresses(const QByteArray &page, const QString &pageAddress)
{
    static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // The value is captured by one of three groups: in double quotes, in single quotes or bare.
    static const QRegularExpression attribute(QStringLiteral("([a-zA-Z-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    const QString head = QString::fromUtf8(page.left(pageHeadBytes));
    const QUrl base(pageAddress);
    struct Declared {
        QString address;
        int side;
    };
    QList<Declared> icons;
    for (auto tags = linkTag.globalMatch(head); tags.hasNext();) {
        QMap<QString, QString> attributes;
        for (auto pairs = attribute.globalMatch(tags.next().captured()); pairs.hasNext();) {
            const auto pair = pairs.next();
            // At most one of the three value groups holds text, so joining them gives the value.
            // Names are lowercased because HTML treats "REL" and "rel" alike.
            attributes.insert(pair.captured(1).toLower(),
                              decodedAttribute(pair.captured(2) + pair.captured(3) + pair.captured(4)));
        }
        // Split into words, "shortcut icon" contains "icon", while "mask-icon" is a different word
        // and does not match.
        const QStringList rel = attributes.value(QStringLiteral("rel")).toLower().split(u' ', Qt::SkipEmptyParts);
        const bool touch = rel.contains(QStringLiteral("apple-touch-icon")) ||
                           rel.contains(QStringLiteral("apple-touch-icon-precomposed"));
        if (!touch && !rel.contains(QStringLiteral("icon")))
            continue;
        const QUrl address = base.resolved(QUrl(attributes.value(QStringLiteral("href"))));
        // An empty href would resolve to the page itself, hence its own test; the scheme test
        // drops inline "data:" pictures, among others.
        if (attributes.value(QStringLiteral("href")).isEmpty() || !address.isValid() || address.host().isEmpty() ||
            (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https")))
            continue;
        const int side = declaredSide(attributes.value(QStringLiteral("sizes")));
        // A touch icon without sizes counts as 180, so it comes before a declared 32x32 but after
        // a 192x192; any other icon without a size sorts last with 0.
        icons.append({address.toString(QUrl::FullyEncoded), side > 0 ? side : (touch ? touchIconSide : 0)});
    }
    // The sort has to be stable to keep icons of equal size in the page's order.
    std::stable_sort(icons.begin(), icons.end(), [](const Declared &a, const Declared &b) { return a.side > b.side; });
    QStringList addresses;
    // The first mention of an address is kept, which after sorting is the one with its largest
    // side.
    for (const Declared &icon : icons)
        if (!addresses.contains(icon.address))
            addresses.append(icon.address);
    return addresses;
}

QStringList candidateAddresses(const QString &normalizedAddress, const Options &options)
{
    const QUrl address(normalizedAddress);
    // Takes over scheme, host and port only; the path and query of the web address are left
    // behind.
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
        // The fully encoded host is ASCII, also for an international name, so the Latin-1
        // conversion below loses nothing.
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
        // An address that normalizeWebURL rejects by throwing ends as an empty result, in keeping
        // with the promise not to throw.
        normalized = CloneBundleBuilder::normalizeWebURL(webAddress);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const QString host = QUrl(normalized).host();
    if (host.isEmpty())
        return std::nullopt;
    // The name depends on the host alone, so a later fetch for the same host into the same folder
    // replaces the picture.
    const QString target = QDir(saveToDirectory).filePath(QStringLiteral("favicon-") + ParvelPaths::slugify(host) +
                                                          QStringLiteral(".png"));

    // A fresh client per call: its cookies and connections end with it.
    VantoHTTPClient client({.idleTimeoutMs = options.requestTimeoutMs,
                            .totalTimeoutMs = options.resourceTimeoutMs,
                            .maximumBytes = options.maximumBytes});
    // The page's own icons first: what a site declares is the icon it means.
    QStringList candidates;
    // A page that cannot be loaded is no failure yet: the fixed candidates are still tried.
    if (const std::optional<VantoHTTPResponse> page = client.get(QUrl(normalized)); page && page->isSuccess())
        candidates = declaredIconAddresses(page->body, normalized);
    for (const QString &candidate : candidateAddresses(normalized, options))
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    // With the default limit of 7000 ms a request, the page and four fixed candidates can take up
    // to 35 seconds; each declared icon can add 7 more.
    for (const QString &candidate : std::as_const(candidates)) {
        const std::optional<VantoHTTPResponse> answer = client.get(QUrl(candidate));
        const auto png = answer && answer->isSuccess() ? asPng(answer->body) : std::nullopt;
        // The folder is created only once a usable picture is in hand, so a fruitless search does
        // not leave a new empty one.
        if (!png || !QDir().mkpath(saveToDirectory))
            continue;
        try {
            // A failed write moves on to the next candidate, and the atomic write leaves no
            // half-written picture under the target name.
            Platform::writeFileAtomically(target, *png);
            return target;
        } catch (const Platform::FileError &) {
        }
    }
    return std::nullopt;
}

} // namespace WebFaviconFetcher
