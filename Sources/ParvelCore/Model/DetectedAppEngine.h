/*
 * Defines the engines, the table that pairs each with its JSON name, and the function for its
 * shown name.
 */
#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

// The engine that inspecting an application bundle found inside it.
enum class DetectedAppEngine { chromium, electron, vscodeFamily, gecko, qtOrTelegram, sandboxedNative, nativeMacOS };

// A new engine needs a row here, a larger count in the type and a case in displayName.
inline constexpr Json::EnumNames<DetectedAppEngine, 7> detectedAppEngineNames{{{
    {DetectedAppEngine::chromium, "chromium"},
    {DetectedAppEngine::electron, "electron"},
    {DetectedAppEngine::vscodeFamily, "vscodeFamily"},
    {DetectedAppEngine::gecko, "gecko"},
    {DetectedAppEngine::qtOrTelegram, "qtOrTelegram"},
    {DetectedAppEngine::sandboxedNative, "sandboxedNative"},
    {DetectedAppEngine::nativeMacOS, "nativeMacOS"},
}}};

QString displayName(DetectedAppEngine engine, VantoLanguage language);
