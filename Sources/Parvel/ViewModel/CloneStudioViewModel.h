#pragma once

#include "Parvel/ViewModel/CloneActionReports.h"
#include "Parvel/ViewModel/CloneBackgroundRefresh.h"
#include "Parvel/ViewModel/CloneBackupActions.h"
#include "Parvel/ViewModel/CloneCreationActions.h"
#include "Parvel/ViewModel/CloneDeletionActions.h"
#include "Parvel/ViewModel/CloneDesktopActions.h"
#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/CloneIconCache.h"
#include "Parvel/ViewModel/CloneLaunchActions.h"
#include "Parvel/ViewModel/CloneListOrder.h"
#include "Parvel/ViewModel/CloneMaintenanceActions.h"
#include "Parvel/ViewModel/CloneProgressPublisher.h"
#include "Parvel/ViewModel/CloneRebuildActions.h"
#include "Parvel/ViewModel/CloneSaveQueue.h"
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

// The one model behind every window, sheet, menu, deep link and the tray popover of the
// studio: all the state they show, and every operation they ask for. The groups of actions
// (creating, backups, maintenance, the desktop's services, launching and stopping, deleting,
// rebuilding), the action reports and toasts, the progress of the engine call under way, the
// save queue, the list's order and filter, the looks at the clones in the background
// (statuses, sizes, pins) and the cards' pictures are classes of their own that it owns and
// routes those calls to. It lives on the main thread; engine work runs on workers and is
// published back here only while the model exists.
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
    // The changes on their way to disk: CloneSaveQueue.
    CloneSaveQueue &saveQueue() { return m_saveQueue; }
    // Also while what a save found of another writer's changes is being compared for showing.
    bool hasPendingSaves() const { return m_saveQueue.hasPendingSaves() || m_storedListsComparing > 0; }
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
    // The search field took the focus: the texts a search reads are made on a worker and kept
    // until it loses it, so the first keystroke over tens of thousands of clones filters at once.
    StudioTask prepareSearch();
    void searchFieldLeft() { m_searchPrepared = false; }
    CloneSortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(CloneSortOrder order);
    const QList<CloneInstance> &clones() const { return m_clones; }
    void setClones(const QList<CloneInstance> &clones);
    // Puts the records at the head of the list, the last one first, leaving out any whose id
    // is listed already.
    static void insertNew(QList<CloneInstance> &clones, const QList<CloneInstance> &fresh);
    const QList<CloneWorkspaceGroup> &groups() const { return m_groups; }
    void setGroups(const QList<CloneWorkspaceGroup> &groups);
    const QList<InstalledApp> &installedApps() const { return m_installedApps; }
    void setInstalledApps(const QList<InstalledApp> &apps);
    const ParvelSettings &settings() const { return m_settings; }
    void setSettings(const ParvelSettings &settings);
    void changeSettings(StoreChange<ParvelSettings> change) { m_saveQueue.changeSettings(std::move(change)); }
    // Null when nothing is selected.
    QUuid selectedCloneID() const { return m_selectedCloneID; }
    void setSelectedCloneID(const QUuid &id);
    const CloneRuntimeStatusMap &runtimeStatuses() const { return m_backgroundRefresh.runtimeStatuses(); }
    const CloneIDSet &dockPinnedCloneIDs() const { return m_backgroundRefresh.dockPinnedCloneIDs(); }
    // Why nothing can be pinned on this desktop, in the published language; empty while the
    // dock's favourites can be changed. Known after the first pin refresh.
    QString dockUnavailableReason() const;
    // Whether the desktop shows tray icons, as the shell last found; true until it says otherwise.
    bool isSystemTrayAvailable() const { return m_isSystemTrayAvailable; }
    void setSystemTrayAvailable(bool available);
    const CloneProfileSizeMap &profileSizes() const { return m_backgroundRefresh.profileSizes(); }
    const CloneStorageBreakdownMap &storageBreakdowns() const { return m_backgroundRefresh.storageBreakdowns(); }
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
    // How long the report on show has taken by the model's clock, so far while it runs; empty
    // with no report.
    QString activeActionDuration() const;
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
    CloneProgressPublisher &progressPublisher() { return m_progressPublisher; }

    void openCreateWizard(CloneKind kind, const std::optional<QString> &preselectedAppPath);
    std::optional<QString> askForLocation(const Prompts::OpenPanel &panel) { return m_desktopActions.askForLocation(panel); }
    bool confirmDiscardingWizardInput() { return m_desktopActions.confirmDiscardingWizardInput(); }

    // ---- Live status, sizes and Dock pins: CloneBackgroundRefresh; icons: CloneIconCache --

    CloneBackgroundRefresh &backgroundRefresh() { return m_backgroundRefresh; }
    StudioTask refreshRuntimeStatuses(std::optional<CloneIDSet> only = std::nullopt)
    {
        return m_backgroundRefresh.refreshRuntimeStatuses(std::move(only));
    }
    CloneRuntimeStatus runtimeStatus(const QUuid &cloneID) const { return m_backgroundRefresh.runtimeStatus(cloneID); }
    bool isRunning(const QUuid &cloneID) const { return m_backgroundRefresh.isRunning(cloneID); }
    // How many listed clones run: counted once per version of the list and the statuses, for
    // the header, the sidebar, the tray and the telemetry that all ask after every change.
    int runningCount() const;
    StudioTask refreshProfileSizes(std::optional<CloneIDSet> only = std::nullopt)
    {
        return m_backgroundRefresh.refreshProfileSizes(std::move(only));
    }
    CloneProcessCoordinator::StorageBreakdown storageBreakdown(const QUuid &cloneID) const
    {
        return m_backgroundRefresh.storageBreakdown(cloneID);
    }
    bool isBundleMissing(const QUuid &cloneID) const { return m_backgroundRefresh.isBundleMissing(cloneID); }
    StudioTask setStudioWindowVisible(bool visible) { return m_backgroundRefresh.setStudioWindowVisible(visible); }
    CloneIconCache &iconCache() { return m_iconCache; }
    QImage previewIcon(const CloneInstance &clone) { return m_iconCache.previewIcon(clone); }
    QImage appIcon(const InstalledApp &app) { return m_iconCache.appIcon(app); }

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
    quint64 cloneListsMade() const { return m_cloneListsMade + m_listOrder.searchTextListsMade(); }
    // How many times the whole list was sorted.
    quint64 ordersSorted() const { return m_listOrder.ordersSorted(); }
    // How many records another writer's changes put into the list shown, on this thread.
    quint64 recordsPublished() const { return m_recordsPublished; }
    // What the background looks read of each clone, in the list's order: made once per version
    // of the list, for every look and count that follows a change.
    const CloneFootprints &footprints() const;
    // Those of the clones in `only`, in the list's order, or all of them.
    CloneFootprints footprints(const std::optional<CloneIDSet> &only) const;
    // How many clones' footprints were made: a change makes those of the records it touched.
    quint64 footprintsMade() const { return m_footprintsMade; }
    // Once the studio is idle: the search texts when no search is on show, the names'
    // collation keys when the list is not in name order. Made again at their next use.
    // Returns what was let go of, freed where the caller lets go of it. The views are told too
    // (wentIdle).
    std::shared_ptr<void> letGoOfListLooksNotShown();

    // ---- Action reports and toasts: CloneActionReports ---------------------------------

    CloneActionReports &actionReports() { return m_actionReports; }
    void showToast(const QString &message, bool isError) { m_actionReports.showToast(message, isError); }
    void copyToClipboard(const QString &text, const QString &toastLabel) { m_actionReports.copyToClipboard(text, toastLabel); }

    // ---- The clone list: CloneListOrder ---------------------------------------------------

    const CloneListOrder &listOrder() const { return m_listOrder; }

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

    // ---- Launching and stopping: CloneLaunchActions --------------------------------------

    CloneLaunchActions &launchActions() { return m_launchActions; }
    StudioTask launchClone(CloneInstance clone) { return m_launchActions.launchClone(std::move(clone)); }
    StudioTask stopClone(CloneInstance clone, bool force) { return m_launchActions.stopClone(std::move(clone), force); }
    StudioTask launchGroup(CloneWorkspaceGroup group) { return m_launchActions.launchGroup(std::move(group)); }
    StudioTask stopGroup(CloneWorkspaceGroup group) { return m_launchActions.stopGroup(std::move(group)); }
    StudioTask stopAllRunningClones() { return m_launchActions.stopAllRunningClones(); }
    StudioTask forceStopReportedClones() { return m_launchActions.forceStopReportedClones(); }
    // What a link asks for when it changes things: a sheet names what will happen, and only
    // its confirming answer ("Stop", "Clean") does it. A link never forces a stop.
    StudioTask stopCloneFromLink(CloneInstance clone) { return m_launchActions.stopCloneFromLink(std::move(clone)); }
    StudioTask stopAllRunningClonesFromLink() { return m_launchActions.stopAllRunningClonesFromLink(); }
    StudioTask cleanAllCachesFromLink() { return m_maintenanceActions.cleanAllCachesFromLink(); }

    // ---- Favourites and workspace groups -------------------------------------------------

    void toggleFavorite(const CloneInstance &clone);
    void createGroup(const QString &name, const QString &colorHex, const QList<QUuid> &cloneIDs);
    void deleteGroup(const CloneWorkspaceGroup &group);

    // ---- Hot keys, Dock pins, folders and panels: CloneDesktopActions -------------------

    CloneDesktopActions &desktopActions() { return m_desktopActions; }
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

    // ---- Rebuilding, relocating and migrating: CloneRebuildActions -----------------------

    CloneRebuildActions &rebuildActions() { return m_rebuildActions; }
    StudioTask rebuildClone(CloneInstance clone) { return m_rebuildActions.rebuildClone(std::move(clone)); }
    StudioTask saveAndRebuildClone(CloneInstance edited, std::optional<CloneInstance> base = std::nullopt)
    {
        return m_rebuildActions.saveAndRebuildClone(std::move(edited), std::move(base));
    }
    StudioTask relocateCloneProfileFolder(CloneInstance clone) { return m_rebuildActions.relocateCloneProfileFolder(std::move(clone)); }
    StudioTask migrateProtectedAppSupportClones() { return m_rebuildActions.migrateProtectedAppSupportClones(); }

    // ---- Deleting: CloneDeletionActions --------------------------------------------------

    CloneDeletionActions &deletionActions() { return m_deletionActions; }
    StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> measureStorage(CloneInstance clone)
    {
        return m_deletionActions.measureStorage(std::move(clone));
    }
    StudioTask executeDeleteClone(CloneInstance clone, bool deleteProfileData,
                                  std::optional<CloneProcessCoordinator::StorageBreakdown> precomputedBreakdown)
    {
        return m_deletionActions.executeDeleteClone(std::move(clone), deleteProfileData, precomputedBreakdown);
    }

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
    // The studio is idle after a change: a view lets go of what it keeps for what it no
    // longer shows.
    void wentIdle();

