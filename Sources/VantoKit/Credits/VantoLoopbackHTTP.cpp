/*
 * Handles the browser's return to the loopback port during a sign-in. The wait takes one
 * connection at a time, reads the target from its request line and lets a separate function, which
 * never touches the socket, decide on the answer. Only a request carrying the expected state can
 * end the wait with a code or a refusal; others are turned away and the wait goes on to its
 * deadline. An accepted connection is handed over unanswered, so that the caller can send the page
 * that fits the redemption's result.
 */
#include "VantoKit/Credits/VantoLoopbackHTTP.h"

#include "VantoKit/Credits/VantoCreditsError.h"
#include "VantoKit/Credits/VantoCreditsLog.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace VantoLoopbackHTTP {
namespace {

// Bounds what one client can make this process hold; a request line without an end within it is
// dropped.
constexpr qsizetype maxRequestLineBytes = 8192;
// A browser sends its request line at once; a client that does not is dropped quickly, so
// that silent or trickling connections cannot keep the real callback waiting.
constexpr std::chrono::seconds requestLineLimit{1};
// Far enough for any caller, near enough that the deadline cannot overflow.
constexpr double maxWaitSeconds = 7 * 24 * 3600;

// "&" is replaced first; done later, it would turn the "&lt;" just made into "&amp;lt;".
QString escaped(QString text)
{
    return text.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s).replace(u'"', u"&quot;"_s);
}

// Title and message are escaped, as a message can come straight from the request's query. The
// accent goes in as it is, so it must stay a fixed colour from this code.
QByteArray document(const QString &title, const QString &message, const QString &accent)
{
    const QString safeTitle = escaped(title);
    return QStringList{
        u"<!doctype html>"_s,
        u"<html lang=\"en\">"_s,
        u"<head><meta charset=\"utf-8\"><title>"_s + safeTitle + u"</title></head>"_s,
        u"<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
        "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">"_s,
        u"<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
        "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">"_s,
        u"<h2 style=\"color:"_s + accent + u";margin:0 0 12px 0\">"_s + safeTitle + u"</h2>"_s,
        u"<p style=\"color:rgba(255,255,255,0.78);margin:0\">"_s + escaped(message) + u"</p>"_s,
        u"</div>"_s,
        u"</body>"_s,
        u"</html>"_s,
    }
        .join(u'\n')
        .toUtf8();
}

// Knows two statuses only: any number but 200 gets the reason "Bad Request". The length counts the
// UTF-8 bytes of the body, not its characters, which differ for Turkish text.
QByteArray response(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Bad Request") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Every byte is compared whatever the others hold, so the time taken tells nothing about
// how much of a guess was right.
bool sameText(const QString &given, const QString &expected)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    // Only a difference in length returns early. An empty expected text matches nothing, so a
    // request without a state cannot pass by being equally empty.
    if (a.size() != b.size() || b.isEmpty())
        return false;
    // Collects the differing bits of all positions; it is 0 at the end only if every pair of bytes
    // was equal.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// The query's items, percent-decoded; an item without "=" is dropped and a later item
// replaces an earlier one of the same name.
QHash<QString, QString> queryItems(const QUrl &url)
{
    QHash<QString, QString> items;
    // The query is split while still encoded and decoded afterwards, so a value holding "%26"
    // stays one item instead of breaking at the "&".
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView item : QStringView(query).split(u'&')) {
        // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue;
        items.insert(QUrl::fromPercentEncoding(item.first(equals).toLatin1()),
                     QUrl::fromPercentEncoding(item.sliced(equals + 1).toLatin1()));
    }
    return items;
}

VantoCreditsError systemFailure(const Platform::LoopbackListener::Error &error)
{
    // Any step other than poll is reported as accept.
    const QString step = error.step == Platform::LoopbackListener::Step::poll ? u"poll"_s : u"accept"_s;
    VantoCreditsLog::warn(u"The sign-in's loopback listener failed in %1 (error %2)."_s.arg(step).arg(error.errorNumber));
    return VantoCreditsError::signInFailed(u"Loopback %1 error (%2)."_s.arg(step).arg(error.errorNumber));
}

} // namespace

// The portal's message appears only on the declined page; the other pages ignore it.
QByteArray pageResponse(Page page, VantoLanguage language, const QString &portalMessage)
{
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    const QString red = u"#ff647c"_s;
    switch (page) {
    case Page::invalidRequest:
        return response(400, document(text(u"Invalid request"_s, u"Geçersiz istek"_s),
                                      text(u"You can close this tab and try again."_s,
                                           u"Bu sekmeyi kapatıp yeniden deneyebilirsiniz."_s),
                                      red));
    case Page::connectionDeclined:
        return response(400, document(text(u"Connection declined"_s, u"Bağlantı reddedildi"_s), portalMessage, red));
    case Page::missingCode:
        return response(400, document(text(u"Missing authorization code"_s, u"Yetkilendirme kodu eksik"_s),
                                      text(u"You can close this tab and try connecting again."_s,
                                           u"Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz."_s),
                                      u"#ffb84d"_s));
    case Page::verificationFailed:
        return response(400, document(text(u"Connection verification failed"_s, u"Bağlantı doğrulanamadı"_s),
                                      text(u"Security state mismatch. Please close this tab and try again."_s,
                                           u"Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz."_s),
                                      red));
    case Page::codeExpired:
        return response(400, document(text(u"Connection code expired or invalid"_s, u"Bağlantı kodu geçersiz veya süresi doldu"_s),
                                      text(u"Please return to your Tavenmoor app and click Connect again."_s,
                                           u"Lütfen Tavenmoor uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın."_s),
                                      red));
    case Page::connected:
        return response(200, document(text(u"✓ Tavenmoor Account Connected"_s, u"✓ Tavenmoor Hesabı Bağlandı"_s),
                                      text(u"Your shared credits are ready across all Tavenmoor apps. You can close this browser tab."_s,
                                           u"Ortak kredileriniz tüm Tavenmoor uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini kapatabilirsiniz."_s),
                                      u"#3ee6a8"_s));
    }
    return {};
}

