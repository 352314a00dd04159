#pragma once

#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/CloneWorkspaceGroup.h"
#include "ParvelCore/Model/ParvelSettings.h"
#include "ParvelCore/Model/ParvelStore.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CloneActionReports;
class CloneStudioViewModel;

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
// Changes the list on show in place, not a copy (a copy of a long list is megabytes), and
// announces it when the change says it changed something.
using ShownClonesEdit = std::function<void(const std::function<bool(QList<CloneInstance> &)> &)>;

// The changes of clones.json, groups.json and settings.json on their way to disk: each shown
// by the model at once and saved on a worker, one save per file at a time, applied to the file
// as it is on disk then, under its lock. Owns the changes waiting and under way, what waits for
// them to land, how many saves landed, and the timer that lets go of what a burst of changes
// kept. Shows each change through the model's groups, settings and list edit, publishes what
// another writer stored meanwhile through the model, and says a save that failed in a toast.
// The model owns it.
class CloneSaveQueue : public QObject {
    Q_OBJECT

public:
    // How the model publishes the list and the settings: a change in place, and the contents
    // another writer stored.
    struct Publishing {
        ShownClonesEdit editShownClones;
        std::function<void(const QList<CloneInstance> &)> storedClones;
        std::function<void(const ParvelSettings &)> storedSettings;
    };

    // `model`: the published groups, settings and language, read and set through its public
    // interface. The saves run through `workerStore`; `engineStore` is the engine's, whose
    // kept lists go back with the workers'.
    CloneSaveQueue(CloneStudioViewModel &model, CloneActionReports &reports, std::shared_ptr<ParvelStore> workerStore,
                   std::shared_ptr<ParvelStore> engineStore, Publishing publishing);

    // Shows the change (its own insert, delete or edited fields, found by id) at once and saves
    // it on a worker; when the file held another program's changes, what was saved is published
    // with them. Changes made while a save runs go together into the next one. A change that
    // cannot be saved is said in an error toast, kept, and saved again with the next change, at
    // the next reload or when the studio exits. `landed` runs once the save holding the change
    // is on disk (never for one that is not): what a run keeps claimed until then, it releases there.
    void changeClones(StoreChange<QList<CloneInstance>> change, std::function<void()> landed = {});
    void changeGroups(StoreChange<QList<CloneWorkspaceGroup>> change);
    // Shows the change at once and saves it like the clones' changes; one that cannot be saved
    // is said in an error toast, kept, and saved again later.
    void changeSettings(StoreChange<ParvelSettings> change);

    // Whether changes to any of the files wait to be saved or are being saved.
    bool hasPendingSaves() const;
    // The same for clones.json alone.
    bool hasPendingCloneSaves() const;
    // Waits for the save under way and saves what still waits, on this thread: what the
    // studio does before it exits, so that no change is lost. A save that fails is logged.
    void finishPendingSaves();
    // Ends when the saves under way now have ended.
    StudioTask savesUnderWayEnded();
    // Counts the saves that landed on disk: a reload that read the files before one reads again.
    quint64 savesLanded() const { return m_savesLanded; }
    // Saves again what an earlier save could not (at a reload).
    void resumeFailedSaves();
    // What was read, with the changes still to be saved applied to it.
    void applyPending(QList<CloneInstance> &read) const { applyPending(read, m_cloneSaves); }
    void applyPending(QList<CloneWorkspaceGroup> &read) const { applyPending(read, m_groupSaves); }
    void applyPending(ParvelSettings &read) const { applyPending(read, m_settingsSaves); }

    // What a burst of changes kept to make the next one cheap (the lists the stores keep
    // decoded of what they wrote, the free memory of every thread's heap) goes back to the
    // system, on a worker; done by itself a second after the last change or save.
    QFuture<void> releaseIdleMemory();
    // Restarts the second after which that happens.
    void scheduleIdleMemoryRelease();

private:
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
        PendingSaves(StoreUpdate<T> update, std::function<void(const T &)> publish,
                     QString (CloneSaveQueue::*failureText)(const QString &) const)
            : update(std::move(update))
            , publish(std::move(publish))
            , failureText(failureText)
        {
        }
        StoreUpdate<T> update;
        // How the model publishes another value of the file.
        std::function<void(const T &)> publish;
        // What the error toast says when a save fails, with the store's message.
        QString (CloneSaveQueue::*failureText)(const QString &) const;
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
    template <class T>
    static void applyPending(T &read, const PendingSaves<T> &saves);
    void releaseIdleMemoryOnceSaved();
    QString saveFailureText(const QString &message) const;
    QString settingsFailureText(const QString &message) const;

    CloneStudioViewModel &m_model;
    CloneActionReports &m_reports;
    const std::shared_ptr<ParvelStore> m_workerStore;
    const std::shared_ptr<ParvelStore> m_engineStore;
    const ShownClonesEdit m_editShownClones;
    PendingSaves<QList<CloneInstance>> m_cloneSaves;
    PendingSaves<QList<CloneWorkspaceGroup>> m_groupSaves;
    PendingSaves<ParvelSettings> m_settingsSaves;
    // Restarted by each change and save: once it runs out, what the work kept for more of the
    // same goes back to the system.
    QTimer m_idleMemoryRelease;
    quint64 m_savesLanded = 0;
};
