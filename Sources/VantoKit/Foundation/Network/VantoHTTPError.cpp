/*
 * Holds the reason an HTTP request got no answer and puts it into words. The constructor only
 * stores kind, detail and status; the sentence is composed from them each time it is asked for, so
 * one error can be described in more than one language.
 */
#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

VantoHTTPError::VantoHTTPError(Kind kind, QString detail, int status)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_status(status)
{
}

QString VantoHTTPError::errorDescription(VantoLanguage language) const
{
    // Each kind returns from its own case, and there is no default label. A kind added without a
    // case here would end in the empty text below.
    switch (m_kind) {
    case Kind::invalidRequest:
        return vantoText(u"The request is not valid."_s, u"İstek geçersiz."_s, language);
    case Kind::cannotConnect:
        return vantoText(u"Could not connect to the server."_s, u"Sunucuya bağlanılamadı."_s, language);
    case Kind::timedOut:
        return vantoText(u"The request timed out."_s, u"İstek zaman aşımına uğradı."_s, language);
    case Kind::connectionLost:
        return vantoText(u"The network connection was lost."_s, u"Ağ bağlantısı koptu."_s, language);
    case Kind::cancelled:
        return vantoText(u"The request was cancelled."_s, u"İstek iptal edildi."_s, language);
    case Kind::failed:
        return vantoText(u"The request failed: "_s + m_detail, u"İstek başarısız oldu: "_s + m_detail, language);
    case Kind::redirectToOtherHost:
        // The number fills %1 first and the host %2 last, so a percent sequence inside the host
        // text is not taken for a placeholder.
        return vantoText(u"The server answered HTTP %1 with a redirect to another host, %2; the request was not sent there."_s,
                         u"Sunucu HTTP %1 ile başka bir sunucuya (%2) yönlendirdi; istek oraya gönderilmedi."_s, language)
            .arg(m_status)
            .arg(m_detail);
    case Kind::unusableRedirect:
        return vantoText(u"The server answered HTTP %1 with a redirect that cannot be followed."_s,
                         u"Sunucu HTTP %1 ile izlenemeyen bir yönlendirme gönderdi."_s, language)
            .arg(m_status);
    case Kind::tooManyRedirects:
        return vantoText(u"The server redirected the request too many times."_s,
                         u"Sunucu isteği çok fazla kez yönlendirdi."_s, language);
    }
    return {};
}

const char *VantoHTTPError::what() const noexcept
{
    // The returned pointer needs storage that outlives this call, hence the mutable member. It
    // stays valid until what() is called again on this object or the object goes.
    m_what = errorDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}