// A 204 has no body, so no length is sent.
QByteArray emptyResponse() { return "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"; }

// For "GET /?code=abc HTTP/1.1" this returns "/?code=abc". Neither the method nor the version is
// checked, and the headers are not interpreted.
std::optional<QString> readRequestTarget(Platform::LoopbackConnection &connection,
                                         Platform::LoopbackListener::Deadline deadline)
{
    QByteArray received;
    qsizetype lineEnd = -1;
    while (lineEnd < 0 && received.size() < maxRequestLineBytes) {
        // Asks only for the room that is left, so the total stays within the limit.
        const QByteArray more = connection.receive(maxRequestLineBytes - received.size(), deadline);
        if (more.isEmpty())
            break;
        received += more;
        // Searches everything received so far, so a line end whose two bytes arrive in separate
        // reads is still found.
        lineEnd = received.indexOf("\r\n");
    }
    if (lineEnd < 0)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString line = decoder.decode(received.first(lineEnd));
    if (decoder.hasError())
        return std::nullopt;
    const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces.at(1);
}

// Decides from the target alone and sends nothing. Only a refusal or a code with the right state
// sets an outcome; the other answers just carry a page for the browser while the wait goes on.
CallbackAnswer answerCallback(const QString &target, const QString &expectedState, VantoLanguage language)
{
    const QUrl url(u"http://127.0.0.1"_s + target, QUrl::StrictMode);
    if (!url.isValid())
        return {.response = pageResponse(Page::invalidRequest, language)};
    // Browsers ask for such files on their own; answering them apart keeps them from being treated
    // as callbacks without a code.
    if (url.path() == u"/favicon.ico"_s || url.path() == u"/robots.txt"_s)
        return {.response = emptyResponse()};

    const QHash<QString, QString> items = queryItems(url);
    const QString code = items.value(u"code"_s).trimmed();
    // Any local process or web page can reach this port: only the state proves that the
    // request comes back from the portal this sign-in sent the browser to.
    const bool stateMatches = sameText(items.value(u"state"_s).trimmed(), expectedState);

    // Looked at before the code, so a request with both counts as a refusal.
    if (const QString error = items.value(u"error"_s); !error.isEmpty()) {
        const QString detail = items.contains(u"error_description"_s) ? items.value(u"error_description"_s) : error;
        const QByteArray page = pageResponse(Page::connectionDeclined, language, detail);
        // The sender sees the declined page, but the sign-in goes on; otherwise any local page
        // could end it with a made-up error.
        if (!stateMatches) {
            VantoCreditsLog::warn(u"A sign-in refusal without the expected state was ignored."_s);
            return {.response = page};
        }
        return {.outcome = CallbackAnswer::Outcome::fail, .response = page, .failure = detail};
    }
    // Tested before the state, so a bare visit to the port gets the missing-code page and no
    // warning in the log.
    if (code.isEmpty())
        return {.response = pageResponse(Page::missingCode, language)};
    if (!stateMatches) {
        VantoCreditsLog::warn(u"A sign-in callback without the expected state was refused."_s);
        return {.response = pageResponse(Page::verificationFailed, language)};
    }
    // Carries no response on purpose: whether the browser sees success depends on the redemption,
    // which comes later.
    return {.outcome = CallbackAnswer::Outcome::accept, .code = code};
}

// Returns only with an accepted code; a refusal, a timeout, a wake or a listener error leaves as
// an exception.
VantoLoopbackCallbackHit awaitCallback(Platform::LoopbackListener &listener, const QString &expectedState,
                                       double timeoutSeconds)
{
    // Below a second, or not a number, counts as a second.
    const double wait = std::isnan(timeoutSeconds) ? 1 : std::clamp(timeoutSeconds, 1.0, maxWaitSeconds);
    // Set once for the whole wait, so stray requests cannot prolong it. A timeout of 0.5 becomes 1
    // second and 180 stays. Not-a-number is sorted out before the clamp, which would pass it
    // through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(wait));
    const VantoLanguage language = VantoLanguage::current();
    for (;;) {
        std::optional<Platform::LoopbackConnection> connection;
        try {
            connection = listener.accept(deadline);
        } catch (const Platform::LoopbackListener::Error &error) {
            throw systemFailure(error);
        }
        // No connection means that the listener was woken or the deadline has passed; the woken
        // flag tells a cancel from a timeout.
        if (!connection)
            throw listener.isWoken() ? VantoCreditsError::signInCancelled() : VantoCreditsError::signInTimedOut();

        // A client that trickles bytes holds the listener at most this long.
        const std::optional<QString> target =
            readRequestTarget(*connection, std::min(std::chrono::steady_clock::now() + requestLineLimit, deadline));
        // Dropped without an answer, and the next connection gets its turn.
        if (!target)
            continue;
        CallbackAnswer answer = answerCallback(*target, expectedState, language);
        // The connection moves to the caller, who owes the browser its page.
        if (answer.outcome == CallbackAnswer::Outcome::accept)
            return {answer.code, std::move(*connection)};
        // Sent before the throw below, so the browser still shows the refusal when the sign-in
        // fails.
        connection->send(answer.response);
        if (answer.outcome == CallbackAnswer::Outcome::fail)
            throw VantoCreditsError::signInFailed(answer.failure);
    }
}

} // namespace VantoLoopbackHTTP
