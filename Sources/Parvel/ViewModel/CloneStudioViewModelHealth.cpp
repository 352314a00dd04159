/*
 * Audits the clones, rebuilds the shortcuts of those with issues and scans for installed
 * applications, in coroutines that leave the slow work to workers and tell their progress in
 * action reports. The audit and the repair share m_healthIssues: the audit fills it, the repair
 * picks its clones from it and fills it again from a fresh audit. A repair that finds nothing to
 * rebuild hands over to runDoctorAudit. The scan stands apart, with its own flag against
 * overlapping runs.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/StudioText.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;
using StudioText::number;

// A missing launcher does not end the audit: the later steps still run, and the launcher only
// decides the closing summary.
StudioTask CloneStudioViewModel::runDoctorAudit()
{
    const QUuid report = beginActionReport(text(u"Clone Health Check (Doctor)"_s, u"Klon Sağlık Denetimi"_s),
                                           text(u"Checking micro-launcher, shortcuts, and profiles…"_s,
                                                u"Başlatıcı, kısayollar ve profiller denetleniyor…"_s));
    const auto engine = m_services.engine;

    // start and step are used again by the later steps, so each step has to be completed before
    // they are set for the next one.
    SteadyTime start = m_services.clock->steadyNow();
    QUuid step = addRunningStep(report, text(u"1/3 Verifying embedded parvel-launcher helper…"_s,
                                             u"1/3 Gömülü parvel-launcher ikilisi doğrulanıyor…"_s));
    const auto locate = runOnWorker([engine] { return engine->locateLauncherBinary(); }, m_language);
    const EngineResult<std::optional<QString>> launcher = co_await locate;
    // Two things can be missing: the worker's result may have failed, or it succeeded and holds no
    // path. succeeded() is asked first because value is dereferenced right after it.
    const bool launcherFound = launcher.succeeded() && launcher.value->has_value();
    if (launcherFound)
        completeStep(report, step, CloneStepOutcome::success, QFileInfo(**launcher.value).fileName(), start);
    else
        completeStep(report, step, CloneStepOutcome::failure, text(u"Missing"_s, u"Eksik"_s), start);

    // A copy of its own for the worker, which reads it while the model may change its list. The
    // step text counts this same copy.
    const QList<CloneFootprint> clones = footprints();
    start = m_services.clock->steadyNow();
    step = addRunningStep(report, text(clones.size() == 1 ? u"2/3 Auditing 1 clone bundle & source app…"_s
                                                            : u"2/3 Auditing "_s + number(clones.size()) + u" clone bundles & source apps…"_s,
                                       u"2/3 "_s + number(clones.size()) + u" klon paketi ve kaynak uygulama denetleniyor…"_s));
    const auto audit = runOnWorker([engine, clones] { return engine->auditClones(CloneFootprint::records(clones)); }, m_language);
    const EngineResult<QList<CloneHealthIssue>> issues = co_await audit;
    setHealthIssues(issues.value.value_or(QList<CloneHealthIssue>()));
    // Counted once and used again in the summary after the waits of the last step, so the step and
    // the summary give the same figure even if m_healthIssues changes in between.
    const qsizetype issueCount = m_healthIssues.size();
    if (issueCount > 0)
        completeStep(report, step, CloneStepOutcome::warning,
                     text(issueCount == 1 ? u"1 issue"_s : number(issueCount) + u" issues"_s, number(issueCount) + u" sorun"_s), start);
    else
        completeStep(report, step, CloneStepOutcome::success, text(u"0 issues"_s, u"0 sorun"_s), start);

    start = m_services.clock->steadyNow();
    step = addRunningStep(report, text(u"3/3 Refreshing live runtime PIDs & profile disk sizes…"_s,
                                       u"3/3 Canlı PID durumu ve profil disk boyutları güncelleniyor…"_s));
    refreshRuntimeStatuses();
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    // Nothing signs programs on Linux: the step says so rather than naming a local signature.
    completeStep(report, step, CloneStepOutcome::success, VantoPlatformTerms::notCodeSigned(m_language), start);

    const QString n = number(m_clones.size());
    // The gravest finding decides the outcome: a missing launcher is a failure, otherwise an issue
    // is a warning, and success needs neither. With no launcher and 3 issues the report ends as a
    // failure, and its summary speaks of the launcher alone.
    if (!launcherFound) {
        finishActionReport(report, CloneStepOutcome::failure,
                           text(u"✕ Embedded parvel-launcher binary not found"_s, u"✕ Gömülü parvel-launcher ikilisi bulunamadı"_s));
    } else if (issueCount > 0) {
        const QString found = number(issueCount);
        // English needs a singular and a plural for both issues and clones, hence the four forms:
        // 1 issue and 4 clones give "1 issue across 4 clones". Turkish keeps the noun singular
        // after a number and gets by with one.
        finishActionReport(report, CloneStepOutcome::warning,
                           text(issueCount == 1 && m_clones.size() == 1 ? u"⚠ Found 1 issue in 1 clone — use Rebuild Shortcut on affected items"_s
                                : issueCount == 1 ? u"⚠ Found 1 issue across "_s + n + u" clones — use Rebuild Shortcut on affected items"_s
                                : m_clones.size() == 1 ? u"⚠ Found "_s + found + u" issues in 1 clone — use Rebuild Shortcut on affected items"_s
                                : u"⚠ Found "_s + found + u" issues across "_s + n + u" clones — use Rebuild Shortcut on affected items"_s,
                                u"⚠ "_s + n + u" klon içinde "_s + found + u" sorun bulundu — etkilenenlerde 'Kısayolu Yeniden Oluştur' kullanın"_s));
    } else {
        finishActionReport(report, CloneStepOutcome::success,
                           text(m_clones.size() == 1 ? u"✓ All healthy — 1 clone verified, 0 issues found"_s
                                                       : u"✓ All healthy — "_s + n + u" clones verified, 0 issues found"_s,
                                u"✓ Her şey sağlıklı — "_s + n + u" klon doğrulandı, 0 sorun bulundu"_s));
    }
}

StudioTask CloneStudioViewModel::autoFixDoctorIssues()
{
    // Awaited before the issues and clones are gathered below, so that both are read as the
    // migration left them.
    if (protectedAppSupportCloneCount() > 0) {
        const StudioTask migration = migrateProtectedAppSupportClones();
        co_await migration;
    }
    // A set, because a clone may have several issues and is to be rebuilt once: three issues on
    // two clones give two candidates. Walking m_clones against it keeps the list's order and drops
    // issues whose clone is no longer listed.
    QSet<QUuid> named;
    for (const CloneHealthIssue &issue : std::as_const(m_healthIssues))
        named.insert(issue.cloneID);
    QList<CloneInstance> candidates;
    for (const CloneInstance &clone : std::as_const(m_clones))
        if (named.contains(clone.id))
            candidates.append(clone);
    // A rebuild cannot bring back a source application that is gone. Looked for on a worker:
    // an application on a slow or missing mount would hold up the window.
    const auto present = runOnWorker(
        [candidates] {
            // A web app passes without a look at sourceAppPath; for the other kinds that path has
            // to exist.
            QList<CloneInstance> found;
            for (const CloneInstance &clone : candidates)
                if (clone.kind == CloneKind::webApp || QFileInfo::exists(clone.sourceAppPath))
                    found.append(clone);
            return found;
        },
        m_language);
    const EngineResult<QList<CloneInstance>> looked = co_await present;
    const QList<CloneInstance> toRebuild = looked.value.value_or(QList<CloneInstance>());
    // Also reached when no issues were known to begin with. The repair has not opened a report
    // yet, so the audit's own report is the one the user sees.
    if (toRebuild.isEmpty()) {
        const StudioTask audit = runDoctorAudit();
        co_await audit;
        co_return;
    }

    const QString n = number(toRebuild.size());
    const QUuid report = beginActionReport(text(toRebuild.size() == 1 ? u"Auto-Repair 1 Clone"_s : u"Auto-Repair "_s + n + u" Clones"_s, n + u" Klonu Otomatik Onar"_s),
                                           text(u"Rebuilding affected shortcut bundles…"_s,
                                                u"Etkilenen kısayol paketleri yenileniyor…"_s));
    const auto engine = m_services.engine;
    // Read once before the loop: the setting may change during the waits, and the clones of one
    // repair are to be treated alike.
    const bool registering = m_settings.addDesktopEntries;
    QList<CloneInstance> repaired;
    for (const CloneInstance &clone : std::as_const(toRebuild)) {
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = addRunningStep(report, clone.name);
        // The rebuild uses the record that runBundleStep hands to the lambda, not the copy
        // gathered before the waits. Each rebuild is awaited before the next one starts.
        const auto rebuilding = runBundleStep(clone, report, step, start, false,
                                              [engine, root = m_runtimeRoot, registering, store = m_engineStore](const CloneInstance &current) {
                                                  return engine->rebuildShortcut(current, root, registering, *store);
                                              });
        const std::optional<CloneInstance> rebuilt = co_await rebuilding;
        // A clone that gives nothing back is passed over and the rest still get their turn. It is
        // left out of the number of repaired clones in the summary.
        if (!rebuilt)
            continue;
        repaired.append(*rebuilt);
        completeStep(report, step, CloneStepOutcome::success, text(u"Repaired"_s, u"Onarıldı"_s), start);
    }
    // Has to come before the audit below, which takes its footprints from the model's list and not
    // from the repaired records.
    adoptLocations(repaired, true);
    refreshDockPinStates();
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    // The capture calls footprints() here, before the worker starts, so the worker gets a finished
    // list and does not touch the model's caches.
    const auto audit = runOnWorker([engine, clones = footprints()] { return engine->auditClones(CloneFootprint::records(clones)); },
                                   m_language);
    const EngineResult<QList<CloneHealthIssue>> issues = co_await audit;
    setHealthIssues(issues.value.value_or(QList<CloneHealthIssue>()));

    const QString fixed = number(repaired.size());
    const QString left = number(m_healthIssues.size());
    // What the new audit finds decides the outcome, not the number of rebuilds: with 3 clones
    // repaired and 1 issue left, the report ends as a warning. Issues of clones that were never
    // rebuilt count as well.
    const bool issuesLeft = !m_healthIssues.isEmpty();
    const QString summary =
        issuesLeft ? text(repaired.size() == 1 && m_healthIssues.size() == 1 ? u"⚠ Repaired 1 clone, 1 issue still requires attention"_s
                          : repaired.size() == 1 ? u"⚠ Repaired 1 clone, "_s + left + u" issues still require attention"_s
                          : m_healthIssues.size() == 1 ? u"⚠ Repaired "_s + fixed + u" clones, 1 issue still requires attention"_s
                          : u"⚠ Repaired "_s + fixed + u" clones, "_s + left + u" issues still require attention"_s,
                          u"⚠ "_s + fixed + u" klon onarıldı, "_s + left + u" sorun hâlâ inceleme bekliyor"_s)
                   : text(repaired.size() == 1 ? u"✓ Auto-repaired 1 clone — 0 issues remaining"_s
                                                : u"✓ Auto-repaired "_s + fixed + u" clones — 0 issues remaining"_s,
                          u"✓ "_s + fixed + u" klon onarıldı — 0 sorun kaldı"_s);
    finishActionReport(report, issuesLeft ? CloneStepOutcome::warning : CloneStepOutcome::success, summary);
    showToast(summary, false);
}

// With showReport false the list is filled without a report, as the startup refresh does; the scan
// itself is the same.
StudioTask CloneStudioViewModel::scanInstalledApps(bool showReport)
{
    // A call during a running scan returns at once and opens no report, even if it asked for one.
    // There is no co_await between this test and setting the flag, so a second call on the same
    // thread cannot slip in between.
    if (m_isScanningApps)
        co_return;
    setIsScanningApps(true);
    // Declared outside the branch because the second half of the method needs them after the wait.
    // Without a report they stay unset and are not read.
    QUuid report;
    QUuid step;
    SteadyTime start;
    if (showReport) {
        report = beginActionReport(text(u"Scan Installed Applications"_s, u"Kurulu Uygulamaları Tara"_s),
                                   text(u"Scanning the desktop's applications (~/.local/share/applications, /usr/share/applications) & ~/Applications…"_s,
                                        u"Masaüstünün uygulamaları (~/.local/share/applications, /usr/share/applications) ve ~/Applications taranıyor…"_s));
        start = m_services.clock->steadyNow();
        step = addRunningStep(report, text(u"Inspecting desktop entries & bundles, detecting Chromium/Electron/Firefox engines and Flatpak/Snap sandboxes…"_s,
                                           u"Masaüstü girdileri ve uygulama paketleri taranıyor, Chromium/Electron/Firefox motorları ve Flatpak/Snap korumalı alanları algılanıyor…"_s));
    }
    const auto engine = m_services.engine;
    const auto work = runOnWorker([engine] { return engine->scanInstalledApps(); }, m_language);
    const EngineResult<QList<InstalledApp>> apps = co_await work;
    setInstalledApps(apps.value.value_or(QList<InstalledApp>()));
    // Cleared before the early return below: a silent scan would otherwise leave the flag set, and
    // later scans would return at once.
    setIsScanningApps(false);
    if (!showReport)
        co_return;
    const QString n = number(m_installedApps.size());
    completeStep(report, step, CloneStepOutcome::success, text(u"Applications: "_s + n, u"Uygulama: "_s + n), start);
    finishActionReport(report, CloneStepOutcome::success,
                       m_installedApps.size() == 1 ? text(u"✓ Discovered 1 application ready to clone"_s,
                                                          u"✓ Klonlamaya hazır 1 uygulama bulundu"_s)
                                                   : text(u"✓ Discovered "_s + n + u" applications ready to clone"_s,
                                                          u"✓ Klonlamaya hazır "_s + n + u" uygulama bulundu"_s));
}
