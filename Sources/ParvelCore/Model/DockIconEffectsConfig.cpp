/*
 * Decides which of four Dock tile looks applies and converts the looks and their switches to and
 * from JSON. Each look clamps its numbers in applyRanges, which runs at the end of the full
 * constructor and after decoding, but not when a field is assigned later. The battery and closed
 * defaults start from the plain default look and change only what differs.
 */
#include "ParvelCore/Model/DockIconEffectsConfig.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Serves reading and writing alike, so a field added here is handled in both directions. The two
// enumerations also pass their name tables.
const auto dockEffectKeys = [](auto &s, auto &&field) {
    field(u"animationStyle"_s, s.animationStyle, dockAnimationStyleNames);
    field(u"fps"_s, s.fps);
    field(u"speedPercent"_s, s.speedPercent);
    field(u"opacityPercent"_s, s.opacityPercent);
    field(u"desaturatePercent"_s, s.desaturatePercent);
    field(u"scalePercent"_s, s.scalePercent);
    field(u"mask"_s, s.mask, iconMaskStyleNames);
    field(u"animateLabelWithIcon"_s, s.animateLabelWithIcon);
};

const auto dockEffectsConfigKeys = [](auto &c, auto &&field) {
    field(u"isEnabled"_s, c.isEnabled);
    field(u"useSeparateClosedSettings"_s, c.useSeparateClosedSettings);
    field(u"useSeparateBatterySettings"_s, c.useSeparateBatterySettings);
    field(u"runningAC"_s, c.runningAC);
    field(u"runningBattery"_s, c.runningBattery);
    field(u"closedAC"_s, c.closedAC);
    field(u"closedBattery"_s, c.closedBattery);
};

} // namespace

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
    // The initializers store the arguments as given; an fps of 90 becomes 30 only here.
    applyRanges();
}

void DockEffectSettings::applyRanges()
{
    // The explicit qint64 is needed because std::min and std::max deduce one type from both
    // arguments, and the literals are int. A rate of 0 becomes 1.
    fps = std::min<qint64>(std::max<qint64>(fps, 1), 30);
    // The inner call applies the upper limit and the outer one the lower: 500 becomes 300, and 10
    // becomes 25. The lines below follow the same pattern.
    speedPercent = std::max(std::min(speedPercent, 300.0), 25.0);
    opacityPercent = std::max(std::min(opacityPercent, 100.0), 10.0);
    desaturatePercent = std::max(std::min(desaturatePercent, 100.0), 0.0);
    scalePercent = std::max(std::min(scalePercent, 115.0), 60.0);
}

const DockEffectSettings &DockEffectSettings::defaultSettings()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DockEffectSettings settings;
    return settings;
}

DockEffectSettings DockEffectSettings::fromJson(const Json::Reader &r)
{
    DockEffectSettings s = Json::readFields<DockEffectSettings>(r, dockEffectKeys);
    // The fields are filled one by one from the stored object, so values outside the ranges have
    // to be clamped afterwards.
    s.applyRanges();
    return s;
}

QJsonObject DockEffectSettings::toJson() const
{
    return Json::writeFields(*this, dockEffectKeys);
}

// ---- DockIconEffectsConfig -------------------------------------------------------------

DockEffectSettings DockIconEffectsConfig::defaultRunningBattery()
{
    DockEffectSettings settings;
    // Half the default rate of 10. Assignment skips applyRanges, so a new value here must itself
    // lie within 1 to 30.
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
    // Being on battery counts only when the separate battery looks are switched on; otherwise the
    // mains look is used.
    const bool battery = onBattery && useSeparateBatterySettings;
    // A closed clone falls back to the running looks when closed ones are not kept apart. With
    // only isEnabled changed from the defaults, a closed clone on battery gets closedAC: closed
    // looks are separate, battery looks are not.
    if (isRunning || !useSeparateClosedSettings)
        return battery ? runningBattery : runningAC;
    return battery ? closedBattery : closedAC;
}

DockIconEffectsConfig DockIconEffectsConfig::fromJson(const Json::Reader &r)
{
    return Json::readFields<DockIconEffectsConfig>(r, dockEffectsConfigKeys);
}

QJsonObject DockIconEffectsConfig::toJson() const
{
    return Json::writeFields(*this, dockEffectsConfigKeys);
}
