// Icon style, Dock effects and proxy: defaults, ranges, round trips and strict types.
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneProxyConfig.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"
#include "ParvelCore/Model/IconStyleConfig.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(IconStyleConfig, EmptyObjectGivesPerKeyDefaults)
{
    const auto style = decode<IconStyleConfig>("{}");
    EXPECT_EQ(style.badgeText, u"2"_s);
    EXPECT_EQ(style.badgeColorHex, u"#3B82F6"_s);
    EXPECT_EQ(style.badgeStyle, IconBadgeStyle::cornerPill);
    EXPECT_EQ(style.colorFilter, IconColorFilter::original);
    EXPECT_EQ(style.hueDegrees, 0);
    EXPECT_TRUE(style.showRing);
    EXPECT_FALSE(style.customIconImagePath);
    EXPECT_EQ(style.labelFontSize, 16);
    EXPECT_EQ(style.labelFontName, u"System Bold"_s);
    EXPECT_EQ(style.labelTextColorHex, u"#FFFFFF"_s);
    EXPECT_EQ(style.labelOutlineWidthPx, 3);
    EXPECT_EQ(style.labelOutlineColorHex, u"#000000"_s);
    EXPECT_EQ(style.labelPositionY, 0.8);
    EXPECT_EQ(style, IconStyleConfig());
    // The record-level default differs in exactly the badge style and the ring.
    IconStyleConfig cloneDefault = IconStyleConfig::cloneDefault();
    EXPECT_EQ(cloneDefault.badgeStyle, IconBadgeStyle::outlinedLabel);
    EXPECT_FALSE(cloneDefault.showRing);
    cloneDefault.badgeStyle = style.badgeStyle;
    cloneDefault.showRing = style.showRing;
    EXPECT_EQ(cloneDefault, style);
}

TEST(IconStyleConfig, RangesApplyOnDecodingAndConstructionOnly)
{
    struct Case {
        const char *json;
        double fontSize, outline, position, hue;
    };
    const Case cases[] = {
        {R"({"labelFontSize": 4, "labelOutlineWidthPx": -2, "labelPositionY": 0, "hueDegrees": 540})", 8, 0, 0.08, 540},
        {R"({"labelFontSize": 100, "labelOutlineWidthPx": 20, "labelPositionY": 1, "hueDegrees": -30})", 40, 12, 0.92, -30},
        {R"({"labelPositionY": 0.5})", 16, 3, 0.5, 0},
    };
    for (const Case &c : cases) {
        const auto style = decode<IconStyleConfig>(c.json);
        EXPECT_EQ(style.labelFontSize, c.fontSize) << c.json;
        EXPECT_EQ(style.labelOutlineWidthPx, c.outline) << c.json;
        EXPECT_EQ(style.labelPositionY, c.position) << c.json;
        EXPECT_EQ(style.hueDegrees, c.hue) << c.json;
    }
    const IconStyleConfig made =
        IconStyleConfig{.labelFontSize = 50, .labelOutlineWidthPx = 15, .labelPositionY = 0.95}.withRangesApplied();
    EXPECT_EQ(made.labelFontSize, 40);
    EXPECT_EQ(made.labelOutlineWidthPx, 12);
    EXPECT_EQ(made.labelPositionY, 0.92);

    IconStyleConfig assigned;
    assigned.labelFontSize = 100;
    EXPECT_EQ(assigned.labelFontSize, 100);
    EXPECT_EQ(assigned.toJson().value(u"labelFontSize").toDouble(), 100);
    EXPECT_EQ(roundTrip(assigned).labelFontSize, 40);
}

