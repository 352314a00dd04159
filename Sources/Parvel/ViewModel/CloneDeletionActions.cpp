#include "Parvel/ViewModel/CloneDeletionActions.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using StudioText::fileSize;
using StudioText::number;

StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> CloneDeletionActions::measureStorage(CloneInstance clone)
{
    const auto engine = m_services.engine;
    const auto measure = runOnWorker([engine, clone] { return engine->calculateStorageBreakdown(clone); }, m_model.language());
    const EngineResult<CloneProcessCoordinator::StorageBreakdown> measured = co_await measure;
    co_return measured.value;
}

StudioTask CloneDeletionActions::executeDeleteClone(CloneInstance clone, bool deleteProfileData,
                                                    std::optional<CloneProcessCoordinator::StorageBreakdown> precomputedBreakdown)
{
    const auto engine = m_services.engine;
    if (!precomputedBreakdown) {
        const StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> measure = measureStorage(clone);
        const std::optional<CloneProcessCoordinator::StorageBreakdown> measured = co_await measure;
        precomputedBreakdown = measured.value_or(CloneProcessCoordinator::StorageBreakdown{});
    }
    const CloneProcessCoordinator::StorageBreakdown sizes = *precomputedBreakdown;
    const QString shortcut = fileSize(sizes.shortcutBundleBytes, m_model.language());
    const QString profile = fileSize(sizes.profileDataBytes, m_model.language());
    const QString freed =
        fileSize(sizes.shortcutBundleBytes + sizes.thumbnailBytes + (deleteProfileData ? sizes.profileDataBytes : 0), m_model.language());
    const QString files = number(sizes.profileFileCount);
    const QString name = clone.name;

    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Delete "_s + name, name + u" Sil"_s),
                                                     m_reports.text(u"Stopping process and removing clone artifacts ("_s + freed + u")…"_s,
                                                                    u"Süreç durduruluyor ve klon dosyaları siliniyor ("_s + freed + u")…"_s));
    const SteadyTime removalStart = m_services.clock->steadyNow();
    const QUuid removal = m_reports.addRunningStep(report, m_reports.text(u"1/2 Removing standalone shortcut app ("_s + shortcut + u")…"_s,
                                                                          u"1/2 Bağımsız kısayol paketi siliniyor ("_s + shortcut + u")…"_s));
    // The data of a clone that still runs would be erased under it: it has to stop first.
    auto stopped = std::make_shared<bool>(true);
    if (deleteProfileData) {
        const StudioTask stop = m_launch.stopAndWait(clone, false, stopped);
        co_await stop;
    }
    EngineResult<std::monostate> result;
    if (!*stopped) {
        result.error = m_launch.stillRunningText(name);
    } else {
        // As the command line deletes: what goes is claimed, the record's removal is on disk,
        // then the files go. A studio killed in between has the next run finish the removal.
        const auto work = runOnWorker(
            [engine, clone, deleteProfileData, root = m_model.settings().defaultProfilesDirectoryPath, store = m_engineStore,
             language = m_model.language()] {
                engine->claimArtifacts(clone, deleteProfileData, root);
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
                    throw;
                }
            },
            m_model.language());
        result = co_await work;
    }
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, removal, result.error, removalStart);
        co_return;
    }

    CloneIDSet pinned = m_model.dockPinnedCloneIDs();
    pinned.remove(clone.id);
    m_looks.setDockPinnedCloneIDs(pinned);
    m_reports.completeStep(report, removal, CloneStepOutcome::success, shortcut, removalStart);
    const SteadyTime dataStart = m_services.clock->steadyNow();
    const QUuid data = m_reports.addRunningStep(
        report, deleteProfileData ? m_reports.text(u"2/2 Erased isolated profile data ("_s + profile + u" · files: "_s + files + u")"_s,
                                                   u"2/2 İzole profil verisi silindi ("_s + profile + u" · dosya: "_s + files + u")"_s)
                                  : m_reports.text(u"2/2 Preserved isolated profile data ("_s + profile + u")"_s,
                                                   u"2/2 İzole profil verisi korundu ("_s + profile + u")"_s));
    m_reports.completeStep(report, data, CloneStepOutcome::success,
                           deleteProfileData ? m_reports.freedText(profile) : m_reports.text(u"Kept"_s, u"Korundu"_s), dataStart);
    // The report, the list and what is kept of the clone change on turns of their own: at
    // 10,000 clones, all of it in one turn held the window for longer than a frame.
    const QFuture<void> reported = vantoNextTurn();
    co_await reported;

    // The next selection is made in the same turn as the record goes: chosen later, the
    // inspector would close and open again a moment after, moving the list under the pointer.
    if (m_model.selectedCloneID() == clone.id) {
        const QList<CloneInstance> &clones = m_model.clones();
        const auto next = std::find_if(clones.cbegin(), clones.cend(), [&](const CloneInstance &c) { return c.id != clone.id; });
        m_model.setSelectedCloneID(next == clones.cend() ? QUuid() : next->id);
    }
    m_saves.changeClones([id = clone.id](QList<CloneInstance> &clones) {
        clones.removeIf([&](const CloneInstance &c) { return c.id == id; });
    });
    // Not waited for: it reads every record, and the deletion (with the sheet that shows it,
    // which holds the window's input) ends with its report.
    runOnWorker([engine, root = m_model.store().rootDirectory()] { engine->removeUnusedDesktopEntryBundles(root); },
                m_model.language());
    const QFuture<void> listed = vantoNextTurn();
    co_await listed;
    m_looks.forget(clone.id);
    m_model.iconCache().forgetPreviewIcons(clone.id);
    m_saves.changeGroups([id = clone.id](QList<CloneWorkspaceGroup> &groups) {
        for (CloneWorkspaceGroup &group : groups)
            group.cloneIDs.removeAll(id);
    });
    m_desktop.syncGlobalHotkeys();

    const QString summary =
        deleteProfileData
            ? m_reports.text(u"✓ Deleted \""_s + name + u"\" · Freed "_s + freed + u" (Shortcut "_s + shortcut + u" + Profile "_s +
                                 profile + u", files: "_s + files + u")"_s,
                             u"✓ \""_s + name + u"\" silindi · "_s + freed + u" alan temizlendi (Kısayol "_s + shortcut +
                                 u" + Profil "_s + profile + u", dosya: "_s + files + u")"_s)
            : m_reports.text(u"✓ Removed shortcut \""_s + name + u"\" ("_s + shortcut + u") · Profile data kept ("_s + profile + u")"_s,
                             u"✓ \""_s + name + u"\" kısayolu silindi ("_s + shortcut + u") · Profil verisi korundu ("_s + profile +
                                 u")"_s);
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}
