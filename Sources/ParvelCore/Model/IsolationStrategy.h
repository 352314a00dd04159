#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

// How a clone's data is kept apart from the source application's.
enum class IsolationStrategy {
    autoDetect,
    chromiumProfile,
    electronProfile,
    geckoProfile,
    homeOverride,
    systemLaunch,
    apfsBundleClone,
};

inline constexpr Json::EnumNames<IsolationStrategy, 7> isolationStrategyNames{{{
    {IsolationStrategy::autoDetect, "autoDetect"},
    {IsolationStrategy::chromiumProfile, "chromiumProfile"},
    {IsolationStrategy::electronProfile, "electronProfile"},
    {IsolationStrategy::geckoProfile, "geckoProfile"},
    {IsolationStrategy::homeOverride, "homeOverride"},
    {IsolationStrategy::systemLaunch, "systemLaunch"},
    {IsolationStrategy::apfsBundleClone, "apfsBundleClone"},
}}};

// Whether a clone of this strategy runs a native program with a virtual home, whose instance,
// settings and keyring a session bus decides: such a clone gets a bus of its own when it asks.
bool isNativeVirtualHome(IsolationStrategy strategy);
// "a session bus of its own: a new instance with its own settings", as detection and the
// wizard say of such clones.
QString ownSessionBusText(VantoLanguage language);
// The switch of a clone's own bus, and what its choice means.
QString ownSessionBusTitle(VantoLanguage language);
QString ownSessionBusExplanation(bool on, VantoLanguage language);

QString title(IsolationStrategy strategy, VantoLanguage language);
// Only autoDetect is translated; the other badges are the same in every language.
QString shortBadge(IsolationStrategy strategy, VantoLanguage language);
QString summary(IsolationStrategy strategy, VantoLanguage language);
