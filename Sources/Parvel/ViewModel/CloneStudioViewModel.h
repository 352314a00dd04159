#pragma once

#include "Parvel/ViewModel/CloneBackupActions.h"
#include "Parvel/ViewModel/CloneCreationActions.h"
#include "Parvel/ViewModel/CloneDesktopActions.h"
#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/CloneMaintenanceActions.h"
#include "Parvel/ViewModel/CloneSidebarSection.h"
#include "Parvel/ViewModel/CloneStudioProgress.h"
#include "Parvel/ViewModel/CloneStudioServices.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Builder/CloneArchiveService.h"
#include "ParvelCore/Builder/CloneCreateSpec.h"
#include "ParvelCore/Builder/CloneHealthIssue.h"
#include "ParvelCore/Model/CloneActionReport.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "ParvelCore/Model/CloneSortOrder.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"
#include "ParvelCore/Model/InstalledApp.h"
#include "ParvelCore/Model/ParvelSettings.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "VantoKit/Foundation/Bookmarks/VantoSecurityBookmarkStore.h"

#include <QCache>
#include <QCollator>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using CloneRuntimeStatusMap = QHash<QUuid, CloneRuntimeStatus>;
using CloneStorageBreakdownMap = QHash<QUuid, CloneProcessCoordinator::StorageBreakdown>;
using CloneProfileSizeMap = QHash<QUuid, quint64>;
using CloneIDSet = QSet<QUuid>;
// One change to a store file's contents, applied to them as they are on disk at the time.
template <class T>
using StoreChange = std::function<void(T &)>;
// One change that applies each of the changes, in the order they were made.
template <class T>
StoreChange<T> applyingEach(QList<StoreChange<T>> changes)
{
    return [changes = std::move(changes)](T &value) {
        for (const StoreChange<T> &change : changes)
            change(value);
    };
}

