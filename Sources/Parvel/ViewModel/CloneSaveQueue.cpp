#include "Parvel/ViewModel/CloneSaveQueue.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Platform/Files/HeapTuning.h"
#include "Platform/Processes/BackgroundThreads.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A disk that was full or a lock that could not be taken may be free again by then.
constexpr std::chrono::seconds saveRetryDelay{10};
// Changes come in bursts a user makes (stars, renames one after another): what keeps the next
// save cheap stays for as long as they last, and goes a second after.
constexpr std::chrono::seconds idleMemoryDelay{1};

// Runs what waited for a save to land, once each.
void runLanded(QList<std::function<void()>> &landed)
{
    for (const std::function<void()> &then : std::exchange(landed, {}))
        if (then)
            then();
}

} // namespace

CloneSaveQueue::CloneSaveQueue(CloneStudioViewModel &model, CloneActionReports &reports,
                               std::shared_ptr<ParvelStore> workerStore, std::shared_ptr<ParvelStore> engineStore,
                               Publishing publishing)
    : m_model(model)
    , m_reports(reports)
    , m_workerStore(std::move(workerStore))
    , m_engineStore(std::move(engineStore))
    , m_editShownClones(std::move(publishing.editShownClones))
    , m_cloneSaves{&ParvelStore::updateClones, std::move(publishing.storedClones), &CloneSaveQueue::saveFailureText}
    , m_groupSaves{[](ParvelStore &store, const StoreChange<QList<CloneWorkspaceGroup>> &change, VantoLanguage, bool *ownVersion) {
                       return store.updateGroups(change, ownVersion);
                   },
                   [&model](const QList<CloneWorkspaceGroup> &groups) { model.setGroups(groups); },
                   &CloneSaveQueue::saveFailureText}
    , m_settingsSaves{[](ParvelStore &store, const StoreChange<ParvelSettings> &change, VantoLanguage, bool *) {
                          return store.updateSettings(change);
                      },
                      std::move(publishing.storedSettings), &CloneSaveQueue::settingsFailureText}
{
    m_idleMemoryRelease.setSingleShot(true);
    connect(&m_idleMemoryRelease, &QTimer::timeout, this, &CloneSaveQueue::releaseIdleMemoryOnceSaved);
}

// Shown at once; the file is read, changed and written on a worker.
void CloneSaveQueue::changeClones(StoreChange<QList<CloneInstance>> change, std::function<void()> landed)
{
    // In place: the list is copied only when someone still holds it.
    m_editShownClones([&change](QList<CloneInstance> &clones) {
        change(clones);
        return true;
    });
    queueSave(m_cloneSaves, std::move(change), std::move(landed));
}

void CloneSaveQueue::changeGroups(StoreChange<QList<CloneWorkspaceGroup>> change)
{
    QList<CloneWorkspaceGroup> groups = m_model.groups();
    change(groups);
    m_model.setGroups(groups);
    queueSave(m_groupSaves, std::move(change));
}

void CloneSaveQueue::changeSettings(StoreChange<ParvelSettings> change)
{
    ParvelSettings settings = m_model.settings();
    change(settings);
    m_model.setSettings(settings);
    queueSave(m_settingsSaves, std::move(change));
}

bool CloneSaveQueue::hasPendingSaves() const
{
    const auto pending = [](const auto &saves) { return !saves.waiting.isEmpty() || !saves.running.isEmpty(); };
    return pending(m_cloneSaves) || pending(m_groupSaves) || pending(m_settingsSaves);
}

bool CloneSaveQueue::hasPendingCloneSaves() const
{
    return !m_cloneSaves.waiting.isEmpty() || !m_cloneSaves.running.isEmpty();
}

void CloneSaveQueue::finishPendingSaves()
{
    finishPendingSaves(m_cloneSaves);
    finishPendingSaves(m_groupSaves);
    finishPendingSaves(m_settingsSaves);
}

template <class T>
void CloneSaveQueue::queueSave(PendingSaves<T> &saves, StoreChange<T> change, std::function<void()> landed)
{
    saves.waiting.append(std::move(change));
    if (landed)
        saves.waitingLanded.append(std::move(landed));
    if (saves.running.isEmpty())
        startSave(saves);
}

template <class T>
void CloneSaveQueue::startSave(PendingSaves<T> &saves)
{
    saves.running = std::exchange(saves.waiting, {});
    saves.runningLanded = std::exchange(saves.waitingLanded, {});
    const quint64 generation = ++saves.generation;
    // What is shown stays with this thread: shared with the worker, the next change on show
    // would copy the whole list. The file as this store left it, with these changes, is what
    // is shown already.
    saves.save = QtConcurrent::run(&studioWorkers(), [store = m_workerStore, update = saves.update, change = applyingEach(saves.running), language = m_model.language()]() -> SaveOutcome<T> {
        Platform::yieldToInteractiveThreads();
        try {
            bool ownVersion = false;
            T stored = update(*store, change, language, &ownVersion);
            if (ownVersion)
                return {};
            // To be shown: copied here, not when the model next changes it on its thread, from
            // the list the store keeps of what it wrote.
            if constexpr (requires { stored.detach(); })
                stored.detach();
            return {std::move(stored), std::nullopt};
        } catch (const ParvelStoreError &error) {
            return {std::nullopt, error.message()};
        }
    });
    auto *watcher = new QFutureWatcher<SaveOutcome<T>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, &saves, generation] {
        watcher->deleteLater();
        // Taken, not copied: what is shown is not to share its records with the future.
        if (generation == saves.generation && !saves.running.isEmpty())
            finishSave(saves, watcher->future().takeResult());
    });
    watcher->setFuture(saves.save);
}

