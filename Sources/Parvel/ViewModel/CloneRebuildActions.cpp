/*
 * Builds clones' shortcuts again and moves their profile folders, keeping the stored records in
 * step with what the engine wrote. Work on a clone's files takes that clone's turn first, then
 * starts from the locations the record on show has by then, runs the engine on a worker and takes
 * over only the locations from its result. Turns are kept per clone, so two clones can be worked
 * on at once while two jobs on one clone follow each other. Failures end in the action report and
 * leave the record's locations as they were.
 */
#include "Parvel/ViewModel/CloneRebuildActions.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;
using StudioText::number;

namespace {

// The fields the engine decides when it builds or moves a clone's files.
void copyLocations(CloneInstance &to, const CloneInstance &from)
{
    // Only these four fields are taken over. The name, the settings and the rest stay as they are
    // in `to`, so an edit made while the engine was at work is not overwritten by the older copy
    // the engine was given.
    to.shortcutBundlePath = from.shortcutBundlePath;
    to.shortcutBundleIdentifier = from.shortcutBundleIdentifier;
    to.profileDirectoryPath = from.profileDirectoryPath;
    to.previewIconPath = from.previewIconPath;
}

// Every record of `clones` that one of `updated` has the id of takes over its locations.
// Whether one changed.
bool mergeLocations(QList<CloneInstance> &clones, const QList<CloneInstance> &updated)
{
    bool changed = false;
    for (qsizetype i = 0; i < clones.size(); ++i) {
        for (const CloneInstance &fresh : updated) {
            // Through a constant until a record changes: the list is copied only then, if shared.
            if (std::as_const(clones).at(i).id != fresh.id)
                continue;
            CloneInstance merged = clones.at(i);
            copyLocations(merged, fresh);
            // Whole records are compared after the copy, so a record whose locations already match
            // is not assigned. A list where nothing differs stays shared and the answer is false.
            if (merged != clones.at(i)) {
                clones[i] = std::move(merged);
                changed = true;
            }
        }
    }
    return changed;
}

// Whether the store's file holds the clone; a file that cannot be read as a whole says nothing
// of it, and counts as holding it.
bool storeHolds(const ParvelStore &store, const QUuid &id)
{
    // Only a list that could be read and lacks the id answers false. The caller stops a rebuild on
    // that answer, so a passing read problem must not look like a deletion.
    try {
        const StoreRead<CloneInstance> read = store.readCloneList();
        return read.report.fileProblem ||
               std::any_of(read.items.cbegin(), read.items.cend(), [&](const CloneInstance &clone) { return clone.id == id; });
    } catch (const ParvelStoreError &) {
        return true;
    }
}

} // namespace

// Brings a copy that may have waited up to date. If the caller's clone names profile folder A and
// a move has since put B in the list, the result names B but keeps the caller's name and other
// fields. A clone that is no longer listed comes back unchanged.
CloneInstance CloneRebuildActions::withCurrentLocations(CloneInstance clone) const
{
    for (const CloneInstance &current : m_model.clones()) {
        if (current.id == clone.id) {
            copyLocations(clone, current);
            break;
        }
    }
    return clone;
}

void CloneRebuildActions::adoptMovedProfile(const CloneInstance &moved)
{
    // The move stays claimed until the record naming its new folder is on disk: a studio
    // killed before has the data put back where the stored record has it.
    const auto landed = [to = moved.profileDirectoryPath] { WorkInProgress::release(to); };
    // With no listed record there is no save to wait for, so the claim is released at once;
    // otherwise it would stay held with nothing left to release it.
    if (!adoptLocations({moved}, true, landed))
        landed();
}

