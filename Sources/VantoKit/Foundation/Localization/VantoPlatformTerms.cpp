/*
 * Hands each phrase, written here in English and Turkish, to vantoText with the caller's language,
 * so the store picks the wording and right-to-left marks are added there. The platform word
 * bypasses that lookup and stays the same in every language.
 */
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

namespace VantoPlatformTerms {

QString platformName() { return u"Linux"_s; }

QString keyring(VantoLanguage language) { return vantoText(u"desktop keyring"_s, u"masaüstü anahtarlığı"_s, language); }

QString notCodeSigned(VantoLanguage language)
{
    return vantoText(u"not code-signed on Linux"_s, u"Linux'ta kod imzası yok"_s, language);
}

QString copyOnWriteClone(VantoLanguage language)
{
    return vantoText(u"copy-on-write clone"_s, u"yazınca kopyalanan klon"_s, language);
}

QString newInstance(VantoLanguage language) { return vantoText(u"new instance"_s, u"yeni örnek"_s, language); }

QString webEngine(VantoLanguage language) { return vantoText(u"Web Engine"_s, u"Web Motoru"_s, language); }

} // namespace VantoPlatformTerms
