#pragma once

#include "Parvel/ViewModel/CloneSaveQueue.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CloneActionReports;
class CloneBackgroundRefresh;
class CloneDesktopActions;
class CloneIconCache;
class CloneLaunchActions;
class CloneProgressPublisher;
class CloneStudioViewModel;
struct CloneStudioServices;

// A clone's shortcut rebuilt, its data folder moved, and the clones whose profiles lie in the
// guarded data folder migrated out of it; the locations the engine gives back (shortcut,
// profile, preview) taken over into the list. Owns the turns of each clone's shortcut bundle:
// rebuilds and relocations of one clone run one after the other, in the order asked. Asks
// through the model's prompts, reports through the action reports, and changes the list
// through the save queue, or in place through the model's list edit when nothing is to be saved. The model owns it and routes the views' calls here.
class CloneRebuildActions : public QObject {
    Q_OBJECT

public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // `model`: the published list, settings and bookmarks, read through its public interface;
    // the other rooms for the report, the progress, the saves, the sizes and pins, the folders
    // and hot keys, the previews and the stops. `editShownClones` takes locations into the
    // list on show without a save; the engine records into `engineStore`.
    CloneRebuildActions(const CloneStudioServices &services,
                        QString runtimeRoot,
                        std::shared_ptr<ParvelStore> engineStore,
                        CloneStudioViewModel &model,
                        CloneActionReports &reports,
                        CloneProgressPublisher &progress,
                        CloneSaveQueue &saves,
                        CloneBackgroundRefresh &looks,
                        CloneDesktopActions &desktop,
                        CloneIconCache &icons,
                        CloneLaunchActions &launch,
                        ShownClonesEdit editShownClones)
        : m_services(services)
        , m_runtimeRoot(std::move(runtimeRoot))
        , m_engineStore(std::move(engineStore))
        , m_model(model)
        , m_reports(reports)
        , m_progress(progress)
        , m_saves(saves)
        , m_looks(looks)
        , m_desktop(desktop)
        , m_icons(icons)
        , m_launch(launch)
        , m_editShownClones(std::move(editShownClones))
    {
    }

    StudioTask rebuildClone(CloneInstance clone);
    // Stores the fields of `edited` that differ from `base` (the record the editing started
    // from; without one, the published record) into the stored record, registers the hot keys
    // again and rebuilds the shortcut from the stored record.
    StudioTask saveAndRebuildClone(CloneInstance edited, std::optional<CloneInstance> base = std::nullopt);
    StudioTask relocateCloneProfileFolder(CloneInstance clone);
    StudioTask migrateProtectedAppSupportClones();

    // Takes over the engine-owned fields of records the engine returned, leaving everything
    // else, edited meanwhile, alone. Publishes and saves when `save` (then `landed` runs once
    // the save is on disk); false when none is listed.
    bool adoptLocations(const QList<CloneInstance> &updated, bool save, std::function<void()> landed = {});
    // One clone's step of a batch over shortcut bundles: waits for the clone's bundle turn,
    // runs `work` on a worker with the clone as last published, and takes over the locations
    // it returns (saved when `save`); a failure ends `step` with its error and gives nothing.
    using BundleWork = std::function<CloneInstance(const CloneInstance &)>;
    StudioTaskOf<std::optional<CloneInstance>> runBundleStep(CloneInstance clone, QUuid report, QUuid step,
                                                             SteadyTime start, bool save, BundleWork work);

private:
    // rebuildClone; with `onlyWhileStored`, a clone the store on disk no longer holds (another
    // writer deleted it) gets nothing built, and the report says it was deleted elsewhere.
    StudioTask rebuildShortcutOf(CloneInstance clone, bool onlyWhileStored);
    // The record with the engine-owned fields (shortcut, profile and preview locations) of the
    // published one with its id, when there is one.
    CloneInstance withCurrentLocations(CloneInstance clone) const;
    // adoptLocations of a clone whose profile moved, its move released once stored.
    void adoptMovedProfile(const CloneInstance &moved);
    // Resolves once the work asked for before on that clone is over; `turn` ends this one's
    // turn when it is dropped.
    QFuture<void> waitForBundleTurn(const QUuid &cloneID, std::shared_ptr<QPromise<void>> &turn);

    const CloneStudioServices &m_services;
    const QString m_runtimeRoot;
    const std::shared_ptr<ParvelStore> m_engineStore;
    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    CloneProgressPublisher &m_progress;
    CloneSaveQueue &m_saves;
    CloneBackgroundRefresh &m_looks;
    CloneDesktopActions &m_desktop;
    CloneIconCache &m_icons;
    CloneLaunchActions &m_launch;
    const ShownClonesEdit m_editShownClones;
    QHash<QUuid, QFuture<void>> m_bundleTurns;
};
