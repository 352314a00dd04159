/*
 * Gives each detected engine its English and Turkish name and lets vantoText choose by language.
 * The switch has no default label, so a compiler that warns of unhandled enumerators points here
 * when an engine is added.
 */
#include "ParvelCore/Model/DetectedAppEngine.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

QString displayName(DetectedAppEngine engine, VantoLanguage language)
{
    switch (engine) {
    case DetectedAppEngine::chromium: return vantoText(u"Chromium Browser"_s, u"Chromium Tarayıcı"_s, language);
    case DetectedAppEngine::electron: return vantoText(u"Electron App"_s, u"Electron Uygulaması"_s, language);
    case DetectedAppEngine::vscodeFamily:
        return vantoText(u"VS Code / Cursor IDE"_s, u"VS Code / Cursor IDE"_s, language);
    case DetectedAppEngine::gecko: return vantoText(u"Firefox / Gecko"_s, u"Firefox / Gecko"_s, language);
    case DetectedAppEngine::qtOrTelegram:
        return vantoText(u"Qt / Native Cross-Platform"_s, u"Qt / Çoklu Platform"_s, language);
    case DetectedAppEngine::sandboxedNative:
        return vantoText(u"Sandboxed App"_s, u"Sandbox Uygulaması"_s, language);
    case DetectedAppEngine::nativeMacOS:
        return vantoText(u"Native App"_s, u"Yerel Uygulama"_s, language);
    }
    // Reached only by a value outside the enumeration, which gets a null string.
    return {};
}
