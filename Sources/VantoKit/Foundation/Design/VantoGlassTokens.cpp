#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include "VantoKit/Foundation/Design/VantoColor.h"

namespace VantoGlassTokens {
namespace {

QColor white(double opacity) { return vantoColor(0xFFFFFF, opacity); }

} // namespace

#define VANTO_TOKEN(name, value)                                                                   \
    const QColor &name()                                                                           \
    {                                                                                              \
        static const QColor color = value;                                                         \
        return color;                                                                              \
    }

VANTO_TOKEN(surface1, white(0.06))
VANTO_TOKEN(surface2, white(0.10))
VANTO_TOKEN(surface3, white(0.16))
VANTO_TOKEN(borderSubtle, white(0.14))
VANTO_TOKEN(borderStrong, white(0.28))
VANTO_TOKEN(textPrimary, white(0.96))
VANTO_TOKEN(textSecondary, white(0.72))
VANTO_TOKEN(textMuted, white(0.50))
VANTO_TOKEN(success, vantoColor(0x3EE6A8))
VANTO_TOKEN(warning, vantoColor(0xFFB84D))
VANTO_TOKEN(danger, vantoColor(0xFF647C))
VANTO_TOKEN(accentViolet, vantoColor(0xA98BFF))
VANTO_TOKEN(accentCyan, vantoColor(0x38E8FF))

#undef VANTO_TOKEN

} // namespace VantoGlassTokens
