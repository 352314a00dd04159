// The entry point of libparvel-launcher-ui.so.
#include "ParvelLauncher/LauncherModules.h"
#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/UI/DockTileEffectAnimator.h"
#include "ParvelLauncher/UI/LauncherAlert.h"
#include "ParvelLauncher/UI/LauncherAppearance.h"
#include "Platform/Formats/Json.h"

#include <QApplication>

namespace {

// The one tile of this process. The pointers do not own: the tile is a child of the application
// and the animator a child of the tile.
struct TileState {
    DockTile *tile = nullptr;
    DockTileEffectAnimator *animator = nullptr;
};

TileState &tileState()
{
    static TileState state;
    return state;
}

void createApplication(int *argc, char **argv)
{
    // QApplication keeps a reference to argc, which is why the caller's pointer is passed on and
    // not a local copy.
    auto *application = new QApplication(*argc, argv);
    application->setQuitOnLastWindowClosed(false);
}

void showAlert(const char *title, const char *message)
{
    LauncherAlert::showWarning(QString::fromUtf8(title), QString::fromUtf8(message));
}

bool startDockTile(const char *configJson, void (*onClick)(void *context), void *context)
{
    TileState &state = tileState();
    // A repeated start succeeds without reading its config or its callback; the first tile stays.
    if (state.animator)
        return true;
    CloneLaunchConfig config;
    try {
        config = CloneLaunchConfig::fromJson(Json::Reader::of(Json::parse(QByteArray(configJson))));
    } catch (const Json::DecodeError &) {
        return false;
    }
    LauncherAppearance::apply(config.appearance);
    auto *tile = new DockTile(config.displayName, qApp);
    if (!tile->setShowsTrayIcon(true)) {
        delete tile;
        return false;
    }
    // The tile is the connection's context, so the callback ends with it. Until then the caller
    // must keep the context pointer valid.
    if (onClick)
        QObject::connect(tile, &DockTile::activated, tile, [onClick, context] { onClick(context); });
    // The state is filled only once the tray icon is accepted, so after a refusal a later call can
    // try again.
    state.tile = tile;
    state.animator = new DockTileEffectAnimator(
        config, {.render = {}, .onBattery = {}, .show = [tile](const QImage &frame) { tile->setImage(frame); }}, tile);
    state.animator->start();
    return true;
}

void stopDockTile()
{
    if (DockTileEffectAnimator *animator = tileState().animator)
        animator->stop();
}

// The values are matched by position and must follow the order of the interface's fields.
const ParvelLauncherUIInterface kInterface{
    LauncherModules::uiInterfaceVersion, createApplication, showAlert, startDockTile, stopDockTile,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const ParvelLauncherUIInterface *parvel_launcher_ui_interface()
{
    return &kInterface;
}
