#include "ParvelCore/Model/IconStyleConfig.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString title(IconBadgeStyle style, VantoLanguage language)
{
    switch (style) {
    case IconBadgeStyle::outlinedLabel: return vantoText(u"Direct Outlined Text"_s, u"Anahatlı Metin Etiketi"_s, language);
    case IconBadgeStyle::cornerPill: return vantoText(u"Corner Pill"_s, u"Köşe Rozeti"_s, language);
    case IconBadgeStyle::bottomBanner: return vantoText(u"Bottom Ribbon"_s, u"Alt Şerit"_s, language);
    case IconBadgeStyle::topRightTag: return vantoText(u"Top-Right Tag"_s, u"Sağ Üst Etiket"_s, language);
    case IconBadgeStyle::ringOnly: return vantoText(u"Color Ring Only"_s, u"Yalnızca Renk Halkası"_s, language);
    case IconBadgeStyle::none: return vantoText(u"Original Icon"_s, u"Orijinal İkon"_s, language);
    }
    return {};
}

QString title(IconColorFilter filter, VantoLanguage language)
{
    switch (filter) {
    case IconColorFilter::original: return vantoText(u"Original"_s, u"Orijinal"_s, language);
    case IconColorFilter::hueShift: return vantoText(u"Hue Shift"_s, u"Renk Kaydır"_s, language);
    case IconColorFilter::subtleTint: return vantoText(u"Accent Tint"_s, u"Vurgu Tonu"_s, language);
    case IconColorFilter::grayscale: return vantoText(u"Grayscale"_s, u"Siyah-Beyaz"_s, language);
    }
    return {};
}

QString title(IconMaskStyle mask, VantoLanguage language)
{
    switch (mask) {
    case IconMaskStyle::none: return vantoText(u"None"_s, u"Yok"_s, language);
    case IconMaskStyle::superellipse: return vantoText(u"Superellipse"_s, u"Süperelips"_s, language);
    case IconMaskStyle::circle: return vantoText(u"Circle"_s, u"Daire"_s, language);
    }
    return {};
}

IconStyleConfig::IconStyleConfig(QString badgeText, QString badgeColorHex, IconBadgeStyle badgeStyle,
                                 IconColorFilter colorFilter, double hueDegrees, bool showRing,
                                 std::optional<QString> customIconImagePath, double labelFontSize,
                                 QString labelFontName, QString labelTextColorHex, double labelOutlineWidthPx,
                                 QString labelOutlineColorHex, double labelPositionY)
    : badgeText(std::move(badgeText))
    , badgeColorHex(std::move(badgeColorHex))
    , badgeStyle(badgeStyle)
    , colorFilter(colorFilter)
    , hueDegrees(hueDegrees)
    , showRing(showRing)
    , customIconImagePath(std::move(customIconImagePath))
    , labelFontSize(labelFontSize)
    , labelFontName(std::move(labelFontName))
    , labelTextColorHex(std::move(labelTextColorHex))
    , labelOutlineWidthPx(labelOutlineWidthPx)
    , labelOutlineColorHex(std::move(labelOutlineColorHex))
    , labelPositionY(labelPositionY)
{
    applyRanges();
}

void IconStyleConfig::applyRanges()
{
    labelFontSize = std::max(std::min(labelFontSize, 40.0), 8.0);
    labelOutlineWidthPx = std::max(std::min(labelOutlineWidthPx, 12.0), 0.0);
    labelPositionY = std::max(std::min(labelPositionY, 0.92), 0.08);
}

IconStyleConfig IconStyleConfig::cloneDefault()
{
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.showRing = false;
    return style;
}

const QStringList &IconStyleConfig::presetPaletteHexes()
{
    static const QStringList hexes{u"#3B82F6"_s, u"#10B981"_s, u"#F59E0B"_s, u"#EC4899"_s,
                                   u"#8B5CF6"_s, u"#06B6D4"_s, u"#EF4444"_s, u"#6366F1"_s};
    return hexes;
}

const QStringList &IconStyleConfig::fontChoices()
{
    static const QStringList fonts{u"System Bold"_s,      u"System Heavy"_s,        u"System Rounded"_s,
                                   u"System Monospace"_s, u"Helvetica Neue Bold"_s, u"Avenir Next Heavy"_s};
    return fonts;
}

IconStyleConfig IconStyleConfig::fromJson(const Json::Reader &r)
{
    const IconStyleConfig d;
    IconStyleConfig s;
    s.badgeText = r.string(u"badgeText", d.badgeText);
    s.badgeColorHex = r.string(u"badgeColorHex", d.badgeColorHex);
    s.badgeStyle = r.enumeration(u"badgeStyle", d.badgeStyle, iconBadgeStyleNames);
    s.colorFilter = r.enumeration(u"colorFilter", d.colorFilter, iconColorFilterNames);
    s.hueDegrees = r.number(u"hueDegrees", d.hueDegrees);
    s.showRing = r.boolean(u"showRing", d.showRing);
    s.customIconImagePath = r.optionalString(u"customIconImagePath");
    s.labelFontSize = r.number(u"labelFontSize", d.labelFontSize);
    s.labelFontName = r.string(u"labelFontName", d.labelFontName);
    s.labelTextColorHex = r.string(u"labelTextColorHex", d.labelTextColorHex);
    s.labelOutlineWidthPx = r.number(u"labelOutlineWidthPx", d.labelOutlineWidthPx);
    s.labelOutlineColorHex = r.string(u"labelOutlineColorHex", d.labelOutlineColorHex);
    s.labelPositionY = r.number(u"labelPositionY", d.labelPositionY);
    s.applyRanges();
    return s;
}

QJsonObject IconStyleConfig::toJson() const
{
    return Json::Writer()
        .set(u"badgeText"_s, badgeText)
        .set(u"badgeColorHex"_s, badgeColorHex)
        .setEnum(u"badgeStyle"_s, badgeStyle, iconBadgeStyleNames)
        .setEnum(u"colorFilter"_s, colorFilter, iconColorFilterNames)
        .set(u"hueDegrees"_s, hueDegrees)
        .set(u"showRing"_s, showRing)
        .setOptional(u"customIconImagePath"_s, customIconImagePath)
        .set(u"labelFontSize"_s, labelFontSize)
        .set(u"labelFontName"_s, labelFontName)
        .set(u"labelTextColorHex"_s, labelTextColorHex)
        .set(u"labelOutlineWidthPx"_s, labelOutlineWidthPx)
        .set(u"labelOutlineColorHex"_s, labelOutlineColorHex)
        .set(u"labelPositionY"_s, labelPositionY)
        .object();
}
