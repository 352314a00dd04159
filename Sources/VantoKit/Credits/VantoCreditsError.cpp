/*
 * Builds the account's errors and turns them into text for the user. Each factory fixes the kind
 * and the details that go with it. A server error or a failed sign-in is described from its own
 * stored message, while the other kinds are looked up in a table of English and Turkish sentences
 * and completed with the portal's host. The English text also serves as the standard exception
 * text.
 */
#include "VantoKit/Credits/VantoCreditsError.h"

#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// One row per kind with a fixed sentence. A kind without a row, and without its own branch in
// errorDescription, would be described by an empty string.
struct Description {
    VantoCreditsError::Kind kind;
    const char16_t *en;
    const char16_t *tr;
};

// "{host}" stands for the host of the built-in account portal.
constexpr Description descriptions[] = {
    {VantoCreditsError::Kind::insufficientCredits,
     u"Insufficient Tavenmoor Credits. Top up at {host} or switch to your own API key / local Ollama.",
     u"Tavenmoor Krediniz yetersiz. {host} üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz."},
    {VantoCreditsError::Kind::invalidGatewayURL, u"Invalid Tavenmoor API gateway URL.",
     u"Geçersiz Tavenmoor API geçit adresi."},
    {VantoCreditsError::Kind::notSignedIn, u"Connect your {host} account first to use Tavenmoor Credits.",
     u"Tavenmoor Kredisi kullanmak için önce {host} hesabınızı bağlayın."},
    {VantoCreditsError::Kind::unauthorized, u"Your Tavenmoor session expired. Please reconnect your {host} account.",
     u"Tavenmoor oturumunuzun süresi doldu. Lütfen {host} hesabınızı yeniden bağlayın."},
    {VantoCreditsError::Kind::signInTimedOut, u"Browser sign-in timed out. Please try connecting again.",
     u"Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin."},
    {VantoCreditsError::Kind::signInCancelled, u"Sign-in was cancelled.", u"Hesap bağlantısı iptal edildi."},
};

} // namespace

VantoCreditsError::VantoCreditsError(Kind kind, std::optional<qint64> availableMicros, int status, QString message)
    : m_kind(kind)
    , m_availableMicros(availableMicros)
    , m_status(status)
    , m_message(std::move(message))
{
}

// The amount is kept for the caller to read; the description does not mention it.
VantoCreditsError VantoCreditsError::insufficientCredits(std::optional<qint64> availableMicros)
{
    return VantoCreditsError(Kind::insufficientCredits, availableMicros);
}

// The status becomes part of the text: status 400 with "Missing app identifier." reads "HTTP 400:
// Missing app identifier."
VantoCreditsError VantoCreditsError::serverError(int status, const QString &message)
{
    return VantoCreditsError(Kind::serverError, std::nullopt, status, message);
}

VantoCreditsError VantoCreditsError::signInFailed(const QString &message)
{
    return VantoCreditsError(Kind::signInFailed, std::nullopt, 0, message);
}

QString VantoCreditsError::errorDescription(VantoLanguage language) const
{
    // These two carry their own text, the same in every language.
    if (m_kind == Kind::serverError)
        return u"HTTP "_s + QString::number(m_status) + u": "_s + m_message;
    if (m_kind == Kind::signInFailed)
        return m_message;
    // Taken from the default portal address, so a different portal in use does not change the host
    // named in the text.
    const QString host = QUrl(VantoCreditsAccountManager::defaultPortalURL()).host();
    for (const Description &description : descriptions)
        if (description.kind == m_kind)
            // Looked up as written, so a pack's translation is found; the host goes in afterwards.
            return vantoText(QString::fromUtf16(description.en), QString::fromUtf16(description.tr), language)
                .replace(u"{host}"_s, host);
    return {};
}

const char *VantoCreditsError::what() const noexcept
{
    // The bytes are kept in the object because the caller receives a bare pointer. That pointer
    // holds until the next call of what() or the end of this object.
    m_what = errorDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}
