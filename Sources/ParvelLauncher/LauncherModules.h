#pragma once

#include "ParvelCore/Model/LauncherModuleFiles.h"

#include <QString>
#include <QStringList>

// The parts of the launcher that need a window system live in modules that are loaded only
// when a clone needs them, so an in-place start and an application clone without a tray
// icon never map the widget or web libraries: the UI module (widgets: the application
// object, alerts, the tray tile) and the web-app module (the web engine window). Each
// exports one C entry point.
extern "C" {

struct ParvelLauncherUIInterface {
    int version;
    // Makes the QApplication; argc and argv must outlive it.
    void (*createApplication)(int *argc, char **argv);
    // A modal warning alert with one "OK" button, shown only when a display is available.
    // Makes the application object first when there is none.
    void (*showAlert)(const char *title, const char *message);
    // Plays the clone's Dock tile effect on a tray icon (configJson: the clone's
    // clone-config.json); false when the system has no tray. A click on the icon calls
    // onClick(context).
    bool (*startDockTile)(const char *configJson, void (*onClick)(void *context), void *context);
    void (*stopDockTile)();
};

using ParvelLauncherUIEntry = const ParvelLauncherUIInterface *(*)();
using ParvelWebAppEntry = int (*)(int argc, char **argv, const char *configJson);

} // extern "C"

namespace LauncherModules {

inline constexpr int uiInterfaceVersion = 2;
inline constexpr const char *uiModuleFile = LauncherModuleFiles::userInterface;
inline constexpr const char *uiEntryName = "parvel_launcher_ui_interface";
inline constexpr const char *webAppModuleFile = LauncherModuleFiles::webApp;
inline constexpr const char *webAppEntryName = "parvel_webapp_main";

// Where modules are looked for, in order: beside the running executable (links resolved),
// the folder the build put the programs in, and the studio bundle's helper folder.
QStringList searchFolders();

// Whether an application object with a window system can be made here: a platform is named,
// or a display is there to connect to.
bool windowSystemAvailable();

// Loaded once; nothing (with the reason in `error`) when no module can be loaded.
const ParvelLauncherUIInterface *ui(QString *error = nullptr);
ParvelWebAppEntry webApp(QString *error = nullptr);

} // namespace LauncherModules
