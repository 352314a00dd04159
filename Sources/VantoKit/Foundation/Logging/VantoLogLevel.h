#pragma once

#include "Platform/Formats/Json.h"

#include <QString>

// Ordered as declared: debug < info < warn < error.
enum class VantoLogLevel { debug, info, warn, error };

inline constexpr Json::EnumNames<VantoLogLevel, 4> vantoLogLevelNames{{{
    {VantoLogLevel::debug, "debug"},
    {VantoLogLevel::info, "info"},
    {VantoLogLevel::warn, "warn"},
    {VantoLogLevel::error, "error"},
}}};

// "DEBUG", "INFO", "WARN", "ERROR".
QString vantoLogLevelLabel(VantoLogLevel level);