template <class T>
void CloneSaveQueue::finishSave(PendingSaves<T> &saves, SaveOutcome<T> outcome)
{
    saves.save = {};
    if (outcome.error) {
        // Kept, before what was changed since, for the next save, or the retry.
        const qsizetype failed = saves.running.size();
        saves.waiting = std::exchange(saves.running, {}) + saves.waiting;
        saves.waitingLanded = std::exchange(saves.runningLanded, {}) + saves.waitingLanded;
        if (failed > std::exchange(saves.toldFailures, failed))
            m_reports.showToast((this->*saves.failureText)(*outcome.error), true);
        QTimer::singleShot(saveRetryDelay, this, [this, &saves] {
            if (saves.running.isEmpty() && !saves.waiting.isEmpty())
                startSave(saves);
        });
        return;
    }
    saves.toldFailures = 0;
    saves.running.clear();
    ++m_savesLanded;
    scheduleIdleMemoryRelease();
    runLanded(saves.runningLanded);
    if (outcome.stored) {
        applyPending(*outcome.stored, saves);
        saves.publish(*outcome.stored);
    }
    if (!saves.waiting.isEmpty())
        startSave(saves);
}

template <class T>
void CloneSaveQueue::finishPendingSaves(PendingSaves<T> &saves)
{
    if (!saves.running.isEmpty()) {
        saves.save.waitForFinished();
        const SaveOutcome<T> outcome = saves.save.result();
        ++saves.generation; // its watcher no longer applies it
        saves.save = {};
        if (outcome.error) {
            saves.waiting = std::exchange(saves.running, {}) + saves.waiting;
            saves.waitingLanded = std::exchange(saves.runningLanded, {}) + saves.waitingLanded;
        }
        saves.running.clear();
        runLanded(saves.runningLanded);
    }
    if (saves.waiting.isEmpty())
        return;
    try {
        saves.update(*m_workerStore, applyingEach(std::exchange(saves.waiting, {})), m_model.language(), nullptr);
        ++m_savesLanded;
        runLanded(saves.waitingLanded);
    } catch (const ParvelStoreError &error) {
        m_model.logger().error(u"Changes could not be saved: "_s + error.message(), u"store"_s);
    }
}

StudioTask CloneSaveQueue::savesUnderWayEnded()
{
    if (!m_cloneSaves.running.isEmpty()) {
        const QFuture<void> save(m_cloneSaves.save);
        co_await save;
    }
    if (!m_groupSaves.running.isEmpty()) {
        const QFuture<void> save(m_groupSaves.save);
        co_await save;
    }
    if (!m_settingsSaves.running.isEmpty()) {
        const QFuture<void> save(m_settingsSaves.save);
        co_await save;
    }
}

void CloneSaveQueue::resumeFailedSaves()
{
    if (m_cloneSaves.running.isEmpty() && !m_cloneSaves.waiting.isEmpty())
        startSave(m_cloneSaves);
    if (m_groupSaves.running.isEmpty() && !m_groupSaves.waiting.isEmpty())
        startSave(m_groupSaves);
    if (m_settingsSaves.running.isEmpty() && !m_settingsSaves.waiting.isEmpty())
        startSave(m_settingsSaves);
}

template <class T>
void CloneSaveQueue::applyPending(T &read, const PendingSaves<T> &saves)
{
    applyingEach(saves.running)(read);
    applyingEach(saves.waiting)(read);
}

void CloneSaveQueue::scheduleIdleMemoryRelease()
{
    m_idleMemoryRelease.start(idleMemoryDelay);
}

void CloneSaveQueue::releaseIdleMemoryOnceSaved()
{
    if (hasPendingSaves())
        scheduleIdleMemoryRelease();
    else
        releaseIdleMemory();
}

QFuture<void> CloneSaveQueue::releaseIdleMemory()
{
    // Freed on the worker, before the heaps are trimmed.
    return QtConcurrent::run(&studioWorkers(), [stores = QList{m_workerStore, m_engineStore},
                                                looks = m_model.letGoOfListLooksNotShown()]() mutable {
        Platform::yieldToInteractiveThreads();
        looks.reset();
        for (const std::shared_ptr<ParvelStore> &store : stores)
            store->releaseKeptLists();
        Platform::giveFreeHeapBack();
    });
}

QString CloneSaveQueue::saveFailureText(const QString &message) const
{
    return m_reports.text(u"Changes could not be saved: "_s + message + u" — they are kept and saved with the next change."_s,
                          u"Değişiklikler kaydedilemedi: "_s + message + u" — saklanıyor ve bir sonraki değişiklikle kaydedilecek."_s);
}

QString CloneSaveQueue::settingsFailureText(const QString &message) const
{
    return m_reports.text(u"Settings could not be saved: "_s + message, u"Ayarlar kaydedilemedi: "_s + message);
}
