/*
 * Finds and loads the launcher's optional modules and reports failed starts. The loaders share one
 * search list and return null with a reason when an entry can't be had. A failure is first written
 * as a note in the runtime folder; then either a watching opener reports it or an alert is shown
 * through the UI module, with standard error as the fallback.
 */
#include "ParvelLauncher/LauncherModules.h"

#include "ParvelCore/Runtime/LaunchFailureNote.h"
#include "ParvelLauncher/LauncherConfig.h"

#include "Platform/System/Bundle.h"
#include "Platform/System/LoadableModule.h"

#include <QFileInfo>

#include <cstdio>

namespace LauncherModules {

QStringList searchFolders()
{
    QStringList folders{QFileInfo(Platform::Bundle::executablePathOfProcess()).absolutePath()};
#ifdef PARVEL_LAUNCHER_MODULE_DIR
    folders.append(QStringLiteral(PARVEL_LAUNCHER_MODULE_DIR));
#endif
    // The first of two equal folders is kept, so the search order holds.
    folders.removeDuplicates();
    return folders;
}

bool windowSystemAvailable()
{
    // A variable set to an empty string counts as absent.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

const ParvelLauncherUIInterface *ui(QString *error)
{
    static const ParvelLauncherUIInterface *loaded = nullptr;
    static QString failure;
    // The failure text doubles as a mark that loading was tried: once it is set, later calls
    // return the same reason without another attempt.
    if (!loaded && failure.isEmpty()) {
        void *symbol = Platform::loadModuleEntry(searchFolders(), uiModuleFile, uiEntryName, &failure);
        if (auto entry = reinterpret_cast<ParvelLauncherUIEntry>(symbol)) {
            const ParvelLauncherUIInterface *candidate = entry();
            // The version is checked before any function pointer is used, because another version
            // may lay the structure out differently.
            if (candidate && candidate->version == uiInterfaceVersion)
                loaded = candidate;
            else
                failure = QStringLiteral("%1 has another interface version").arg(QLatin1String(uiModuleFile));
        }
    }
    if (!loaded && error)
        *error = failure;
    return loaded;
}

ParvelWebAppEntry webApp(QString *error)
{
    // A null symbol stays null through the cast, which is what callers test for.
    return reinterpret_cast<ParvelWebAppEntry>(
        Platform::loadModuleEntry(searchFolders(), webAppModuleFile, webAppEntryName, error));
}

ParvelLauncherProxyEntry applicationProxy(QString *error)
{
    return reinterpret_cast<ParvelLauncherProxyEntry>(
        Platform::loadModuleEntry(searchFolders(), proxyModuleFile, proxyEntryName, error));
}

ParvelSessionBusEntry sessionBusHost(QString *error)
{
    // The bus host lives in the proxy's module file under a second entry name.
    return reinterpret_cast<ParvelSessionBusEntry>(
        Platform::loadModuleEntry(searchFolders(), proxyModuleFile, sessionBusEntryName, error));
}

void logLine(const QString &text)
{
    std::fprintf(stderr, "parvel-launcher: %s\n", text.toLocal8Bit().constData());
}

void showAlert(const QString &title, const QString &message)
{
    QString error;
    // Without a window system the UI module isn't even loaded, and the text goes to standard
    // error.
    const ParvelLauncherUIInterface *loaded = windowSystemAvailable() ? ui(&error) : nullptr;
    if (loaded) {
        loaded->showAlert(title.toUtf8().constData(), message.toUtf8().constData());
        return;
    }
    logLine(title + QStringLiteral(": ") + message);
    if (!error.isEmpty())
        logLine(QStringLiteral("No alert can be shown: ") + error);
}

bool startIsWatched()
{
    // The initializer runs once, so the answer outlives the variable it removes.
    static const bool watched = [] {
        const bool set = qEnvironmentVariableIsSet(CloneProcessCoordinator::launchWatchedVariable);
        qunsetenv(CloneProcessCoordinator::launchWatchedVariable);
        return set;
    }();
    return watched;
}

void noteLaunchFailure(const CloneLaunchConfig &config, const QString &title, const QString &message)
{
    CloneProcessCoordinator::writeLaunchFailure(config.cloneID, LauncherConfig::runtimeFolder(config),
                                                title + QStringLiteral(": ") + message);
    // An unwatched start gets its alert from failLaunch() instead.
    if (startIsWatched())
        logLine(title + QStringLiteral(": ") + message);
}

void failLaunch(const CloneLaunchConfig &config, const QString &title, const QString &message)
{
    noteLaunchFailure(config, title, message);
    // The note stays behind for the opener to read.
    if (startIsWatched())
        return;
    showAlert(title, message);
    // The user has now been told, so the note is removed lest it be reported again.
    CloneProcessCoordinator::removeLaunchFailure(config.cloneID, LauncherConfig::runtimeFolder(config));
}

} // namespace LauncherModules
