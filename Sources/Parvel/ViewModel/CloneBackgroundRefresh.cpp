#include "Parvel/ViewModel/CloneBackgroundRefresh.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {

constexpr std::chrono::milliseconds telemetryInterval{5000};

CloneIDSet runningIn(const CloneRuntimeStatusMap &statuses)
{
    CloneIDSet running;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        if (it->isRunning)
            running.insert(it.key());
    return running;
}

// A look at the clones' sizes, and whether it found them as the model had them when it started.
struct MeasuredSizes {
    CloneStorageBreakdownMap breakdowns;
    CloneProfileSizeMap sizes;
    bool breakdownsChanged = false;
    bool sizesChanged = false;
};

// A refresh's statuses, the clones they say run, and how they differ from those the model had
// when it started.
struct StatusRefresh {
    CloneRuntimeStatusMap statuses;
    CloneIDSet running;
    bool changed = false;
    bool runningChanged = false;
};

} // namespace

StudioTask CloneBackgroundRefresh::refreshRuntimeStatuses(std::optional<CloneIDSet> only)
{
    if (only)
        return refreshSomeRuntimeStatuses(m_model.footprints(only));
    return refreshAllRuntimeStatuses();
}

StudioTask CloneBackgroundRefresh::refreshAllRuntimeStatuses()
{
    const quint64 generation = ++m_statusRefreshesStarted;
    const quint64 publishedBefore = m_statusRefreshPublished;
    const auto engine = m_services.engine;
    // With thousands of clones even building and comparing the statuses stalls the window:
    // that is done on the worker, against the statuses the model has now.
    const auto work = runOnWorker(
        [engine, footprints = m_model.footprints(), root = m_runtimeRoot, before = m_runtimeStatuses] {
            const QList<CloneRuntimeStatus> found = engine->runtimeStatuses(recordsOf(footprints), root);
            StatusRefresh refresh;
            for (qsizetype i = 0; i < footprints.size() && i < found.size(); ++i)
                refresh.statuses.insert(footprints.at(i)->id, found.at(i));
            refresh.running = runningIn(refresh.statuses);
            refresh.changed = refresh.statuses != before;
            refresh.runningChanged = refresh.changed && refresh.running != runningIn(before);
            return refresh;
        },
        m_model.language());
    EngineResult<StatusRefresh> result = co_await work;
    emit lookLanded();
    // A refresh that started later and has published already saw a newer world.
    if (result.succeeded() && generation > m_statusRefreshPublished) {
        StatusRefresh &refresh = *result.value;
        // Compared against what another refresh replaced meanwhile: compared again here.
        if (m_statusRefreshPublished != publishedBefore) {
            refresh.changed = refresh.statuses != m_runtimeStatuses;
            refresh.runningChanged = refresh.running != m_runningCloneIDs;
        }
        m_statusRefreshPublished = generation;
        if (refresh.changed)
            publishRuntimeStatuses(std::move(refresh.statuses), std::move(refresh.running), refresh.runningChanged);
    }
    updateTelemetryTicker();
}

// A clone or two, as a launch or a stop looks at its clone: the others' statuses are neither
// copied nor compared, and those looked at are changed in place where they differ.
StudioTask CloneBackgroundRefresh::refreshSomeRuntimeStatuses(CloneFootprints clones)
{
    const quint64 generation = ++m_statusRefreshesStarted;
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clones, root = m_runtimeRoot] { return engine->runtimeStatuses(recordsOf(clones), root); },
        m_model.language());
    const EngineResult<QList<CloneRuntimeStatus>> result = co_await work;
    emit lookLanded();
    // A refresh that started later and has published already saw a newer world.
    if (result.succeeded() && generation > m_statusRefreshPublished) {
        m_statusRefreshPublished = generation;
        bool changed = false;
        bool runningChanged = false;
        for (qsizetype i = 0; i < clones.size() && i < result.value->size(); ++i) {
            const QUuid &id = clones.at(i)->id;
            const CloneRuntimeStatus &status = result.value->at(i);
            // A stopped clone without a status is left without: it reads as stopped.
            const auto kept = m_runtimeStatuses.constFind(id);
            if (kept == m_runtimeStatuses.constEnd() ? status == CloneRuntimeStatus::stopped() : *kept == status)
                continue;
            m_runtimeStatuses.insert(id, status);
            ++m_statusesPublished;
            changed = true;
            if (status.isRunning != m_runningCloneIDs.contains(id)) {
                runningChanged = true;
                if (status.isRunning)
                    m_runningCloneIDs.insert(id);
                else
                    m_runningCloneIDs.remove(id);
            }
        }
        if (changed)
            emit runtimeStatusesChanged(runningChanged);
    }
    updateTelemetryTicker();
}

