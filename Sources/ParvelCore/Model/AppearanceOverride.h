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