private:
    // The language the kit announced, published with the texts said in it.
    void adoptLanguage(VantoLanguage language);
    // The text in the published language, remembered by the action reports.
    QString text(const QString &en, const QString &tr) const;

    // Publishes what the background looks found as the model's own properties, with what
    // the list keeps of them made again.
    void followBackgroundRefresh();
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
    // The list a save read that held another writer's changes: compared with the list shown
    // on a worker, and only the records that differ put in place here (the whole list, its
    // unchanged records the shown ones, only when records came or went). A record changed
    // here meanwhile is left as shown and the store read again.
    void publishStoredClones(const QList<CloneInstance> &clones);
    // What a save's list holds that the list shown does not: where the ids are those shown, in
    // their order, each record that differs with the shown one it replaces; else the whole list.
    struct StoredCloneDifferences {
        struct Replaced {
            qsizetype at = 0;
            CloneInstance shown;
            CloneInstance stored;
        };
        QList<Replaced> replaced;
        std::optional<QList<CloneInstance>> whole;
        // Of the whole list, the records not taken from the list shown.
        qsizetype wholeDiffering = 0;
    };
    static StoredCloneDifferences storedCloneDifferences(QList<CloneInstance> shown, QList<CloneInstance> stored);
    StudioTask publishStoredDifferences(QList<CloneInstance> stored);
    // Publishes the stored contents given with the changes still to be saved applied to them,
    // and saves again what could not be saved before. `shownChanges`: m_clonesChanges when
    // the contents were read over the list shown; while the list stayed that one, the records
    // read are published as they are, none compared again on this thread.
    void publishStoreContents(StoreContents contents, std::optional<quint64> shownChanges = std::nullopt);
    // The list shown, when no change of it waits to be saved: what the store last read or
    // wrote of it. Else none.
    QList<CloneInstance> clonesAsStored() const;
    // Tells the menu-bar callback the stored settings' switch.
    void notifyMenuBarVisibility();
    // Settings a save found changed by another writer: published, and the menu-bar callback
    // told when they turn its switch.
    void publishStoredSettings(const ParvelSettings &settings);
    // Changes m_clones in place and announces it when `change` says it changed something:
    // how the save queue shows a change and the rebuilds take locations in.
    void editShownClones(const std::function<bool(QList<CloneInstance> &)> &change);

    // The kept list and order go; the search texts, facts and footprints only when the clones
    // changed.
    void forgetListOrder(bool clonesChanged) const;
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
    void scheduleReload();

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
    // The list as shown, in its order, made of the state above: asked for by const readers.
    mutable CloneListOrder m_listOrder{*this};
    mutable std::optional<CloneFootprints> m_footprints;
    mutable quint64 m_footprintsMade = 0;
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
    mutable std::optional<int> m_runningCount;
    // Those of the list before its last change, to be taken over where its records stayed.
    mutable CloneFootprints m_earlierFootprints;
    QList<CloneWorkspaceGroup> m_groups;
    QList<InstalledApp> m_installedApps;
    ParvelSettings m_settings;
    QUuid m_selectedCloneID;
    bool m_isSystemTrayAvailable = true;
    std::optional<CloneInstance> m_pendingDeleteClone;
    bool m_isScanningApps = false;
    bool m_showCreateWizard = false;
    CloneKind m_wizardInitialKind = CloneKind::appInstance;
    std::optional<QString> m_wizardPreselectedAppPath;
    bool m_showSettingsSheet = false;
    std::optional<CloneActionReport> m_activeActionReport;
    bool m_showReportStepDetails = true;
    QList<CloneHealthIssue> m_healthIssues;
    std::optional<QString> m_toastMessage;
    bool m_toastIsError = false;
    std::optional<CloneStudioProgress> m_activeProgress;

    std::function<void(bool)> m_onMenuBarVisibilityChanged;

    // Counts the changes of m_clones (each announced by clonesChanged).
    quint64 m_clonesChanges = 0;
    // Counts the stored lists published: a comparison that a later one overtook is dropped.
    quint64 m_storedListsPublished = 0;
    int m_storedListsComparing = 0;
    bool m_searchPrepared = false;
    bool m_preparingSearch = false;
    quint64 m_recordsPublished = 0;
    bool m_isObserving = false;
    bool m_reloadScheduled = false;

    // The rooms: each gets the services, the stores and the other rooms it works with, and
    // reads and sets the published state above through the public interface, or through the
    // few setters handed to it. Made after that state and gone before it; the actions made
    // last and gone first: nothing of theirs resumes on a model taken apart.
    CloneBackgroundRefresh m_backgroundRefresh{m_services, m_runtimeRoot, *this};
    CloneIconCache m_iconCache{m_services, m_language};
    CloneSaveQueue m_saveQueue{*this, m_actionReports, m_workerStore, m_engineStore,
                               CloneSaveQueue::Publishing{
                                   [this](const auto &change) { editShownClones(change); },
                                   [this](const QList<CloneInstance> &clones) { publishStoredClones(clones); },
                                   [this](const ParvelSettings &settings) { publishStoredSettings(settings); }}};
    CloneProgressPublisher m_progressPublisher{
        m_services, [this](std::optional<CloneStudioProgress> progress) { setActiveProgress(std::move(progress)); }};
    CloneActionReports m_actionReports{m_services, *this};
    CloneCreationActions m_creationActions{m_services, m_runtimeRoot, *this, m_actionReports, m_progressPublisher,
                                           m_saveQueue, m_backgroundRefresh, m_desktopActions, m_iconCache};
    CloneBackupActions m_backupActions{m_services, m_runtimeRoot, *this, m_actionReports,
                                       m_progressPublisher, m_saveQueue, m_backgroundRefresh, m_desktopActions};
    CloneMaintenanceActions m_maintenanceActions{m_services,
                                                 m_runtimeRoot,
                                                 m_engineStore,
                                                 *this,
                                                 m_actionReports,
                                                 m_backgroundRefresh,
                                                 m_launchActions,
                                                 m_rebuildActions,
                                                 [this](bool scanning) { setIsScanningApps(scanning); },
                                                 [this](QList<CloneHealthIssue> issues) { setHealthIssues(std::move(issues)); }};
    CloneDesktopActions m_desktopActions{m_services, *this, m_actionReports, m_saveQueue, m_backgroundRefresh,
                                         [this] { notifyMenuBarVisibility(); }};
    CloneLaunchActions m_launchActions{m_services, m_runtimeRoot, m_engineStore, *this,
                                       m_actionReports, m_saveQueue, m_backgroundRefresh, m_rebuildActions};
    CloneDeletionActions m_deletionActions{m_services, m_engineStore, *this, m_actionReports,
                                           m_saveQueue, m_backgroundRefresh, m_desktopActions, m_launchActions};
    CloneRebuildActions m_rebuildActions{m_services,
                                         m_runtimeRoot,
                                         m_engineStore,
                                         *this,
                                         m_actionReports,
                                         m_progressPublisher,
                                         m_saveQueue,
                                         m_backgroundRefresh,
                                         m_desktopActions,
                                         m_iconCache,
                                         m_launchActions,
                                         [this](const auto &change) { editShownClones(change); }};
};
