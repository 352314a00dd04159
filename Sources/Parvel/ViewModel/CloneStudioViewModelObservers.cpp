#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/HeapTuning.h"
#include "Platform/Messaging/DistributedNotifications.h"

using namespace Qt::StringLiterals;

void CloneStudioViewModel::startObservingRuntimeEvents()
{
    if (std::exchange(m_isObserving, true))
        return;
    // What a notification carries is not trusted: any sender only makes the model look again.
    Platform::DistributedNotificationCenter &center = Platform::DistributedNotificationCenter::instance();
    center.observe(QLatin1String(ParvelPaths::distributedRuntimeChangedNotification), this,
                   [this](const QString &) { m_backgroundRefresh.scheduleStatusRefresh(); });
    center.observe(QLatin1String(ParvelPaths::distributedDataChangedNotification), this,
                   [this](const QString &) { scheduleReload(); });
    Platform::ApplicationEvents *events = m_services.applicationEvents.get();
    connect(events, &Platform::ApplicationEvents::applicationLaunched, &m_backgroundRefresh,
            &CloneBackgroundRefresh::scheduleStatusRefresh);
    connect(events, &Platform::ApplicationEvents::applicationTerminated, &m_backgroundRefresh,
            &CloneBackgroundRefresh::scheduleStatusRefresh);
    events->start();
}

// Everything that arrives before the event loop comes round again is answered once.
void CloneStudioViewModel::scheduleReload()
{
    if (std::exchange(m_reloadScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reloadScheduled = false;
            reloadFromDisk();
        },
        Qt::QueuedConnection);
}

StudioTask CloneStudioViewModel::refreshAllOnStartup()
{
    m_desktopActions.syncGlobalHotkeys();
    refreshRuntimeStatuses();
    m_backgroundRefresh.refreshDockPinStates();
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    const StudioTask scan = scanInstalledApps(false);
    co_await scan;
    // The store's read, the first list and the scan are over: what they freed, here and on
    // the workers, goes back to the system instead of staying resident for the studio's life.
    Platform::giveFreeHeapBack();
    const StudioTask launches = m_launchActions.launchStartupClonesIfNeeded();
    co_await launches;
}

StudioTask CloneStudioViewModel::reloadFromDisk()
{
    // Read on a worker through the workers' store, which keeps the version read: the files may
    // be large, and the model may be gone before they are read. What was read before one of the
    // model's own saves is older than what that save published, so it is read again.
    // The records another writer left as they were are taken from the list shown, and the
    // list read is compared with it there too.
    EngineResult<StoreContents> loaded;
    quint64 savesBefore = 0;
    std::optional<quint64> shownChanges;
    do {
        // What a save under way writes is read with the rest.
        const StudioTask saves = m_saveQueue.savesUnderWayEnded();
        co_await saves;
        savesBefore = m_saveQueue.savesLanded();
        // The worker lets go of the list shown as soon as it has read: a change made meanwhile
        // copies it once, never again after.
        auto shown = std::make_shared<QList<CloneInstance>>(clonesAsStored());
        shownChanges = shown->isEmpty() ? std::nullopt : std::optional(m_clonesChanges);
        auto work = runOnWorker([store = m_workerStore, shown] { return loadStoreContents(*store, std::exchange(*shown, {})); },
                                m_language);
        co_await work;
        // Taken, not copied: the lists shown are not to share their records with the future.
        loaded = work.takeResult();
        if (!loaded.succeeded())
            co_return;
    } while (savesBefore != m_saveQueue.savesLanded());
    publishStoreContents(std::move(*loaded.value), shownChanges);
    m_desktopActions.syncGlobalHotkeys();
    refreshRuntimeStatuses();
    m_backgroundRefresh.refreshDockPinStates();
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
}
