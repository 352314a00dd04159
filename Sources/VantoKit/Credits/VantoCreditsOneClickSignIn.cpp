// The browser sign-in of VantoCreditsAccountManager: PKCE values, the loopback listener, the
// portal's connect address, the callback and the code's redemption.
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include "Platform/Network/LoopbackListener.h"
#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/Credits/VantoCreditsBrowser.h"
#include "VantoKit/Credits/VantoCreditsLog.h"
#include "VantoKit/Credits/VantoLoopbackHTTP.h"
#include "VantoKit/Credits/VantoPKCECrypto.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Network/VantoServiceAddress.h"

#include <QCoreApplication>
#include <QThread>

using namespace Qt::StringLiterals;
using Listener = Platform::LoopbackListener;

namespace {

// Both the verifier and the state come from here, so a failing random source ends the sign-in
// before a socket is opened or a browser shown.
QString randomOrFail(qsizetype byteCount)
{
    if (const std::optional<QString> random = VantoPKCECrypto::randomBase64URL(byteCount))
        return *random;
    VantoCreditsLog::warn(u"The system gave no secure random bytes; the browser sign-in does not start."_s);
    throw VantoCreditsError::signInFailed(
        vantoText(u"Could not create the sign-in's security codes."_s, u"Oturum açma güvenlik kodları oluşturulamadı."_s));
}

// Turns the step at which the listener failed to open into the user's text; the error number goes
// only to the log, written by the caller. Steps without a case of their own share the port text.
VantoCreditsError listenerFailure(Listener::Step step)
{
    switch (step) {
    case Listener::Step::socket:
        return VantoCreditsError::signInFailed(
            vantoText(u"Could not open local loopback socket."_s, u"Yerel bağlantı soketi açılamadı."_s));
    case Listener::Step::bind:
        return VantoCreditsError::signInFailed(
            vantoText(u"Could not bind loopback callback port."_s, u"Yerel geri çağrı portu bağlanamadı."_s));
    case Listener::Step::listen:
        return VantoCreditsError::signInFailed(
            vantoText(u"Could not listen on loopback callback port."_s, u"Yerel geri çağrı portu dinlenemedi."_s));
    default:
        return VantoCreditsError::signInFailed(
            vantoText(u"Could not determine assigned loopback port."_s, u"Atanan yerel port okunamadı."_s));
    }
}

// "/" and ":" stay readable, so the redirect address appears as written; "&", "=", "+" and "%" are
// encoded, so that a value cannot split into further items.
QString queryValue(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value, "/:")); }

// The portal's connect page with exactly the five items, in order; nothing unless it is a web
// address.
std::optional<QUrl> signInAddress(const QString &portalBase, quint16 port, const QString &challenge,
                                  const QString &state)
{
    // The base loses its outer slashes first, so one typed with a trailing slash does not give two
    // before the path. Strict parsing rejects a malformed address instead of repairing it.
    QUrl url(VantoServiceAddress::withoutOuterSlashes(portalBase) + u"/baglan"_s, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The address is later handed to the system's browser, so any other scheme must stop here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return std::nullopt;
    const QList<QPair<QString, QString>> items{
        {u"redirect_uri"_s, u"http://127.0.0.1:%1"_s.arg(port)},
        {u"code_challenge"_s, challenge},
        {u"code_challenge_method"_s, u"S256"_s},
        {u"state"_s, state},
        {u"client"_s, VantoCreditsAccountManager::currentAppHeader()},
    };
    QStringList query;
    for (const auto &[name, value] : items)
        query.append(name + u'=' + queryValue(value));
    // Names and values are already encoded at this point; the strict mode takes the text as it
    // stands.
    url.setQuery(query.join(u'&'), QUrl::StrictMode);
    return url;
}

// Runs the shared store's refresh on the main thread and waits for its end.
void refreshSharedStore()
{
    // On the main thread a blocking queued call would wait for itself forever, so there the
    // refresh is skipped.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return;
    QFuture<void> refreshed;
    // The blocking connection makes the captured reference valid: the lambda has run and set the
    // future before this call returns, and only then is the future waited on.
    QMetaObject::invokeMethod(
        application, [&refreshed] { refreshed = VantoCreditsAccountStore::shared().refresh(); },
        Qt::BlockingQueuedConnection);
    refreshed.waitForFinished();
}

} // namespace

// Blocks its thread until the code is redeemed or a step throws, so it belongs on a worker. The
// timeout covers only the wait for the callback, not the redemption.
QString VantoCreditsAccountManager::startOneClickSignIn(const QString &portalBase, double timeoutSeconds,
                                                        bool openBrowser, bool syncSharedStore,
                                                        const std::function<void(const QUrl &)> &onConnectURLReady,
                                                        std::stop_token stop)
{
    const QString verifier = randomOrFail(32);
    // Only this hash travels through the browser. The verifier itself stays here until the
    // redemption, so a code seen on the way is of no use without it.
    const QString challenge = VantoPKCECrypto::sha256Base64URL(verifier);
    const QString state = randomOrFail(16);

    // The listener comes before the address, because its port is part of redirect_uri, and before
    // the browser, so that the callback finds the port open.
    std::optional<Listener> listener;
    try {
        listener.emplace();
    } catch (const Listener::Error &error) {
        VantoCreditsLog::warn(u"The sign-in's loopback listener could not be opened (error %1)."_s.arg(error.errorNumber));
        throw listenerFailure(error.step);
    }

    const std::optional<QUrl> address = signInAddress(portalBase, listener->port(), challenge, state);
    if (!address) {
        VantoCreditsLog::warn(u"The account portal's address is not a web address; the browser sign-in does not start."_s);
        throw VantoCreditsError::invalidGatewayURL();
    }
    if (onConnectURLReady)
        onConnectURLReady(*address);
    if (openBrowser)
        VantoCreditsBrowser::open(*address);

    // The stop callback lives only inside this lambda, so it is gone before the listener is
    // destroyed. If the stop was already requested, it wakes the listener at once, before the wait
    // begins.
    VantoLoopbackCallbackHit hit = [&] {
        // Only the wait is cancelled this way; the redemption has its own stop.
        const std::stop_callback wake(stop, [&listener] { listener->wake(); });
        return VantoLoopbackHTTP::awaitCallback(*listener, state, timeoutSeconds);
    }();

    const VantoLanguage language = VantoLanguage::current();
    QString token;
    // The browser's connection is still unanswered here, so its page can show how the redemption
    // ended. Any exception gives the same expired-code page and then goes on unchanged to the
    // caller.
    try {
        token = redeemConnectCode(hit.code, verifier, stop);
    } catch (...) {
        hit.connection.send(VantoLoopbackHTTP::pageResponse(VantoLoopbackHTTP::Page::codeExpired, language));
        throw;
    }
    hit.connection.send(VantoLoopbackHTTP::pageResponse(VantoLoopbackHTTP::Page::connected, language));
    // The page is sent first, so the browser does not wait for the refresh. The store's own
    // browser flow passes false and refreshes itself.
    if (syncSharedStore)
        refreshSharedStore();
    return token;
}
