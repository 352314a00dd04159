#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <array>
#include <optional>

// The kinds of chat-completion service the kit talks to.
enum class VantoAIProvider { ollamaLocal, openAI, tavenmoorCredits };

namespace VantoAIProviders {

// The host of OpenAI's public API.
inline constexpr char16_t openAIHost[] = u"api.openai.com";

std::array<VantoAIProvider, 3> allCases();
QString rawValue(VantoAIProvider provider);
// Exact, case-sensitive match.
std::optional<VantoAIProvider> fromRawValue(const QString &rawValue);

// The host of the maker's account site, named in the credits provider's name and in errors.
QString accountSiteHost();

QString displayName(VantoAIProvider provider, VantoLanguage language);
inline QString displayName(VantoAIProvider provider) { return displayName(provider, VantoLanguage::current()); }
// Read anew each time: the credits endpoint follows the gateway address in use.
QString defaultEndpoint(VantoAIProvider provider);
QString defaultModel(VantoAIProvider provider);

} // namespace VantoAIProviders
