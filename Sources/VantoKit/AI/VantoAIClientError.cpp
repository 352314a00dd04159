/*
 * Builds the chat client's error values and words them in English or Turkish. Each factory fixes
 * the kind first and then fills only the fields that this kind's text uses; the others keep their
 * empty defaults. The description switches on the kind, puts the account site's host into the
 * credit messages and adds the server's detail in brackets. The text for std::exception comes from
 * the same switch, so the two can differ in language but not in content.
 */
#include "VantoKit/AI/VantoAIClientError.h"

#include "VantoKit/AI/VantoAIProvider.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

namespace {

// " (detail)" when the trimmed detail is not empty; the same in every language.
QString detailSuffix(const std::optional<QString> &detail)
{
    // Absent and blank details are treated alike. For example, "  limit 5 " becomes " (limit 5)",
    // while "   " adds nothing.
    const QString text = detail.value_or(QString()).trimmed();
    return text.isEmpty() ? QString() : u" ("_s + text + u')';
}

} // namespace

VantoAIClientError VantoAIClientError::appBudgetExceeded(std::optional<QString> app, std::optional<QString> detail)
{
    VantoAIClientError error(Kind::appBudgetExceeded);
    error.m_app = std::move(app);
    error.m_detail = std::move(detail);
    return error;
}

VantoAIClientError VantoAIClientError::insufficientCredits(std::optional<QString> detail)
{
    VantoAIClientError error(Kind::insufficientCredits);
    error.m_detail = std::move(detail);
    return error;
}

VantoAIClientError VantoAIClientError::httpError(int statusCode, QString message)
{
    VantoAIClientError error(Kind::httpError);
    error.m_statusCode = statusCode;
    error.m_message = std::move(message);
    return error;
}

QString VantoAIClientError::localizedDescription(VantoLanguage language) const
{
    const QString host = VantoAIProviders::accountSiteHost();
    switch (m_kind) {
    case Kind::appBudgetExceeded: {
        // An absent or blank name falls back to "This app" or "Bu uygulama" below, so the sentence
        // keeps a subject.
        const QString app = m_app.value_or(QString()).trimmed();
        // Both texts start with a space because the app's name is put directly in front of them.
        const QString en = u" reached its Tavenmoor credit spending limit. Increase or remove the limit from the Credits menu or "_s +
                           host + u"/en/usage, or switch to your own API key / local Ollama."_s;
        const QString tr = u" için belirlediğiniz Tavenmoor kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya "_s +
                           host + u"/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz."_s;
        const QString text = app.isEmpty() ? vantoText(u"This app"_s + en, u"Bu uygulama"_s + tr, language)
                                           : vantoText(app + en, app + tr, language);
        return text + detailSuffix(m_detail);
    }
    case Kind::insufficientCredits:
        return vantoText(u"Insufficient Tavenmoor Credits. Top up at "_s + host +
                             u"/en/credits or switch to your own API key / local Ollama."_s,
                         u"Tavenmoor Krediniz yetersiz. "_s + host +
                             u"/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz."_s,
                         language) +
               detailSuffix(m_detail);
    case Kind::httpError:
        // Not translated: status 502 with the message "Bad gateway" reads "HTTP 502: Bad gateway"
        // in both languages.
        return u"HTTP "_s + QString::number(m_statusCode) + u": "_s + m_message;
    case Kind::invalidEndpoint:
        return vantoText(u"Invalid AI endpoint URL."_s, u"Geçersiz AI uç noktası adresi."_s, language);
    case Kind::missingAPIKey:
        return vantoText(u"API key or Tavenmoor credit token is required for this provider."_s,
                         u"Bu sağlayıcı için API anahtarı veya Tavenmoor kredi jetonu gereklidir."_s, language);
    case Kind::emptyResponse:
        return vantoText(u"Provider returned an empty response."_s, u"Sağlayıcı boş yanıt döndürdü."_s, language);
    }
    // The switch has no default, which lets a compiler warn when a new kind lacks its case; such a
    // kind would end here with an empty text.
    return {};
}

const char *VantoAIClientError::what() const noexcept
{
    // The returned pointer must stay valid after the call, so the bytes are kept in the object
    // instead of a local. Each call replaces them, so copy the text if it must outlast the next
    // call or the error itself.
    m_what = localizedDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}
