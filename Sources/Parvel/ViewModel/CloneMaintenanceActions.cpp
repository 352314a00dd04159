/*
 * Runs the studio's long upkeep jobs as coroutines: emptying caches, resetting a profile, checking
 * and repairing clones, and scanning for applications. The usual path is to open a report with a
 * running step, hand the blocking engine call to a worker with copies of what it needs, await the
 * result, then close the step and the report with a summary. Model, reports and looks are touched
 * from the coroutine, not from the worker's lambda. The health check leaves its issues in the
 * model, and the repair reads them from there to choose what to rebuild, then audits again. Jobs
 * that change profiles refresh the disk sizes before their summary is written.
 */
#include "Parvel/ViewModel/CloneMaintenanceActions.h"

#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;
using StudioText::fileSize;
using StudioText::number;

namespace {

// A scan reads thousands of files on a worker, and what it keeps lies there among the many
// small pieces it freed: every page holding a kept text stays resident for as long as the
// studio runs. Copied on this thread, the texts lie side by side, and the worker's pages are
// all free and go back to the system. Texts written in the program are not copied.
QList<InstalledApp> copiedTogether(const QList<InstalledApp> &scanned)
{
    // A text made from a literal has no allocated block behind it, so isMutable() is false and it
    // is left alone. For the others the constructor taking a pointer and a length makes a deep
    // copy; a plain assignment would only share the worker's block and keep its page in use.
    const auto own = [](QString &text) {
        if (text.data_ptr().isMutable())
            text = QString(text.constData(), text.size());
    };
    QList<InstalledApp> apps;
    apps.reserve(scanned.size());
    // Taken by value so that the texts can be replaced in the copy: the scanned list keeps its own
    // blocks until its owner lets go of it.
    for (InstalledApp app : scanned) {
        // Only the texts named here are made anew. A text field added to InstalledApp has to be
        // added here too, or it goes on sharing the block the worker allocated.
        for (QString *text : {&app.name, &app.path, &app.bundleIdentifier, &app.version, &app.compatibilityNoteEN,
                              &app.compatibilityNoteTR})
            own(*text);
        apps.append(std::move(app));
    }
    return apps;
}

} // namespace

// The clone is taken by value because the coroutine outlives the call: a reference into the
// model's list could dangle once the list changes during an await.
StudioTask CloneMaintenanceActions::cleanCache(CloneInstance clone)
{
    const QString name = clone.name;
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Clean Caches: "_s + name, u"Önbelleği Temizle: "_s + name),
                                                     m_reports.text(u"Clearing browser/GPU/Electron caches while preserving logins & cookies…"_s,
                                                                    u"Oturum ve çerezler korunarak önbellek temizleniyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, m_reports.text(u"Scanning & clearing disposable cache folders…"_s,
                                                                       u"Geçici önbellek klasörleri temizleniyor…"_s));
    const auto engine = m_services.engine;
    // The root path is read from the settings here, when the lambda is made, and travels with it.
    // The worker therefore works on its own copies and never reaches into the model while the
    // window's thread may be changing it.
    const auto work = runOnWorker(
        [engine, clone, root = m_model.settings().defaultProfilesDirectoryPath] {
            return engine->cleanDisposableCaches(clone.profileDirectoryPath, root, clone.id);
        },
        m_model.language());
    const EngineResult<CloneProcessCoordinator::CacheCleanResult> result = co_await work;
    // A failure ends the report here with the engine's text. The sizes are not refreshed and no
    // toast is shown on this path.
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    QString summary;
    // Freed bytes decide the wording, not the number of files: removing 3 empty files frees 0
    // bytes and is reported as already clean. Both branches are a success, and the summary set
    // here serves the report and the toast alike.
    if (result.value->freedBytes != 0) {
        const QString size = fileSize(result.value->freedBytes, m_model.language());
        const QString files = number(result.value->removedFileCount);
        m_reports.completeStep(report, step, CloneStepOutcome::success, m_reports.freedText(size), start);
        summary = m_reports.text(u"✓ Cleaned \""_s + name + u"\" caches — freed "_s + size + u" (cache files: "_s + files + u", logins kept)"_s,
                                 u"✓ \""_s + name + u"\" önbelleği temizlendi — "_s + size + u" kazanıldı (önbellek dosyası: "_s + files +
                                     u", oturum korundu)"_s);
    } else {
        m_reports.completeStep(report, step, CloneStepOutcome::success, StudioText::noBytes(m_model.language()), start);
        summary = m_reports.text(u"✓ \""_s + name + u"\" caches are already clean (0 KB to free)"_s,
                                 u"✓ \""_s + name + u"\" önbelleği zaten temiz (0 KB)"_s);
    }
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

