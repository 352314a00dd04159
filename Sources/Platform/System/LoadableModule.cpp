/*
 * Tries each folder in order and returns the first entry point it can resolve, collecting a reason
 * for each module that fails to load or lacks the entry, and reporting them only if no folder
 * succeeds.
 */
#include "Platform/System/LoadableModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace Platform {

void *loadModuleEntry(const QStringList &folders, const char *file, const char *entry, QString *error)
{
    QStringList reasons;
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (!QFileInfo(path).isFile())
            continue;
        // RTLD_NOW resolves all functions here, so a missing one becomes a reported reason instead
        // of a failure at a later call.
        void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons.append(QString::fromLocal8Bit(::dlerror()));
            continue;
        }
        // The handle stays open on success, because the returned address lies inside the module.
        if (void *symbol = ::dlsym(handle, entry))
            return symbol;
        reasons.append(QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(entry)));
        ::dlclose(handle);
    }
    if (error) {
        *error = reasons.isEmpty()
                     ? QStringLiteral("%1 was found in none of: %2").arg(QLatin1String(file), folders.join(QStringLiteral(", ")))
                     : reasons.join(QStringLiteral("; "));
    }
    return nullptr;
}

} // namespace Platform