// Returns whether a listed clone was among `updated`, not whether a field changed. `landed` is
// handed on only with a save: when the answer is false, or `save` is false, it is not called and
// the caller has to deal with it.
bool CloneRebuildActions::adoptLocations(const QList<CloneInstance> &updated, bool save, std::function<void()> landed)
{
    const bool listed = std::any_of(m_model.clones().cbegin(), m_model.clones().cend(), [&](const CloneInstance &clone) {
        return std::any_of(updated.cbegin(), updated.cend(), [&](const CloneInstance &fresh) { return fresh.id == clone.id; });
    });
    if (!listed)
        return false;
    // This merge carries its own copy of `updated`, so it does not depend on how long the caller's
    // list lives. The edit in place below holds a reference instead, and so has to be carried out
    // before this method returns.
    const auto merge = [updated](QList<CloneInstance> &clones) { mergeLocations(clones, updated); };
    if (save) {
        m_saves.changeClones(merge, std::move(landed));
    } else {
        // In place, as a change on show is: a copy of a long list is megabytes.
        m_editShownClones([&updated](QList<CloneInstance> &clones) { return mergeLocations(clones, updated); });
    }
    return true;
}

// Puts the caller at the end of the clone's queue and returns the future of whoever was last
// before it. The caller awaits that future and keeps `turn` alive for as long as it works on the
// clone's files; dropping the last reference lets the next one in.
QFuture<void> CloneRebuildActions::waitForBundleTurn(const QUuid &cloneID, std::shared_ptr<QPromise<void>> &turn)
{
    // Finished turns are dropped here so the map does not grow with each clone ever worked on. A
    // clone without an entry gets a ready future below, which means the same as a finished turn.
    m_bundleTurns.removeIf([](const auto &entry) { return entry.value().isFinished(); });
    const QFuture<void> before = m_bundleTurns.value(cloneID, QtFuture::makeReadyFuture());
    // A promise dropped unfinished (its operation ended or was destroyed) finishes as cancelled.
    turn = std::make_shared<QPromise<void>>();
    turn->start();
    // The new future replaces the one just read, which forms a chain. With A at work, B waits for
    // A and leaves its own future here, so C waits for B and not for A.
    m_bundleTurns.insert(cloneID, turn->future());
    return before;
}

// One clone's part of a longer report: on failure it closes the step itself and returns nothing,
// so the caller only moves on to the next clone. On success the step is left running for the
// caller to complete. `save` chooses between storing the new locations and changing only the list
// on show.
StudioTaskOf<std::optional<CloneInstance>> CloneRebuildActions::runBundleStep(CloneInstance clone, QUuid report, QUuid step,
                                                                              SteadyTime start, bool save, BundleWork work)
{
    std::shared_ptr<QPromise<void>> turn;
    // The turn is claimed before anything is awaited, so jobs on the same clone run in the order
    // in which they came here. `turn` lives as long as this coroutine, which covers the engine
    // call and the taking over of its result.
    const QFuture<void> before = waitForBundleTurn(clone.id, turn);
    co_await before;
    // The locations are looked up after the wait, not when the step was asked for, because the job
    // before may have moved the very files this one is about to work on.
    const auto running = runOnWorker([work = std::move(work), clone = withCurrentLocations(clone)] { return work(clone); },
                                     m_model.language());
    const EngineResult<CloneInstance> result = co_await running;
    if (!result.succeeded()) {
        m_reports.completeStep(report, step, CloneStepOutcome::failure, result.error, start);
        co_return std::nullopt;
    }
    // Taken over while this turn lasts, so the next work on the clone starts from it.
    adoptLocations({*result.value}, save);
    co_return result.value;
}

StudioTask CloneRebuildActions::rebuildClone(CloneInstance clone)
{
    return rebuildShortcutOf(std::move(clone), false);
}

