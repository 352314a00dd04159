/*
 * Empties the disposable caches of one or all clones and resets a clone's profile data. The work
 * follows one path: a report opens with a running step, the engine runs on a worker, and the
 * awaited result completes the step before a summary closes the report and shows as a toast.
 * Profile sizes are reloaded in between, so the view matches what is left on disk. Cleaning asks
 * nothing unless it was started from a link, while a reset first brings the running state up to
 * date, because a running clone must be stopped before its files are erased.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/StudioText.h"

using namespace Qt::StringLiterals;
using StudioText::fileSize;
using StudioText::number;

// Cleans one clone. An engine error ends the report as a failure and skips the size refresh;
// otherwise the sizes are reloaded first, so the step keeps showing as running until they are
// current.
StudioTask CloneStudioViewModel::cleanCache(CloneInstance clone)
{
    const QString name = clone.name;
    const QUuid report = beginActionReport(text(u"Clean Caches: "_s + name, u"Önbelleği Temizle: "_s + name),
                                           text(u"Clearing browser/GPU/Electron caches while preserving logins & cookies…"_s,
                                                u"Oturum ve çerezler korunarak önbellek temizleniyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = addRunningStep(report, text(u"Scanning & clearing disposable cache folders…"_s,
                                                   u"Geçici önbellek klasörleri temizleniyor…"_s));
    const auto engine = m_services.engine;
    // The profile root is copied into the lambda while still on the calling side, and goes to the
    // engine together with the profile path and the clone id.
    const auto work = runOnWorker(
        [engine, clone, root = m_settings.defaultProfilesDirectoryPath] {
            return engine->cleanDisposableCaches(clone.profileDirectoryPath, root, clone.id);
        },
        m_language);
    const EngineResult<CloneProcessCoordinator::CacheCleanResult> result = co_await work;
    if (!result.succeeded()) {
        finishWithFailure(report, step, result.error, start);
        co_return;
    }
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    QString summary;
    // Freed bytes, not removed files, pick the wording. Finding nothing to free is still a
    // success: the step then shows the zero-size text and the summary says the caches were already
    // clean.
    if (result.value->freedBytes != 0) {
        const QString size = fileSize(result.value->freedBytes, m_language);
        const QString files = number(result.value->removedFileCount);
        completeStep(report, step, CloneStepOutcome::success, freedText(size), start);
        summary = text(u"✓ Cleaned \""_s + name + u"\" caches — freed "_s + size + u" (cache files: "_s + files + u", logins kept)"_s,
                       u"✓ \""_s + name + u"\" önbelleği temizlendi — "_s + size + u" kazanıldı (önbellek dosyası: "_s + files +
                           u", oturum korundu)"_s);
    } else {
        completeStep(report, step, CloneStepOutcome::success, StudioText::noBytes(m_language), start);
        summary = text(u"✓ \""_s + name + u"\" caches are already clean (0 KB to free)"_s,
                       u"✓ \""_s + name + u"\" önbelleği zaten temiz (0 KB)"_s);
    }
    finishActionReport(report, CloneStepOutcome::success, summary);
    showToast(summary, false);
}

// Cleans the clones one after another under a single report, with one step and one start time per
// clone. An error in one does not stop the rest; it is counted and decides the final outcome.
StudioTask CloneStudioViewModel::cleanAllCaches()
{
    if (m_clones.isEmpty())
        co_return;
    // The loop walks this separate list because it suspends at each clone, and m_clones could
    // change during an await and invalidate an iteration over it.
    const QList<CloneFootprint> clones = footprints();
    const QUuid report = beginActionReport(
        text(clones.size() == 1 ? u"Clean Caches of 1 Clone"_s : u"Clean Caches Across "_s + number(clones.size()) + u" Clones"_s, number(clones.size()) + u" Klonun Önbelleğini Temizle"_s),
        text(u"Clearing disposable caches across all clones (logins preserved)…"_s,
             u"Tüm klonlarda oturumlar korunarak önbellek temizleniyor…"_s));
    // Copied once, so each clone in this run is cleaned against the same root even if the setting
    // changes midway.
    const QString root = m_settings.defaultProfilesDirectoryPath;
    const auto engine = m_services.engine;
    // The totals grow only from clones that were cleaned without error; failed counts the others.
    quint64 freedBytes = 0;
    qint64 removedFiles = 0;
    qsizetype failed = 0;
    for (const CloneFootprint &clone : clones) {
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = addRunningStep(report, clone.name);
        const auto work = runOnWorker(
            [engine, clone, root] { return engine->cleanDisposableCaches(clone.profileDirectoryPath, root, clone.id); },
            m_language);
        const EngineResult<CloneProcessCoordinator::CacheCleanResult> result = co_await work;
        // The error text goes on this clone's own step, and the loop moves on. For example, if
        // three clones free 10 MB, fail, and free 5 MB, the run ends with failed at 1 and
        // freedBytes at 15 MB.
        if (!result.succeeded()) {
            ++failed;
            completeStep(report, step, CloneStepOutcome::warning, result.error, start);
            continue;
        }
        freedBytes += result.value->freedBytes;
        removedFiles += result.value->removedFileCount;
        const QString freed = fileSize(result.value->freedBytes, m_language);
        // A clone that had nothing to free still completes as a success, marked "Clean" instead of
        // with a size.
        completeStep(report, step, CloneStepOutcome::success,
                     result.value->freedBytes != 0 ? freedText(fileSize(result.value->freedBytes, m_language)) : text(u"Clean"_s, u"Temiz"_s),
                     start);
    }
    // Done once after the loop instead of per clone, and also when some clones failed, since the
    // others may have shrunk.
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    const QString n = number(m_clones.size());
    QString summary;
    // The order of the cases matters: a failure outranks freed space, so in a run with one failure
    // and 15 MB freed the summary names the failure and leaves the amount to the single steps.
    // Only a run without failures goes on to tell freed space from caches that were already clean.
    if (failed > 0) {
        // Clones that could not be cleaned are no success, whatever the others freed.
        const QString f = number(failed);
        summary = text(m_clones.size() == 1 ? u"⚠ Could not clean the clone — see step details below"_s
                                            : u"⚠ Could not clean "_s + f + u" of "_s + n + u" clones — see step details below"_s,
                       u"⚠ "_s + n + u" klondan "_s + f + u" tanesi temizlenemedi — ayrıntılar için aşağıdaki adımları inceleyin"_s);
    } else if (freedBytes != 0) {
        const QString size = fileSize(freedBytes, m_language);
        const QString files = number(removedFiles);
        summary = text(m_clones.size() == 1 ? u"✓ Freed "_s + size + u" in 1 clone (cache files: "_s + files + u") — logins preserved"_s
                                            : u"✓ Freed "_s + size + u" across "_s + n + u" clones (cache files: "_s + files + u") — logins preserved"_s,
                       u"✓ "_s + n + u" klonda "_s + size + u" alan temizlendi ("_s + files + u" önbellek dosyası, oturumlar korundu)"_s);
    } else {
        summary = m_clones.size() == 1 ? text(u"✓ The clone's caches are already clean"_s, u"✓ Klonun önbelleği zaten temiz"_s)
                                       : text(u"✓ All "_s + n + u" clone caches are already clean"_s,
                                              u"✓ Tüm "_s + n + u" klonun önbelleği zaten temiz"_s);
    }
    finishActionReport(report, failed > 0 ? CloneStepOutcome::warning : CloneStepOutcome::success, summary);
    showToast(summary, false);
}

// Entry for a request that comes from a link instead of from the window. It names the affected
// clones and needs a yes before anything is touched; with no clones it returns without asking.
StudioTask CloneStudioViewModel::cleanAllCachesFromLink()
{
    if (m_clones.isEmpty())
        co_return;
    const QString list = StudioText::quotedNames(m_clones);
    if (!confirmLinkAction(text(u"Clean Caches of All Clones?"_s, u"Tüm Klonların Önbelleği Temizlensin mi?"_s),
                           text(u"A link asks to clean caches. The disposable caches of these clones will be emptied, logins kept: "_s + list,
                                u"Bir bağlantı önbelleklerin temizlenmesini istiyor. Bu klonların geçici önbellekleri boşaltılacak, oturumlar korunacak: "_s + list),
                           keyedText(u"Clean"_s, u"Temizle"_s, u"action.clean"_s)))
        co_return;
    // Awaiting the inner task makes this one finish only when the cleaning has finished.
    const StudioTask clean = cleanAllCaches();
    co_await clean;
}

// Erases a clone's profile data and sets the directory up again. It runs in three stages: settle
// whether the clone is running, get consent, then erase on a worker. Cancelling in the second
// stage leaves no report behind.
StudioTask CloneStudioViewModel::resetProfileData(CloneInstance clone)
{
    const QString name = clone.name;
    // Starts as true so that a clone that was not running passes the later check untouched. It is
    // shared because stopAndWait hands back a task without a value, so its outcome has to travel
    // through this flag.
    const auto stopped = std::make_shared<bool>(true);
    // Refreshes the statuses before isRunning is asked, so the choice of dialog does not rest on
    // an older state.
    const StudioTask look = refreshRuntimeStatuses();
    co_await look;
    // A running clone is always asked about, whatever the confirmation setting says, because
    // agreeing also stops it. A clone that is not running is asked about only when the setting is
    // on; with it off the reset goes ahead directly.
    if (isRunning(clone.id)) {
        const int answer = m_services.prompts ? m_services.prompts->alert(
            {Prompts::Alert::Style::informational,
             text(name + u" is Currently Running"_s, name + u" Şu An Çalışıyor"_s),
             text(u"Stop this clone before resetting its isolated profile data so open files aren't corrupted."_s,
                  u"Açık dosyaların bozulmaması için izole profil verisini sıfırlamadan önce bu klonu durdurmanız gerekir."_s),
             {text(u"Stop & Reset Data"_s, u"Durdur ve Veriyi Sıfırla"_s), text(u"Cancel"_s, u"Vazgeç"_s)},
             true})
                                              : -1;
        // Button 0 is the one that goes ahead. Any other answer cancels, including the -1 used
        // when there is no prompt service.
        if (answer != 0)
            co_return;
        const StudioTask stop = stopAndWait(clone, true, stopped);
        co_await stop;
    } else if (m_settings.confirmBeforeDeletingData) {
        const int answer = m_services.prompts ? m_services.prompts->alert(
            {Prompts::Alert::Style::warning,
             text(u"Reset Isolated Data for \""_s + name + u"\"?"_s, u"\""_s + name + u"\" İzole Profil Verisi Sıfırlansın mı?"_s),
             text(u"This erases cookies, logins, caches, and settings inside this clone's isolated folder only. Your original app and linked Desktop/Documents/Downloads folders are never touched."_s,
                  u"Yalnızca bu klona ait çerez, oturum, önbellek ve ayarlar silinir. Orijinal uygulamanıza ve bağlı Masaüstü/Belgeler/İndirilenler klasörlerinize kesinlikle dokunulmaz."_s),
             {text(u"Reset Profile Data"_s, u"Profil Verisini Sıfırla"_s), text(u"Cancel"_s, u"Vazgeç"_s)},
             true})
                                              : -1;
        // The same convention as above: only index 0, the reset button, continues.
        if (answer != 0)
            co_return;
    }
    const QUuid report = beginActionReport(text(u"Reset Profile Data: "_s + name, u"Profil Verisini Sıfırla: "_s + name),
                                           text(u"Safely clearing isolated container (symlinks protected)…"_s,
                                                u"İzole konteyner güvenle temizleniyor (sembolik bağlar korunur)…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = addRunningStep(report, text(u"Erasing profile files…"_s, u"Profil dosyaları temizleniyor…"_s));
    // Filled in by one of two routes, a hand-written error or the worker's result, so that one
    // failure check below serves both.
    EngineResult<std::monostate> result;
    // If the clone did not stop, the engine is not called at all and its files stay as they are;
    // the report then fails with the still-running text.
    if (!*stopped) {
        result.error = stillRunningText(name);
    } else {
        const auto engine = m_services.engine;
        // The launch config is computed while the lambda is being created, so m_runtimeRoot is
        // read on the calling side and not by the worker.
        const auto work = runOnWorker(
            [engine, clone, root = m_settings.defaultProfilesDirectoryPath, config = clone.makeLaunchConfig(m_runtimeRoot)] {
                // Erase must come before prepare, since the other order would wipe the directory
                // just prepared. If the erase throws, the prepare is skipped.
                engine->safelyEraseProfileData(clone.profileDirectoryPath, root, clone.id, true);
                engine->prepareProfileDirectory(config);
            },
            m_language);
        result = co_await work;
    }
    if (!result.succeeded()) {
        finishWithFailure(report, step, result.error, start);
        co_return;
    }
    // Reached only after a successful reset; the step completes once the sizes have been reloaded.
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    const QString summary = text(u"✓ Profile data reset for \""_s + name + u"\""_s, u"✓ \""_s + name + u"\" profil verisi temizlendi"_s);
    completeStep(report, step, CloneStepOutcome::success, std::nullopt, start);
    finishActionReport(report, CloneStepOutcome::success, summary);
    showToast(summary, false);
}
