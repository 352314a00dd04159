#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include "ParvelCore/Model/LauncherModuleFiles.h"

#include <QString>
#include <QStringList>

// The parts of the launcher that need a window system live in modules that are loaded only
// when a clone needs them, so an in-place start maps neither the widget, web, bus nor X11
// libraries: the UI module (widgets: the application object, alerts, the tray tile), the
// web-app module (the web engine window) and the proxy module (an application clone's
// launcher that stays: the session bus and the X server). Each exports one C entry point.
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
// The whole life of a web app's or an application clone's launcher (configJson: the clone's
// clone-config.json).
using ParvelWebAppEntry = int (*)(int argc, char **argv, const char *configJson);
using ParvelLauncherProxyEntry = ParvelWebAppEntry;
// The host of a clone's own session bus (busFolder: the bus's folder).
using ParvelSessionBusEntry = int (*)(int argc, char **argv, const char *busFolder);

} // extern "C"

namespace LauncherModules {

inline constexpr int uiInterfaceVersion = 2;
inline constexpr const char *uiModuleFile = LauncherModuleFiles::userInterface;
inline constexpr const char *uiEntryName = "parvel_launcher_ui_interface";
inline constexpr const char *webAppModuleFile = LauncherModuleFiles::webApp;
inline constexpr const char *webAppEntryName = "parvel_webapp_main";
inline constexpr const char *proxyModuleFile = LauncherModuleFiles::applicationProxy;
inline constexpr const char *proxyEntryName = "parvel_launcher_proxy_main";
inline constexpr const char *sessionBusEntryName = "parvel_launcher_session_bus_main";

// Where modules are looked for, in order: beside the running executable (links resolved),
// the folder the build put the programs in, and the studio bundle's helper folder.
QStringList searchFolders();

// Whether an application object with a window system can be made here: a platform is named,
// or a display is there to connect to.
bool windowSystemAvailable();

// Loaded once; nothing (with the reason in `error`) when no module can be loaded.
const ParvelLauncherUIInterface *ui(QString *error = nullptr);
ParvelWebAppEntry webApp(QString *error = nullptr);
ParvelLauncherProxyEntry applicationProxy(QString *error = nullptr);
ParvelSessionBusEntry sessionBusHost(QString *error = nullptr);

// One line on standard error, named as the launcher's.
void logLine(const QString &text);
// Shows the alert through the UI module where a window system exists; standard error
// carries it in any case.
void showAlert(const QString &title, const QString &message);

// Whether whoever opened this launcher reports a failed start itself (the studio, the command
// line): then the launcher shows no alert. Read once, and the variable is taken out of the
// environment then, so nothing the launcher starts inherits it: called at a module's entry and
// before the launcher becomes its application.
bool startIsWatched();
// A start that failed before the clone's program ran: the launcher's words are left for the one
// who opened it (the runtime folder's note) and on standard error when nobody sees an alert.
void noteLaunchFailure(const CloneLaunchConfig &config, const QString &title, const QString &message);
// noteLaunchFailure, then the alert unless the start is watched.
void failLaunch(const CloneLaunchConfig &config, const QString &title, const QString &message);

} // namespace LauncherModules
