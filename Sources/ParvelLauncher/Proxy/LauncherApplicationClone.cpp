#include "ParvelLauncher/Proxy/LauncherApplicationClone.h"

#include "ParvelLauncher/Proxy/LauncherAppDelegate.h"
#include "ParvelLauncher/LauncherModules.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelCore/Runtime/LaunchFailureNote.h"

#include <QCoreApplication>

#include <optional>
#include <utility>

namespace LauncherApplicationClone {

int run(int &argc, char **argv, const CloneLaunchConfig &config, const QStringList &openedItems)
{
    // Widgets are loaded only for the tray tile; everything else runs on a core application.
    const ParvelLauncherUIInterface *ui = nullptr;
    if (config.keepDockProxy && config.dockEffects.isEnabled && LauncherModules::windowSystemAvailable())
        ui = LauncherModules::ui();
    if (ui)
        ui->createApplication(&argc, argv);
    else
        new QCoreApplication(argc, argv);

    std::optional<std::pair<QString, QString>> alertToShow;
    int status = 0;
    {
        LauncherAppDelegate delegate(config, ui);
        if (!delegate.claimInstance(openedItems)) {
            delete QCoreApplication::instance();
            return 0;
        }
        delegate.start(openedItems);
        status = QCoreApplication::exec();
        alertToShow = delegate.pendingAlert();
    }
    // A watched start's failure was noted for whoever opened the launcher, who reports it.
    if (alertToShow && !LauncherModules::startIsWatched()) {
        // The alert needs a widget application; a core one goes first.
        if (!ui)
            delete QCoreApplication::instance();
        LauncherModules::showAlert(alertToShow->first, alertToShow->second);
        CloneProcessCoordinator::removeLaunchFailure(config.cloneID, LauncherConfig::runtimeFolder(config));
    }
    delete QCoreApplication::instance();
    return status;
}

} // namespace LauncherApplicationClone
