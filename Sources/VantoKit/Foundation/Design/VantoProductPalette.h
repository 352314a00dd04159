#pragma once

#include "Platform/Formats/Json.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The ground gradient runs from the top-leading to the bottom-trailing corner; each stop is
// darker than the one before.
struct VantoGroundStops {
    QColor topLeft;
    QColor middle;
    QColor bottomRight;
};

// The same stops as (red, green, blue) components rounded to three decimals.
using VantoRgb = std::array<double, 3>;
using VantoRgbStops = std::array<VantoRgb, 3>;

// The nine product palettes: an accent colour and a dark diagonal ground gradient each.
// Each application names its palette itself; the studio uses deepCobalt.
class VantoProductPalette {
public:
    enum Case : quint8 {
        deepViolet, deepCrimson, deepAmber, deepEmerald, deepCobalt, deepIndigo, deepAbyss, deepCoral, deepCyan
    };
    static constexpr int caseCount = 9;

    constexpr VantoProductPalette(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    friend constexpr bool operator==(VantoProductPalette a, VantoProductPalette b) { return a.m_case == b.m_case; }

    // Raw values are the case names; they are also the JSON form.
    static const Json::EnumNames<Case, caseCount> &names();
    static QList<VantoProductPalette> allCases();
    QString rawValue() const;
    // Exact, case-sensitive.
    static std::optional<VantoProductPalette> fromRawValue(const QString &text);

    QColor accentColor() const;
    VantoGroundStops groundStops() const;
    VantoRgbStops rgbStops() const;

private:
    Case m_case;
};

inline size_t qHash(VantoProductPalette palette, size_t seed = 0) { return qHash(int(palette.value()), seed); }
