#pragma once

#include "Parvel/ViewModel/Prompts.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/InstalledApp.h"
#include "ParvelCore/Model/ParvelSettings.h"
#include "VantoKit/Foundation/Hotkeys/VantoHotkeyDescriptor.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneSaveQueue;
class CloneStudioViewModel;
struct CloneStudioServices;

// What the studio asks of the desktop for its clones: their global hot keys, their pins among
// the dock's favourites, the folders the settings choose (asked through the desktop's panels)
// and shown in the file manager, the applications and site icons a wizard looks at, and the
// studio's own desktop entry. Owns the hot keys it registered, by clone; the pins it changes
// (kept by the background looks) and the folders it stores (in the settings, through the save
// queue) are the model's, and it reports through the action reports. The model owns it and routes the views' calls here.
class CloneDesktopActions : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, settings, pins and the actions a hot key or a panel starts,
    // through its public interface; the other rooms for the report, the saves and the pins.
    // `notifyMenuBarVisibility` tells the model's menu-bar callback after a folder is stored.
    CloneDesktopActions(const CloneStudioServices &services,
                        CloneStudioViewModel &model,
                        CloneActionReports &reports,
                        CloneSaveQueue &saves,
                        CloneBackgroundRefresh &looks,
                        std::function<void()> notifyMenuBarVisibility)
        : m_services(services)
        , m_model(model)
        , m_reports(reports)
        , m_saves(saves)
        , m_looks(looks)
        , m_notifyMenuBarVisibility(std::move(notifyMenuBarVisibility))
    {
    }

    // A stored or chosen path as one to use: "~" expanded, "." and ".." resolved; nothing when it is relative.
    static std::optional<QString> absolutePath(const QString &path);
    // The settings' folders as paths to use; the default folders when a stored one is relative.
    QString profilesRootFolder() const;
    QString outputFolder() const;
    // Asks through the model's prompts: the normalised answer of a folder or application panel;
    // nothing when cancelled or relative.
    std::optional<QString> askForLocation(const Prompts::OpenPanel &panel);
    // Whether a wizard holding typed input may close: asks whether to discard it; without
    // prompts, nothing is thrown away.
    bool confirmDiscardingWizardInput();

    // Brings the registered hot keys in line with the clones' keys: a clone whose key is the
    // one registered keeps it, the keys of clones gone or changed are let go, and the others
    // (a refused key included) are asked for, in list order. A press launches the clone that
    // has the id then.
    void syncGlobalHotkeys();
    // The name of the first clone other than `excluding` with the same key and modifiers.
    std::optional<QString> conflictingHotkeyOwner(const std::optional<CloneHotkeyConfig> &hotkey,
                                                  const QUuid &excluding) const;
    StudioTask toggleDockPin(CloneInstance clone);
    void chooseOutputDirectory();
    void chooseDefaultProfilesDirectory();
    void presentBrowseAppPanel();
    void revealOutputFolder();
    // Every "show in the file manager" of the studio: the item selected in its folder. When
    // nothing on the desktop can open it, an error toast names the folder.
    void revealInFileManager(const QString &path);
    // Shows the clone's shortcut in the file manager; one that is not there (looked at on a
    // worker) is rebuilt instead.
    StudioTask revealOrRebuildShortcut(CloneInstance clone);
    // Makes the clone's data folder (on a worker) when it is missing, then shows it. Only a
    // full path is made and shown: a blank or relative one would land in the working folder.
    StudioTask showDataFolder(CloneInstance clone);
    // The application chosen at the path, inspected on a worker; nothing when there is none
    // or it cannot be read.
    StudioTaskOf<std::optional<InstalledApp>> inspectApplication(QString appPath);
    // The site's icon, fetched on a worker into the store's thumbnails folder: the file saved,
    // or nothing when none could be fetched.
    StudioTaskOf<std::optional<QString>> fetchSiteIcon(QString webAddress);
    // The studio's entry in the desktop's application list, naming `executable`, through
    // which the desktop hands it "parvel:" addresses. False when it could not be written.
    bool installDesktopEntry(const QString &executable);

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // One clone's key as last asked for; no id when the system refused it.
    struct HotkeyRegistration {
        VantoHotkeyDescriptor key;
        std::optional<quint32> id;
    };

    // Bookmarks a chosen folder, stores it in the settings, saves them and notifies.
    void adoptSettingsFolder(const QString &folder, QString ParvelSettings::*setting);

    const CloneStudioServices &m_services;
    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    CloneSaveQueue &m_saves;
    CloneBackgroundRefresh &m_looks;
    const std::function<void()> m_notifyMenuBarVisibility;
    // By clone id: what syncGlobalHotkeys() registered.
    QHash<QUuid, HotkeyRegistration> m_hotkeys;
};