TEST(IconStyleConfig, OptionalImagePathAndRoundTrip)
{
    IconStyleConfig style{.badgeText = u"Work ✦"_s,
                          .badgeColorHex = u"#EC4899"_s,
                          .badgeStyle = IconBadgeStyle::topRightTag,
                          .colorFilter = IconColorFilter::hueShift,
                          .hueDegrees = 123.25,
                          .showRing = false,
                          .customIconImagePath = u"/tmp/icon.png"_s,
                          .labelFontSize = 22.5,
                          .labelFontName = u"Avenir Next Heavy"_s,
                          .labelTextColorHex = u"#101010"_s,
                          .labelOutlineWidthPx = 1.5,
                          .labelOutlineColorHex = u"#FAFAFA"_s,
                          .labelPositionY = 0.3};
    EXPECT_EQ(roundTrip(style), style);
    style.customIconImagePath.reset();
    EXPECT_FALSE(style.toJson().contains(u"customIconImagePath"));
    EXPECT_EQ(roundTrip(style), style);
    EXPECT_FALSE(decode<IconStyleConfig>(R"({"customIconImagePath": null})").customIconImagePath);
    EXPECT_EQ(decode<IconStyleConfig>(R"({"customIconImagePath": ""})").customIconImagePath, QString());
}

TEST(IconStyleConfig, WrongTypesAndUnknownCasesFail)
{
    for (const char *json : {R"({"badgeStyle": "pill"})", R"({"badgeStyle": "CornerPill"})", R"({"showRing": "true"})",
                             R"({"hueDegrees": "90"})", R"({"badgeText": 2})", R"({"customIconImagePath": 1})"})
        EXPECT_THROW(decode<IconStyleConfig>(json), Json::DecodeError) << json;
}

TEST(IconStyleConfig, FixedLists)
{
    EXPECT_EQ(IconStyleConfig::presetPaletteHexes().size(), 8);
    EXPECT_EQ(IconStyleConfig::presetPaletteHexes().first(), IconStyleConfig().badgeColorHex);
    EXPECT_EQ(IconStyleConfig::presetPaletteHexes().last(), u"#6366F1"_s);
    EXPECT_EQ(IconStyleConfig::fontChoices().size(), 4);
    EXPECT_EQ(IconStyleConfig::fontChoices().first(), u"System Bold"_s);
}

TEST(DockEffects, EmptyObjectsGiveTheDefaults)
{
    const DockEffectSettings settings = decode<DockEffectSettings>("{}");
    EXPECT_EQ(settings, DockEffectSettings::defaultSettings());
    EXPECT_EQ(settings.animationStyle, DockAnimationStyle::none);
    EXPECT_EQ(settings.fps, 10);
    EXPECT_EQ(settings.opacityPercent, 100);
    EXPECT_EQ(settings.mask, IconMaskStyle::none);
    EXPECT_FALSE(settings.animateLabelWithIcon);

    const auto effects = decode<DockIconEffectsConfig>("{}");
    EXPECT_EQ(effects, DockIconEffectsConfig());
    EXPECT_FALSE(effects.isEnabled);
    EXPECT_TRUE(effects.useSeparateClosedSettings);
    EXPECT_FALSE(effects.useSeparateBatterySettings);
    EXPECT_EQ(effects.runningAC, DockEffectSettings::defaultSettings());
    EXPECT_EQ(effects.runningBattery.fps, 5);
    EXPECT_EQ(effects.closedAC.opacityPercent, 85);
    EXPECT_EQ(effects.closedAC.desaturatePercent, 30);
    EXPECT_EQ(effects.closedBattery, effects.closedAC);
}

TEST(DockEffects, RangesApplyOnDecodingAndConstruction)
{
    const auto low = decode<DockEffectSettings>(
        R"({"fps": 0, "speedPercent": 10, "opacityPercent": 0, "desaturatePercent": -5, "scalePercent": 10})");
    EXPECT_EQ(low, DockEffectSettings(DockAnimationStyle::none, 1, 25, 10, 0, 60, IconMaskStyle::none, false));
    EXPECT_EQ(low.fps, 1);
    EXPECT_EQ(low.speedPercent, 25);
    EXPECT_EQ(low.scalePercent, 60);
    const auto high = decode<DockEffectSettings>(
        R"({"fps": 60, "speedPercent": 500, "opacityPercent": 300, "desaturatePercent": 150, "scalePercent": 200})");
    EXPECT_EQ(high.fps, 30);
    EXPECT_EQ(high.speedPercent, 300);
    EXPECT_EQ(high.opacityPercent, 100);
    EXPECT_EQ(high.desaturatePercent, 100);
    EXPECT_EQ(high.scalePercent, 115);
    const DockEffectSettings made(DockAnimationStyle::pulse, 60, 500, 0, -5, 200, IconMaskStyle::circle, true);
    EXPECT_EQ(made.fps, 30);
    EXPECT_EQ(made.opacityPercent, 10);
    EXPECT_EQ(made.scalePercent, 115);

    DockEffectSettings assigned;
    assigned.fps = 60;
    EXPECT_EQ(assigned.fps, 60);
    EXPECT_EQ(roundTrip(assigned).fps, 30);
}

