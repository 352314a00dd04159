/*
 * Holds the palettes as two constant tables, one pairing each case with its text and one with its
 * colours, and answers the class's queries from them. A palette object carries just its case: the
 * text functions go through the name table, and the colour functions use the case as a row index.
 * A new case therefore needs an enumerator, a higher caseCount and an entry in both tables.
 */
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include "VantoKit/Foundation/Design/VantoColor.h"

namespace {

// These strings are what rawValue gives and fromRawValue accepts, so changing one makes text
// stored earlier unreadable.
constexpr Json::EnumNames<VantoProductPalette::Case, VantoProductPalette::caseCount> kPaletteNames{{{
    {VantoProductPalette::deepViolet, "deepViolet"},
    {VantoProductPalette::deepCrimson, "deepCrimson"},
    {VantoProductPalette::deepAmber, "deepAmber"},
    {VantoProductPalette::deepEmerald, "deepEmerald"},
    {VantoProductPalette::deepCobalt, "deepCobalt"},
    {VantoProductPalette::deepIndigo, "deepIndigo"},
    {VantoProductPalette::deepAbyss, "deepAbyss"},
    {VantoProductPalette::deepCoral, "deepCoral"},
    {VantoProductPalette::deepCyan, "deepCyan"},
}}};

// One row per case, found by position: deepCobalt has the value 4 and so takes the fifth row, with
// accent 0x5CC4FF.
struct PaletteColors {
    quint32 accent;
    quint32 topLeft, middle, bottomRight;
    // Repeats the three stops as decimals, so both must change together: in deepViolet's 0x462A7D
    // the red 0x46 is 70, and 70/255 gives 0.275.
    VantoRgbStops rgb;
};

// In declaration order.
constexpr std::array<PaletteColors, VantoProductPalette::caseCount> kPalettes{{
    {0xA98BFF, 0x462A7D, 0x311F59, 0x1D133B,
     {{{0.275, 0.165, 0.49}, {0.192, 0.122, 0.349}, {0.114, 0.075, 0.231}}}},
    {0xFF6B9D, 0x7A2248, 0x4A1634, 0x240D1D,
     {{{0.478, 0.133, 0.282}, {0.29, 0.086, 0.204}, {0.141, 0.051, 0.114}}}},
    {0xFFA95C, 0x783C1E, 0x4A2515, 0x24130C,
     {{{0.471, 0.235, 0.118}, {0.29, 0.145, 0.082}, {0.141, 0.075, 0.047}}}},
    {0x47E6C1, 0x156256, 0x103F3D, 0x0B2124,
     {{{0.082, 0.384, 0.337}, {0.063, 0.247, 0.239}, {0.043, 0.129, 0.141}}}},
    {0x5CC4FF, 0x1D4E89, 0x16335E, 0x0D1C38,
     {{{0.114, 0.306, 0.537}, {0.086, 0.2, 0.369}, {0.051, 0.11, 0.22}}}},
    {0x7CA4FF, 0x24347A, 0x182356, 0x0D1433,
     {{{0.141, 0.204, 0.478}, {0.094, 0.137, 0.337}, {0.051, 0.078, 0.2}}}},
    {0x66D9EF, 0x1F4A5C, 0x153445, 0x0C1F2B,
     {{{0.122, 0.29, 0.361}, {0.082, 0.204, 0.271}, {0.047, 0.122, 0.169}}}},
    {0xF472D0, 0x6E1F63, 0x471645, 0x240B26,
     {{{0.431, 0.122, 0.388}, {0.278, 0.086, 0.271}, {0.141, 0.043, 0.149}}}},
    {0x38E8FF, 0x0D5668, 0x0B3A4A, 0x07202B,
     {{{0.051, 0.337, 0.408}, {0.043, 0.227, 0.29}, {0.027, 0.125, 0.169}}}},
}};

} // namespace

const Json::EnumNames<VantoProductPalette::Case, VantoProductPalette::caseCount> &VantoProductPalette::names()
{
    return kPaletteNames;
}

QList<VantoProductPalette> VantoProductPalette::allCases()
{
    QList<VantoProductPalette> result;
    // Each Case converts through the class's implicit constructor.
    for (Case value : kPaletteNames.allCases())
        result.append(value);
    return result;
}

QString VantoProductPalette::rawValue() const { return kPaletteNames.name(m_case); }

std::optional<VantoProductPalette> VantoProductPalette::fromRawValue(const QString &text)
{
    if (auto value = kPaletteNames.parse(text))
        return VantoProductPalette(*value);
    return std::nullopt;
}

// The index is not checked; it relies on m_case being one of the enumerators, 0 to 8.
QColor VantoProductPalette::accentColor() const { return vantoColor(kPalettes[m_case].accent); }

VantoGroundStops VantoProductPalette::groundStops() const
{
    const PaletteColors &c = kPalettes[m_case];
    return {vantoColor(c.topLeft), vantoColor(c.middle), vantoColor(c.bottomRight)};
}

VantoRgbStops VantoProductPalette::rgbStops() const { return kPalettes[m_case].rgb; }
