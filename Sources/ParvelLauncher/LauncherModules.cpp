#include "ParvelLauncher/LauncherModules.h"

#include "Platform/System/Bundle.h"
#include "Platform/Files/Folders.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace LauncherModules {
namespace {

void *resolve(const char *file, const char *entry, QString *error)
{
    QStringList reasons;
    for (const QString &folder : searchFolders()) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (!QFileInfo(path).isFile())
            continue;
        void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons.append(QString::fromLocal8Bit(::dlerror()));
            continue;
        }
        if (void *symbol = ::dlsym(handle, entry))
            return symbol;
        reasons.append(QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(entry)));
        ::dlclose(handle);
    }
    if (error) {
        *error = reasons.isEmpty()
                     ? QStringLiteral("%1 was found in none of: %2").arg(QLatin1String(file), searchFolders().join(QStringLiteral(", ")))
                     : reasons.join(QStringLiteral("; "));
    }
    return nullptr;
}

} // namespace

QStringList searchFolders()
{
    QStringList folders{QFileInfo(Platform::Bundle::executablePathOfProcess()).absolutePath()};
#ifdef PARVEL_LAUNCHER_MODULE_DIR
    folders.append(QStringLiteral(PARVEL_LAUNCHER_MODULE_DIR));
#endif
    folders.append(Platform::homeDirectory() + QStringLiteral("/Applications/Parvel.app/Contents/Helpers"));
    folders.removeDuplicates();
    return folders;
}

bool windowSystemAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

const ParvelLauncherUIInterface *ui(QString *error)
{
    static const ParvelLauncherUIInterface *loaded = nullptr;
    static QString failure;
    if (!loaded && failure.isEmpty()) {
        if (auto entry = reinterpret_cast<ParvelLauncherUIEntry>(resolve(uiModuleFile, uiEntryName, &failure))) {
            const ParvelLauncherUIInterface *candidate = entry();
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
    return reinterpret_cast<ParvelWebAppEntry>(resolve(webAppModuleFile, webAppEntryName, error));
}

} // namespace LauncherModules
