#pragma once

#include "ParvelCore/Model/IconStyleConfig.h"

#include <QColor>
#include <QImage>

// The colour treatments of a clone's icon picture, applied in one pass over its pixels.
namespace CloneIconFilters {

// True when the style and effect change colours at all; otherwise the picture is used as is.
bool changesColours(const IconStyleConfig &style, double desaturatePercent, double extraHueRadians);

// In order: the style's filter (hue shift by hueDegrees, a 45 % monochrome tint in the
// accent colour, or grey), then the extra hue turn in radians, then desaturation by
// desaturatePercent. Returns the picture untouched when nothing changes colours.
QImage apply(const QImage &picture, const IconStyleConfig &style, const QColor &accent, double desaturatePercent,
             double extraHueRadians);

} // namespace CloneIconFilters
