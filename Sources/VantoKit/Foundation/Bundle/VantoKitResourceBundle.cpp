/*
 * Finds the kit's resource bundle by trying its fixed name in a list of candidate folders, and
 * keeps the answer for the whole process.
 */
#include "VantoKit/Foundation/Bundle/VantoKitResourceBundle.h"

#include <QDebug>

namespace VantoKitResourceBundle {

QString bundleName() { return QStringLiteral("VantoKit_VantoKit.bundle"); }

QStringList candidateFolders(const Platform::Bundle &mainBundle, const Platform::Bundle &codeBundle)
{
    return {mainBundle.resourcesPath(), codeBundle.resourcesPath(), mainBundle.path()};
}

std::optional<Platform::Bundle> find(const QStringList &candidateFolders)
{
    for (const QString &folder : candidateFolders) {
        // An empty path would otherwise turn into a lookup in the file system root.
        if (folder.isEmpty())
            continue;
        if (auto bundle = Platform::Bundle::open(folder + QLatin1Char('/') + bundleName()))
            return bundle;
    }
    qWarning().noquote() << QStringLiteral("unable to find bundle named VantoKit_VantoKit");
    return std::nullopt;
}

const std::optional<Platform::Bundle> &shared()
{
    // A function-local static: initialised exactly once even when threads race to it.
    static const std::optional<Platform::Bundle> bundle = [] {
        // One bundle plays both roles, so the first two candidates are the same folder. A failed
        // search is kept too: later calls return nothing without looking or logging again.
        const Platform::Bundle mainBundle = Platform::Bundle::main();
        return find(candidateFolders(mainBundle, mainBundle));
    }();
    return bundle;
}

} // namespace VantoKitResourceBundle