// The one model behind every window, sheet, menu, deep link and the tray popover of the
// studio: all the state they show, and every operation they ask for. The groups of actions
// (creating, backups, maintenance, the desktop's services) are classes of their own that it
// owns and routes those calls to. It lives on the main thread; engine work runs on workers
// and is published back here only while the model exists.
// Every published property signals only when its value changes. Operations that wait return
// a StudioTask, finished after their last publication.
class CloneStudioViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(VantoLanguage language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(CloneSidebarSection selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(CloneSortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QList<CloneInstance> clones READ clones WRITE setClones NOTIFY clonesChanged)
    Q_PROPERTY(QList<CloneWorkspaceGroup> groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(QList<InstalledApp> installedApps READ installedApps WRITE setInstalledApps NOTIFY installedAppsChanged)
    Q_PROPERTY(ParvelSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QUuid selectedCloneID READ selectedCloneID WRITE setSelectedCloneID NOTIFY selectedCloneIDChanged)
    Q_PROPERTY(CloneRuntimeStatusMap runtimeStatuses READ runtimeStatuses NOTIFY runtimeStatusesChanged)
    Q_PROPERTY(CloneIDSet dockPinnedCloneIDs READ dockPinnedCloneIDs NOTIFY dockPinnedCloneIDsChanged)
    Q_PROPERTY(QString dockUnavailableReason READ dockUnavailableReason NOTIFY dockUnavailableReasonChanged)
    Q_PROPERTY(bool isSystemTrayAvailable READ isSystemTrayAvailable WRITE setSystemTrayAvailable NOTIFY isSystemTrayAvailableChanged)
    Q_PROPERTY(CloneProfileSizeMap profileSizes READ profileSizes NOTIFY profileSizesChanged)
    Q_PROPERTY(CloneStorageBreakdownMap storageBreakdowns READ storageBreakdowns NOTIFY storageBreakdownsChanged)
    Q_PROPERTY(std::optional<CloneInstance> pendingDeleteClone READ pendingDeleteClone WRITE setPendingDeleteClone NOTIFY pendingDeleteCloneChanged)
    Q_PROPERTY(bool isScanningApps READ isScanningApps NOTIFY isScanningAppsChanged)
    Q_PROPERTY(bool showCreateWizard READ showCreateWizard WRITE setShowCreateWizard NOTIFY showCreateWizardChanged)
    Q_PROPERTY(CloneKind wizardInitialKind READ wizardInitialKind WRITE setWizardInitialKind NOTIFY wizardInitialKindChanged)
    Q_PROPERTY(std::optional<QString> wizardPreselectedAppPath READ wizardPreselectedAppPath WRITE setWizardPreselectedAppPath NOTIFY wizardPreselectedAppPathChanged)
    Q_PROPERTY(bool showSettingsSheet READ showSettingsSheet WRITE setShowSettingsSheet NOTIFY showSettingsSheetChanged)
    Q_PROPERTY(std::optional<CloneActionReport> activeActionReport READ activeActionReport WRITE setActiveActionReport NOTIFY activeActionReportChanged)
    Q_PROPERTY(bool showReportStepDetails READ showReportStepDetails WRITE setShowReportStepDetails NOTIFY showReportStepDetailsChanged)
    Q_PROPERTY(QList<CloneHealthIssue> healthIssues READ healthIssues NOTIFY healthIssuesChanged)
    Q_PROPERTY(std::optional<QString> toastMessage READ toastMessage WRITE setToastMessage NOTIFY toastMessageChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError WRITE setToastIsError NOTIFY toastIsErrorChanged)
    Q_PROPERTY(std::optional<CloneStudioProgress> activeProgress READ activeProgress NOTIFY activeProgressChanged)

public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // The studio's model on the desktop's services, asking its questions through `prompts`.
    // Loads settings, clones and groups and follows the kit's interface language; starts
    // nothing else (the process's own start is StudioStart's).
    explicit CloneStudioViewModel(std::shared_ptr<Prompts> prompts, QObject *parent = nullptr);
    // The same on the given services (empty fields: the desktop's own).
    explicit CloneStudioViewModel(CloneStudioServices services, QObject *parent = nullptr);
    ~CloneStudioViewModel() override;

    ParvelStore &store() { return m_store; }
    // Whether changes to clones.json, groups.json or settings.json wait to be saved or are being saved.
    bool hasPendingSaves() const;
    // What a burst of changes kept to make the next one cheap (the lists the stores keep
    // decoded of what they wrote, the free memory of every thread's heap) goes back to the
    // system, on a worker; done by itself a second after the last change or save.
    QFuture<void> releaseIdleMemory();
    // Waits for the save under way and saves what still waits, on this thread: what the
    // studio does before it exits, so that no change is lost. A save that fails is logged.
    void finishPendingSaves();
    VantoSecurityBookmarkStore &bookmarkStore() { return m_bookmarkStore; }
    VantoAppLogger &logger() { return *m_services.logger; }
    // Called after the settings were saved with their menu-bar setting.
    void setOnMenuBarVisibilityChanged(std::function<void(bool)> callback) { m_onMenuBarVisibilityChanged = std::move(callback); }
    const std::function<void(bool)> &onMenuBarVisibilityChanged() const { return m_onMenuBarVisibilityChanged; }
    static std::optional<QString> absolutePath(const QString &path) { return CloneDesktopActions::absolutePath(path); }

    // ---- Published state ----------------------------------------------------------------

    // The interface language is the kit's (VantoLanguage::current()): the model starts with it
    // and takes every language the kit announces, whoever chose it. setLanguage() chooses one
    // through the kit, which stores it as the preference the launcher and the command line read.
    VantoLanguage language() const { return m_language; }
    void setLanguage(VantoLanguage language);
    CloneSidebarSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(CloneSidebarSection section);
    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    CloneSortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(CloneSortOrder order);
    const QList<CloneInstance> &clones() const { return m_clones; }
    void setClones(const QList<CloneInstance> &clones);
    const QList<CloneWorkspaceGroup> &groups() const { return m_groups; }
    void setGroups(const QList<CloneWorkspaceGroup> &groups);
    const QList<InstalledApp> &installedApps() const { return m_installedApps; }
    void setInstalledApps(const QList<InstalledApp> &apps);
    const ParvelSettings &settings() const { return m_settings; }
    void setSettings(const ParvelSettings &settings);
    // Shows the change at once and saves it on a worker like the clones' changes: applied to
    // settings.json as it is then, under its lock; one that cannot be saved is said in an error
    // toast, kept, and saved again later.
    void changeSettings(StoreChange<ParvelSettings> change);
    // Null when nothing is selected.
    QUuid selectedCloneID() const { return m_selectedCloneID; }
    void setSelectedCloneID(const QUuid &id);
    const CloneRuntimeStatusMap &runtimeStatuses() const { return m_runtimeStatuses; }
    const CloneIDSet &dockPinnedCloneIDs() const { return m_dockPinnedCloneIDs; }
    // Why nothing can be pinned on this desktop, in the published language; empty while the
    // dock's favourites can be changed. Known after the first pin refresh.
    QString dockUnavailableReason() const;
    // Whether the desktop shows tray icons, as the shell last found; true until it says otherwise.
    bool isSystemTrayAvailable() const { return m_isSystemTrayAvailable; }
    void setSystemTrayAvailable(bool available);
    const CloneProfileSizeMap &profileSizes() const { return m_profileSizes; }
    const CloneStorageBreakdownMap &storageBreakdowns() const { return m_storageBreakdowns; }
    const std::optional<CloneInstance> &pendingDeleteClone() const { return m_pendingDeleteClone; }
    void setPendingDeleteClone(const std::optional<CloneInstance> &clone);
    bool isScanningApps() const { return m_isScanningApps; }
    bool showCreateWizard() const { return m_showCreateWizard; }
    void setShowCreateWizard(bool show);
    CloneKind wizardInitialKind() const { return m_wizardInitialKind; }
    void setWizardInitialKind(CloneKind kind);
    const std::optional<QString> &wizardPreselectedAppPath() const { return m_wizardPreselectedAppPath; }
    void setWizardPreselectedAppPath(const std::optional<QString> &path);
    bool showSettingsSheet() const { return m_showSettingsSheet; }
    void setShowSettingsSheet(bool show);
    const std::optional<CloneActionReport> &activeActionReport() const { return m_activeActionReport; }
    void setActiveActionReport(const std::optional<CloneActionReport> &report);
    bool showReportStepDetails() const { return m_showReportStepDetails; }
    void setShowReportStepDetails(bool show);
    const QList<CloneHealthIssue> &healthIssues() const { return m_healthIssues; }
    const std::optional<QString> &toastMessage() const { return m_toastMessage; }
    void setToastMessage(const std::optional<QString> &message);
    bool toastIsError() const { return m_toastIsError; }
    void setToastIsError(bool isError);
    // The progress of the long engine call under way (creating, exporting, importing): at
    // most ten changes a second; none when no such call runs.
    const std::optional<CloneStudioProgress> &activeProgress() const { return m_activeProgress; }

    void openCreateWizard(CloneKind kind, const std::optional<QString> &preselectedAppPath);
    std::optional<QString> askForLocation(const Prompts::OpenPanel &panel) { return m_desktopActions.askForLocation(panel); }
    bool confirmDiscardingWizardInput() { return m_desktopActions.confirmDiscardingWizardInput(); }

    // ---- Live status, sizes, Dock pins and icons -----------------------------------------

    // Computes every clone's status on a worker and publishes it when it differs, unless a
    // refresh started later has published first. With `only`, looks at those clones alone and
    // keeps the others' statuses; a stopped clone without one is left without (it reads as
    // stopped), so that clones just made change nothing to show.
    StudioTask refreshRuntimeStatuses(std::optional<CloneIDSet> only = std::nullopt);
    // Stopped when the last snapshot has none.
    CloneRuntimeStatus runtimeStatus(const QUuid &cloneID) const;
    bool isRunning(const QUuid &cloneID) const;
    int runningCount() const;
    // Measures every clone's sizes on a worker, or only those of `only`, the others kept.
    StudioTask refreshProfileSizes(std::optional<CloneIDSet> only = std::nullopt);
    // All zeros, neither shortcut nor profile, when none was measured.
    CloneProcessCoordinator::StorageBreakdown storageBreakdown(const QUuid &cloneID) const;
    // Whether the last size pass found no shortcut where the clone's record names it; false
    // until a pass has looked at the clone.
    bool isBundleMissing(const QUuid &cloneID) const;
    // Every clone's pin, or only those of `only`, the others kept.
    StudioTask refreshDockPinStates(std::optional<CloneIDSet> only = std::nullopt);
    // Shown: refreshes the statuses and, while a clone runs, every 5 s after that. Hidden:
    // stops the periodic refresh at once. Returns the refresh it started.
    StudioTask setStudioWindowVisible(bool visible);
    bool isStudioWindowVisible() const { return m_isStudioWindowVisible; }
    bool isTelemetryRefreshRunning() const { return m_telemetryRefreshRunning; }
    // The cached preview, else the clone's preview file. Failing both it returns a null image
    // and composes the icon on a worker; previewIconReady follows.
    QImage previewIcon(const CloneInstance &clone);
    // The cached icon, else the theme's application icon while the bundle's own is read on a
    // worker; appIconReady follows.
    QImage appIcon(const InstalledApp &app);

    // The folder where the desktop and its applications keep their own data, as texts name
    // it; clone profiles stay out of it.
    static QString protectedDataHome();
    static bool isInProtectedDataHome(const QString &path);
    // The command the clone's shortcut runs, as the inspector shows it.
    QString launchCommandPreview(const CloneInstance &clone) const;

    quint64 totalRunningMemoryBytes() const;
    quint64 totalStorageBytes() const;
    // The list's strip: the clones of the kind the selected section shows (app clones or web
    // apps; every clone in the other sections), how many of them run, their memory and disk.
    struct StripFigures {
        int running = 0;
        int total = 0;
        quint64 memoryBytes = 0;
        quint64 storageBytes = 0;
    };
    StripFigures stripFigures() const;
    int appCloneCount() const;
    int webAppCount() const;
    QList<CloneInstance> clonesInProtectedAppSupport() const;
    // How many of them there are, as the migration banner says after every change.
    int protectedAppSupportCloneCount() const;
    // How many profile paths the model has looked at to tell whether they lie in the guarded
    // data folder: each path once, so a change looks at those it brought, not at the list.
    quint64 profilePathsLookedAt() const { return m_profilePathsLookedAt; }
    // How many times a list of what the model keeps per clone (the facts above, the footprints
    // the background looks take, the texts a search looks in) was allocated and filled anew,
    // rather than made again in place for the records a change touched.
    quint64 cloneListsMade() const { return m_cloneListsMade; }
    // How many times the whole list was sorted.
    quint64 ordersSorted() const { return m_ordersSorted; }

    // ---- Action reports and toasts -------------------------------------------------------
    // The protocol every long operation follows. Calls that carry a report or step id that
    // is no longer on show change nothing.

    QUuid beginActionReport(const QString &title, const QString &initialSummary);
    // A new step id, also when nothing was added.
    QUuid addRunningStep(const QUuid &reportID, const QString &title);
    // The duration runs from `startedAt` to now, in whole milliseconds, rounded, at least 1.
    void completeStep(const QUuid &reportID, const QUuid &stepID, CloneStepOutcome outcome,
                      const std::optional<QString> &detail, SteadyTime startedAt);
    void finishActionReport(const QUuid &reportID, CloneStepOutcome outcome, const QString &summary);
    // How an operation ends when its work failed: the step fails with the description as its
    // detail, the report with "✕ " and the description, and the description alone is an
    // error toast.
    void finishWithFailure(const QUuid &reportID, const QUuid &stepID, const QString &description, SteadyTime startedAt);
    // Replaces the toast on show; the message clears itself after 3.6 s, the error flag stays.
    void showToast(const QString &message, bool isError);
    void copyToClipboard(const QString &text, const QString &toastLabel);

    // ---- The clone list ------------------------------------------------------------------

    // The selected section's clones that match the search text, in the chosen order. Kept until
    // the clones, the section, the search, the order or the figures it sorts by change.
    QList<CloneInstance> filteredClones() const;
    // The same as positions in clones(): element k is where the k-th clone shown is. What a
    // view of a long list keeps, rather than a second list of records.
    const QList<qsizetype> &filteredPositions() const;
    QList<InstalledApp> filteredInstalledApps() const;
    std::optional<CloneInstance> selectedClone() const;
    // "parvel://launch/" and the percent-encoded name, or the UUID when the name cannot be encoded.
    // The id instead when another clone of `clones` (the published ones) has the same name in
    // any case.
    QString deepLinkURL(const CloneInstance &clone) const;
    static QString deepLinkURL(const CloneInstance &clone, const QList<CloneInstance> &clones);

    // ---- Launching and stopping ----------------------------------------------------------

    StudioTask launchClone(CloneInstance clone);
    StudioTask stopClone(CloneInstance clone, bool force);
    StudioTask launchGroup(CloneWorkspaceGroup group);
    StudioTask stopGroup(CloneWorkspaceGroup group);
    StudioTask stopAllRunningClones();
    // Ends by force the clones the active report offers to (asked to quit, they still ran).
    StudioTask forceStopReportedClones();
    // What a link asks for when it changes things: a sheet names what will happen, and only
    // its confirming answer ("Stop", "Clean") does it. A link never forces a stop.
    StudioTask stopCloneFromLink(CloneInstance clone);
    StudioTask stopAllRunningClonesFromLink();
    StudioTask cleanAllCachesFromLink() { return m_maintenanceActions.cleanAllCachesFromLink(); }
    // Once per model: the clones marked for start-up that do not run, 0.45 s apart.
    StudioTask launchStartupClonesIfNeeded();
    void toggleFavorite(const CloneInstance &clone);
    void createGroup(const QString &name, const QString &colorHex, const QList<QUuid> &cloneIDs);
    void deleteGroup(const CloneWorkspaceGroup &group);

    // ---- Hot keys, Dock pins, folders and panels: CloneDesktopActions -------------------

    CloneDesktopActions &desktopActions() { return m_desktopActions; }
    void syncGlobalHotkeys() { m_desktopActions.syncGlobalHotkeys(); }
    std::optional<QString> conflictingHotkeyOwner(const std::optional<CloneHotkeyConfig> &hotkey, const QUuid &excluding) const
    {
        return m_desktopActions.conflictingHotkeyOwner(hotkey, excluding);
    }
    StudioTask toggleDockPin(CloneInstance clone) { return m_desktopActions.toggleDockPin(std::move(clone)); }
    void chooseOutputDirectory() { m_desktopActions.chooseOutputDirectory(); }
    void chooseDefaultProfilesDirectory() { m_desktopActions.chooseDefaultProfilesDirectory(); }
    void presentBrowseAppPanel() { m_desktopActions.presentBrowseAppPanel(); }
    void revealOutputFolder() { m_desktopActions.revealOutputFolder(); }
    void revealInFileManager(const QString &path) { m_desktopActions.revealInFileManager(path); }
    StudioTask revealOrRebuildShortcut(CloneInstance clone) { return m_desktopActions.revealOrRebuildShortcut(std::move(clone)); }
    StudioTask showDataFolder(CloneInstance clone) { return m_desktopActions.showDataFolder(std::move(clone)); }
    StudioTaskOf<std::optional<InstalledApp>> inspectApplication(QString appPath)
    {
        return m_desktopActions.inspectApplication(std::move(appPath));
    }
    StudioTaskOf<std::optional<QString>> fetchSiteIcon(QString webAddress)
    {
        return m_desktopActions.fetchSiteIcon(std::move(webAddress));
    }

    // ---- Creating and duplicating: CloneCreationActions ----------------------------------

    CloneCreationActions &creationActions() { return m_creationActions; }
    StudioTaskOf<QList<CloneInstance>> createBatchClones(QList<CloneCreateSpec> requests)
    {
        return m_creationActions.createBatchClones(std::move(requests));
    }
    StudioTask quickCloneInstalledApp(InstalledApp app, int count)
    {
        return m_creationActions.quickCloneInstalledApp(std::move(app), count);
    }
    StudioTask duplicateExistingClone(CloneInstance source, bool copyProfileData)
    {
        return m_creationActions.duplicateExistingClone(std::move(source), copyProfileData);
    }

    // ---- Backups: CloneBackupActions ----------------------------------------------------

    CloneBackupActions &backupActions() { return m_backupActions; }
    StudioTask exportCloneBackup(CloneInstance clone) { return m_backupActions.exportCloneBackup(std::move(clone)); }
    StudioTask importCloneBackup() { return m_backupActions.importCloneBackup(); }

    // ---- Rebuilding, relocating and migrating --------------------------------------------
    // Rebuilds and relocations of one clone run one after the other, in the order asked.

    StudioTask rebuildClone(CloneInstance clone);
    // Stores the fields of `edited` that differ from `base` (the record the editing started
    // from; without one, the published record) into the stored record, registers the hot keys
    // again and rebuilds the shortcut from the stored record.
    StudioTask saveAndRebuildClone(CloneInstance edited, std::optional<CloneInstance> base = std::nullopt);
    StudioTask relocateCloneProfileFolder(CloneInstance clone);
    StudioTask migrateProtectedAppSupportClones();

    // ---- Deleting ------------------------------------------------------------------------

    // What the clone takes on disk, measured on a worker; nothing when it could not be measured.
    StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> measureStorage(CloneInstance clone);
    StudioTask executeDeleteClone(CloneInstance clone, bool deleteProfileData,
                                  std::optional<CloneProcessCoordinator::StorageBreakdown> precomputedBreakdown);

    // ---- Caches, profile reset, health check, installed apps: CloneMaintenanceActions ----

    CloneMaintenanceActions &maintenanceActions() { return m_maintenanceActions; }
    StudioTask cleanCache(CloneInstance clone) { return m_maintenanceActions.cleanCache(std::move(clone)); }
    StudioTask cleanAllCaches() { return m_maintenanceActions.cleanAllCaches(); }
    StudioTask resetProfileData(CloneInstance clone) { return m_maintenanceActions.resetProfileData(std::move(clone)); }
    StudioTask runDoctorAudit() { return m_maintenanceActions.runDoctorAudit(); }
    StudioTask autoFixDoctorIssues() { return m_maintenanceActions.autoFixDoctorIssues(); }
    StudioTask scanInstalledApps(bool showReport) { return m_maintenanceActions.scanInstalledApps(showReport); }

    // ---- Start-up, reload and observers --------------------------------------------------

    // Refreshes the statuses when a runtime record changes or any application starts or
    // ends, and reloads the store when another program announces a change; a burst of
    // announcements gives one refresh or reload. Once; the observers go with the model.
    void startObservingRuntimeEvents();
    StudioTask refreshAllOnStartup();
    // Clones, groups and settings from the store; the selection stays as it was.
    StudioTask reloadFromDisk();
    bool installDesktopEntry(const QString &executable) { return m_desktopActions.installDesktopEntry(executable); }

signals:
    void languageChanged();
    void selectedSectionChanged();
    void searchQueryChanged();
    void sortOrderChanged();
    void clonesChanged();
    void groupsChanged();
    void installedAppsChanged();
    void settingsChanged();
    void selectedCloneIDChanged();
    void runtimeStatusesChanged();
    void dockPinnedCloneIDsChanged();
    void dockUnavailableReasonChanged();
    void isSystemTrayAvailableChanged();
    void profileSizesChanged();
    void storageBreakdownsChanged();
    void pendingDeleteCloneChanged();
    void isScanningAppsChanged();
    void showCreateWizardChanged();
    void wizardInitialKindChanged();
    void wizardPreselectedAppPathChanged();
    void showSettingsSheetChanged();
    void activeActionReportChanged();
    void showReportStepDetailsChanged();
    void healthIssuesChanged();
    void toastMessageChanged();
    void toastIsErrorChanged();
    void activeProgressChanged();
    // A preview that was being made is in its cache now, or one was taken out of it (the
    // clone changed): a view showing it asks again.
    void previewIconReady(const QUuid &cloneID);
    // An application icon that was being read is in its cache now.
    void appIconReady(const QString &appPath);

private:
    // The language the kit announced, published with the texts said in it.
    void adoptLanguage(VantoLanguage language);
    // The text in the published language.
    QString text(const QString &en, const QString &tr) const;
    // The same for a word with two senses ("Clean": a state and a button), the pack's `key`
    // naming this one.
    QString keyedText(const QString &en, const QString &tr, const QString &key) const;
    // A step's outcome that freed `size` ("Freed 36 bytes"): a sentence, not a negative count.
    QString freedText(const QString &size) const;
    // The active report's texts said again in the published language.
    void retellActiveReport();

    // Statuses that differ from the model's; `runningChanged`: a clone started or stopped.
    // `running`: the clones the statuses say run.
    void publishRuntimeStatuses(CloneRuntimeStatusMap statuses, CloneIDSet running, bool runningChanged);
    void setDockPinnedCloneIDs(CloneIDSet ids);
    void setDockState(DockPinService::DockState state);
    void setStorageBreakdowns(CloneStorageBreakdownMap breakdowns);
    void storageBreakdownsWereChanged();
    void setProfileSizes(CloneProfileSizeMap sizes);
    // What was measured and seen running of a clone that is gone.
    void forgetLooks(const QUuid &cloneID);
    void setIsScanningApps(bool scanning);
    void setHealthIssues(QList<CloneHealthIssue> issues);
    void setActiveProgress(std::optional<CloneStudioProgress> progress);
    struct StoreContents {
        QList<CloneInstance> clones;
        QList<CloneWorkspaceGroup> groups;
        ParvelSettings settings;
        // What the clone and group files held that could not be read, and where it is kept.
        QList<StoreReadReport> storeReports;
        // Read over a list shown: every record is that list's, in its order.
        bool clonesAsShown = false;
    };
    // Settings, clones and groups, in that order; a file the store cannot use gives the
    // default settings or an empty list. `shown`: the list shown, when it is what the store
    // last read or wrote (no change of it waits to be saved): the records another writer left
    // as they were are taken from it, not decoded, and the records read that equal its own.
    static StoreContents loadStoreContents(const ParvelStore &store, const QList<CloneInstance> &shown = {});
    // Shows the change (its own insert, delete or edited fields, found by id) at once and saves
    // it on a worker, applied to the file as it is on disk then, under the file's lock; when
    // the file held another program's changes, what was saved is published with them. Changes
    // made while a save runs go together into the next one. A change that cannot be saved is
    // said in an error toast, kept, and saved again with the next change, at the next reload
    // or when the studio exits. `landed` runs once the save holding the change is on disk
    // (never for one that is not): what a run keeps claimed until then, it releases there.
    void changeClones(StoreChange<QList<CloneInstance>> change, std::function<void()> landed = {});
    // rebuildClone; with `onlyWhileStored`, a clone the store on disk no longer holds (another
    // writer deleted it) gets nothing built, and the report says it was deleted elsewhere.
    StudioTask rebuildShortcutOf(CloneInstance clone, bool onlyWhileStored);
    void changeGroups(StoreChange<QList<CloneWorkspaceGroup>> change);
    // A store file's update, telling whether it went onto the version the store last read or
    // wrote (never for the settings, which are small enough to be shown again); what it
    // refuses is said in the language given.
    template <class T>
    using StoreUpdate = std::function<T(ParvelStore &, const StoreChange<T> &, VantoLanguage, bool *)>;
    // What a worker's save tells: the file's contents when another program changed the file
    // since this model's last read or save, or the error when nothing was saved.
    template <class T>
    struct SaveOutcome {
        std::optional<T> stored;
        std::optional<QString> error;
    };
    // One store file's changes on their way to disk, one save at a time.
    template <class T>
    struct PendingSaves {
        PendingSaves(StoreUpdate<T> update, void (CloneStudioViewModel::*publish)(const T &),
                     QString (CloneStudioViewModel::*failureText)(const QString &) const)
            : update(std::move(update))
            , publish(publish)
            , failureText(failureText)
        {
        }
        StoreUpdate<T> update;
        // How the model publishes another value of the file.
        void (CloneStudioViewModel::*publish)(const T &);
        // What the error toast says when a save fails, with the store's message.
        QString (CloneStudioViewModel::*failureText)(const QString &) const;
        // Not handed to a save yet, in the order made.
        QList<StoreChange<T>> waiting;
        // In the save under way.
        QList<StoreChange<T>> running;
        // What runs once the waiting changes, or those under way, are on disk.
        QList<std::function<void()>> waitingLanded;
        QList<std::function<void()>> runningLanded;
        QFuture<SaveOutcome<T>> save;
        // Counts the saves begun: a result that finishPendingSaves took already is not applied again.
        quint64 generation = 0;
        // How many of the waiting changes a failure toast has named already: a retry that
        // fails again with nothing new says nothing.
        qsizetype toldFailures = 0;
    };
    // Starts a save unless one runs; the change waits for it to end otherwise.
    template <class T>
    void queueSave(PendingSaves<T> &saves, StoreChange<T> change, std::function<void()> landed = {});
    template <class T>
    void startSave(PendingSaves<T> &saves);
    template <class T>
    void finishSave(PendingSaves<T> &saves, SaveOutcome<T> outcome);
    template <class T>
    void finishPendingSaves(PendingSaves<T> &saves);
    // Ends when the saves under way now have ended.
    StudioTask savesUnderWayEnded();
    // Saves again what an earlier save could not (at a reload).
    void resumeFailedSaves();
    // What was read, with the changes still to be saved applied to it.
    template <class T>
    static void applyPending(T &read, const PendingSaves<T> &saves);
    // Puts the records at the head of the list, the last one first, leaving out any whose id
    // is listed already.
    static void insertNew(QList<CloneInstance> &clones, const QList<CloneInstance> &fresh);
    // Moves a list read from the store to memory with room before its first record, where a
    // create puts its clones: done where the list is read, not by the first create, which would
    // otherwise move every record on the main thread (tens of milliseconds at 10,000 clones).
    static void makeRoomAtFront(QList<CloneInstance> &clones);
    // The records read, each one equal to the shown record of its id replaced by that one: its
    // texts stay shared, so what is kept of each clone (facts, footprints, order) is taken over
    // and only the records another writer changed are looked at again.
    // `taken` counts the shown records taken.
    static QList<CloneInstance> withShownRecords(const QList<CloneInstance> &shown, const QList<CloneInstance> &read,
                                                 qsizetype *taken = nullptr);
    // The list a reload or a save read, published with the shown records it holds unchanged.
    void publishStoredClones(const QList<CloneInstance> &clones);
    // Publishes the stored contents given with the changes still to be saved applied to them,
    // and saves again what could not be saved before. `shownChanges`: m_clonesChanges when
    // the contents were read over the list shown; while the list stayed that one, the records
    // read are published as they are, none compared again on this thread.
    void publishStoreContents(StoreContents contents, std::optional<quint64> shownChanges = std::nullopt);
    // The list shown, when no change of it waits to be saved: what the store last read or
    // wrote of it. Else none.
    QList<CloneInstance> clonesAsStored() const;
    // Shows the store's problems in the report banner, once each time they change (and again
    // in a new language while it is shown).
    void showStoreProblems(const QList<StoreReadReport> &reports);
    // Tells the menu-bar callback the stored settings' switch.
    void notifyMenuBarVisibility();
    // Settings a save found changed by another writer: published, and the menu-bar callback
    // told when they turn its switch.
    void publishStoredSettings(const ParvelSettings &settings);
    QString saveFailureText(const QString &message) const;
    QString settingsFailureText(const QString &message) const;

    void updateTelemetryTicker();
    StudioTask runTelemetryTicker(quint64 generation);
    StudioTask dismissToastLater(quint64 generation);
    StudioTask composePreview(CloneInstance clone, QString key);
    StudioTask loadAppIcon(QString appPath);

    // The kept list, order and search texts go; the search texts and footprints only when the
    // clones changed.
    void forgetListOrder(bool clonesChanged) const;
    // What the background looks read of each clone, in the list's order: made once per version
    // of the list, for every look and count that follows a change.
    const QList<CloneFootprint> &footprints() const;
    // Those of the clones in `only`, in the list's order, or all of them.
    QList<CloneFootprint> footprints(const std::optional<CloneIDSet> &only) const;
    StudioTask refreshSomeProfileSizes(QList<CloneFootprint> clones);
    StudioTask refreshAllProfileSizes();
    StripFigures countStripFigures() const;
    // What the counts and the migration banner read of a clone: its kind, and whether its
    // profile lies in the guarded data folder, told without the file system.
    struct CloneFacts {
        QUuid id;
        CloneKind kind = CloneKind::appInstance;
        // The record's own text: a record holding another text is looked at again.
        QString profileDirectoryPath;
        bool profileGuarded = false;
    };
    struct CloneFactTotals {
        int appClones = 0;
        int webApps = 0;
        int profilesGuarded = 0;
    };
    // In the list's order, made once per version of the list: those of the records a change
    // left alone are taken over, the others made.
    const QList<CloneFacts> &cloneFacts() const;
    // The kept collation key of a name, in the default locale.
    QCollatorSortKey nameKey(const QString &name) const;
    // m_clones' positions in the chosen order, made again only when a clone's fact changed.
    QList<qsizetype> orderedPositions() const;
    QList<CloneInstance> groupMembers(const CloneWorkspaceGroup &group) const;
    // One member of a group stop or of stopping all: a step named after it and a polite stop
    // request, added to `asked` when one was sent.
    struct AskedToStop {
        CloneInstance clone;
        QUuid stepID;
        SteadyTime startedAt;
        // How its stop went, for what a clone still running says.
        CloneProcessCoordinator::StopOutcome outcome;
    };
    StudioTask stopMember(QUuid reportID, CloneInstance clone, std::shared_ptr<QList<AskedToStop>> asked);
    // Once the statuses are fresh: the steps of the clones asked that still run say so, and the
    // report offers to end them by force. Returns how many of them stopped.
    qsizetype settleStopped(const QUuid &reportID, const QList<AskedToStop> &asked);
    void offerForceStop(const QUuid &reportID, const QList<QUuid> &cloneIDs);
    // A finished report that offers Force Stop goes once none of the clones it offers it for
    // runs any more (they ended on their own, a save question answered).
    void dismissForceStopOfEnded();
    // Launches the clone from its own shortcut on a worker (rebuilt first when it is not the
    // clone's own or names another profile).
    QFuture<EngineResult<CloneStudioEngine::OwnLaunch>> launchOnWorker(const CloneInstance &clone) const;
    // What a launch repaired before it started the clone: the record its rebuilt shortcut gave
    // is adopted, and a profile taken back from a lost id is a step of the report.
    void landOwnLaunch(const QUuid &reportID, const CloneInstance &clone, const CloneStudioEngine::OwnLaunch &launch);
    QString profilesRootFolder() const { return m_desktopActions.profilesRootFolder(); }
    QString outputFolder() const { return m_desktopActions.outputFolder(); }
    // Forgets the previews of these clones: their pictures were made again.
    void clearPreviewIcons(const QList<CloneInstance> &clones);

    // The progress of one engine call, carried from its worker to activeProgress.
    class ProgressRelay;
    struct ProgressHandle {
        std::shared_ptr<ProgressRelay> relay;
        // For the worker.
        CloneStudioEngine::Progress report;
    };
    ProgressHandle beginProgress();
    void publishProgress(const std::shared_ptr<ProgressRelay> &relay, bool waited);
    void endProgress(const std::shared_ptr<ProgressRelay> &relay);

    // The record with the engine-owned fields (shortcut, profile and preview locations) of the
    // published one with its id, when there is one.
    CloneInstance withCurrentLocations(CloneInstance clone) const;
    // Takes over the engine-owned fields of records the engine returned, leaving everything
    // else, edited meanwhile, alone. Publishes and saves when `save` (then `landed` runs once
    // the save is on disk); false when none is listed.
    bool adoptLocations(const QList<CloneInstance> &updated, bool save, std::function<void()> landed = {});
    // adoptLocations of a clone whose profile moved, its move released once stored.
    void adoptMovedProfile(const CloneInstance &moved);
    // Rebuilds and relocations of one clone take turns: resolves once the work asked for
    // before on that clone is over; `turn` ends this one's turn when it is dropped.
    QFuture<void> waitForBundleTurn(const QUuid &cloneID, std::shared_ptr<QPromise<void>> &turn);
    // One clone's step of a batch over shortcut bundles: waits for the clone's bundle turn,
    // runs `work` on a worker with the clone as last published, and takes over the locations
    // it returns (saved when `save`); a failure ends `step` with its error and gives nothing.
    using BundleWork = std::function<CloneInstance(const CloneInstance &)>;
    StudioTaskOf<std::optional<CloneInstance>> runBundleStep(CloneInstance clone, QUuid report, QUuid step,
                                                             SteadyTime start, bool save, BundleWork work);
    // Makes sure the clone is not running before its files are moved or erased: when its
    // refreshed status says it runs, asks it to quit (through stopClone with its report when
    // `withReport`, else quietly) and waits up to 10 s for the status to say it stopped.
    // `stopped` tells whether it did.
    StudioTask stopAndWait(CloneInstance clone, bool withReport, std::shared_ptr<bool> stopped);
    QString stillRunningText(const QString &name) const;
    // Asks the question a link's change waits for; true on the confirming button.
    bool confirmLinkAction(const QString &title, const QString &what, const QString &confirm);
    // A link's question is on show: links that come meanwhile are dropped, not asked again.
    bool m_linkQuestionOpen = false;

    void scheduleStatusRefresh();
    void scheduleReload();
    void scheduleIdleMemoryRelease();
    void releaseIdleMemoryOnceSaved();

    CloneStudioServices m_services;
    ParvelStore m_store;
    // The store the workers save and reload through, kept as long as a save runs: what it last
    // wrote of a file is used again while the file is that version, or where another writer
    // left its records as they were. What it reads goes whole to the model.
    std::shared_ptr<ParvelStore> m_workerStore;
    // The store the engine's work records into (a rebuilt shortcut, a removed record). Apart
    // from m_workerStore, so that a save sees such a write as another writer's and shows the
    // list it merged into.
    std::shared_ptr<ParvelStore> m_engineStore;
    const QString m_runtimeRoot;
    VantoSecurityBookmarkStore m_bookmarkStore;

    VantoLanguage m_language;
    CloneSidebarSection m_selectedSection = CloneSidebarSection::allClones;
    QString m_searchQuery;
    CloneSortOrder m_sortOrder = CloneSortOrder::smartFavorites;
    QList<CloneInstance> m_clones;
    mutable std::optional<QList<qsizetype>> m_filteredPositions;
    // Positions in m_clones in the chosen order, and the lower-cased text each clone is
    // searched in, in m_clones' order; kept until what they are made of changes.
    mutable std::optional<QList<qsizetype>> m_sortedPositions;
    // What the last order was made of for each clone, in m_clones' order: while each clone's
    // fact stays the same, so does the order (a change of notes or paths, a launch), and a
    // list of tens of thousands is not sorted again. The other list is where the next facts
    // are gathered: both keep their memory.
    mutable std::optional<CloneSortOrder> m_orderMadeBy;
    mutable QList<CloneOrderFact> m_orderFacts;
    mutable QList<CloneOrderFact> m_nextOrderFacts;
    mutable QList<qsizetype> m_lastOrder;
    // The order shown before another was picked, with what it was made of: picked again while
    // each clone's fact is the same (a step down the menu and back), it is not sorted again.
    struct KeptOrder {
        std::optional<CloneSortOrder> madeBy;
        QList<CloneOrderFact> facts;
        QList<qsizetype> order;
    };
    mutable KeptOrder m_orderBefore;
    mutable quint64 m_ordersSorted = 0;
    // What a clone's search text was made of (its texts, shared with the record's own) and the
    // text: a change leaves the others' texts as they were.
    struct SearchText {
        QUuid id;
        QString name;
        QString sourceAppName;
        QString notes;
        std::optional<QString> webURL;
        QString badgeText;
        IsolationStrategy strategy = IsolationStrategy::autoDetect;
        QString text;
    };
    mutable std::optional<QList<SearchText>> m_searchTexts;
    mutable QList<SearchText> m_earlierSearchTexts;
    mutable std::optional<QList<CloneFootprint>> m_footprints;
    mutable std::optional<QList<CloneFacts>> m_cloneFacts;
    mutable QList<CloneFacts> m_earlierCloneFacts;
    mutable CloneFactTotals m_cloneFactTotals;
    // Whether each profile path seen lies in the guarded data folder: a record read again, or
    // changed elsewhere, is not looked at again for the same path.
    mutable QHash<QString, bool> m_guardedPaths;
    mutable quint64 m_profilePathsLookedAt = 0;
    mutable quint64 m_cloneListsMade = 0;
    // Made of the list, the statuses, the measured sizes and the section: counted once for
    // every header refresh until one of them changes.
    mutable std::optional<StripFigures> m_stripFigures;
    // Those of the list before its last change, to be taken over where its records stayed.
    mutable QList<CloneFootprint> m_earlierFootprints;
    // Each name's collation key, kept across changes: making the keys of a long list costs
    // more than sorting it.
    mutable QHash<QString, QCollatorSortKey> m_nameKeys;
    mutable std::optional<QCollator> m_nameCollator;
    mutable QLocale m_nameCollatorLocale;
    QList<CloneWorkspaceGroup> m_groups;
    QList<InstalledApp> m_installedApps;
    ParvelSettings m_settings;
    QUuid m_selectedCloneID;
    CloneRuntimeStatusMap m_runtimeStatuses;
    // Those of m_runtimeStatuses that run: counted after every change, usually none or few.
    CloneIDSet m_runningCloneIDs;
    CloneIDSet m_dockPinnedCloneIDs;
    DockPinService::DockState m_dockState = DockPinService::DockState::available;
    bool m_isSystemTrayAvailable = true;
    CloneProfileSizeMap m_profileSizes;
    CloneStorageBreakdownMap m_storageBreakdowns;
    std::optional<CloneInstance> m_pendingDeleteClone;
    bool m_isScanningApps = false;
    bool m_showCreateWizard = false;
    CloneKind m_wizardInitialKind = CloneKind::appInstance;
    std::optional<QString> m_wizardPreselectedAppPath;
    bool m_showSettingsSheet = false;
    std::optional<CloneActionReport> m_activeActionReport;
    // The English/Turkish pair (and key) of each text the model said since the active report
    // began, by what it said: the report and the toast are told again after a language switch.
    struct Spoken {
        QString en;
        QString tr;
        QString key;
    };
    mutable QHash<QString, Spoken> m_spokenTexts;
    // The reports shown, kept to be told again in another language.
    QList<StoreReadReport> m_storeReports;
    QStringList m_shownStoreProblems;
    QUuid m_storeProblemsReportID;
    bool m_showReportStepDetails = true;
    QList<CloneHealthIssue> m_healthIssues;
    std::optional<QString> m_toastMessage;
    bool m_toastIsError = false;
    std::optional<CloneStudioProgress> m_activeProgress;

    std::function<void(bool)> m_onMenuBarVisibilityChanged;
    // The previews of the cards on show and of those scrolled past lately.
    static constexpr qsizetype previewCacheKilobytes = 8 * 1024;
    // Counted in kilobytes: a preview file may be of any size.
    QCache<QString, QImage> m_iconCache{previewCacheKilobytes};
    QCache<QString, QImage> m_appIconCache{256};
    QSet<QString> m_previewsInProgress;
    QSet<QString> m_appIconsInProgress;
    bool m_didRunStartupAutoLaunch = false;
    bool m_isStudioWindowVisible = false;
    bool m_telemetryRefreshRunning = false;
    // Each starts a new generation; a pause or worker result of an older one is dropped.
    quint64 m_telemetryGeneration = 0;
    quint64 m_toastGeneration = 0;
    quint64 m_statusRefreshesStarted = 0;
    quint64 m_statusRefreshPublished = 0;

    std::shared_ptr<ProgressRelay> m_progressRelay;
    SteadyTime m_lastProgressAt{};
    QHash<QUuid, QFuture<void>> m_bundleTurns;
    PendingSaves<QList<CloneInstance>> m_cloneSaves{&ParvelStore::updateClones, &CloneStudioViewModel::publishStoredClones,
                                                    &CloneStudioViewModel::saveFailureText};
    PendingSaves<QList<CloneWorkspaceGroup>> m_groupSaves{
        [](ParvelStore &store, const StoreChange<QList<CloneWorkspaceGroup>> &change, VantoLanguage, bool *ownVersion) {
            return store.updateGroups(change, ownVersion);
        },
        &CloneStudioViewModel::setGroups, &CloneStudioViewModel::saveFailureText};
    PendingSaves<ParvelSettings> m_settingsSaves{
        [](ParvelStore &store, const StoreChange<ParvelSettings> &change, VantoLanguage, bool *) { return store.updateSettings(change); },
        &CloneStudioViewModel::publishStoredSettings, &CloneStudioViewModel::settingsFailureText};
    // Counts the model's own saves: a reload that read the files before one is read again.
    quint64 m_storeSaves = 0;
    // Counts the changes of m_clones (each announced by clonesChanged).
    quint64 m_clonesChanges = 0;
    // Restarted by each change and save: once it runs out, what the work kept for more of the
    // same goes back to the system.
    QTimer m_idleMemoryRelease;
    bool m_isObserving = false;
    bool m_statusRefreshScheduled = false;
    bool m_reloadScheduled = false;

    // The groups of actions, each in a class of its own that reaches the report protocol, the
    // store changes and the refreshes it needs through the model's own members. Made last and
    // gone first: nothing of theirs resumes on a model taken apart.
    friend class CloneCreationActions;
    friend class CloneBackupActions;
    friend class CloneMaintenanceActions;
    friend class CloneDesktopActions;
    CloneCreationActions m_creationActions{*this};
    CloneBackupActions m_backupActions{*this};
    CloneMaintenanceActions m_maintenanceActions{*this};
    CloneDesktopActions m_desktopActions{*this};
};
