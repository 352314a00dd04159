#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>

#include <optional>

// The user-agent choices of a web-app clone. A clone stores the text itself, not the choice.
enum class WebAppUserAgentPreset { defaultWebKit, safariDesktop, chromeDesktop, mobileSafari };

inline constexpr Json::EnumNames<WebAppUserAgentPreset, 4> webAppUserAgentPresetNames{{{
    {WebAppUserAgentPreset::defaultWebKit, "defaultWebKit"},
    {WebAppUserAgentPreset::safariDesktop, "safariDesktop"},
    {WebAppUserAgentPreset::chromeDesktop, "chromeDesktop"},
    {WebAppUserAgentPreset::mobileSafari, "mobileSafari"},
}}};

QString title(WebAppUserAgentPreset preset, VantoLanguage language);
// None for defaultWebKit: the web view keeps its own identification.
std::optional<QString> userAgentString(WebAppUserAgentPreset preset);
// The preset whose text equals the trimmed text exactly; defaultWebKit for anything else.
WebAppUserAgentPreset matchingUserAgentPreset(const std::optional<QString> &userAgent);
