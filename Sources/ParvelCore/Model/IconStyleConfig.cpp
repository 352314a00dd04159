/*
 * Provides the titles, ranges, defaults and JSON conversion of an icon style. Each enumeration has
 * one title table, and the title overloads search theirs through a shared template. One key
 * visitor serves both reading and writing. Decoding clamps three label numbers at the end, while
 * toJson writes the fields as they stand, so a caller that changed them and wants them in range
 * first takes the copy from withRangesApplied.
 */
#include "ParvelCore/Model/IconStyleConfig.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <algorithm>
#include <cstddef>

using namespace Qt::StringLiterals;

namespace {

// One case of the style's enumerations with its title.
template <class Case>
struct IconStyleTitle {
    Case value;
    QString titleEn;
    QString titleTr;
};

// The table's length N is deduced from the argument, so a new row needs no count to be updated.
template <class Case, std::size_t N>
QString iconStyleTitle(const IconStyleTitle<Case> (&titles)[N], Case value, VantoLanguage language)
{
    for (const IconStyleTitle<Case> &title : titles)
        if (title.value == value)
            return vantoText(title.titleEn, title.titleTr, language);
    // A value without a row gets a null string, so a new enumerator needs a row in its table to
    // have a title.
    return {};
}

// The titles the editors show, one row a case.
const IconStyleTitle<IconBadgeStyle> badgeStyleTitles[] = {
    {IconBadgeStyle::outlinedLabel, u"Direct Outlined Text"_s, u"Anahatlı Metin Etiketi"_s},
    {IconBadgeStyle::cornerPill, u"Corner Pill"_s, u"Köşe Rozeti"_s},
    {IconBadgeStyle::bottomBanner, u"Bottom Ribbon"_s, u"Alt Şerit"_s},
    {IconBadgeStyle::topRightTag, u"Top-Right Tag"_s, u"Sağ Üst Etiket"_s},
    {IconBadgeStyle::ringOnly, u"Color Ring Only"_s, u"Yalnızca Renk Halkası"_s},
    {IconBadgeStyle::none, u"Original Icon"_s, u"Orijinal İkon"_s},
};

const IconStyleTitle<IconColorFilter> colorFilterTitles[] = {
    {IconColorFilter::original, u"Original"_s, u"Orijinal"_s},
    {IconColorFilter::hueShift, u"Hue Shift"_s, u"Renk Kaydır"_s},
    {IconColorFilter::subtleTint, u"Accent Tint"_s, u"Vurgu Tonu"_s},
    {IconColorFilter::grayscale, u"Grayscale"_s, u"Siyah-Beyaz"_s},
};

const IconStyleTitle<IconMaskStyle> maskStyleTitles[] = {
    {IconMaskStyle::none, u"None"_s, u"Yok"_s},
    {IconMaskStyle::superellipse, u"Superellipse"_s, u"Süperelips"_s},
    {IconMaskStyle::circle, u"Circle"_s, u"Daire"_s},
};

// Every key of an "iconStyle" object with its field (Json::FieldReader, Json::FieldWriter).
template <class Style, class Field>
void eachIconStyleKey(Style &style, Field &&field)
{
    // Style is deduced as const when writing and as mutable when reading, which lets this one list
    // serve both. A key added here is therefore read and written together.
    field(u"badgeText"_s, style.badgeText);
    field(u"badgeColorHex"_s, style.badgeColorHex);
    // Enumerations pass their name table as a third argument; the plain fields need only key and
    // member.
    field(u"badgeStyle"_s, style.badgeStyle, iconBadgeStyleNames);
    field(u"colorFilter"_s, style.colorFilter, iconColorFilterNames);
    field(u"hueDegrees"_s, style.hueDegrees);
    field(u"showRing"_s, style.showRing);
    field(u"customIconImagePath"_s, style.customIconImagePath);
    field(u"labelFontSize"_s, style.labelFontSize);
    field(u"labelFontName"_s, style.labelFontName);
    field(u"labelTextColorHex"_s, style.labelTextColorHex);
    field(u"labelOutlineWidthPx"_s, style.labelOutlineWidthPx);
    field(u"labelOutlineColorHex"_s, style.labelOutlineColorHex);
    field(u"labelPositionY"_s, style.labelPositionY);
}

void holdIconStyleRanges(IconStyleConfig &style)
{
    // The upper limit is applied first, then the lower: a size of 50 becomes 40, and 4 becomes 8.
    // The other fields of the style, hueDegrees among them, are not limited here.
    style.labelFontSize = std::max(std::min(style.labelFontSize, 40.0), 8.0);
    style.labelOutlineWidthPx = std::max(std::min(style.labelOutlineWidthPx, 12.0), 0.0);
    // The position stays off both ends of its scale: 1.0 becomes 0.92, and 0 becomes 0.08.
    style.labelPositionY = std::max(std::min(style.labelPositionY, 0.92), 0.08);
}

} // namespace

QString title(IconBadgeStyle style, VantoLanguage language)
{
    return iconStyleTitle(badgeStyleTitles, style, language);
}

QString title(IconColorFilter filter, VantoLanguage language)
{
    return iconStyleTitle(colorFilterTitles, filter, language);
}

QString title(IconMaskStyle mask, VantoLanguage language)
{
    return iconStyleTitle(maskStyleTitles, mask, language);
}

IconStyleConfig IconStyleConfig::withRangesApplied() const
{
    // The ranges are applied to a copy, so the style it is called on keeps its values.
    IconStyleConfig held = *this;
    holdIconStyleRanges(held);
    return held;
}

IconStyleConfig IconStyleConfig::cloneDefault()
{
    // Only the badge style and the ring are set here; the other fields keep the defaults of the
    // type.
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.showRing = false;
    return style;
}

const QStringList &IconStyleConfig::presetPaletteHexes()
{
    // Built once at the first call and shared by later ones, so callers get a reference that stays
    // valid.
    static const QStringList hexes{u"#3B82F6"_s, u"#10B981"_s, u"#F59E0B"_s, u"#EC4899"_s,
                                   u"#8B5CF6"_s, u"#06B6D4"_s, u"#EF4444"_s, u"#6366F1"_s};
    return hexes;
}

const QStringList &IconStyleConfig::fontChoices()
{
    static const QStringList fonts{u"System Bold"_s, u"System Heavy"_s, u"System Rounded"_s, u"System Monospace"_s};
    return fonts;
}

IconStyleConfig IconStyleConfig::fromJson(const Json::Reader &r)
{
    IconStyleConfig style;
    eachIconStyleKey(style, Json::FieldReader{r});
    // Clamping has to follow the reading, since the visitor writes the stored numbers straight
    // into the fields.
    holdIconStyleRanges(style);
    return style;
}

QJsonObject IconStyleConfig::toJson() const
{
    Json::Writer writer;
    // The field writer works on the local writer, so the object is taken from it only after each
    // key has been visited.
    eachIconStyleKey(*this, Json::FieldWriter{writer});
    return writer.object();
}
