#pragma once

#include "ParvelCore/Model/AppearanceOverride.h"

class QMessageBox;

// The launcher's own light or dark look. Following the system leaves the desktop's style.
namespace LauncherAppearance {

void apply(AppearanceOverride appearance);
// The studio's language for the application's own controls: its packs, the direction of
// its layouts and the locale the web engine's menus follow.
void applyLanguage();
// The standard buttons of a message box in that language.
void nameButtons(QMessageBox &box);

} // namespace LauncherAppearance
