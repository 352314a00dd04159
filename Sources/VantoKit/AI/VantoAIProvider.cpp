/*
 * Supplies the fixed facts about the three chat services: raw text, shown name, default address
 * and default model. One table gives the list of cases and both conversions of the raw text, while
 * the other lookups switch over the enum. The credits service takes its shown host and its
 * endpoint from the credits account manager.
 */
#include "VantoKit/AI/VantoAIProvider.h"

#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include "Platform/Formats/Json.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace VantoAIProviders {

namespace {

constexpr Json::EnumNames<VantoAIProvider, 3> aiProviderNames{{{
    {VantoAIProvider::ollamaLocal, "ollamaLocal"},
    {VantoAIProvider::openAI, "openAI"},
    {VantoAIProvider::tavenmoorCredits, "tavenmoorCredits"},
}}};

} // namespace

std::array<VantoAIProvider, 3> allCases() { return aiProviderNames.allCases(); }

QString rawValue(VantoAIProvider provider) { return aiProviderNames.name(provider); }

std::optional<VantoAIProvider> fromRawValue(const QString &text) { return aiProviderNames.parse(text); }

// Keeps the host alone, so the scheme, port and path of the portal address stay out of the shown
// name.
QString accountSiteHost() { return QUrl(VantoCreditsAccountManager::defaultPortalURL()).host(); }

QString displayName(VantoAIProvider provider, VantoLanguage language)
{
    switch (provider) {
    case VantoAIProvider::ollamaLocal:
        return vantoText(u"Local Ollama (100% Offline)"_s, u"Yerel Ollama (%100 Çevrimdışı)"_s, language);
    case VantoAIProvider::openAI:
        return vantoText(u"OpenAI-Compatible (BYO Key)"_s, u"OpenAI Uyumlu (Kendi Anahtarın)"_s, language);
    case VantoAIProvider::tavenmoorCredits:
        return vantoText(u"Tavenmoor Credits ("_s + accountSiteHost() + u')',
                         u"Tavenmoor Kredisi ("_s + accountSiteHost() + u')', language);
    }
    // Reached only by a value outside the three enumerators. The switch has no default, which lets
    // a compiler warn when a new provider is not handled.
    return {};
}

QString defaultEndpoint(VantoAIProvider provider)
{
    switch (provider) {
    case VantoAIProvider::ollamaLocal:
        return u"http://127.0.0.1:11434/api/chat"_s;
    case VantoAIProvider::openAI:
        return u"https://"_s + QString::fromUtf16(openAIHost) + u"/v1/chat/completions"_s;
    case VantoAIProvider::tavenmoorCredits:
        // The path brings its own leading slash, so a gateway address that ended in one would give
        // two.
        return VantoCreditsAccountManager::resolvedGatewayURL() + u"/v1/ai/chat/completions"_s;
    }
    return {};
}

QString defaultModel(VantoAIProvider provider)
{
    switch (provider) {
    case VantoAIProvider::ollamaLocal:
        return u"llama3.2"_s;
    case VantoAIProvider::openAI:
        return u"gpt-4o-mini"_s;
    case VantoAIProvider::tavenmoorCredits:
        return u"tavenmoor-auto"_s;
    }
    return {};
}

} // namespace VantoAIProviders
