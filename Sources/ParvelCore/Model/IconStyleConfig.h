#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QString>
#include <QStringList>

#include <optional>

// How the badge text is drawn on a clone's icon, or that none is drawn.
enum class IconBadgeStyle { outlinedLabel, cornerPill, bottomBanner, topRightTag, ringOnly, none };

inline constexpr Json::EnumNames<IconBadgeStyle, 6> iconBadgeStyleNames{{{
    {IconBadgeStyle::outlinedLabel, "outlinedLabel"},
    {IconBadgeStyle::cornerPill, "cornerPill"},
    {IconBadgeStyle::bottomBanner, "bottomBanner"},
    {IconBadgeStyle::topRightTag, "topRightTag"},
    {IconBadgeStyle::ringOnly, "ringOnly"},
    {IconBadgeStyle::none, "none"},
}}};

// Colour treatment of the base icon.
enum class IconColorFilter { original, hueShift, subtleTint, grayscale };

inline constexpr Json::EnumNames<IconColorFilter, 4> iconColorFilterNames{{{
    {IconColorFilter::original, "original"},
    {IconColorFilter::hueShift, "hueShift"},
    {IconColorFilter::subtleTint, "subtleTint"},
    {IconColorFilter::grayscale, "grayscale"},
}}};

// The shape an icon is cut to.
enum class IconMaskStyle { none, superellipse, circle };

inline constexpr Json::EnumNames<IconMaskStyle, 3> iconMaskStyleNames{{{
    {IconMaskStyle::none, "none"},
    {IconMaskStyle::superellipse, "superellipse"},
    {IconMaskStyle::circle, "circle"},
}}};

QString title(IconBadgeStyle style, VantoLanguage language);
QString title(IconColorFilter filter, VantoLanguage language);
QString title(IconMaskStyle mask, VantoLanguage language);

// What is drawn on and around a clone's plain icon, built by field names
// (`IconStyleConfig{.badgeText = …, .labelFontSize = …}`); the fields left out keep the values
// of an "iconStyle" object without any key. Colours are "#RRGGBB" texts that the record never
// parses. The three ranges (font size, outline width, label position) are applied by decoding
// and by withRangesApplied() only; a field is stored as given.
struct IconStyleConfig {
    // The first member, of a type nothing converts to: a positional list of values does not
    // compile, so no one mistakes it for a construction that applies the ranges.
    struct NamedFieldsOnly {
        NamedFieldsOnly() = default;
        bool operator==(const NamedFieldsOnly &) const = default;
    };
    [[no_unique_address]] NamedFieldsOnly namedFieldsOnly = {};

    QString badgeText = QStringLiteral("2");
    QString badgeColorHex = QStringLiteral("#3B82F6");
    IconBadgeStyle badgeStyle = IconBadgeStyle::cornerPill;
    IconColorFilter colorFilter = IconColorFilter::original;
    double hueDegrees = 0;
    bool showRing = true;
    std::optional<QString> customIconImagePath = std::nullopt;
    double labelFontSize = 16;
    QString labelFontName = QStringLiteral("System Bold");
    QString labelTextColorHex = QStringLiteral("#FFFFFF");
    double labelOutlineWidthPx = 3;
    QString labelOutlineColorHex = QStringLiteral("#000000");
    double labelPositionY = 0.8;

    // What a clone or launch configuration without an "iconStyle" key gets: an outlined
    // label and no ring.
    static IconStyleConfig cloneDefault();
    static const QStringList &presetPaletteHexes();
    // The label fonts drawn from the desktop's own font; installed families are offered beside them.
    static const QStringList &fontChoices();

    // The style with font size, outline width and label position held to their ranges.
    IconStyleConfig withRangesApplied() const;

    static IconStyleConfig fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    bool operator==(const IconStyleConfig &) const = default;
};
