#pragma once

#include "Platform/Session/SessionModule.h"

// The modules the launcher loads at run time, found beside its executable: the widgets (the
// application object, alerts, the tray tile), the web engine (the web-app window), the
// launcher that stays beside an application, and the desktop session's services (the
// runtime announcement, window focus). The builder copies them into every shortcut with the
// launcher.
namespace LauncherModuleFiles {

inline constexpr const char *userInterface = "libparvel-launcher-ui.so";
inline constexpr const char *webApp = "libparvel-webapp.so";
inline constexpr const char *applicationProxy = "libparvel-launcher-proxy.so";
inline constexpr const char *session = Platform::SessionModule::file;
inline constexpr const char *all[] = {userInterface, webApp, applicationProxy, session};

} // namespace LauncherModuleFiles
