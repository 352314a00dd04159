#include "ParvelCore/Model/DockIconEffectsConfig.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString title(DockAnimationStyle style, VantoLanguage language)
{
    switch (style) {
    case DockAnimationStyle::none: return vantoText(u"No Animation"_s, u"Animasyon yok"_s, language);
    case DockAnimationStyle::pulse: return vantoText(u"Pulse Scale"_s, u"Nabız (Ölçek)"_s, language);
    case DockAnimationStyle::breatheOpacity: return vantoText(u"Breathe Opacity"_s, u"Nefes (Opaklık)"_s, language);
    case DockAnimationStyle::spin: return vantoText(u"Rotate"_s, u"Dönüş"_s, language);
    case DockAnimationStyle::wobble: return vantoText(u"Wobble"_s, u"Sallanma"_s, language);
    case DockAnimationStyle::bounce: return vantoText(u"Bounce"_s, u"Zıplama"_s, language);
    case DockAnimationStyle::hueCycle: return vantoText(u"Hue Cycle"_s, u"Renk Döngüsü"_s, language);
    }
    return {};
}

// ---- DockEffectSettings ----------------------------------------------------------------

DockEffectSettings::DockEffectSettings(DockAnimationStyle animationStyle, qint64 fps, double speedPercent,
                                       double opacityPercent, double desaturatePercent, double scalePercent,
                                       IconMaskStyle mask, bool animateLabelWithIcon)
    : animationStyle(animationStyle)
    , fps(fps)
    , speedPercent(speedPercent)
    , opacityPercent(opacityPercent)
    , desaturatePercent(desaturatePercent)
    , scalePercent(scalePercent)
    , mask(mask)
    , animateLabelWithIcon(animateLabelWithIcon)
{
    applyRanges();
}

void DockEffectSettings::applyRanges()
{
    fps = std::min<qint64>(std::max<qint64>(fps, 1), 30);
    speedPercent = std::max(std::min(speedPercent, 300.0), 25.0);
    opacityPercent = std::max(std::min(opacityPercent, 100.0), 10.0);
    desaturatePercent = std::max(std::min(desaturatePercent, 100.0), 0.0);
    scalePercent = std::max(std::min(scalePercent, 115.0), 60.0);
}

const DockEffectSettings &DockEffectSettings::defaultSettings()
{
    static const DockEffectSettings settings;
    return settings;
}

DockEffectSettings DockEffectSettings::fromJson(const Json::Reader &r)
{
    const DockEffectSettings d;
    DockEffectSettings s;
    s.animationStyle = r.enumeration(u"animationStyle", d.animationStyle, dockAnimationStyleNames);
    s.fps = r.integer(u"fps", d.fps);
    s.speedPercent = r.number(u"speedPercent", d.speedPercent);
    s.opacityPercent = r.number(u"opacityPercent", d.opacityPercent);
    s.desaturatePercent = r.number(u"desaturatePercent", d.desaturatePercent);
    s.scalePercent = r.number(u"scalePercent", d.scalePercent);
    s.mask = r.enumeration(u"mask", d.mask, iconMaskStyleNames);
    s.animateLabelWithIcon = r.boolean(u"animateLabelWithIcon", d.animateLabelWithIcon);
    s.applyRanges();
    return s;
}

QJsonObject DockEffectSettings::toJson() const
{
    return Json::Writer()
        .setEnum(u"animationStyle"_s, animationStyle, dockAnimationStyleNames)
        .set(u"fps"_s, fps)
        .set(u"speedPercent"_s, speedPercent)
        .set(u"opacityPercent"_s, opacityPercent)
        .set(u"desaturatePercent"_s, desaturatePercent)
        .set(u"scalePercent"_s, scalePercent)
        .setEnum(u"mask"_s, mask, iconMaskStyleNames)
        .set(u"animateLabelWithIcon"_s, animateLabelWithIcon)
        .object();
}

// ---- DockIconEffectsConfig -------------------------------------------------------------

DockEffectSettings DockIconEffectsConfig::defaultRunningBattery()
{
    DockEffectSettings settings;
    settings.fps = 5;
    return settings;
}

DockEffectSettings DockIconEffectsConfig::defaultClosed()
{
    DockEffectSettings settings;
    settings.opacityPercent = 85;
    settings.desaturatePercent = 30;
    return settings;
}

DockEffectSettings DockIconEffectsConfig::effectiveSettings(bool isRunning, bool onBattery) const
{
    if (!isEnabled)
        return DockEffectSettings::defaultSettings();
    const bool battery = onBattery && useSeparateBatterySettings;
    if (isRunning || !useSeparateClosedSettings)
        return battery ? runningBattery : runningAC;
    return battery ? closedBattery : closedAC;
}

DockIconEffectsConfig DockIconEffectsConfig::fromJson(const Json::Reader &r)
{
    const DockIconEffectsConfig d;
    DockIconEffectsConfig c;
    c.isEnabled = r.boolean(u"isEnabled", d.isEnabled);
    c.useSeparateClosedSettings = r.boolean(u"useSeparateClosedSettings", d.useSeparateClosedSettings);
    c.useSeparateBatterySettings = r.boolean(u"useSeparateBatterySettings", d.useSeparateBatterySettings);
    c.runningAC = r.record(u"runningAC", d.runningAC, DockEffectSettings::fromJson);
    c.runningBattery = r.record(u"runningBattery", d.runningBattery, DockEffectSettings::fromJson);
    c.closedAC = r.record(u"closedAC", d.closedAC, DockEffectSettings::fromJson);
    c.closedBattery = r.record(u"closedBattery", d.closedBattery, DockEffectSettings::fromJson);
    return c;
}

QJsonObject DockIconEffectsConfig::toJson() const
{
    return Json::Writer()
        .set(u"isEnabled"_s, isEnabled)
        .set(u"useSeparateClosedSettings"_s, useSeparateClosedSettings)
        .set(u"useSeparateBatterySettings"_s, useSeparateBatterySettings)
        .set(u"runningAC"_s, runningAC.toJson())
        .set(u"runningBattery"_s, runningBattery.toJson())
        .set(u"closedAC"_s, closedAC.toJson())
        .set(u"closedBattery"_s, closedBattery.toJson())
        .object();
}
