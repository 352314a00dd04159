/*
 * Moves clones out to and back in from zip backups, as coroutines that keep the view model's
 * report in step with work done off to the side. Both directions ask for a path first, open a
 * report with one running step, hand copied inputs to a worker, and after the await turn the
 * result into a finished step, a report summary and a toast. Import goes further: the engine
 * builds the clone first, the user may then have to agree to its launch settings, and only after
 * that does it join the clone list. Refusing takes the built artifacts away again.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using StudioText::number;
using StudioText::quoted;

// The clone is taken by value because a coroutine outlives its caller's arguments: the copy sits
// in the coroutine frame and stays valid across the await.
StudioTask CloneStudioViewModel::exportCloneBackup(CloneInstance clone)
{
    const QString name = clone.name;
    // Stays empty when there is no prompt service, which then ends the export the same way as a
    // cancelled dialog.
    std::optional<QString> chosen;
    if (m_services.prompts)
        chosen = m_services.prompts->savePanel(
            {text(u"Export Backup for "_s + quoted(name), quoted(name) + u" Yedeğini Dışa Aktar"_s),
             text(u"Saves clone configuration and isolated profile data into a portable .zip archive (linked Desktop/Documents/Downloads/.ssh folders are automatically skipped for safety)."_s,
                  u"Klon ayarlarını ve izole profil verisini taşınabilir .zip yedeğine kaydeder (bağlı Masaüstü/Belgeler/İndirilenler/.ssh klasörleri güvenlik için otomatik atlanır)."_s),
             ParvelPaths::sanitizeFileName(name) + u".parvel.zip"_s});
    // Only an absolute answer names a file to write; anything else counts as cancelled.
    const std::optional<QString> archive = chosen ? absolutePath(*chosen) : std::nullopt;
    // Nothing has been opened yet at this point, so leaving here shows no report and no toast.
    if (!archive)
        co_return;
    // Report and summary show only the last path component, so /backups/Work.parvel.zip appears as
    // Work.parvel.zip; the full path goes to the worker alone.
    const QString file = QFileInfo(*archive).fileName();
    const QUuid report = beginActionReport(text(u"Export Backup: "_s + name, u"Yedek Dışa Aktar: "_s + name),
                                           text(u"Archiving isolated profile & configuration (skipping symlinks)…"_s,
                                                u"İzole profil ve ayarlar arşivleniyor (sembolik bağlar atlanır)…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = addRunningStep(report, file);
    const auto engine = m_services.engine;
    const auto progress = beginProgress();
    // The lambda owns copies of everything it uses and does not capture this, so the worker never
    // reads view model members while other code may be changing them.
    const auto work = runOnWorker(
        [engine, clone, path = *archive, onStep = progress.report] { return engine->exportClone(clone, path, onStep); },
        m_language);
    const EngineResult<CloneArchiveService::ExportResult> result = co_await work;
    // Runs before the result is examined, so the progress relay is closed on failure as well as on
    // success.
    endProgress(progress.relay);
    if (!result.succeeded()) {
        finishWithFailure(report, step, result.error, start);
        co_return;
    }
    const QString size = StudioText::fileSize(result.value->archiveBytes);
    const QString files = number(result.value->copiedFileCount);
    const QString summary =
        text(u"✓ Exported "_s + quoted(name) + u" → "_s + file + u" ("_s + size + u", "_s + files + u" files)"_s,
             u"✓ "_s + quoted(name) + u" yedeklendi → "_s + file + u" ("_s + size + u", "_s + files + u" dosya)"_s);
    completeStep(report, step, CloneStepOutcome::success, size, start);
    finishActionReport(report, CloneStepOutcome::success, summary);
    showToast(summary, false);
}

namespace {

// Bundles what the worker learned into one return value, since the import yields a clone, an
// out-parameter list and a summary derived from the clone.
struct ImportedBackup {
    CloneInstance clone;
    QStringList droppedLoaderVariables;
    CloneArchiveService::LaunchSummary launch;
};

} // namespace

StudioTask CloneStudioViewModel::importCloneBackup()
{
    // An empty answer ends the import before any report exists.
    const std::optional<QString> archive = askForLocation(
        {Prompts::OpenPanel::Choose::zipArchive, text(u"Import Parvel Backup (.zip)"_s, u"Parvel Yedeğini İçe Aktar (.zip)"_s), {}, {}});
    if (!archive)
        co_return;
    const QString file = QFileInfo(*archive).fileName();
    const QUuid report = beginActionReport(
        text(u"Import Backup: "_s + file, u"Yedekten İçe Aktar: "_s + file),
        text(u"Validating archive (Zip-Slip guard), restoring profile & rebuilding shortcut…"_s,
             u"Arşiv doğrulanıyor, profil geri yükleniyor ve kısayol yeniden oluşturuluyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = addRunningStep(report, file);
    // Read once so that the engine call and the later pinning agree, even if the setting changes
    // while the coroutine is suspended.
    const bool pin = m_settings.defaultAddToDock;
    const auto engine = m_services.engine;
    const auto progress = beginProgress();
    // An archive is outside input: its loader variables stay out, as with the command line's import.
    QStringList names;
    // Gathers the names already in use here, before the worker starts, so the lambda carries its
    // own list instead of reading m_clones from another thread.
    for (const CloneInstance &existing : m_clones)
        names.append(existing.name);
    const auto work = runOnWorker(
        [engine, path = *archive, output = outputFolder(), profiles = profilesRootFolder(), root = m_runtimeRoot,
         thumbnails = m_store.thumbnailsDirectory(), registering = m_settings.autoRegisterWithLaunchServices, pin, names,
         onStep = progress.report] {
            ImportedBackup imported;
            // The dropped loader variables come back through the last argument, which points into
            // the local struct and is filled before that struct is returned.
            imported.clone = engine->importClone(path, output, profiles, root, thumbnails, registering, pin, names, onStep,
                                                 &imported.droppedLoaderVariables);
            imported.launch = CloneArchiveService::launchSummaryOf(imported.clone);
            return imported;
        },
        m_language);
    const EngineResult<ImportedBackup> result = co_await work;
    endProgress(progress.relay);
    if (!result.succeeded()) {
        finishWithFailure(report, step, result.error, start);
        co_return;
    }
    // The two references below point into result, which lives in the coroutine frame until the
    // end, so they remain valid across the later awaits.
    const CloneInstance clone = result.value->clone;
    const QStringList &dropped = result.value->droppedLoaderVariables;
    const CloneArchiveService::LaunchSummary &launch = result.value->launch;

    // What the clone will run is shown before it is kept; arguments or environment from the
    // archive are run only once the user agreed.
    const QStringList lines = importedLaunchLines(launch);
    const QString droppedLine =
        dropped.isEmpty() ? QString()
                          : text(u"Loader variables dropped: "_s + dropped.join(u", "_s),
                                 u"Yükleyici değişkenleri çıkarıldı: "_s + dropped.join(u", "_s));
    // Only arguments or environment lead to the question. A backup with neither is kept without
    // asking, though its launch lines still reach the report. Without a prompt service keep is
    // false, so such a clone is removed, not silently accepted.
    if (!launch.arguments.isEmpty() || !launch.environment.isEmpty()) {
        const bool keep =
            m_services.prompts &&
            m_services.prompts->confirmLaunch(
                {text(u"Keep "_s + quoted(clone.name) + u" With the Backup's Launch Settings?"_s,
                      quoted(clone.name) + u" Yedeğin Başlatma Ayarlarıyla Tutulsun mu?"_s),
                 text(u"This backup sets what the clone runs. Keep it only if you trust where it came from."_s,
                      u"Bu yedek, klonun ne çalıştıracağını belirliyor. Yalnızca kaynağına güveniyorsanız tutun."_s),
                 lines, droppedLine, {text(u"Keep Clone"_s, u"Klonu Tut"_s), text(u"Cancel"_s, u"Vazgeç"_s)}});
        if (!keep) {
            // The engine has already created the clone's artifacts by now, so declining has to
            // undo them; the clone list needs no change because the clone was not added yet.
            const auto undo = runOnWorker(
                [engine, clone, root = profilesRootFolder()] { engine->removeCloneArtifacts(clone, true, root); },
                m_language);
            const EngineResult<std::monostate> removed = co_await undo;
            WorkInProgress::releaseClone(clone.id);
            const QString summary = text(u"Import of "_s + quoted(clone.name) + u" cancelled; nothing was kept"_s,
                                         quoted(clone.name) + u" içe aktarımı iptal edildi; hiçbir şey tutulmadı"_s);
            // The step carries the removal error if the undo failed, otherwise the same summary as
            // the report.
            completeStep(report, step, CloneStepOutcome::warning,
                         removed.succeeded() ? std::optional(summary) : std::optional(removed.error), start);
            finishActionReport(report, CloneStepOutcome::warning, summary);
            showToast(summary, false);
            co_return;
        }
    }

    // The clone enters the list here for the first time, after consent and before pinning,
    // selection and size refresh, which all concern a clone that is already kept.
    changeClones([clone](QList<CloneInstance> &clones) { insertNew(clones, {clone}); });
    WorkInProgress::releaseClone(clone.id);
    // Pinning is an extra: its result is not examined, so a desktop that has no available dock or
    // refuses the write leaves the import successful.
    if (pin) {
        const auto pinning = runOnWorker(
            [engine, clone] {
                if (engine->dockState() != DockPinService::DockState::available)
                    return;
                try {
                    engine->addToDock(clone);
                } catch (const DockPinService::WriteRefused &) {
                    // The clone is imported; the desktop kept its favourites as they were.
                }
            },
            m_language);
        co_await pinning;
    }
    setSelectedCloneID(clone.id);
    setSelectedSection(CloneSidebarSection::allClones);
    refreshDockPinStates();
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    // Dropped loader variables turn the whole outcome into a warning, although the clone is kept.
    // With one dropped, the main step, the extra step and the report all end as warnings and the
    // summary starts with ⚠.
    const bool warn = !dropped.isEmpty();
    const QString mark = warn ? u"⚠ "_s : u"✓ "_s;
    const QString summary = text(mark + u"Imported "_s + quoted(clone.name) + u" and rebuilt standalone shortcut"_s,
                                 mark + quoted(clone.name) + u" yedekten geri yüklendi ve kısayolu oluşturuldu"_s);
    const CloneStepOutcome outcome = warn ? CloneStepOutcome::warning : CloneStepOutcome::success;
    completeStep(report, step, outcome, clone.name, start);
    // The report names what the clone runs, one step per line.
    for (const QString &line : lines)
        completeStep(report, addRunningStep(report, line), CloneStepOutcome::success, std::nullopt, start);
    if (warn)
        completeStep(report, addRunningStep(report, droppedLine), CloneStepOutcome::warning, std::nullopt, start);
    finishActionReport(report, outcome, summary);
    showToast(summary, false);
}

// Describes what a clone will run as four lines in fixed order: source application, program,
// arguments, environment. Empty values are spelled out so that the reader sees nothing was set: an
// empty program reads "web app window", empty arguments or environment read "none". An environment
// of A=1 and B=2 gives "Environment: A=1, B=2".
QStringList CloneStudioViewModel::importedLaunchLines(const CloneArchiveService::LaunchSummary &launch) const
{
    const QString none = text(u"none"_s, u"yok"_s);
    const QString source = launch.application + u" ("_s + launch.source + u')';
    const QString program =
        launch.program.isEmpty() ? text(u"web app window"_s, u"web uygulaması penceresi"_s) : launch.program;
    const QString arguments = launch.arguments.isEmpty() ? none : launch.arguments;
    const QString environment = launch.environment.isEmpty() ? none : launch.environment.join(u", "_s);
    return {text(u"Source application: "_s + source, u"Kaynak uygulama: "_s + source),
            text(u"Program: "_s + program, u"Program: "_s + program),
            text(u"Launch arguments: "_s + arguments, u"Başlatma argümanları: "_s + arguments),
            text(u"Environment: "_s + environment, u"Ortam değişkenleri: "_s + environment)};
}
