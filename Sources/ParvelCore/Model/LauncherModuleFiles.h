#pragma once

// The modules the launcher loads at run time, found beside its executable: the widgets (the
// application object, alerts, the tray tile) and the web engine (the web-app window). The
// builder copies them into every shortcut with the launcher.
namespace LauncherModuleFiles {

inline constexpr const char *userInterface = "libparvel-launcher-ui.so";
inline constexpr const char *webApp = "libparvel-webapp.so";
inline constexpr const char *all[] = {userInterface, webApp};

} // namespace LauncherModuleFiles
