#pragma once

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/CloneHealthIssue.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/CloneLaunchConfig.h"
#include "ParvelCore/Model/InstalledApp.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "ParvelCore/Runtime/CacheCleaning.h"
#include "ParvelCore/Runtime/LaunchAndStop.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"
#include "Platform/Processes/BackgroundThreads.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// The clone engine as the studio calls it: each call forwards to the engine and is meant for
// a worker thread, never the main one. The one place where the studio meets the engine's
// signatures. Calls may throw what the engine throws; runOnWorker turns that into text.
class CloneStudioEngine {
public:
    // Progress of a long call: the step (from 1), the number of steps and what it is doing, and
    // the bytes its copy has done of the total.
    using Progress = CloneBundleBuilder::Progress;

    virtual ~CloneStudioEngine() = default;

    // The clones' live statuses, in their order, from one look at the process table.
    virtual QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot) const;
    virtual CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &runtimeRoot) const;
    struct OwnLaunch {
        CloneProcessCoordinator::LaunchOutcome outcome;
        // The record with the shortcut built for it, for the caller to store.
        std::optional<CloneInstance> rebuilt;
        // The id the clone's profile marker named when the clone took the folder over.
        std::optional<QUuid> adoptedFrom;
    };
    // launchOrFocus, once the clone has its own profile and shortcut: a profile whose marker
    // names a clone no record holds is adopted (CloneProcessCoordinator::adoptOrphanedProfile),
    // and a shortcut that is another clone's or names another profile is built again first.
    OwnLaunch launchWithOwnShortcut(const CloneInstance &clone, const QString &runtimeRoot,
                                    bool withDesktopEntry, ParvelStore &store) const;
    // What the stop did (whether a process of the clone was asked to end, or why none was);
    // throws the refusal when one could not be signalled and none was.
    virtual CloneProcessCoordinator::StopOutcome stopClone(const CloneInstance &clone, bool force,
                                                           const QString &runtimeRoot) const;
    virtual CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone) const;

    // Whether the desktop has a dock whose favourites can take the shortcuts.
    virtual DockPinService::DockState dockState() const;
    // The clone's shortcut among the dock's favourites. Adding and removing throw when the
    // desktop refuses the change.
    virtual bool isPinned(const CloneInstance &clone) const;
    virtual bool addToDock(const CloneInstance &clone) const;
    virtual bool removeFromDock(const CloneInstance &clone) const;
    // Every shortcut not pinned yet, in one change; the number added.
    virtual int addBatchToDock(const QStringList &shortcutPaths) const;

    // ---- Clones on disk (no launcher override: the one the studio carries) ----------------

    virtual CloneInstance createClone(const CloneCreateSpec &request, const QString &profilesRoot, const QString &runtimeRoot,
                                      const QString &thumbnailsRoot, const Progress &onStep) const;
    // A shortcut that moves (the clone was renamed) is stored into `store` before the old one
    // goes, both claimed meanwhile, as the command line's rebuild does.
    virtual CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &runtimeRoot,
                                          bool withDesktopEntry, ParvelStore &store) const;
    // Moves the existing profile data into the new folder and rebuilds the shortcut. The move
    // stays claimed (WorkInProgress::claimMove) until the caller, having stored the moved
    // record, releases the new folder.
    virtual CloneInstance relocateProfileDirectory(const CloneInstance &clone, const QString &newProfilePath,
                                                   const QString &runtimeRoot, const QString &thumbnailsRoot,
                                                   bool withDesktopEntry, const Progress &onStep = {}) const;
    // A delete claims what goes before its record leaves the store, and releases it when the
    // record stays; removeCloneArtifacts releases it once removed (CloneBundleBuilder).
    virtual void claimArtifacts(const CloneInstance &clone, bool deleteProfileData,
                                const QString &allowedProfilesRoot) const;
    virtual void releaseArtifacts(const CloneInstance &clone, bool deleteProfileData) const;
    virtual void removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData,
                                      const QString &allowedProfilesRoot) const;
    // The bundles made for desktop entries that no clone of the store runs any more go.
    virtual void removeUnusedDesktopEntryBundles(const QString &storeRoot) const;
    virtual QList<CloneHealthIssue> auditClones(const QList<CloneInstance> &clones) const;
    virtual std::optional<QString> locateLauncherBinary() const;

    // ---- Profile folders -----------------------------------------------------------------

    virtual qint64 copyProfileDataSafely(const QString &sourcePath, const QString &destinationPath,
                                         const QUuid &targetCloneID) const;
    virtual void prepareProfileDirectory(const CloneLaunchConfig &config) const;
    virtual void safelyEraseProfileData(const QString &profileDirectoryPath, const QString &allowedProfilesRoot,
                                        const QUuid &expectedCloneID, bool preservePreviewIcon) const;
    virtual CloneProcessCoordinator::CacheCleanResult cleanDisposableCaches(const QString &profileDirectoryPath,
                                                                            const QString &allowedProfilesRoot,
                                                                            const QUuid &expectedCloneID) const;

    // ---- Backups -------------------------------------------------------------------------

    // Always with the profile data.
    virtual CloneArchiveService::ExportResult exportClone(const CloneInstance &clone, const QString &archivePath,
                                                          const Progress &onStep) const;
    virtual CloneArchiveService::ArchiveContents inspectArchive(const QString &archivePath) const;
    // The archive's arguments and environment come along only as `choice` says.
    virtual CloneInstance importClone(const QString &archivePath, const QString &outputDirectory,
                                      const QString &profilesRoot, const QString &runtimeRoot,
                                      const QString &thumbnailsRoot, bool withDesktopEntry, bool addToDock,
                                      const QStringList &takenNames, const Progress &onStep,
                                      const CloneArchiveService::LaunchSettingsChoice &choice) const;

    // ---- The machine ---------------------------------------------------------------------

    // The applications in the usual folders, without this system's own clones.
    virtual QList<InstalledApp> scanInstalledApps() const;
    // The application bundle or desktop entry at the path as the studio lists it; nothing
    // when nothing is there.
    virtual std::optional<InstalledApp> inspectApp(const QString &appPath) const;
    // The site's icon saved in `folder`; nothing when none could be fetched.
    virtual std::optional<QString> fetchSiteIcon(const QString &webAddress, const QString &folder) const;

    // The clone's icon as its row shows it: its style, no Dock effect, 128 pixels.
    virtual QImage composePreviewImage(const CloneInstance &clone) const;
    // The picture an application bundle names as its icon, a desktop entry's theme icon, else
    // the application's lettered tile; nothing when it cannot be read at all.
    virtual std::optional<QImage> applicationIcon(const QString &appPath) const;

    // The text to show for what a call threw: an engine error's description in `language`,
    // else the exception's own message.
    static QString describe(std::exception_ptr error, VantoLanguage language);

private:
};

// What a worker's call gave: its value, or the text of what it threw.
template <class T>
struct EngineResult {
    std::optional<T> value;
    QString error;

    bool succeeded() const { return value.has_value(); }
};

// The threads the studio's work runs on. Qt's global pool is left to painting: the raster
// engine splits large fills across it and waits, and a fill queued behind a save or a look at
// thousands of clones would freeze the window until they end.
QThreadPool &studioWorkers();

// Runs `work` on a worker, which gives way to the window's thread (yieldToInteractiveThreads).
// Nothing it throws escapes the worker: the description comes back.
template <class Work>
auto runOnWorker(Work work, VantoLanguage language)
{
    using Returned = std::invoke_result_t<Work>;
    using Value = std::conditional_t<std::is_void_v<Returned>, std::monostate, Returned>;
    return QtConcurrent::run(&studioWorkers(), [work = std::move(work), language]() -> EngineResult<Value> {
        Platform::yieldToInteractiveThreads();
        try {
            if constexpr (std::is_void_v<Returned>) {
                work();
                return {Value{}, {}};
            } else {
                return {work(), {}};
            }
        } catch (...) {
            return {std::nullopt, CloneStudioEngine::describe(std::current_exception(), language)};
        }
    });
}
