// The entry point of libparvel-launcher-proxy.so: the whole life of an application clone's
// launcher that stays beside its application. It needs the session bus and the X server,
// which an in-place start never loads.
#include "ParvelLauncher/Proxy/CloneSessionBusHost.h"
#include "ParvelLauncher/Proxy/LauncherApplicationClone.h"
#include "ParvelLauncher/LauncherArguments.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "ParvelLauncher/LauncherModules.h"
#include "Platform/Formats/Json.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) int parvel_launcher_proxy_main(int argc, char **argv,
                                                                                 const char *configJson)
{
    LauncherLanguage::usePacks();
    LauncherModules::startIsWatched();
    CloneLaunchConfig config;
    try {
        config = CloneLaunchConfig::fromJson(Json::Reader::of(Json::parse(QByteArray(configJson))));
    } catch (const Json::DecodeError &error) {
        LauncherModules::showAlert(LauncherLanguage::configurationMissing(), error.message());
        return 1;
    }
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return LauncherApplicationClone::run(argc, argv, config, LauncherArguments::parse(arguments).openedItems);
}

// The host of a clone's own session bus (busFolder: its folder in the clone's runtime).
extern "C" __attribute__((visibility("default"))) int parvel_launcher_session_bus_main(int argc, char **argv,
                                                                                       const char *busFolder)
{
    QCoreApplication application(argc, argv);
    CloneSessionBusHost host(QString::fromLocal8Bit(busFolder));
    if (!host.start())
        return 1;
    return QCoreApplication::exec();
}
