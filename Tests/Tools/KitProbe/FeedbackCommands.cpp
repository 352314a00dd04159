// The feedback model: the page address and the errors' descriptions.
#include "ProbeCommands.h"

#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

int feedbackURL(const QStringList &arguments)
{
    const auto kind = VantoFeedbackKind::fromRawValue(option(arguments, u"--kind"_s));
    const auto language = VantoLanguage::fromRawValue(option(arguments, u"--lang"_s));
    if (!kind || !language) {
        // With both values wrong, only the kind is named, since the language message is chosen
        // only when the kind was recognised.
        fail(kind ? u"unknown language"_s : u"unknown feedback kind"_s);
        return 2;
    }
    // Stays unset unless --base is present, so the service can tell a missing base from one given
    // as an empty string.
    std::optional<QString> base;
    if (arguments.contains(u"--base"_s))
        base = option(arguments, u"--base"_s);
    const VantoAppVersion version{option(arguments, u"--version"_s), {}};
    const auto url = VantoFeedbackService::webFeedbackURL(option(arguments, u"--app"_s), version, *kind, *language, base);
    // Full encoding keeps the percent escapes in the printed address, so tests compare its exact
    // form. Having no address is a valid answer and still returns 0.
    print(url ? url->toString(QUrl::FullyEncoded) : u"none"_s);
    return 0;
}

// Turns a word and an optional value into one error and prints its description. Both are read by
// position, and missing ones become empty strings.
int feedbackError(const QStringList &arguments)
{
    const QString value = arguments.value(1);
    const QString which = arguments.value(0);
    std::optional<VantoFeedbackError> error;
    // Without a value the count falls back to the service's own limit, so the text follows that
    // constant. A value that is not a number becomes 0, as toInt gives on failure.
    if (which == u"too-many"_s)
        error = VantoFeedbackError::tooManyScreenshots(value.isEmpty() ? VantoFeedbackService::maxScreenshots : value.toInt());
    else if (which == u"too-large"_s)
        error = VantoFeedbackError::screenshotTooLarge(value.isEmpty() ? 5 : value.toInt());
    else if (which == u"server-rejected"_s)
        error = VantoFeedbackError::serverRejected(value);
    else if (which == u"network-failure"_s)
        error = VantoFeedbackError::networkFailure(value);
    else if (which == u"invalid-endpoint"_s)
        error = VantoFeedbackError::invalidEndpoint();
    else if (which == u"invalid-email"_s)
        error = VantoFeedbackError::invalidEmail();
    else if (which == u"message-too-short"_s)
        error = VantoFeedbackError::messageTooShort();
    // Only a word that matched none of the branches, or no word at all, leaves the error unset.
    if (!error) {
        fail(u"unknown feedback error: "_s + which);
        return 2;
    }
    print(error->errorDescription());
    return 0;
}

// Both commands only compute and print, so they are registered for the core application and need
// no display.
const bool feedbackCommandsRegistered = [] {
    add(u"feedback-url"_s, Needs::Core,
        u"feedback-url --app A --version V --kind RAW --lang CODE [--base B]   the feedback page's address, or \"none\""_s,
        feedbackURL);
    add(u"feedback-error"_s, Needs::Core,
        u"feedback-error too-many|too-large|server-rejected|network-failure|invalid-endpoint|invalid-email|message-too-short [VALUE]   "
        u"the error's description in the interface language"_s,
        feedbackError);
    return true;
}();

} // namespace

} // namespace ProbeCommands
