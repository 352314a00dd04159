/*
 * Describes why feedback could not be sent, as a kind with either a number or a text, and words it
 * for the user in English or Turkish. The factory functions fill in just the value their kind
 * uses, and errorDescription() reads it back by kind. what() passes the English wording on to code
 * that knows only the standard exception interface.
 */
#include "VantoKit/Feedback/VantoFeedbackError.h"

#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

VantoFeedbackError::VantoFeedbackError(Kind kind, int limit, QString text)
    : m_kind(kind)
    , m_limit(limit)
    , m_text(std::move(text))
{
}

// The limit goes into the sentence as given: tooManyScreenshots(5) reads "You can attach up to 5
// screenshots."
VantoFeedbackError VantoFeedbackError::tooManyScreenshots(int max) { return {Kind::tooManyScreenshots, max, {}}; }
VantoFeedbackError VantoFeedbackError::screenshotTooLarge(int maxMB) { return {Kind::screenshotTooLarge, maxMB, {}}; }
VantoFeedbackError VantoFeedbackError::serverRejected(const QString &message) { return {Kind::serverRejected, 0, message}; }
VantoFeedbackError VantoFeedbackError::networkFailure(const QString &reason) { return {Kind::networkFailure, 0, reason}; }
VantoFeedbackError VantoFeedbackError::invalidEndpoint() { return {Kind::invalidEndpoint, 0, {}}; }
VantoFeedbackError VantoFeedbackError::invalidEmail() { return {Kind::invalidEmail, 0, {}}; }
VantoFeedbackError VantoFeedbackError::messageTooShort() { return {Kind::messageTooShort, 0, {}}; }

QString VantoFeedbackError::errorDescription(VantoLanguage language) const
{
    const QString number = QString::number(m_limit);
    switch (m_kind) {
    case Kind::tooManyScreenshots:
        return vantoText(u"You can attach up to "_s + number + u" screenshots."_s,
                         u"En fazla "_s + number + u" ekran görüntüsü ekleyebilirsiniz."_s, language);
    case Kind::screenshotTooLarge:
        return vantoText(u"Each screenshot must be smaller than "_s + number + u" MB."_s,
                         u"Her ekran görüntüsü en fazla "_s + number + u" MB olabilir."_s, language);
    case Kind::serverRejected:
        // The server's own words, in every language.
        return m_text;
    // The braces confine `site` to this case; without them the later labels would jump past its
    // initialisation, which C++ does not allow. The reason in m_text is inserted untranslated in
    // both languages.
    case Kind::networkFailure: {
        const QString site = VantoFeedbackService::siteHost();
        return vantoText(u"Could not reach "_s + site + u" ("_s + m_text +
                             u"). You can open the feedback page in your browser instead."_s,
                         site + u" adresine ulaşılamadı ("_s + m_text +
                             u"). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz."_s,
                         language);
    }
    case Kind::invalidEndpoint:
        return vantoText(u"Feedback server address could not be resolved."_s,
                         u"Geri bildirim sunucu adresi çözümlenemedi."_s, language);
    case Kind::invalidEmail:
        return vantoText(u"Please enter a valid email address."_s, u"Lütfen geçerli bir e-posta adresi girin."_s, language);
    // The 10 is written into both sentences, not taken from m_limit, so a different minimum means
    // editing both.
    case Kind::messageTooShort:
        return vantoText(u"Please write a bit more detail (at least 10 characters)."_s,
                         u"Lütfen en az 10 karakterlik kısa bir açıklama yazın."_s, language);
    }
    // Reached only if m_kind holds a value with no case above, so a new kind without its own text
    // would give an empty description.
    return {};
}

const char *VantoFeedbackError::what() const noexcept
{
    // The returned pointer refers to this member's bytes, since the temporary text is gone when
    // the function returns. It stays valid until what() is called again on this object or the
    // object is destroyed; copy the text to keep it longer.
    m_what = errorDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}
