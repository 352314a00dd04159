#pragma once

#include "ParvelCore/Model/IconStyleConfig.h"

// The animation played on a clone's Dock tile.
enum class DockAnimationStyle { none, pulse, breatheOpacity, spin, wobble, bounce, hueCycle };

inline constexpr Json::EnumNames<DockAnimationStyle, 7> dockAnimationStyleNames{{{
    {DockAnimationStyle::none, "none"},
    {DockAnimationStyle::pulse, "pulse"},
    {DockAnimationStyle::breatheOpacity, "breatheOpacity"},
    {DockAnimationStyle::spin, "spin"},
    {DockAnimationStyle::wobble, "wobble"},
    {DockAnimationStyle::bounce, "bounce"},
    {DockAnimationStyle::hueCycle, "hueCycle"},
}}};

QString title(DockAnimationStyle style, VantoLanguage language);

// One look of a Dock tile. The ranges are applied by the full constructor and by decoding
// only; readers that depend on a range (the frame rate) apply it themselves.
struct DockEffectSettings {
    // The values of an empty JSON object, equal to defaultSettings().
    DockEffectSettings() = default;
    DockEffectSettings(DockAnimationStyle animationStyle, qint64 fps, double speedPercent, double opacityPercent,
                       double desaturatePercent, double scalePercent, IconMaskStyle mask, bool animateLabelWithIcon);

    DockAnimationStyle animationStyle = DockAnimationStyle::none;
    qint64 fps = 10;
    double speedPercent = 100;
    double opacityPercent = 100;
    double desaturatePercent = 0;
    double scalePercent = 100;
    IconMaskStyle mask = IconMaskStyle::none;
    bool animateLabelWithIcon = false;

    static const DockEffectSettings &defaultSettings();

    static DockEffectSettings fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const DockEffectSettings &) const = default;

private:
    void applyRanges();
};

// Master switch, the four looks (running or closed, mains or battery) and the two switches
// that decide whether the closed and battery looks are used.
struct DockIconEffectsConfig {
    bool isEnabled = false;
    bool useSeparateClosedSettings = true;
    bool useSeparateBatterySettings = false;
    DockEffectSettings runningAC;
    DockEffectSettings runningBattery = defaultRunningBattery();
    DockEffectSettings closedAC = defaultClosed();
    DockEffectSettings closedBattery = defaultClosed();

    // The look that applies in the given state; the default look when effects are off.
    DockEffectSettings effectiveSettings(bool isRunning, bool onBattery) const;

    static DockIconEffectsConfig fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const DockIconEffectsConfig &) const = default;

private:
    static DockEffectSettings defaultRunningBattery();
    static DockEffectSettings defaultClosed();
};
