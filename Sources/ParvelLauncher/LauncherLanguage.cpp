/*
 * Registers the translation packs and builds the launcher's alert titles and messages. Each text
 * function hands vantoText an English and a Turkish wording, both put together at the call, and
 * returns the result without keeping anything. The main program calls usePacks() before it makes
 * any of these texts, so the packs are in the store by then.
 */
#include "ParvelLauncher/LauncherLanguage.h"

#include "ParvelLauncher/LauncherModules.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFileInfo>

namespace LauncherLanguage {

// For a module folder /x/Helpers this tries /x/Helpers/Localizations and then
// /x/Resources/Localizations, the second reached through ".." and tidied by cleanPath. Folders
// that don't exist are passed over, so a layout with only one of the two works. Packs are added in
// the order of the search folders.
void usePacks()
{
    static bool added = false;
    if (added)
        return;
    // Set before the search, so a run that finds no pack folder isn't repeated either.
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
    // The name comes last in both languages, so it needs no Turkish case ending.
    return vantoText(QStringLiteral("Could Not Launch ") + name, QStringLiteral("Başlatılamadı: ") + name);
}

QString configurationMissing()
{
    return vantoText(QStringLiteral("Parvel Shortcut Configuration Missing"), QStringLiteral("Parvel Kısayol Yapılandırması Eksik"));
}

QString configurationUnreadable()
{
    // The adjacent literals join into one string, so each piece must keep its trailing space. The
    // exact cause is not in this text; the main program logs it separately.
    return vantoText(QStringLiteral("Could not read Contents/Resources/clone-config.json inside this shortcut app. "
                                    "Please rebuild this shortcut in Parvel."),
                     QStringLiteral("Bu kısayol uygulamasındaki Contents/Resources/clone-config.json okunamadı. "
                                    "Lütfen bu kısayolu Parvel'de yeniden oluşturun."));
}

QString moduleNotLoaded(bool webApp, const QString &error)
{
    // The flag picks the module named in the message; the loader's error is appended as it came,
    // untranslated.
    return webApp ? vantoText(QStringLiteral("The web app module could not be loaded: ") + error,
                              QStringLiteral("Web uygulaması modülü yüklenemedi: ") + error)
                  : vantoText(QStringLiteral("The launcher's proxy module could not be loaded: ") + error,
                              QStringLiteral("Başlatıcının vekil modülü yüklenemedi: ") + error);
}

QString sandboxRefused()
{
    // The variable has to be spelled the same in both languages, since the user copies it from the
    // message.
    return vantoText(QStringLiteral("A web app cannot start as root with its sandbox on. Start Parvel (or parvel-cli launch) with "
                                    "QTWEBENGINE_DISABLE_SANDBOX=1 in the environment, or start it as your own user."),
                     QStringLiteral("Bir web uygulaması korumalı alanı açıkken root olarak başlayamaz. Parvel'i (veya parvel-cli launch) "
                                    "ortamda QTWEBENGINE_DISABLE_SANDBOX=1 ile ya da kendi kullanıcınızla başlatın."));
}

QString noProfileFolder()
{
    // States only what is missing; notStartedWithoutProfileFolder() also says that the application
    // was not started.
    return vantoText(QStringLiteral("This clone's configuration names no profile folder."),
                     QStringLiteral("Bu klonun yapılandırması bir profil klasörü belirtmiyor."));
}

QString outsideTheBundle(const QString &executableName)
{
    // Serves two refusals of the in-place start: a name that is not a plain file name, and a path
    // that resolves outside the bundle through a link.
    return vantoText(QStringLiteral("The executable \"") + executableName + QStringLiteral("\" lies outside the bundle; nothing is started."),
                     QStringLiteral("\"") + executableName + QStringLiteral("\" çalıştırılabilir dosyası paketin dışında; hiçbir şey başlatılmadı."));
}

QString notStartedWithoutProfileFolder()
{
    // The in-place start refuses with this before it touches the profile; a path of spaces alone
    // counts as none.
    return vantoText(QStringLiteral("The configuration names no profile folder; the application is not started."),
                     QStringLiteral("Yapılandırma bir profil klasörü belirtmiyor; uygulama başlatılmadı."));
}

QString notStartedWithoutIsolation()
{
    // Appended after another error and a space when no launch plan can be made, so it has to stand
    // as a sentence of its own.
    return vantoText(QStringLiteral("The application is not started without its isolation."),
                     QStringLiteral("Uygulama yalıtımı olmadan başlatılmaz."));
}

QString applicationNotStarted(const QString &application, const QString &reason)
{
    // Turkish puts the application in parentheses, so the two wordings can't share one pattern.
    return vantoText(QStringLiteral("The application ") + application + QStringLiteral(" could not be started: ") + reason,
                     QStringLiteral("Uygulama başlatılamadı (") + application + QStringLiteral("): ") + reason);
}

QString sessionBusNotStarted(const QString &reason)
{
    // The reason sits mid-text and is followed by a full stop, so it should arrive without one.
    return vantoText(QStringLiteral("The clone's own session bus (dbus-daemon) could not be started: ") + reason +
                         QStringLiteral(". Nothing was started. Install dbus-daemon, or turn off \"A session bus of its own\" in the "
                                        "clone's inspector (Advanced) to run it on your session bus."),
                     QStringLiteral("Klonun kendi oturum veri yolu (dbus-daemon) başlatılamadı: ") + reason +
                         QStringLiteral(". Hiçbir şey başlatılmadı. dbus-daemon'ı kurun ya da klonu kendi oturum veri yolunuzda "
                                        "çalıştırmak için klon denetçisinde (Gelişmiş) \"Kendine ait bir oturum veri yolu\" "
                                        "seçeneğini kapatın."));
}

} // namespace LauncherLanguage
