#pragma once

#include "ParvelCore/Model/AppearanceOverride.h"

// The launcher's own light or dark look. Following the system leaves the desktop's style.
namespace LauncherAppearance {

void apply(AppearanceOverride appearance);

} // namespace LauncherAppearance
