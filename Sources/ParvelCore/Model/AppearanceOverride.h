#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

// How a clone's windows follow the light or dark appearance.
enum class AppearanceOverride { followSystem, light, dark };

inline constexpr Json::EnumNames<AppearanceOverride, 3> appearanceOverrideNames{{{
    {AppearanceOverride::followSystem, "followSystem"},
    {AppearanceOverride::light, "light"},
    {AppearanceOverride::dark, "dark"},
}}};

QString title(AppearanceOverride appearance, VantoLanguage language);
// What a forced appearance does on Linux, said where the switch is chosen: programs follow
// the GTK theme's variant (GTK_THEME) if they draw with GTK; nothing else can force them.
// Empty for followSystem, which adds nothing.
QString linuxEffect(AppearanceOverride appearance, VantoLanguage language);
