#pragma once

#include <QColor>

// The glass colours these views draw with: white at a fixed opacity. Stands in for the
// kit's glass design tokens until those are available.
namespace VantoGlassTokensStandIn {

inline QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

inline QColor surface2() { return white(0.10); }
inline QColor borderSubtle() { return white(0.14); }
inline QColor textPrimary() { return white(0.96); }
inline QColor textSecondary() { return white(0.72); }

} // namespace VantoGlassTokensStandIn