// Everything that arrives before the event loop comes round again is answered once.
void CloneBackgroundRefresh::scheduleStatusRefresh()
{
    if (std::exchange(m_statusRefreshScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_statusRefreshScheduled = false;
            refreshRuntimeStatuses();
        },
        Qt::QueuedConnection);
}

void CloneBackgroundRefresh::publishRuntimeStatuses(CloneRuntimeStatusMap statuses, CloneIDSet running, bool runningChanged)
{
    m_statusesPublished += quint64(statuses.size());
    m_runtimeStatuses = std::move(statuses);
    m_runningCloneIDs = std::move(running);
    emit runtimeStatusesChanged(runningChanged);
}

CloneRuntimeStatus CloneBackgroundRefresh::runtimeStatus(const QUuid &cloneID) const
{
    return m_runtimeStatuses.value(cloneID, CloneRuntimeStatus::stopped());
}

// Counted after every change and status: each clone is looked up in the running ones, usually
// few, over the records themselves (footprints would be made again after every change).
int CloneBackgroundRefresh::runningCount() const
{
    if (m_runningCloneIDs.isEmpty())
        return 0;
    const QList<CloneInstance> &clones = m_model.clones();
    return int(std::count_if(clones.cbegin(), clones.cend(), [&](const CloneInstance &c) { return m_runningCloneIDs.contains(c.id); }));
}

StudioTask CloneBackgroundRefresh::refreshProfileSizes(std::optional<CloneIDSet> only)
{
    if (only)
        return refreshSomeProfileSizes(m_model.footprints(only));
    return refreshAllProfileSizes();
}

StudioTask CloneBackgroundRefresh::refreshSomeProfileSizes(CloneFootprints clones)
{
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clones] {
            QList<CloneProcessCoordinator::StorageBreakdown> measured;
            for (const auto &clone : clones)
                measured.append(engine->calculateStorageBreakdown(clone->record()));
            return measured;
        },
        m_model.language());
    const EngineResult<QList<CloneProcessCoordinator::StorageBreakdown>> result = co_await work;
    emit lookLanded();
    if (!result.succeeded())
        co_return;
    const QList<CloneInstance> &listed = m_model.clones();
    bool breakdownsChanged = false;
    bool sizesChanged = false;
    for (qsizetype i = 0; i < clones.size() && i < result.value->size(); ++i) {
        const QUuid &id = clones.at(i)->id;
        const CloneProcessCoordinator::StorageBreakdown &breakdown = result.value->at(i);
        // One deleted meanwhile is not measured back.
        if (std::none_of(listed.cbegin(), listed.cend(), [&](const CloneInstance &c) { return c.id == id; }))
            continue;
        if (const auto kept = m_storageBreakdowns.constFind(id); kept == m_storageBreakdowns.constEnd() || !(*kept == breakdown)) {
            m_storageBreakdowns.insert(id, breakdown);
            breakdownsChanged = true;
        }
        if (const auto kept = m_profileSizes.constFind(id); kept == m_profileSizes.constEnd() || *kept != breakdown.profileDataBytes) {
            m_profileSizes.insert(id, breakdown.profileDataBytes);
            sizesChanged = true;
        }
    }
    if (breakdownsChanged)
        emit storageBreakdownsChanged();
    if (sizesChanged)
        emit profileSizesChanged();
}

StudioTask CloneBackgroundRefresh::refreshAllProfileSizes()
{
    const auto engine = m_services.engine;
    const CloneStorageBreakdownMap breakdownsBefore = m_storageBreakdowns;
    const CloneProfileSizeMap sizesBefore = m_profileSizes;
    // Both maps are made and compared on the worker: for thousands of clones, filling or
    // comparing one is a stall.
    const auto work = runOnWorker(
        [engine, footprints = m_model.footprints(), breakdowns = breakdownsBefore, sizes = sizesBefore] {
            MeasuredSizes measured;
            measured.breakdowns.reserve(footprints.size());
            measured.sizes.reserve(footprints.size());
            for (const auto &clone : footprints) {
                const CloneProcessCoordinator::StorageBreakdown breakdown = engine->calculateStorageBreakdown(clone->record());
                measured.breakdowns.insert(clone->id, breakdown);
                measured.sizes.insert(clone->id, breakdown.profileDataBytes);
            }
            measured.breakdownsChanged = measured.breakdowns != breakdowns;
            measured.sizesChanged = measured.sizes != sizes;
            return measured;
        },
        m_model.language());
    EngineResult<MeasuredSizes> result = co_await work;
    emit lookLanded();
    if (!result.succeeded())
        co_return;
    MeasuredSizes &measured = *result.value;
    // Maps changed meanwhile (a clone deleted, another look published) are compared again here.
    if (!m_storageBreakdowns.isSharedWith(breakdownsBefore)) {
        setStorageBreakdowns(std::move(measured.breakdowns));
    } else if (measured.breakdownsChanged) {
        m_storageBreakdowns = std::move(measured.breakdowns);
        emit storageBreakdownsChanged();
    }
    if (!m_profileSizes.isSharedWith(sizesBefore)) {
        setProfileSizes(std::move(measured.sizes));
    } else if (measured.sizesChanged) {
        m_profileSizes = std::move(measured.sizes);
        emit profileSizesChanged();
    }
}

