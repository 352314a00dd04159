#include "ParvelLauncher/LauncherLanguage.h"

#include "ParvelLauncher/LauncherModules.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFileInfo>

namespace LauncherLanguage {

void usePacks()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    // The build puts the packs beside the programs; a studio bundle keeps them in its
    // Resources, beside its Helpers folder.
    for (const QString &modules : LauncherModules::searchFolders())
        for (const QString &folder : {modules + QStringLiteral("/Localizations"), modules + QStringLiteral("/../Resources/Localizations")})
            if (QFileInfo(folder).isDir())
                VantoLocalizationStore::shared().addShippedDirectory(QDir::cleanPath(folder));
}

QString couldNotLaunch(const QString &name)
{
    return vantoText(QStringLiteral("Could Not Launch ") + name, QStringLiteral("Başlatılamadı: ") + name);
}

QString configurationMissing()
{
    return vantoText(QStringLiteral("Parvel Shortcut Configuration Missing"), QStringLiteral("Parvel Kısayol Yapılandırması Eksik"));
}

} // namespace LauncherLanguage
