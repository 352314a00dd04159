#pragma once

#include "Platform/Formats/Json.h"

// What a clone copies: an installed application, or a web address in a window of its own.
enum class CloneKind { appInstance, webApp };

inline constexpr Json::EnumNames<CloneKind, 2> cloneKindNames{{{
    {CloneKind::appInstance, "appInstance"},
    {CloneKind::webApp, "webApp"},
}}};
