#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Fetches a web app's own icon (its touch icon or favicon) and saves it as a PNG for use as
// the clone's custom icon picture. Blocking: run it on a worker thread.
namespace WebFaviconFetcher {

struct Options {
    // Base address ("https://host") of a favicon service that answers
    // "/s2/favicons?domain=<host>&sz=256". None leaves that candidate out, so the site's
    // address is told to no one but the site.
    std::optional<QString> faviconServiceBase;
    // Longest pause while a request waits for data, and longest time for a whole request.
    int requestTimeoutMs = 5000;
    int resourceTimeoutMs = 7000;
    // A larger answer is abandoned as it arrives.
    qint64 maximumBytes = 4 * 1024 * 1024;
};

// The addresses asked after the page's own icons: the two touch icons, the service (when
// configured) and "/favicon.ico", all on the address's own scheme, host and port.
QStringList candidateAddresses(const QString &normalizedAddress, const Options &options = {});

// The icons a page declares in its head ("<link rel=icon>", "shortcut icon", the touch icons,
// "mask-icon" aside), as absolute http or https addresses resolved against the page's
// address, the largest declared size first and in the page's order otherwise.
QStringList declaredIconAddresses(const QByteArray &page, const QString &pageAddress);

// The saved file ("favicon-<host slug>.png" in the folder), or nothing when the address is
// not a web address or no candidate gave an image of at least 16 × 16 pixels in a body of
// at least 128 bytes. The icons the page declares are asked first, then the candidates.
// Never throws; a failed call leaves no file behind.
std::optional<QString> fetchAndSaveIcon(const QString &webAddress, const QString &saveToDirectory,
                                        const Options &options = {});

} // namespace WebFaviconFetcher
