#pragma once

#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

struct VantoHTTPRequest {
    QByteArray method = "GET";
    QUrl url = {};
    QList<QPair<QByteArray, QByteArray>> headers = {};
    // Sent when not empty.
    QByteArray body = {};
    // A secret rides in the body or the address (a token, a sign-in code). Like an
    // "Authorization", "Cookie" or API-key header, it keeps the request at its origin: a
    // redirect to another scheme, host or port is refused.
    bool carriesCredentials = false;
    // Off: a redirect is the server's answer, returned as it came.
    bool followsRedirects = true;

    // Whether a redirect elsewhere could carry a secret away.
    bool hasCredentials() const;
};

// What a server answered: its status and the whole body.
struct VantoHTTPResponse {
    int statusCode = 0;
    QByteArray body = {};
    // The body was larger than the client's cap: it was dropped as it arrived and `body` is empty.
    bool bodyTooLarge = false;
    // As received, in order.
    QList<QPair<QByteArray, QByteArray>> headers = {};

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    // The first header of that name, whatever its letter case; nothing when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// A small blocking HTTP client: each request is answered within its time limits and size cap,
// or not at all. It waits in a local event loop, so run it on a worker thread; it keeps its
// cookies and connections until it goes, and is used on the thread that made it.
class VantoHTTPClient {
public:
    struct Limits {
        // Longest pause while a request waits for data, and longest time for a whole request
        // (none when 0).
        int idleTimeoutMs = 5000;
        int totalTimeoutMs = 7000;
        // A larger answer is abandoned as it arrives.
        qint64 maximumBytes = 4 * 1024 * 1024;
    };

    explicit VantoHTTPClient(const Limits &limits);
    VantoHTTPClient() : VantoHTTPClient(Limits{}) {}
    ~VantoHTTPClient();
    VantoHTTPClient(const VantoHTTPClient &) = delete;
    VantoHTTPClient &operator=(const VantoHTTPClient &) = delete;

    // Sends the request and returns the server's answer, whatever its status. Redirects are
    // followed to http or https addresses, never from https to http, and for a request with
    // credentials only within its origin (same scheme, host and port); a 301, 302 or 303 turns
    // a POST into a GET without body. The body of a redirect is never read. Throws
    // VantoHTTPError when no answer came: the server could not be reached, went silent for
    // longer than the idle limit, took longer than the total limit (over all redirects),
    // closed the connection, sent a redirect that may not be followed, or `stop` was
    // requested (from any thread). Header values holding a line break or NUL are refused
    // before anything is sent.
    VantoHTTPResponse send(const VantoHTTPRequest &request, std::stop_token stop = {});

    // Takes the body piece by piece as it arrives, with the response head (status and
    // headers), instead of gathering it: the returned response's body stays empty and the
    // size cap does not apply. Returning false ends the transfer there, and the answer counts
    // as complete. Called on this thread; it must not throw. About 1 MiB is read ahead of it:
    // while it works, or waits, the rest stays on the network.
    using BodySink = std::function<bool(const VantoHTTPResponse &head, QByteArrayView bytes)>;
    VantoHTTPResponse send(const VantoHTTPRequest &request, std::stop_token stop, const BodySink &sink);

    // A GET; nothing when no whole answer came, the body past the cap included.
    std::optional<VantoHTTPResponse> get(const QUrl &url);

private:
    struct Hop;
    VantoHTTPResponse exchange(const VantoHTTPRequest &request, std::stop_token stop, const BodySink *sink);
    Hop transfer(const VantoHTTPRequest &request, int totalTimeoutMs, std::stop_token stop, const BodySink *sink);

    Limits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