void CloneBackgroundRefresh::setStorageBreakdowns(CloneStorageBreakdownMap breakdowns)
{
    vantoAssign(m_storageBreakdowns, std::move(breakdowns), this, &CloneBackgroundRefresh::storageBreakdownsChanged);
}

void CloneBackgroundRefresh::setProfileSizes(CloneProfileSizeMap sizes)
{
    vantoAssign(m_profileSizes, std::move(sizes), this, &CloneBackgroundRefresh::profileSizesChanged);
}

CloneProcessCoordinator::StorageBreakdown CloneBackgroundRefresh::storageBreakdown(const QUuid &cloneID) const
{
    return m_storageBreakdowns.value(cloneID);
}

bool CloneBackgroundRefresh::isBundleMissing(const QUuid &cloneID) const
{
    const auto found = m_storageBreakdowns.constFind(cloneID);
    return found != m_storageBreakdowns.constEnd() && !found->shortcutExists;
}

StudioTask CloneBackgroundRefresh::refreshDockPinStates(std::optional<CloneIDSet> only)
{
    const CloneFootprints footprints = m_model.footprints(only);
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, footprints] {
            CloneIDSet pinned;
            const DockPinService::DockState state = engine->dockState();
            if (state == DockPinService::DockState::available)
                for (const auto &clone : footprints)
                    if (engine->isPinned(clone->record()))
                        pinned.insert(clone->id);
            return std::pair(state, pinned);
        },
        m_model.language());
    const EngineResult<std::pair<DockPinService::DockState, CloneIDSet>> result = co_await work;
    emit lookLanded();
    if (result.succeeded()) {
        setDockState(result.value->first);
        CloneIDSet pinned = result.value->second;
        if (only) {
            pinned = m_dockPinnedCloneIDs;
            for (const auto &clone : footprints)
                if (result.value->second.contains(clone->id))
                    pinned.insert(clone->id);
                else
                    pinned.remove(clone->id);
        }
        setDockPinnedCloneIDs(std::move(pinned));
    }
}

void CloneBackgroundRefresh::setDockPinnedCloneIDs(CloneIDSet ids)
{
    vantoAssign(m_dockPinnedCloneIDs, std::move(ids), this, &CloneBackgroundRefresh::dockPinnedCloneIDsChanged);
}

void CloneBackgroundRefresh::setDockState(DockPinService::DockState state)
{
    vantoAssign(m_dockState, state, this, &CloneBackgroundRefresh::dockStateChanged);
}

void CloneBackgroundRefresh::updateTelemetryTicker()
{
    if (!m_isStudioWindowVisible || m_model.runningCount() == 0) {
        ++m_telemetryGeneration; // the running loop, if any, ends at its next turn
        m_telemetryRefreshRunning = false;
        return;
    }
    if (m_telemetryRefreshRunning)
        return;
    m_telemetryRefreshRunning = true;
    runTelemetryTicker(++m_telemetryGeneration);
}

StudioTask CloneBackgroundRefresh::runTelemetryTicker(quint64 generation)
{
    for (;;) {
        const QFuture<void> pause = m_services.sleeper->sleep(telemetryInterval);
        co_await pause;
        if (generation != m_telemetryGeneration)
            co_return; // cancelled meanwhile, or replaced by a newer loop
        if (!m_isStudioWindowVisible || m_model.runningCount() == 0)
            break;
        refreshRuntimeStatuses();
    }
    m_telemetryRefreshRunning = false;
}

StudioTask CloneBackgroundRefresh::setStudioWindowVisible(bool visible)
{
    m_isStudioWindowVisible = visible;
    if (!visible) {
        updateTelemetryTicker();
        co_return;
    }
    StudioTask refresh = refreshRuntimeStatuses();
    updateTelemetryTicker();
    co_await refresh;
}

void CloneBackgroundRefresh::forget(const QUuid &cloneID)
{
    // In place: copying the maps of thousands of clones to take one out, or looking at every
    // other clone again, would stall the window.
    if (m_storageBreakdowns.remove(cloneID))
        emit storageBreakdownsChanged();
    if (m_profileSizes.remove(cloneID))
        emit profileSizesChanged();
    if (m_runtimeStatuses.remove(cloneID)) {
        emit runtimeStatusesChanged(m_runningCloneIDs.remove(cloneID));
        updateTelemetryTicker();
    }
}
