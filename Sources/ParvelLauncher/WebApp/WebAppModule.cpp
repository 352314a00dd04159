// The entry point of libparvel-webapp.so: the whole life of a web-app clone's launcher.
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/LauncherLanguage.h"
#include "ParvelLauncher/LauncherModules.h"
#include "ParvelCore/Runtime/LaunchFailureNote.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelLauncher/UI/LauncherAlert.h"
#include "ParvelLauncher/UI/LauncherAppearance.h"
#include "ParvelLauncher/WebApp/WebAppDelegate.h"
#include "Platform/Messaging/InstanceChannel.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/QuitRequestListener.h"
#include "Platform/X11/WindowFocus.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>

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

// How long a start waits for a running copy that no longer answers (one that is quitting) to end
// before it starts in its place.
constexpr std::chrono::seconds endingCopyWait{10};

bool endedWithin(const QList<qint32> &pids, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    const auto alive = [&pids] {
        return std::any_of(pids.cbegin(), pids.cend(), [](qint32 pid) { return CloneProcessCoordinator::isProcessAlive(pid); });
    };
    while (alive() && !deadline.hasExpired())
        QThread::msleep(50);
    return !alive();
}

// One launch at a time decides whether the web app runs, as for every clone: holds the clone's
// launch gate and answers it when the clone does not run, for the start to keep until its
// record is written. When it runs, the running copy is brought forward (asked over the
// instance channel, else its windows raised) and nothing is held; a copy that is quitting is
// waited for and then started again.
std::unique_ptr<CloneProcessCoordinator::LaunchGate> gateForNewStart(const CloneLaunchConfig &config, const QString &serviceName)
{
    const QString runtime = LauncherConfig::runtimeFolder(config);
    for (int look = 0; look < 2; ++look) {
        auto gate = std::make_unique<CloneProcessCoordinator::LaunchGate>(config.cloneID, runtime);
        LauncherConfig::passOnCloneKey(config);
        const CloneProcessCoordinator::CloneProcesses running =
            CloneProcessCoordinator::cloneProcesses(LauncherConfig::cloneOf(config), runtime);
        if (running.isEmpty())
            return gate;
        gate.reset();
        if (Platform::InstanceChannel::forward(serviceName, {}) || Platform::WindowFocus::activateWindowsOf(running.all()) > 0 ||
            !endedWithin(running.all(), endingCopyWait))
            return nullptr;
    }
    return nullptr;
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
    std::unique_ptr<CloneProcessCoordinator::LaunchGate> gate = gateForNewStart(config, serviceName);
    if (!gate)
        return 0;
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
    // The record is written: later launches find the clone running.
    gate.reset();
    const int status = application.exec();
    delegate.prepareForQuit();
    delegate.releaseWebEngine();
    return status;
}
