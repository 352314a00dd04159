// The entry point of libparvel-webapp.so: the whole life of a web-app clone's launcher.
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "ParvelLauncher/LauncherModules.h"
#include "ParvelCore/Runtime/LaunchFailureNote.h"
#include "ParvelLauncher/UI/LauncherAlert.h"
#include "ParvelLauncher/UI/LauncherAppearance.h"
#include "ParvelLauncher/WebApp/WebAppDelegate.h"
#include "Platform/Messaging/InstanceChannel.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/QuitRequestListener.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QApplication>

namespace {

// The web engine reads its switches once, when it starts: the clone's proxy (local
// addresses included) and a dark colour scheme for pages.
void addEngineSwitches(const CloneLaunchConfig &config)
{
    QStringList switches;
    if (const std::optional<QString> proxy = config.proxy.proxyURLString())
        // The engine sends 127.0.0.1 and localhost past any proxy unless told otherwise.
        switches << QStringLiteral("--proxy-server=") + *proxy << QStringLiteral("--proxy-bypass-list=<-loopback>");
    if (config.appearance == AppearanceOverride::dark)
        switches << QStringLiteral("--force-dark-mode");
    if (switches.isEmpty())
        return;
    const QByteArray present = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (present.isEmpty() ? QByteArray() : present + ' ') + switches.join(QLatin1Char(' ')).toUtf8());
}

// The web engine will not run as root with its sandbox on, and only the user may turn it off.
bool engineRefusesToStart()
{
    return Platform::currentUserID() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") &&
           !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')).contains(QStringLiteral("--no-sandbox"));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int parvel_webapp_main(int argc, char **argv, const char *configJson)
{
    LauncherLanguage::usePacks();
    LauncherModules::startIsWatched();
    CloneLaunchConfig config;
    try {
        config = CloneLaunchConfig::fromJson(Json::Reader::of(Json::parse(QByteArray(configJson))));
    } catch (const Json::DecodeError &error) {
        LauncherAlert::showWarning(LauncherLanguage::configurationMissing(), error.message());
        return 1;
    }
    if (engineRefusesToStart()) {
        const QString title = LauncherLanguage::couldNotLaunch(config.displayName);
        LauncherModules::noteLaunchFailure(config, title, LauncherLanguage::sandboxRefused());
        if (!LauncherModules::startIsWatched()) {
            LauncherAlert::showWarning(title, LauncherLanguage::sandboxRefused());
            CloneProcessCoordinator::removeLaunchFailure(config.cloneID, LauncherConfig::runtimeFolder(config));
        }
        return 1;
    }
    addEngineSwitches(config);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // No application display name: Qt would append it to every window title, which carries
    // the clone's name already.
    QApplication application(argc, argv);
    LauncherAppearance::apply(config.appearance);
    LauncherAppearance::applyLanguage();

    const QString serviceName = LauncherConfig::instanceServiceName(config);
    Platform::InstanceChannel channel;
    if (!channel.claim(serviceName) && Platform::InstanceChannel::forward(serviceName, {}))
        return 0;

    WebAppDelegate delegate(config);
    QObject::connect(&channel, &Platform::InstanceChannel::reopenRequested, &delegate, &WebAppDelegate::reopen);
    Platform::QuitRequestListener quitRequests;
    QObject::connect(&quitRequests, &Platform::QuitRequestListener::quitRequested, &application, &QCoreApplication::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &WebAppDelegate::prepareForQuit);

    // A start page that does not load leaves the window up, its address field and Reload
    // there to try again.
    delegate.start();
    const int status = application.exec();
    delegate.prepareForQuit();
    return status;
}
