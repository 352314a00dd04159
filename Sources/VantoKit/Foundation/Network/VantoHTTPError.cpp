#include "VantoKit/Foundation/Network/VantoHTTPError.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

VantoHTTPError::VantoHTTPError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString VantoHTTPError::errorDescription(VantoLanguage language) const
{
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
    }
    return {};
}

const char *VantoHTTPError::what() const noexcept
{
    m_what = errorDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}