TEST(DockEffects, PresentSettingsObjectTakesItsOwnPerKeyDefaults)
{
    const auto effects = decode<DockIconEffectsConfig>(R"({"closedAC": {"animationStyle": "spin"}})");
    EXPECT_EQ(effects.closedAC.animationStyle, DockAnimationStyle::spin);
    EXPECT_EQ(effects.closedAC.fps, 10);
    EXPECT_EQ(effects.closedAC.opacityPercent, 100);
    EXPECT_EQ(effects.closedAC.desaturatePercent, 0);
    EXPECT_EQ(effects.closedBattery.opacityPercent, 85);
}

TEST(DockEffects, EffectiveSettingsTable)
{
    DockIconEffectsConfig effects;
    effects.isEnabled = true;
    effects.runningAC.animationStyle = DockAnimationStyle::pulse;
    effects.runningBattery.animationStyle = DockAnimationStyle::bounce;
    effects.closedAC.animationStyle = DockAnimationStyle::wobble;
    effects.closedBattery.animationStyle = DockAnimationStyle::hueCycle;
    struct Case {
        bool running, separateClosed, onBattery, separateBattery;
        const DockEffectSettings *expected;
    };
    const Case cases[] = {
        {true, true, false, true, &effects.runningAC},      {true, false, true, true, &effects.runningBattery},
        {true, true, true, false, &effects.runningAC},      {false, false, false, true, &effects.runningAC},
        {false, false, true, true, &effects.runningBattery}, {false, true, false, true, &effects.closedAC},
        {false, true, true, true, &effects.closedBattery},  {false, true, true, false, &effects.closedAC},
    };
    for (const Case &c : cases) {
        DockIconEffectsConfig e = effects;
        e.useSeparateClosedSettings = c.separateClosed;
        e.useSeparateBatterySettings = c.separateBattery;
        EXPECT_EQ(e.effectiveSettings(c.running, c.onBattery).animationStyle, c.expected->animationStyle)
            << c.running << c.separateClosed << c.onBattery << c.separateBattery;
    }
    effects.isEnabled = false;
    for (const bool running : {false, true})
        for (const bool battery : {false, true})
            EXPECT_EQ(effects.effectiveSettings(running, battery), DockEffectSettings::defaultSettings());

    const auto onlyEnabled = decode<DockIconEffectsConfig>(R"({"isEnabled": true})");
    EXPECT_EQ(onlyEnabled.effectiveSettings(true, true), DockEffectSettings::defaultSettings());
    EXPECT_EQ(onlyEnabled.effectiveSettings(false, false).opacityPercent, 85);
    const auto battery = decode<DockIconEffectsConfig>(R"({"isEnabled": true, "useSeparateBatterySettings": true})");
    EXPECT_EQ(battery.effectiveSettings(true, true).fps, 5);
}

TEST(DockEffects, RoundTripAndStrictTypes)
{
    DockIconEffectsConfig effects;
    effects.isEnabled = true;
    effects.useSeparateClosedSettings = false;
    effects.closedBattery = DockEffectSettings(DockAnimationStyle::breatheOpacity, 24, 150.5, 70, 12.5, 90,
                                               IconMaskStyle::superellipse, true);
    EXPECT_EQ(roundTrip(effects), effects);
    for (const char *json : {R"({"fps": 1.5})", R"({"fps": "10"})", R"({"mask": "square"})",
                             R"({"animationStyle": "Spin"})", R"({"animateLabelWithIcon": 1})"})
        EXPECT_THROW(decode<DockEffectSettings>(json), Json::DecodeError) << json;
    EXPECT_THROW(decode<DockIconEffectsConfig>(R"({"runningAC": {"fps": "x"}})"), Json::DecodeError);
    EXPECT_THROW(decode<DockIconEffectsConfig>(R"({"runningAC": []})"), Json::DecodeError);
}

