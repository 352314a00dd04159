#pragma once

#include <QColor>

// The colours of the glass look: translucent white surfaces, borders and text tints over the
// palette's ground, three status colours and two accents. Each is made once, on first use.
namespace VantoGlassTokens {

const QColor &surface1();
const QColor &surface2();
const QColor &surface3();
const QColor &borderSubtle();
const QColor &borderStrong();
const QColor &textPrimary();
const QColor &textSecondary();
const QColor &textMuted();
const QColor &success();
const QColor &warning();
const QColor &danger();
const QColor &accentViolet();
const QColor &accentCyan();

} // namespace VantoGlassTokens
