/*
 * Maps each user-agent choice to a display title and to the text sent, and maps a stored text back
 * to its choice. The way back compares against the same texts, so editing one makes a clone that
 * stored the former text show as defaultWebKit.
 */
#include "ParvelCore/Model/WebAppUserAgentPreset.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

QString title(WebAppUserAgentPreset preset, VantoLanguage language)
{
    switch (preset) {
    case WebAppUserAgentPreset::defaultWebKit: return vantoText(u"Default Web Engine"_s, u"Varsayılan Web Motoru"_s, language);
    case WebAppUserAgentPreset::safariDesktop: return u"Safari (macOS)"_s;
    case WebAppUserAgentPreset::chromeDesktop: return u"Chrome (macOS)"_s;
    case WebAppUserAgentPreset::mobileSafari: return u"Safari (iPhone)"_s;
    }
    // Reached only by a value outside the enumerators, as each has its own case.
    return {};
}

std::optional<QString> userAgentString(WebAppUserAgentPreset preset)
{
    switch (preset) {
    case WebAppUserAgentPreset::defaultWebKit: return std::nullopt;
    case WebAppUserAgentPreset::safariDesktop:
        return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
               "Version/18.3 Safari/605.1.15"_s;
    case WebAppUserAgentPreset::chromeDesktop:
        return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/133.0.0.0 Safari/537.36"_s;
    case WebAppUserAgentPreset::mobileSafari:
        return u"Mozilla/5.0 (iPhone; CPU iPhone OS 18_3 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
               "Version/18.3 Mobile/15E148 Safari/604.1"_s;
    }
    return std::nullopt;
}

WebAppUserAgentPreset matchingUserAgentPreset(const std::optional<QString> &userAgent)
{
    const QString text = userAgent.value_or(QString()).trimmed();
    // Blank text skips the search. In it, defaultWebKit has no text, and an empty optional never
    // equals a string, so that preset can't match here.
    if (!text.isEmpty())
        for (const WebAppUserAgentPreset preset : webAppUserAgentPresetNames.allCases())
            if (userAgentString(preset) == text)
                return preset;
    // Missing, blank and custom texts all end here, so this result alone doesn't mean that no text
    // is stored.
    return WebAppUserAgentPreset::defaultWebKit;
}
