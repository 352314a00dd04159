#pragma once

#include "Platform/Network/LoopbackListener.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The accepted callback: its code and the browser's connection, still open for the last page.
struct VantoLoopbackCallbackHit {
    QString code;
    Platform::LoopbackConnection connection;
};

// The browser sign-in's side of its loopback callback: what a request to the listener gets,
// and the wait for the one callback that brings the connection code.
namespace VantoLoopbackHTTP {

// The pages the browser is shown, by their English titles.
enum class Page { invalidRequest, connectionDeclined, missingCode, verificationFailed, codeExpired, connected };

// A whole HTTP/1.1 answer with the page; `portalMessage` is the declined page's message.
QByteArray pageResponse(Page page, VantoLanguage language, const QString &portalMessage = {});
// The answer to the browser's probes of "/favicon.ico" and "/robots.txt".
QByteArray emptyResponse();

// The target of the first request line (method, target, version, split at blanks), read
// until CR LF within 8192 bytes and before the deadline; nothing for anything else,
// including a line that is not UTF-8.
std::optional<QString> readRequestTarget(Platform::LoopbackConnection &connection,
                                         Platform::LoopbackListener::Deadline deadline);

// What one request to the callback address makes happen.
struct CallbackAnswer {
    enum class Outcome { waitOn, fail, accept };
    Outcome outcome = Outcome::waitOn;
    QByteArray response = {};    // to write back, unless accepted
    QString code = {};           // accepted: the trimmed code
    QString failure = {};        // fail: the portal's own reason
};
// Only a callback that brings the expected state can end the wait: with a code it is
// accepted, with an "error" it fails. Anything else gets its page and the wait goes on.
CallbackAnswer answerCallback(const QString &target, const QString &expectedState, VantoLanguage language);

// Serves the listener until a callback is accepted. Each connection's request line must
// arrive within 5 seconds and before the deadline. Throws VantoCreditsError: signInTimedOut
// after `timeoutSeconds` (at least 1), signInCancelled once the listener is woken,
// signInFailed for a refusal from the portal or a system failure.
VantoLoopbackCallbackHit awaitCallback(Platform::LoopbackListener &listener, const QString &expectedState,
                                       double timeoutSeconds);

} // namespace VantoLoopbackHTTP