TEST(CloneProxyConfig, DefaultsAreInactive)
{
    const auto proxy = decode<CloneProxyConfig>("{}");
    EXPECT_EQ(proxy, CloneProxyConfig());
    EXPECT_FALSE(proxy.isEnabled);
    EXPECT_EQ(proxy.scheme, CloneProxyScheme::http);
    EXPECT_EQ(proxy.host, QString());
    EXPECT_EQ(proxy.port, 8080);
    EXPECT_EQ(proxy.bypassList, u"localhost,127.0.0.1,::1"_s);
    EXPECT_FALSE(proxy.isActiveAndValid());
    EXPECT_FALSE(proxy.proxyURLString());
    EXPECT_FALSE(proxy.chromiumProxyServerArg());
}

TEST(CloneProxyConfig, AddressTexts)
{
    struct Case {
        bool enabled;
        CloneProxyScheme scheme;
        QString host;
        qint64 port;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {true, CloneProxyScheme::http, u" 10.0.0.2 \n"_s, 3128, u"http://10.0.0.2:3128"_s},
        {true, CloneProxyScheme::socks5, u" 10.0.0.2 \n"_s, 1080, u"socks5://10.0.0.2:1080"_s},
        {true, CloneProxyScheme::https, u"Proxy.Example"_s, 443, u"https://Proxy.Example:443"_s},
        {true, CloneProxyScheme::http, u"   "_s, 8080, std::nullopt},
        {false, CloneProxyScheme::http, u"10.0.0.2"_s, 8080, std::nullopt},
        // IPv6 addresses go in brackets so the port stays readable.
        {true, CloneProxyScheme::http, u"::1"_s, 8080, u"http://[::1]:8080"_s},
        {true, CloneProxyScheme::socks5, u"fe80::1"_s, 1080, u"socks5://[fe80::1]:1080"_s},
        {true, CloneProxyScheme::http, u"[::1]"_s, 8080, u"http://[::1]:8080"_s},
    };
    for (const Case &c : cases) {
        const CloneProxyConfig proxy(c.enabled, c.scheme, c.host, c.port, {});
        EXPECT_EQ(proxy.isActiveAndValid(), c.expected.has_value()) << c.host.toStdString();
        EXPECT_EQ(proxy.proxyURLString(), c.expected) << c.host.toStdString();
        EXPECT_EQ(proxy.chromiumProxyServerArg(), c.expected) << c.host.toStdString();
    }
}

TEST(CloneProxyConfig, PortRangeAndAssignment)
{
    EXPECT_EQ(decode<CloneProxyConfig>(R"({"port": 0})").port, 1);
    EXPECT_EQ(decode<CloneProxyConfig>(R"({"port": 70000})").port, 65535);
    EXPECT_EQ(CloneProxyConfig(true, CloneProxyScheme::http, u"h"_s, 0, {}).port, 1);
    EXPECT_EQ(CloneProxyConfig(true, CloneProxyScheme::http, u"h"_s, 70000, {}).port, 65535);
    CloneProxyConfig proxy(true, CloneProxyScheme::http, u"h"_s, 8080, {});
    EXPECT_TRUE(proxy.isActiveAndValid());
    proxy.port = 0;
    EXPECT_EQ(proxy.port, 0);
    EXPECT_FALSE(proxy.isActiveAndValid());
}

TEST(CloneProxyConfig, PresentTextsStayAndStrictTypes)
{
    EXPECT_EQ(decode<CloneProxyConfig>(R"({"bypassList": ""})").bypassList, QString());
    EXPECT_EQ(decode<CloneProxyConfig>(R"({"host": " h "})").host, u" h "_s);
    const CloneProxyConfig proxy(true, CloneProxyScheme::socks5, u" proxy.lan "_s, 1080, u"*.local"_s);
    EXPECT_EQ(roundTrip(proxy), proxy);
    for (const char *json : {R"({"scheme": "SOCKS5"})", R"({"port": 80.5})", R"({"port": "80"})",
                             R"({"isEnabled": "yes"})", R"({"host": 1})", R"({"bypassList": []})"})
        EXPECT_THROW(decode<CloneProxyConfig>(json), Json::DecodeError) << json;
}