// With `onlyWhileStored` the rebuild fails when the store no longer lists the clone, so a save
// followed by a rebuild does not bring back the shortcut of a deleted clone. A plain rebuild skips
// that check.
StudioTask CloneRebuildActions::rebuildShortcutOf(CloneInstance clone, bool onlyWhileStored)
{
    std::shared_ptr<QPromise<void>> turn;
    const QFuture<void> before = waitForBundleTurn(clone.id, turn);
    co_await before;
    // A rebuild that waited starts from the shortcut the one before it left.
    clone = withCurrentLocations(clone);
    const QString name = clone.name;
    const QUuid report = m_reports.beginActionReport(
        m_reports.text(u"Rebuild Shortcut: "_s + name, u"Kısayolu Yeniden Oluştur: "_s + name),
        m_reports.text(u"Rebuilding icon, config & application menu entry…"_s,
                       u"İkon, yapılandırma ve uygulama menüsü kaydı yenileniyor…"_s));
    const QString bundle = QFileInfo(clone.shortcutBundlePath).fileName();
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, m_reports.text(u"Rebuilding "_s + bundle + u"…"_s, bundle + u" yeniden derleniyor…"_s));
    const auto engine = m_services.engine;
    const QString deleted = m_reports.text(u"\""_s + name + u"\" was deleted elsewhere meanwhile: nothing was saved or rebuilt."_s,
                                           u"\""_s + name + u"\" bu arada başka bir yerde silindi: hiçbir şey kaydedilmedi ya da yeniden oluşturulmadı."_s);
    // The worker gets copies of the clone, the root and the setting, all read here before it
    // starts, so it does not touch the model from its own thread.
    const auto work = runOnWorker(
        // The desktop's dock shows the icon of the shortcut's application entry, which the
        // rebuild writes again: it needs no refresh of its own.
        [engine, clone, root = m_runtimeRoot, registering = m_model.settings().addDesktopEntries,
         store = m_engineStore, onlyWhileStored, deleted] {
            // Checked on the worker right before the engine call, so a deletion that happened
            // while this rebuild waited for its turn is still noticed.
            if (onlyWhileStored && !storeHolds(*store, clone.id))
                throw std::runtime_error(deleted.toStdString());
            return engine->rebuildShortcut(clone, root, registering, *store);
        },
        m_model.language());
    const EngineResult<CloneInstance> result = co_await work;
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    adoptLocations({*result.value}, true);
    m_looks.refreshDockPinStates(CloneIDSet{clone.id});
    m_icons.clearPreviewIcons({clone});
    // The new shortcut's size, and no longer a missing bundle.
    const StudioTask sizes = m_looks.refreshProfileSizes(CloneIDSet{clone.id});
    const QFuture<void> adopted = vantoNextTurn();
    co_await adopted;
    // Nothing is signed here, so the toast says nothing of signing.
    const QString summary = m_reports.text(u"✓ Rebuilt \""_s + name + u"\""_s, u"✓ \""_s + name + u"\" kısayolu yenilendi"_s);
    m_reports.completeStep(report, step, CloneStepOutcome::success, std::nullopt, start);
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
    // Awaited last, so the report and the toast do not wait for the sizes. The clone's turn is
    // held until this is done.
    co_await sizes;
}

StudioTask CloneRebuildActions::saveAndRebuildClone(CloneInstance edited, std::optional<CloneInstance> base)
{
    const auto shown = std::find_if(m_model.clones().cbegin(), m_model.clones().cend(), [&](const CloneInstance &c) { return c.id == edited.id; });
    if (shown != m_model.clones().cend()) {
        // Only the fields that differ from `base`, the record the edit started from, are saved. If
        // the edit changed the name while the icon was changed elsewhere, the edits hold the name
        // alone and the other icon survives. Without a base the record on show is compared
        // instead, and each difference counts as an edit.
        const QJsonObject edits = CloneInstance::changedFields(base.value_or(*shown), edited);
        m_saves.changeClones([edits, id = edited.id](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                if (clone.id == id)
                    clone = clone.withFields(edits);
        });
        // The shortcut is built from the record as stored, with the changes of others in it.
        for (const CloneInstance &stored : std::as_const(m_model.clones()))
            if (stored.id == edited.id)
                edited = stored;
    }
    m_desktop.syncGlobalHotkeys();
    // The saved record and the rebuild's report show on turns of their own: at 10,000 clones,
    // both in one turn held the window for longer than a frame.
    const QFuture<void> saved = vantoNextTurn();
    co_await saved;
    // An edited clone that is not in the list skips the save above but still comes here, where the
    // check against the store decides whether it is rebuilt.
    const StudioTask rebuild = rebuildShortcutOf(edited, true);
    co_await rebuild;
}

