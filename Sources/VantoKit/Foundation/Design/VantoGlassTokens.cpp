/*
 * Hands out the glass look's colours as references to function-local statics, which C++
 * initialises exactly once even when threads race to the first call. The references stay valid
 * until the statics are destroyed at program exit, so callers need not copy them.
 */
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include "VantoKit/Foundation/Design/VantoColor.h"

namespace VantoGlassTokens {
namespace {

// All three channels are full, so the tokens built here differ in alpha alone: surface1 is white
// at 6 percent.
QColor white(double opacity) { return vantoColor(0xFFFFFF, opacity); }

} // namespace

const QColor &surface1() { static const QColor color = white(0.06); return color; }
const QColor &surface2() { static const QColor color = white(0.10); return color; }
const QColor &surface3() { static const QColor color = white(0.16); return color; }
const QColor &borderSubtle() { static const QColor color = white(0.14); return color; }
const QColor &borderStrong() { static const QColor color = white(0.28); return color; }
const QColor &textPrimary() { static const QColor color = white(0.96); return color; }
const QColor &textSecondary() { static const QColor color = white(0.72); return color; }
const QColor &textMuted() { static const QColor color = white(0.50); return color; }
// From here on the default opacity of 1.0 applies, so these are opaque.
const QColor &success() { static const QColor color = vantoColor(0x3EE6A8); return color; }
const QColor &warning() { static const QColor color = vantoColor(0xFFB84D); return color; }
const QColor &danger() { static const QColor color = vantoColor(0xFF647C); return color; }
const QColor &accentViolet() { static const QColor color = vantoColor(0xA98BFF); return color; }
const QColor &accentCyan() { static const QColor color = vantoColor(0x38E8FF); return color; }

} // namespace VantoGlassTokens
