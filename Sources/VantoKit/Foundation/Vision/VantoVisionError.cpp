/*
 * Words an image analysis failure in English and Turkish, with the language chosen when the text
 * is asked for rather than when the error is made. The reason shows up only for recognitionFailed,
 * untranslated in both wordings.
 */
#include "VantoKit/Foundation/Vision/VantoVisionError.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

VantoVisionError::VantoVisionError(Code code, QString reason)
    : m_code(code)
    , m_reason(std::move(reason))
{
}

QString VantoVisionError::localizedDescription(VantoLanguage language) const
{
    switch (m_code) {
    case Code::featurePrintUnavailable:
        return vantoText(QStringLiteral("Could not compute image feature print."),
                         QStringLiteral("Görüntü öznitelik izi hesaplanamadı."), language);
    case Code::unreadableImage:
        return vantoText(QStringLiteral("The image could not be read."), QStringLiteral("Görüntü okunamadı."), language);
    case Code::imageTooLarge:
        return vantoText(QStringLiteral("The image is too large to analyse."),
                         QStringLiteral("Görüntü incelenemeyecek kadar büyük."), language);
    case Code::recognitionFailed:
        return vantoText(QStringLiteral("Text recognition failed: ") + m_reason,
                         QStringLiteral("Metin tanıma başarısız oldu: ") + m_reason, language);
    }
    return {};
}

const char *VantoVisionError::what() const noexcept
{
    // English whatever the current language is. The text is stored in the object because the
    // returned pointer needs bytes that outlive this call; the next call replaces them.
    m_what = localizedDescription(VantoLanguage(VantoLanguage::en)).toUtf8();
    return m_what.constData();
}