StudioTask CloneRebuildActions::relocateCloneProfileFolder(CloneInstance clone)
{
    const QString name = clone.name;
    const QString dataHome = ParvelPaths::protectedAppSupportDisplayPath();
    const std::optional<QString> folder = m_desktop.askForLocation(
        {Prompts::OpenPanel::Choose::folder,
         m_reports.text(u"Choose Data Folder for \""_s + name + u"\""_s, u"\""_s + name + u"\" İçin Veri Klasörü Seçin"_s),
         m_reports.text(u"Pick a dedicated folder for this clone's profile, cookies, and settings (outside "_s + dataHome + u")."_s,
                        u"Bu klonun profil, çerez ve ayarları için kendine özel bir klasör seçin ("_s + dataHome + u" dışında)."_s),
         m_model.settings().defaultProfilesDirectoryPath});
    if (!folder)
        co_return;
    // Refused before the clone is stopped, so a wrong choice does not close a running application.
    if (ParvelPaths::isInsideProtectedAppSupport(*folder)) {
        m_reports.showToast(m_reports.text(u"Cannot place profile inside "_s + dataHome + u" because applications keep their own data there."_s,
                                           u"Uygulamalar kendi verilerini orada tuttuğu için profil "_s + dataHome + u" içine konulamaz."_s),
                            true);
        co_return;
    }
    // The stop reports through this shared flag. It starts as false, so unless the stop sets it,
    // the clone counts as still running and its files are not moved.
    const auto stopped = std::make_shared<bool>(false);
    const StudioTask stop = m_launch.stopAndWait(clone, true, stopped);
    co_await stop;
    try {
        m_model.bookmarkStore().saveBookmark(*folder);
    } catch (...) {
        // Without a bookmark the folder is still used; only later runs may not reach it.
    }
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Relocate Data Folder: "_s + name, u"Veri Klasörünü Değiştir: "_s + name),
                                                     m_reports.text(u"Moving profile data & rebuilding shortcut…"_s,
                                                                    u"Profil verisi taşınıyor ve kısayol yenileniyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, m_reports.text(u"Updating folder → "_s + *folder + u"…"_s, u"Klasör güncelleniyor → "_s + *folder + u"…"_s));
    std::shared_ptr<QPromise<void>> turn;
    // The turn is taken only after the folder was chosen and the clone stopped, so other work on
    // its files is not held up by an open prompt.
    const QFuture<void> before = waitForBundleTurn(clone.id, turn);
    co_await before;
    EngineResult<CloneInstance> result;
    if (!*stopped) {
        // Filling in the error without calling the engine sends a clone that is still running
        // through the same failure path as a move that went wrong.
        result.error = m_launch.stillRunningText(name);
    } else {
        const auto engine = m_services.engine;
        const auto progress = m_progress.beginProgress();
        const auto work = runOnWorker(
            [engine, clone = withCurrentLocations(clone), folder = *folder, root = m_runtimeRoot,
             thumbnails = m_model.store().thumbnailsDirectory(), registering = m_model.settings().addDesktopEntries,
             onStep = progress.report] {
                return engine->relocateProfileDirectory(clone, folder, root, thumbnails, registering, onStep);
            },
            m_model.language());
        result = co_await work;
        // Ended before the result is looked at, so a failed move also clears the progress on show.
        // If a newer call has taken over the display, this does nothing.
        m_progress.endProgress(progress.relay);
    }
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    adoptMovedProfile(*result.value);
    m_icons.clearPreviewIcons({*result.value});
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    const QString last = QFileInfo(*folder).fileName();
    const QString summary = m_reports.text(u"✓ Data folder updated for \""_s + name + u"\" → "_s + last,
                                           u"✓ \""_s + name + u"\" veri klasörü güncellendi → "_s + last);
    m_reports.completeStep(report, step, CloneStepOutcome::success, last, start);
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

StudioTask CloneRebuildActions::migrateProtectedAppSupportClones()
{
    // The loop works through this fixed list, so records changed by each move do not shift the
    // positions or the total shown in the steps.
    const QList<CloneInstance> snapshot = m_model.clonesInProtectedAppSupport();
    if (snapshot.isEmpty()) {
        m_reports.showToast(m_reports.text(u"All clones already use safe folders."_s, u"Tüm klonlar zaten güvenli klasörlerde."_s), false);
        co_return;
    }
    const QString n = number(snapshot.size());
    const QUuid report = m_reports.beginActionReport(
        m_reports.text(snapshot.size() == 1 ? u"Migrate 1 Clone to Safe Folders"_s : u"Migrate "_s + n + u" Clones to Safe Folders"_s, n + u" Klonu Güvenli Klasörlere Taşı"_s),
        m_reports.text(u"Moving profiles out of "_s + ParvelPaths::protectedAppSupportDisplayPath() + u" into folders of their own…"_s,
                       u"Profiller "_s + ParvelPaths::protectedAppSupportDisplayPath() + u" dışına, kendi klasörlerine taşınıyor…"_s));
    const QString destinationRoot = m_desktop.profilesRootFolder();
    const QString thumbnails = m_model.store().thumbnailsDirectory();
    const bool registering = m_model.settings().addDesktopEntries;
    const auto engine = m_services.engine;
    QList<CloneInstance> migrated;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        const CloneInstance clone = snapshot.at(i);
        const auto stopped = std::make_shared<bool>(false);
        const StudioTask stop = m_launch.stopAndWait(clone, true, stopped);
        co_await stop;
        const QString destination = ParvelPaths::profileDirectory(clone.id, clone.name, destinationRoot);
        const QString destinationName = QFileInfo(destination).fileName();
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = m_reports.addRunningStep(report, u"["_s + number(i + 1) + u"/"_s + n + u"] "_s + clone.name + u" → "_s + destinationName);
        if (!*stopped) {
            m_reports.completeStep(report, step, CloneStepOutcome::failure, m_launch.stillRunningText(clone.name), start);
            // A clone that cannot be stopped, or whose move fails further down, costs only its own
            // step; the remaining clones are still moved.
            continue;
        }
        // Stored before the next clone moves: a run cut short leaves each clone wholly old or new.
        const auto progress = m_progress.beginProgress();
        // `save` is false because this step only updates the list on show. The save follows in
        // adoptMovedProfile, which ties the release of the move's claim to the record reaching the
        // disk.
        const auto moving = runBundleStep(clone, report, step, start, false,
                                          [engine, destination, root = m_runtimeRoot, thumbnails, registering,
                                           onStep = progress.report](const CloneInstance &current) {
                                              return engine->relocateProfileDirectory(current, destination, root, thumbnails,
                                                                                      registering, onStep);
                                          });
        const std::optional<CloneInstance> moved = co_await moving;
        m_progress.endProgress(progress.relay);
        if (!moved)
            continue;
        adoptMovedProfile(*moved);
        migrated.append(*moved);
        m_reports.completeStep(report, step, CloneStepOutcome::success, destinationName, start);
    }
    m_icons.clearPreviewIcons(migrated);
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    const QString m = number(migrated.size());
    const QString summary = m_reports.text(snapshot.size() == 1
                                               ? u"✓ Migrated "_s + m + u"/1 clone into "_s + destinationRoot + u" and rebuilt shortcuts"_s
                                               : u"✓ Migrated "_s + m + u"/"_s + n + u" clones into "_s + destinationRoot + u" and rebuilt shortcuts"_s,
                                           u"✓ "_s + m + u"/"_s + n + u" klon "_s + destinationRoot + u" konumuna taşındı ve kısayollar yenilendi"_s);
    // With three clones of which one was still running, `migrated` holds two: the summary reads
    // 2/3 and the report ends as a warning. It ends as a success only when all in the snapshot
    // were moved.
    m_reports.finishActionReport(report, migrated.size() == snapshot.size() ? CloneStepOutcome::success : CloneStepOutcome::warning,
                                 summary);
    m_reports.showToast(summary, false);
}