StudioTask CloneMaintenanceActions::cleanAllCaches()
{
    if (m_model.clones().isEmpty())
        co_return;
    // The clones to clean are fixed here, before the first await. The loop below suspends once per
    // clone, and walking the model's own list across those pauses would break if a clone were
    // added or removed meanwhile.
    const CloneFootprints clones = m_model.footprints();
    const QUuid report = m_reports.beginActionReport(
        m_reports.text(clones.size() == 1 ? u"Clean Caches of 1 Clone"_s : u"Clean Caches Across "_s + number(clones.size()) + u" Clones"_s, number(clones.size()) + u" Klonun Önbelleğini Temizle"_s),
        m_reports.text(u"Clearing disposable caches across all clones (logins preserved)…"_s,
                       u"Tüm klonlarda oturumlar korunarak önbellek temizleniyor…"_s));
    // Read once, so that every clone of this run is cleaned against the same root even if the
    // setting changes between two of them.
    const QString root = m_model.settings().defaultProfilesDirectoryPath;
    const auto engine = m_services.engine;
    quint64 freedBytes = 0;
    qint64 removedFiles = 0;
    qsizetype failed = 0;
    // One clone at a time: the next worker job starts only after the previous one was awaited, so
    // the report has a single running step and the totals need no locking.
    for (const std::shared_ptr<const CloneFootprint> &clone : clones) {
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = m_reports.addRunningStep(report, clone->name);
        const auto work = runOnWorker(
            [engine, clone, root] { return engine->cleanDisposableCaches(clone->profileDirectoryPath, root, clone->id); },
            m_model.language());
        const EngineResult<CloneProcessCoordinator::CacheCleanResult> result = co_await work;
        // One clone's failure marks its own step as a warning and the run goes on. It is counted
        // in `failed`, and nothing is added to the totals for it.
        if (!result.succeeded()) {
            ++failed;
            m_reports.completeStep(report, step, CloneStepOutcome::warning, result.error, start);
            continue;
        }
        freedBytes += result.value->freedBytes;
        removedFiles += result.value->removedFileCount;
        const QString freed = fileSize(result.value->freedBytes, m_model.language());
        m_reports.completeStep(report, step, CloneStepOutcome::success,
                               result.value->freedBytes != 0 ? m_reports.freedText(fileSize(result.value->freedBytes, m_model.language())) : m_reports.text(u"Clean"_s, u"Temiz"_s),
                               start);
    }
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    const QString n = number(m_model.clones().size());
    QString summary;
    if (failed > 0) {
        // Clones that could not be cleaned are no success, whatever the others freed.
        const QString f = number(failed);
        // With 3 clones, one failing and the others freeing 5 MB, this reads "Could not clean 1 of
        // 3 clones"; the freed 5 MB then appears only in the steps. A list of one clone needs no
        // counts in English.
        summary = m_reports.text(m_model.clones().size() == 1 ? u"⚠ Could not clean the clone — see step details below"_s
                                                              : u"⚠ Could not clean "_s + f + u" of "_s + n + u" clones — see step details below"_s,
                                 u"⚠ "_s + n + u" klondan "_s + f + u" tanesi temizlenemedi — ayrıntılar için aşağıdaki adımları inceleyin"_s);
    } else if (freedBytes != 0) {
        const QString size = fileSize(freedBytes, m_model.language());
        const QString files = number(removedFiles);
        summary = m_reports.text(m_model.clones().size() == 1 ? u"✓ Freed "_s + size + u" in 1 clone (cache files: "_s + files + u") — logins preserved"_s
                                                              : u"✓ Freed "_s + size + u" across "_s + n + u" clones (cache files: "_s + files + u") — logins preserved"_s,
                                 u"✓ "_s + n + u" klonda "_s + size + u" alan temizlendi ("_s + files + u" önbellek dosyası, oturumlar korundu)"_s);
    } else {
        summary = m_model.clones().size() == 1 ? m_reports.text(u"✓ The clone's caches are already clean"_s, u"✓ Klonun önbelleği zaten temiz"_s)
                                               : m_reports.text(u"✓ All "_s + n + u" clone caches are already clean"_s,
                                                                u"✓ Tüm "_s + n + u" klonun önbelleği zaten temiz"_s);
    }
    // A single failed clone is enough to turn the whole report into a warning, matching the branch
    // that chose the summary.
    m_reports.finishActionReport(report, failed > 0 ? CloneStepOutcome::warning : CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

// The same cleaning, started by a link instead of by a click in the studio, so the user is asked
// first and shown the names of the clones concerned.
StudioTask CloneMaintenanceActions::cleanAllCachesFromLink()
{
    // Checked before asking, so that a link never brings up a question about an empty list.
    if (m_model.clones().isEmpty())
        co_return;
    const QString list = StudioText::quotedNames(m_model.clones());
    // Refusing returns before any report is opened, so a declined link leaves no trace in the
    // reports.
    if (!m_launch.confirmLinkAction(m_reports.text(u"Clean Caches of All Clones?"_s, u"Tüm Klonların Önbelleği Temizlensin mi?"_s),
                                    m_reports.text(u"A link asks to clean caches. The disposable caches of these clones will be emptied, logins kept: "_s + list,
                                                   u"Bir bağlantı önbelleklerin temizlenmesini istiyor. Bu klonların geçici önbellekleri boşaltılacak, oturumlar korunacak: "_s + list),
                                    m_reports.keyedText(u"Clean"_s, u"Temizle"_s, u"action.clean"_s)))
        co_return;
    // Awaited rather than merely started: whoever awaits this task resumes only when the cleaning
    // and its report are finished.
    const StudioTask clean = cleanAllCaches();
    co_await clean;
}

// Erases a clone's profile and prepares it afresh. The order matters: find out whether it runs,
// ask, stop it if needed, and only then erase, since a running clone could still be writing to the
// files.
StudioTask CloneMaintenanceActions::resetProfileData(CloneInstance clone)
{
    const QString name = clone.name;
    // Handed to stopAndWait to carry back whether the clone stopped, and shared so that both
    // coroutines can hold it. It begins as true so that a clone which was not running, and for
    // which stopAndWait is not called, passes the check before the erase.
    const auto stopped = std::make_shared<bool>(true);
    // Without prompts nothing is asked, and nothing is reset.
    const auto ask = [this](const Prompts::Alert &alert) {
        // The answer is the index of the chosen button, and both questions below go on only for 0,
        // the first one. -1 stands for no button, so it ends the reset just as Cancel does.
        return m_services.prompts ? m_services.prompts->alert(alert) : -1;
    };
    // The statuses are refreshed and awaited first, so that isRunning below answers from a fresh
    // look: a clone started since the last one would otherwise be taken as stopped and erased
    // while in use.
    const StudioTask look = m_looks.refreshRuntimeStatuses();
    co_await look;
    // A running clone is always asked about, whatever the settings say, because it has to be
    // stopped. Its one question covers the reset too, so the confirmation in the other branch is
    // not added. A stopped clone is asked about only when the setting wants it; with the setting
    // off the reset begins at once.
    if (m_looks.isRunning(clone.id)) {
        const int answer = ask({Prompts::Alert::Style::informational,
                                m_reports.text(name + u" is Currently Running"_s, name + u" Şu An Çalışıyor"_s),
                                m_reports.text(u"Stop this clone before resetting its isolated profile data so open files aren't corrupted."_s,
                                               u"Açık dosyaların bozulmaması için izole profil verisini sıfırlamadan önce bu klonu durdurmanız gerekir."_s),
                                {m_reports.text(u"Stop & Reset Data"_s, u"Durdur ve Veriyi Sıfırla"_s), m_reports.text(u"Cancel"_s, u"Vazgeç"_s)},
                                true});
        if (answer != 0)
            co_return;
        const StudioTask stop = m_launch.stopAndWait(clone, true, stopped);
        co_await stop;
    } else if (m_model.settings().confirmBeforeDeletingData) {
        const int answer = ask({Prompts::Alert::Style::warning,
                                m_reports.text(u"Reset Isolated Data for \""_s + name + u"\"?"_s, u"\""_s + name + u"\" İzole Profil Verisi Sıfırlansın mı?"_s),
                                m_reports.text(u"This erases cookies, logins, caches, and settings inside this clone's isolated folder only. Your original app and linked Desktop/Documents/Downloads folders are never touched."_s,
                                               u"Yalnızca bu klona ait çerez, oturum, önbellek ve ayarlar silinir. Orijinal uygulamanıza ve bağlı Masaüstü/Belgeler/İndirilenler klasörlerinize kesinlikle dokunulmaz."_s),
                                {m_reports.text(u"Reset Profile Data"_s, u"Profil Verisini Sıfırla"_s), m_reports.text(u"Cancel"_s, u"Vazgeç"_s)},
                                true});
        if (answer != 0)
            co_return;
    }
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Reset Profile Data: "_s + name, u"Profil Verisini Sıfırla: "_s + name),
                                                     m_reports.text(u"Safely clearing isolated container (symlinks protected)…"_s,
                                                                    u"İzole konteyner güvenle temizleniyor (sembolik bağlar korunur)…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, m_reports.text(u"Erasing profile files…"_s, u"Profil dosyaları temizleniyor…"_s));
    EngineResult<std::monostate> result;
    // A clone that would not stop is not erased. The error is put into the same result the worker
    // would have filled, so that both kinds of failure leave through the one check below.
    if (!*stopped) {
        result.error = m_launch.stillRunningText(name);
    } else {
        const auto engine = m_services.engine;
        // The launch configuration is made while the lambda is built, on this side, since
        // makeLaunchConfig needs m_runtimeRoot; the worker gets the finished value and does not
        // touch this object.
        const auto work = runOnWorker(
            [engine, clone, root = m_model.settings().defaultProfilesDirectoryPath,
             config = clone.makeLaunchConfig(m_runtimeRoot)] {
                // Erasing must come before preparing: the other way round, the erase would run
                // over the directory just prepared. Both are in one job, so the coroutine cannot
                // resume between them and find a profile erased but not yet prepared.
                engine->safelyEraseProfileData(clone.profileDirectoryPath, root, clone.id, true);
                engine->prepareProfileDirectory(config);
            },
            m_model.language());
        result = co_await work;
    }
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    const QString summary = m_reports.text(u"✓ Profile data reset for \""_s + name + u"\""_s, u"✓ \""_s + name + u"\" profil verisi temizlendi"_s);
    m_reports.completeStep(report, step, CloneStepOutcome::success, std::nullopt, start);
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

// Three checks in one report. A failed check does not stop the later ones, so the user sees the
// whole picture, and the closing verdict is chosen at the end from what the first two found.
StudioTask CloneMaintenanceActions::runDoctorAudit()
{
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Clone Health Check (Doctor)"_s, u"Klon Sağlık Denetimi"_s),
                                                     m_reports.text(u"Checking micro-launcher, shortcuts, and profiles…"_s,
                                                                    u"Başlatıcı, kısayollar ve profiller denetleniyor…"_s));
    const auto engine = m_services.engine;

    SteadyTime start = m_services.clock->steadyNow();
    QUuid step = m_reports.addRunningStep(report, m_reports.text(u"1/3 Verifying embedded parvel-launcher helper…"_s,
                                                                 u"1/3 Gömülü parvel-launcher ikilisi doğrulanıyor…"_s));
    const auto locate = runOnWorker([engine] { return engine->locateLauncherBinary(); }, m_model.language());
    const EngineResult<std::optional<QString>> launcher = co_await locate;
    // There are two ways to have no launcher: the call itself failed, or it succeeded and found
    // nothing. The outer value is looked into only after succeeded(), and both cases are shown as
    // missing.
    const bool launcherFound = launcher.succeeded() && launcher.value->has_value();
    // The first star opens the engine's result and the second the optional path inside it, which
    // launcherFound has already established. Only the file name is shown, not the whole path.
    if (launcherFound)
        m_reports.completeStep(report, step, CloneStepOutcome::success, QFileInfo(**launcher.value).fileName(), start);
    else
        m_reports.completeStep(report, step, CloneStepOutcome::failure, m_reports.text(u"Missing"_s, u"Eksik"_s), start);

    const CloneFootprints clones = m_model.footprints();
    start = m_services.clock->steadyNow();
    step = m_reports.addRunningStep(report, m_reports.text(clones.size() == 1 ? u"2/3 Auditing 1 clone bundle & source app…"_s
                                                                              : u"2/3 Auditing "_s + number(clones.size()) + u" clone bundles & source apps…"_s,
                                                           u"2/3 "_s + number(clones.size()) + u" klon paketi ve kaynak uygulama denetleniyor…"_s));
    // recordsOf is called inside the lambda, so the full records are built from the footprints on
    // the worker and a long list does not cost the window's thread that work.
    const auto audit = runOnWorker([engine, clones] { return engine->auditClones(recordsOf(clones)); }, m_model.language());
    const EngineResult<QList<CloneHealthIssue>> issues = co_await audit;
    m_setHealthIssues(issues.value.value_or(QList<CloneHealthIssue>()));
    // Counted from the model after the new issues were handed over, so the step, the verdict and
    // the views speak of the same list.
    const qsizetype issueCount = m_model.healthIssues().size();
    if (issueCount > 0)
        m_reports.completeStep(report, step, CloneStepOutcome::warning,
                               m_reports.text(issueCount == 1 ? u"1 issue"_s : number(issueCount) + u" issues"_s, number(issueCount) + u" sorun"_s), start);
    else
        m_reports.completeStep(report, step, CloneStepOutcome::success, m_reports.text(u"0 issues"_s, u"0 sorun"_s), start);

    start = m_services.clock->steadyNow();
    step = m_reports.addRunningStep(report, m_reports.text(u"3/3 Refreshing live runtime PIDs & profile disk sizes…"_s,
                                                           u"3/3 Canlı PID durumu ve profil disk boyutları güncelleniyor…"_s));
    m_looks.refreshRuntimeStatuses();
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    // Nothing signs programs on Linux: the step says so rather than naming a local signature.
    m_reports.completeStep(report, step, CloneStepOutcome::success, VantoPlatformTerms::notCodeSigned(m_model.language()), start);

    const QString n = number(m_model.clones().size());
    // The verdict goes by weight. With the launcher missing and 2 issues found, the report ends as
    // a failure about the launcher, and the issues are told only in step 2. The wording for a
    // healthy list is reached only when neither applies.
    if (!launcherFound) {
        m_reports.finishActionReport(report, CloneStepOutcome::failure,
                                     m_reports.text(u"✕ Embedded parvel-launcher binary not found"_s, u"✕ Gömülü parvel-launcher ikilisi bulunamadı"_s));
    } else if (issueCount > 0) {
        const QString found = number(issueCount);
        // English needs four wordings, as issues and clones can each be one or several: 1 issue in
        // 3 clones takes the second. Turkish keeps the noun unchanged after a number, so one
        // wording does.
        m_reports.finishActionReport(report, CloneStepOutcome::warning,
                                     m_reports.text(issueCount == 1 && m_model.clones().size() == 1 ? u"⚠ Found 1 issue in 1 clone — use Rebuild Shortcut on affected items"_s
                                                    : issueCount == 1                               ? u"⚠ Found 1 issue across "_s + n + u" clones — use Rebuild Shortcut on affected items"_s
                                                    : m_model.clones().size() == 1                  ? u"⚠ Found "_s + found + u" issues in 1 clone — use Rebuild Shortcut on affected items"_s
                                                                                                    : u"⚠ Found "_s + found + u" issues across "_s + n + u" clones — use Rebuild Shortcut on affected items"_s,
                                                    u"⚠ "_s + n + u" klon içinde "_s + found + u" sorun bulundu — etkilenenlerde 'Kısayolu Yeniden Oluştur' kullanın"_s));
    } else {
        m_reports.finishActionReport(report, CloneStepOutcome::success,
                                     m_reports.text(m_model.clones().size() == 1 ? u"✓ All healthy — 1 clone verified, 0 issues found"_s
                                                                                 : u"✓ All healthy — "_s + n + u" clones verified, 0 issues found"_s,
                                                    u"✓ Her şey sağlıklı — "_s + n + u" klon doğrulandı, 0 sorun bulundu"_s));
    }
}

// Repairs by rebuilding: it takes the clones named in the kept health issues, rebuilds those whose
// source can still be found, then audits again to tell what is left. It relies on issues an
// earlier audit put in the model and does not look for new ones first.
StudioTask CloneMaintenanceActions::autoFixDoctorIssues()
{
    // The migration is awaited before issues and clones are read below: records copied earlier
    // could still describe the clones as they were before it.
    if (m_model.protectedAppSupportCloneCount() > 0) {
        const StudioTask migration = m_rebuild.migrateProtectedAppSupportClones();
        co_await migration;
    }
    // A set, because a clone can have several issues: one with 3 of them is named once and rebuilt
    // once. An issue whose clone is no longer in the list matches nothing in the next loop and
    // drops out.
    QSet<QUuid> named;
    for (const CloneHealthIssue &issue : std::as_const(m_model.healthIssues()))
        named.insert(issue.cloneID);
    QList<CloneInstance> candidates;
    for (const CloneInstance &clone : std::as_const(m_model.clones()))
        if (named.contains(clone.id))
            candidates.append(clone);
    // A rebuild cannot bring back a source application that is gone. Looked for on a worker:
    // an application on a slow or missing mount would hold up the window.
    const auto present = runOnWorker(
        [candidates] {
            QList<CloneInstance> found;
            // A web app has no source application to look for, so it passes without touching the
            // disk. For the others the path recorded in the clone must exist.
            for (const CloneInstance &clone : candidates)
                if (clone.kind == CloneKind::webApp || QFileInfo::exists(clone.sourceAppPath))
                    found.append(clone);
            return found;
        },
        m_model.language());
    const EngineResult<QList<CloneInstance>> looked = co_await present;
    const QList<CloneInstance> toRebuild = looked.value.value_or(QList<CloneInstance>());
    // With nothing to rebuild, because no clone was named or no source was found, a full audit
    // runs instead. The user still gets a report, and the issues are brought up to date.
    if (toRebuild.isEmpty()) {
        const StudioTask audit = runDoctorAudit();
        co_await audit;
        co_return;
    }

    const QString n = number(toRebuild.size());
    const QUuid report = m_reports.beginActionReport(m_reports.text(toRebuild.size() == 1 ? u"Auto-Repair 1 Clone"_s : u"Auto-Repair "_s + n + u" Clones"_s, n + u" Klonu Otomatik Onar"_s),
                                                     m_reports.text(u"Rebuilding affected shortcut bundles…"_s,
                                                                    u"Etkilenen kısayol paketleri yenileniyor…"_s));
    const auto engine = m_services.engine;
    const bool registering = m_model.settings().addDesktopEntries;
    QList<CloneInstance> repaired;
    for (const CloneInstance &clone : std::as_const(toRebuild)) {
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = m_reports.addRunningStep(report, clone.name);
        // The record to rebuild comes in as an argument from runBundleStep instead of being
        // captured from the loop. Everything else is captured by value, so the function does not
        // depend on this object while it runs.
        const auto rebuild = [engine, root = m_runtimeRoot, registering, store = m_engineStore](const CloneInstance &current) {
            return engine->rebuildShortcut(current, root, registering, *store);
        };
        // The report, step and start time go along, so that runBundleStep can report on the step
        // itself. Without a rebuilt record the loop moves on: the clone is not counted as
        // repaired, and its step is not marked a success here.
        const auto rebuilding = m_rebuild.runBundleStep(clone, report, step, start, false, rebuild);
        const std::optional<CloneInstance> rebuilt = co_await rebuilding;
        if (!rebuilt)
            continue;
        repaired.append(*rebuilt);
        m_reports.completeStep(report, step, CloneStepOutcome::success, m_reports.text(u"Repaired"_s, u"Onarıldı"_s), start);
    }
    // The rebuilt records are taken over together, once the loop is done, and before the audit
    // below takes its footprints: audited earlier, the clones would be judged by the locations
    // they had before the repair.
    m_rebuild.adoptLocations(repaired, true);
    m_looks.refreshDockPinStates();
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    // The audit is made directly rather than through runDoctorAudit, which would open a second
    // report beside this one. The footprints are taken now, after the repair, not reused from
    // before it.
    const auto audit = runOnWorker([engine, clones = m_model.footprints()] { return engine->auditClones(recordsOf(clones)); },
                                   m_model.language());
    const EngineResult<QList<CloneHealthIssue>> issues = co_await audit;
    m_setHealthIssues(issues.value.value_or(QList<CloneHealthIssue>()));

    const QString fixed = number(repaired.size());
    const QString left = number(m_model.healthIssues().size());
    // The outcome follows what the new audit found, not how many rebuilds worked. If 3 clones were
    // tried, 2 repaired and 1 issue remains, the report is a warning: "Repaired 2 clones, 1 issue
    // still requires attention".
    const bool issuesLeft = !m_model.healthIssues().isEmpty();
    const QString summary =
        issuesLeft ? m_reports.text(repaired.size() == 1 && m_model.healthIssues().size() == 1 ? u"⚠ Repaired 1 clone, 1 issue still requires attention"_s
                                    : repaired.size() == 1                                     ? u"⚠ Repaired 1 clone, "_s + left + u" issues still require attention"_s
                                    : m_model.healthIssues().size() == 1                       ? u"⚠ Repaired "_s + fixed + u" clones, 1 issue still requires attention"_s
                                                                                               : u"⚠ Repaired "_s + fixed + u" clones, "_s + left + u" issues still require attention"_s,
                                    u"⚠ "_s + fixed + u" klon onarıldı, "_s + left + u" sorun hâlâ inceleme bekliyor"_s)
                   : m_reports.text(repaired.size() == 1 ? u"✓ Auto-repaired 1 clone — 0 issues remaining"_s
                                                         : u"✓ Auto-repaired "_s + fixed + u" clones — 0 issues remaining"_s,
                                    u"✓ "_s + fixed + u" klon onarıldı — 0 sorun kaldı"_s);
    m_reports.finishActionReport(report, issuesLeft ? CloneStepOutcome::warning : CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

StudioTask CloneMaintenanceActions::scanInstalledApps(bool showReport)
{
    // One scan at a time: a call made during a scan returns at once, without a report even if it
    // asked for one. Nothing suspends between this check and setting the flag, so two calls cannot
    // both get past it.
    if (m_model.isScanningApps())
        co_return;
    m_setScanningApps(true);
    // These stay empty for a quiet scan. They may be used only where showReport is true, which is
    // why the quiet scan returns before the closing lines.
    QUuid report;
    QUuid step;
    SteadyTime start;
    if (showReport) {
        report = m_reports.beginActionReport(m_reports.text(u"Scan Installed Applications"_s, u"Kurulu Uygulamaları Tara"_s),
                                             m_reports.text(u"Scanning the desktop's applications (~/.local/share/applications, /usr/share/applications) & ~/Applications…"_s,
                                                            u"Masaüstünün uygulamaları (~/.local/share/applications, /usr/share/applications) ve ~/Applications taranıyor…"_s));
        start = m_services.clock->steadyNow();
        step = m_reports.addRunningStep(report, m_reports.text(u"Inspecting desktop entries & bundles, detecting Chromium/Electron/Firefox engines and Flatpak/Snap sandboxes…"_s,
                                                               u"Masaüstü girdileri ve uygulama paketleri taranıyor, Chromium/Electron/Firefox motorları ve Flatpak/Snap korumalı alanları algılanıyor…"_s));
    }
    const auto engine = m_services.engine;
    const auto work = runOnWorker([engine] { return engine->scanInstalledApps(); }, m_model.language());
    const EngineResult<QList<InstalledApp>> apps = co_await work;
    // The copying happens here, after the await, because it has to run on the studio's thread to
    // do its work. The list is set before the flag is cleared, so whoever sees the scan end finds
    // the new applications already there.
    m_model.setInstalledApps(copiedTogether(apps.value.value_or(QList<InstalledApp>())));
    // Must be reached on every way out once the flag was set, so it comes before the return for
    // quiet scans. Left set, it would make each later call return at the check on top.
    m_setScanningApps(false);
    if (!showReport)
        co_return;
    const QString n = number(m_model.installedApps().size());
    m_reports.completeStep(report, step, CloneStepOutcome::success, m_reports.text(u"Applications: "_s + n, u"Uygulama: "_s + n), start);
    m_reports.finishActionReport(report, CloneStepOutcome::success,
                                 m_model.installedApps().size() == 1 ? m_reports.text(u"✓ Discovered 1 application ready to clone"_s,
                                                                                      u"✓ Klonlamaya hazır 1 uygulama bulundu"_s)
                                                                     : m_reports.text(u"✓ Discovered "_s + n + u" applications ready to clone"_s,
                                                                                      u"✓ Klonlamaya hazır "_s + n + u" uygulama bulundu"_s));
}
