#pragma once

#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/CloneStudioServices.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/CloneRuntimeStatus.h"
#include "ParvelCore/Runtime/StorageAndCopy.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

class CloneStudioViewModel;

using CloneRuntimeStatusMap = QHash<QUuid, CloneRuntimeStatus>;
using CloneStorageBreakdownMap = QHash<QUuid, CloneProcessCoordinator::StorageBreakdown>;
using CloneProfileSizeMap = QHash<QUuid, quint64>;
using CloneIDSet = QSet<QUuid>;

// What the studio looks up about its clones in the background and keeps: each clone's live
// status and which clones run, its sizes on disk (with whether its data folder could be
// read), its pin among the dock's favourites and whether the dock takes pins, and the ticker
// that looks at the statuses again every 5 s while the window shows and a clone runs. Every
// look reads the model's footprints of the clones on a worker, so a slow or broken folder
// never holds up the window. What changed it announces through its signals; the model
// publishes those as its own properties. The model owns it and routes the views' calls here;
// it reads the model's list, footprints and language, never changes them.
class CloneBackgroundRefresh : public QObject {
    Q_OBJECT

public:
    // `model`: the published list, its footprints and the language, read only; the looks run
    // on the services' engine with the runtime records under `runtimeRoot`.
    CloneBackgroundRefresh(const CloneStudioServices &services, QString runtimeRoot, const CloneStudioViewModel &model)
        : m_services(services)
        , m_runtimeRoot(std::move(runtimeRoot))
        , m_model(model)
    {
    }

    // Computes every clone's status on a worker and publishes it when it differs, unless a
    // refresh started later has published first. With `only`, looks at those clones alone and
    // keeps the others' statuses; a stopped clone without one is left without (it reads as
    // stopped), so that clones just made change nothing to show.
    StudioTask refreshRuntimeStatuses(std::optional<CloneIDSet> only = std::nullopt);
    // One refresh for everything that asks before the event loop comes round again.
    void scheduleStatusRefresh();
    const CloneRuntimeStatusMap &runtimeStatuses() const { return m_runtimeStatuses; }
    // Stopped when the last snapshot has none.
    CloneRuntimeStatus runtimeStatus(const QUuid &cloneID) const;
    bool isRunning(const QUuid &cloneID) const { return m_runningCloneIDs.contains(cloneID); }
    // How many clones' statuses the looks published: a look at every clone publishes all of
    // them, one at a clone or two only those that changed (a launch or a stop, its own).
    quint64 statusesPublished() const { return m_statusesPublished; }
    // The clones the statuses say run, listed or not.
    const CloneIDSet &runningCloneIDs() const { return m_runningCloneIDs; }
    // How many of the listed clones run, counted over the list: the model keeps the count.
    int runningCount() const;

    // Measures every clone's sizes on a worker, or only those of `only`, the others kept.
    StudioTask refreshProfileSizes(std::optional<CloneIDSet> only = std::nullopt);
    const CloneProfileSizeMap &profileSizes() const { return m_profileSizes; }
    const CloneStorageBreakdownMap &storageBreakdowns() const { return m_storageBreakdowns; }
    // All zeros, neither shortcut nor profile, when none was measured. A data folder the pass
    // could not read (a mount gone, a link leading nowhere, something else in its place, no
    // permission) is said to be unreadable, its size not known.
    CloneProcessCoordinator::StorageBreakdown storageBreakdown(const QUuid &cloneID) const;
    // Whether the last size pass found no shortcut where the clone's record names it; false
    // until a pass has looked at the clone.
    bool isBundleMissing(const QUuid &cloneID) const;

    // Every clone's pin, or only those of `only`, the others kept.
    StudioTask refreshDockPinStates(std::optional<CloneIDSet> only = std::nullopt);
    const CloneIDSet &dockPinnedCloneIDs() const { return m_dockPinnedCloneIDs; }
    void setDockPinnedCloneIDs(CloneIDSet ids);
    DockPinService::DockState dockState() const { return m_dockState; }
    void setDockState(DockPinService::DockState state);

    // Shown: refreshes the statuses and, while a clone runs, every 5 s after that. Hidden:
    // stops the periodic refresh at once. Returns the refresh it started.
    StudioTask setStudioWindowVisible(bool visible);
    bool isStudioWindowVisible() const { return m_isStudioWindowVisible; }
    bool isTelemetryRefreshRunning() const { return m_telemetryRefreshRunning; }

    // What was measured and seen running of a clone that is gone, taken out in place.
    void forget(const QUuid &cloneID);

signals:
    // `runningChanged`: a clone started or stopped, or one that ran was forgotten.
    void runtimeStatusesChanged(bool runningChanged);
    void storageBreakdownsChanged();
    void profileSizesChanged();
    void dockPinnedCloneIDsChanged();
    void dockStateChanged();
    // A look at statuses, sizes or dock pins came back, whether or not it changed anything:
    // what it made and freed on a worker is still held by that worker's heap.
    void lookLanded();

private:
    StudioTask refreshAllRuntimeStatuses();
    StudioTask refreshSomeRuntimeStatuses(CloneFootprints clones);
    void publishRuntimeStatuses(CloneRuntimeStatusMap statuses, CloneIDSet running, bool runningChanged);
    void setStorageBreakdowns(CloneStorageBreakdownMap breakdowns);
    void setProfileSizes(CloneProfileSizeMap sizes);
    // A clone or two: measured on the worker and put in place here, where copying the maps of
    // thousands of clones for them, or freeing the copies, would stall the window.
    StudioTask refreshSomeProfileSizes(CloneFootprints clones);
    StudioTask refreshAllProfileSizes();
    void updateTelemetryTicker();
    StudioTask runTelemetryTicker(quint64 generation);

    const CloneStudioServices &m_services;
    const QString m_runtimeRoot;
    const CloneStudioViewModel &m_model;
    CloneRuntimeStatusMap m_runtimeStatuses;
    // Those of m_runtimeStatuses that run: counted after every change, usually none or few.
    CloneIDSet m_runningCloneIDs;
    CloneIDSet m_dockPinnedCloneIDs;
    DockPinService::DockState m_dockState = DockPinService::DockState::available;
    CloneProfileSizeMap m_profileSizes;
    CloneStorageBreakdownMap m_storageBreakdowns;
    bool m_isStudioWindowVisible = false;
    bool m_telemetryRefreshRunning = false;
    bool m_statusRefreshScheduled = false;
    // Each starts a new generation; a pause or worker result of an older one is dropped.
    quint64 m_telemetryGeneration = 0;
    quint64 m_statusRefreshesStarted = 0;
    quint64 m_statusRefreshPublished = 0;
    quint64 m_statusesPublished = 0;
};
