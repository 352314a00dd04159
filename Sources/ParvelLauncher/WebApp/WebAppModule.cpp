// The entry point of libparvel-webapp.so: the whole life of a web-app clone's launcher.
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/UI/LauncherAlert.h"
#include "ParvelLauncher/UI/LauncherAppearance.h"
#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"
#include "ParvelLauncher/WebApp/WebAppDelegate.h"
#include "Platform/Messaging/InstanceChannel.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/QuitRequestListener.h"

#include <QApplication>
#include <QMainWindow>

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

} // namespace

extern "C" __attribute__((visibility("default"))) int parvel_webapp_main(int argc, char **argv, const char *configJson)
{
    CloneLaunchConfig config;
    try {
        config = CloneLaunchConfig::fromJson(Json::Reader::of(Json::parse(QByteArray(configJson))));
    } catch (const Json::DecodeError &error) {
        LauncherAlert::showWarning(QStringLiteral("Parvel Shortcut Configuration Missing"), error.message());
        return 1;
    }
    addEngineSwitches(config);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(config.displayName);
    LauncherAppearance::apply(config.appearance);

    const QString serviceName = LauncherConfig::instanceServiceName(config);
    Platform::InstanceChannel channel;
    if (!channel.claim(serviceName) && Platform::InstanceChannel::forward(serviceName, {}))
        return 0;

    WebAppDelegate delegate(config);
    QObject::connect(&channel, &Platform::InstanceChannel::reopenRequested, &delegate, &WebAppDelegate::reopen);
    Platform::QuitRequestListener quitRequests;
    QObject::connect(&quitRequests, &Platform::QuitRequestListener::quitRequested, &application, &QCoreApplication::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &WebAppDelegate::prepareForQuit);

    QString startFailure;
    delegate.start();
    QObject::connect(delegate.webAppRunner(), &IsolatedWebAppRunner::startPageFailed, &application,
                     [&startFailure](const QString &message) {
                         startFailure = message;
                         QCoreApplication::exit(1);
                     });
    const int status = application.exec();
    delegate.prepareForQuit();
    if (!startFailure.isEmpty()) {
        delegate.webAppRunner()->mainWindow()->hide();
        LauncherAlert::showWarning(QStringLiteral("Could Not Load ") + config.displayName, startFailure);
    }
    return status;
}
