/*
 * Deletes a clone: sizes it up, stops it if its profile goes too, removes its record and files on
 * a worker, then brings the model's own lists in line. executeDeleteClone runs as a two-step
 * action report and calls measureStorage only when the caller hands over no breakdown. The worker
 * lambdas hold their own copies of the clone, engine and store instead of reaching into the model.
 * Pins, groups and selection are touched only after the removal has succeeded; a failure closes
 * the report before any of them.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "Parvel/ViewModel/StudioText.h"

using namespace Qt::StringLiterals;
using StudioText::fileSize;
using StudioText::number;

// The clone is taken by value because the coroutine is suspended at co_await, and a reference to
// the caller's object could be gone by then. An error is not passed on: the caller only sees
// whether there is a value.
StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> CloneStudioViewModel::measureStorage(CloneInstance clone)
{
    const auto engine = m_services.engine;
    const auto measure = runOnWorker([engine, clone] { return engine->calculateStorageBreakdown(clone); }, m_language);
    const EngineResult<CloneProcessCoordinator::StorageBreakdown> measured = co_await measure;
    co_return measured.value;
}

StudioTask CloneStudioViewModel::executeDeleteClone(CloneInstance clone, bool deleteProfileData,
                                                    std::optional<CloneProcessCoordinator::StorageBreakdown> precomputedBreakdown)
{
    const auto engine = m_services.engine;
    if (!precomputedBreakdown) {
        const StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> measure = measureStorage(clone);
        const std::optional<CloneProcessCoordinator::StorageBreakdown> measured = co_await measure;
        // The sizes feed nothing but the texts of this method, so a measurement that gave nothing
        // does not hold up the deletion.
        precomputedBreakdown = measured.value_or(CloneProcessCoordinator::StorageBreakdown{});
    }
    const CloneProcessCoordinator::StorageBreakdown sizes = *precomputedBreakdown;
    const QString shortcut = fileSize(sizes.shortcutBundleBytes, m_language);
    const QString profile = fileSize(sizes.profileDataBytes, m_language);
    // Thumbnails count towards the total but have no figure of their own in the texts. With a
    // shortcut of 2 MB, thumbnails of 1 MB and a profile of 500 MB, this is 503 MB when the
    // profile goes and 3 MB when it stays.
    const QString freed =
        fileSize(sizes.shortcutBundleBytes + sizes.thumbnailBytes + (deleteProfileData ? sizes.profileDataBytes : 0), m_language);
    const QString files = number(sizes.profileFileCount);
    const QString name = clone.name;

    const QUuid report = beginActionReport(text(u"Delete "_s + name, name + u" Sil"_s),
                                           text(u"Stopping process and removing clone artifacts ("_s + freed + u")…"_s,
                                                u"Süreç durduruluyor ve klon dosyaları siliniyor ("_s + freed + u")…"_s));
    // Taken before the clone is stopped, so the start handed to completeStep includes the wait for
    // the process.
    const SteadyTime removalStart = m_services.clock->steadyNow();
    const QUuid removal = addRunningStep(report, text(u"1/2 Removing standalone shortcut app ("_s + shortcut + u")…"_s,
                                                      u"1/2 Bağımsız kısayol paketi siliniyor ("_s + shortcut + u")…"_s));
    // The data of a clone that still runs would be erased under it: it has to stop first.
    auto stopped = std::make_shared<bool>(true);
    // stopAndWait answers through the shared flag. It starts out true, so a deletion that keeps
    // the profile skips the stop and still passes the check below.
    if (deleteProfileData) {
        const StudioTask stop = stopAndWait(clone, false, stopped);
        co_await stop;
    }
    EngineResult<std::monostate> result;
    // A clone that still runs gets its error set by hand and no worker is started, so nothing is
    // claimed or removed. It then meets the worker's failures at the one succeeded() check.
    if (!*stopped) {
        result.error = stillRunningText(name);
    } else {
        // As the command line deletes: what goes is claimed, the record's removal is on disk,
        // then the files go. A studio killed in between has the next run finish the removal.
        const auto work = runOnWorker(
            [engine, clone, deleteProfileData, root = m_settings.defaultProfilesDirectoryPath, store = m_engineStore,
             language = m_language] {
                engine->claimArtifacts(clone, deleteProfileData, root);
                // Tells the catch block on which side of the record's removal a throw came. Before
                // it, the record is still in the store and prepending it would list the clone
                // twice; after it, the record has to go back, and it goes to the front rather than
                // to its old position.
                bool recordGone = false;
                try {
                    engine->removeFromDock(clone);
                    store->updateClones([id = clone.id](QList<CloneInstance> &clones) {
                        clones.removeIf([&](const CloneInstance &c) { return c.id == id; });
                    }, language);
                    recordGone = true;
                    engine->removeCloneArtifacts(clone, deleteProfileData, root);
                } catch (...) {
                    // The record stays, or goes back with what stays on disk: nothing is left
                    // unlisted, and no claim is left to remove its files once it goes another way.
                    if (recordGone)
                        store->updateClones([clone](QList<CloneInstance> &clones) { clones.prepend(clone); }, language);
                    engine->releaseArtifacts(clone, deleteProfileData);
                    // Thrown on after the cleanup, so that the failure is not taken for a finished
                    // deletion.
                    throw;
                }
            },
            m_language);
        result = co_await work;
    }
    if (!result.succeeded()) {
        finishWithFailure(report, removal, result.error, removalStart);
        co_return;
    }

    CloneIDSet pinned = dockPinnedCloneIDs();
    pinned.remove(clone.id);
    setDockPinnedCloneIDs(pinned);
    completeStep(report, removal, CloneStepOutcome::success, shortcut, removalStart);
    const SteadyTime dataStart = m_services.clock->steadyNow();
    // Nothing is erased in this step: removeCloneArtifacts was given deleteProfileData and has
    // already run. The step only tells what became of the profile and completes at once.
    const QUuid data = addRunningStep(
        report, deleteProfileData ? text(u"2/2 Erased isolated profile data ("_s + profile + u" · files: "_s + files + u")"_s,
                                         u"2/2 İzole profil verisi silindi ("_s + profile + u" · dosya: "_s + files + u")"_s)
                                  : text(u"2/2 Preserved isolated profile data ("_s + profile + u")"_s,
                                         u"2/2 İzole profil verisi korundu ("_s + profile + u")"_s));
    completeStep(report, data, CloneStepOutcome::success,
                 deleteProfileData ? freedText(profile) : text(u"Kept"_s, u"Korundu"_s), dataStart);

    // The worker took the record out of the store; this takes it out of the model's list. An id
    // that is no longer there leaves the list as it is.
    changeClones([id = clone.id](QList<CloneInstance> &clones) {
        clones.removeIf([&](const CloneInstance &c) { return c.id == id; });
    });
    // The result is not looked at: the clone is already gone, and a failed tidying of leftover
    // bundles does not turn the deletion into a failure.
    const auto unused = runOnWorker(
        [engine, root = m_store.rootDirectory()] { engine->removeUnusedDesktopEntryBundles(root); }, m_language);
    co_await unused;
    forgetLooks(clone.id);
    changeGroups([id = clone.id](QList<CloneWorkspaceGroup> &groups) {
        for (CloneWorkspaceGroup &group : groups)
            group.cloneIDs.removeAll(id);
    });
    // Has to follow changeClones, or the first clone could be the deleted one. An empty list
    // leaves a null id, which means no selection.
    if (m_selectedCloneID == clone.id)
        setSelectedCloneID(m_clones.isEmpty() ? QUuid() : m_clones.constFirst().id);
    syncGlobalHotkeys();

    const QString summary =
        deleteProfileData
            ? text(u"✓ Deleted \""_s + name + u"\" · Freed "_s + freed + u" (Shortcut "_s + shortcut + u" + Profile "_s +
                       profile + u", files: "_s + files + u")"_s,
                   u"✓ \""_s + name + u"\" silindi · "_s + freed + u" alan temizlendi (Kısayol "_s + shortcut +
                       u" + Profil "_s + profile + u", dosya: "_s + files + u")"_s)
            : text(u"✓ Removed shortcut \""_s + name + u"\" ("_s + shortcut + u") · Profile data kept ("_s + profile + u")"_s,
                   u"✓ \""_s + name + u"\" kısayolu silindi ("_s + shortcut + u") · Profil verisi korundu ("_s + profile +
                       u")"_s);
    finishActionReport(report, CloneStepOutcome::success, summary);
    showToast(summary, false);
}
