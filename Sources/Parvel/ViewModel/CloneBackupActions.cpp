/*
 * Writes a clone to a zip archive and turns such an archive back into a listed clone. Both
 * coroutines ask for a path, open a report with a running step, hand the slow work to a worker and
 * await it, then close the step, the report and a toast. The import uses a worker once to read the
 * archive and again to build the clone, and the user's answer in between decides which launch
 * settings come along. Only a clone that was built goes through the save queue into the model's
 * list, to be pinned, selected and measured after that.
 */
#include "Parvel/ViewModel/CloneBackupActions.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using StudioText::number;

// The clone comes by value, so the coroutine keeps its own copy while it waits and a change to the
// list meanwhile does not alter what is archived. Without a prompt service no path is chosen, and
// the call ends like a cancelled panel.
StudioTask CloneBackupActions::exportCloneBackup(CloneInstance clone)
{
    const QString name = clone.name;
    std::optional<QString> chosen;
    if (m_services.prompts)
        chosen = m_services.prompts->savePanel(
            {m_reports.text(u"Export Backup for \""_s + name + u"\""_s, u"\""_s + name + u"\" Yedeğini Dışa Aktar"_s),
             m_reports.text(u"Saves clone configuration and isolated profile data into a portable .zip archive (linked Desktop/Documents/Downloads/.ssh folders are automatically skipped for safety)."_s,
                            u"Klon ayarlarını ve izole profil verisini taşınabilir .zip yedeğine kaydeder (bağlı Masaüstü/Belgeler/İndirilenler/.ssh klasörleri güvenlik için otomatik atlanır)."_s),
             ParvelPaths::sanitizeFileName(name) + u".parvel.zip"_s});
    // Only an absolute answer names a file to write; anything else counts as cancelled.
    const std::optional<QString> archive = chosen ? CloneDesktopActions::absolutePath(*chosen) : std::nullopt;
    // Nothing has been reported yet, so cancelling leaves neither a report nor a toast behind.
    if (!archive)
        co_return;
    const QString file = QFileInfo(*archive).fileName();
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Export Backup: "_s + name, u"Yedek Dışa Aktar: "_s + name),
                                                     m_reports.text(u"Archiving isolated profile & configuration (skipping symlinks)…"_s,
                                                                    u"İzole profil ve ayarlar arşivleniyor (sembolik bağlar atlanır)…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, file);
    // The worker's lambda captures copies of the engine handle, the clone, the path and the
    // progress callback, so it does not reach through `this` from another thread.
    const auto engine = m_services.engine;
    const auto progress = m_progress.beginProgress();
    const auto work = runOnWorker(
        [engine, clone, path = *archive, onStep = progress.report] { return engine->exportClone(clone, path, onStep); },
        m_model.language());
    const EngineResult<CloneArchiveService::ExportResult> result = co_await work;
    // Ended before the result is looked at, so that the early return on failure cannot leave the
    // progress open.
    m_progress.endProgress(progress.relay);
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    // The value is read only past the failure check. The size serves twice, as the detail of the
    // step and in the summary.
    const QString size = StudioText::fileSize(result.value->archiveBytes, m_model.language());
    const QString files = number(result.value->copiedFileCount);
    const QString summary =
        m_reports.text(u"✓ Exported \""_s + name + u"\" → "_s + file + u" ("_s + size + u", files: "_s + files + u")"_s,
                       u"✓ \""_s + name + u"\" yedeklendi → "_s + file + u" ("_s + size + u", dosya: "_s + files + u")"_s);
    m_reports.completeStep(report, step, CloneStepOutcome::success, size, start);
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

namespace {

// An archive as read before the import: the name its clone will get and what it would run.
struct BackupToImport {
    // What freeCloneName makes of the archive's own name and the listed ones. The question and the
    // cancel message use it; the messages after the import take the name from the clone itself.
    QString name;
    CloneArchiveService::LaunchSummary launch;
};

} // namespace

// Nothing of the clone is made before importClone runs: a closed panel, a failed read and a
// cancelled question all return ahead of it. The closed panel leaves no report, while the other
// two close theirs, as a failure and as a warning.
StudioTask CloneBackupActions::importCloneBackup()
{
    const std::optional<QString> archive = m_desktop.askForLocation(
        {Prompts::OpenPanel::Choose::zipArchive, m_reports.text(u"Import Parvel Backup (.zip)"_s, u"Parvel Yedeğini İçe Aktar (.zip)"_s), {}, {}});
    if (!archive)
        co_return;
    const QString file = QFileInfo(*archive).fileName();
    const QUuid report = m_reports.beginActionReport(
        m_reports.text(u"Import Backup: "_s + file, u"Yedekten İçe Aktar: "_s + file),
        m_reports.text(u"Validating archive (Zip-Slip guard), restoring profile & rebuilding shortcut…"_s,
                       u"Arşiv doğrulanıyor, profil geri yükleniyor ve kısayol yeniden oluşturuluyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, file);
    const auto engine = m_services.engine;
    // Collected once and handed to both the reading and the import, so the name shown in the
    // question and the one the import settles on are worked out against the same list.
    QStringList names;
    for (const CloneInstance &existing : std::as_const(m_model.clones()))
        names.append(existing.name);

    // An archive is outside input: what it would run, where its traffic would go, what it would
    // open and how apart it would be are read and shown before anything of the clone is made,
    // and come along only when the user keeps them. Dropping them is the default answer.
    const auto reading = runOnWorker(
        [engine, path = *archive, names] {
            // Only the name and the launch summary leave the worker; the rest of the contents ends
            // with this lambda.
            const CloneArchiveService::ArchiveContents contents = engine->inspectArchive(path);
            return BackupToImport{CloneArchiveService::freeCloneName(contents.clone.name, names),
                                  CloneArchiveService::launchSummaryOf(contents, names)};
        },
        m_model.language());
    const EngineResult<BackupToImport> read = co_await reading;
    if (!read.succeeded()) {
        m_reports.finishWithFailure(report, step, read.error, start);
        co_return;
    }
    // A reference into `read`, which lives in the coroutine's frame until the end, so it can still
    // be used after the waits below, where the refused variables are checked.
    const CloneArchiveService::LaunchSummary &launch = read.value->launch;
    const QStringList lines = CloneArchiveService::launchSummaryLines(launch, m_model.language());
    // Profile files and launch settings are separate grounds for asking. An archive with neither
    // is imported without a question, with `choice` as default-constructed.
    const bool bringsData = launch.profileFileCount > 0;
    const bool bringsSettings = launch.bringsLaunchSettings();
    CloneArchiveService::LaunchSettingsChoice choice;
    if (bringsSettings || bringsData) {
        const QString name = read.value->name;
        // The answer is matched by position, so Keep must stay first and Cancel last. With launch
        // settings the buttons are Keep 0, Drop 1, Cancel 2; with profile data alone they are Keep
        // 0, Cancel 1.
        QStringList buttons{m_reports.text(u"Keep"_s, u"Tut"_s)};
        if (bringsSettings)
            buttons.append(m_reports.text(u"Drop Launch Settings"_s, u"Başlatma Ayarlarını Çıkar"_s));
        buttons.append(m_reports.text(u"Cancel"_s, u"Vazgeç"_s));
        Prompts::LaunchConfirmation question{
            m_reports.text(u"Keep \""_s + name + u"\" With the Backup's Launch Settings?"_s,
                           u"\""_s + name + u"\" Yedeğin Başlatma Ayarlarıyla Tutulsun mu?"_s),
            m_reports.text(u"This backup sets what the clone runs. Keep it only if you trust where it came from."_s,
                           u"Bu yedek, klonun ne çalıştıracağını belirliyor. Yalnızca kaynağına güveniyorsanız tutun."_s),
            lines, bringsData ? CloneArchiveService::profileDataWarning(m_model.language()) : QString(), buttons};
        // Index 1 is the drop button only when there are launch settings. With data alone it would
        // be Cancel, so the default falls back to Keep at 0.
        question.defaultButton = bringsSettings ? 1 : 0;
        question.language = m_model.language();
        // Without a prompt service the answer is -1: an import that needs a decision is cancelled
        // when nobody can be asked.
        const int answer = m_services.prompts ? m_services.prompts->confirmLaunch(question) : -1;
        // A negative answer and the last button both cancel, so the test works for two buttons
        // (index 1) as for three (index 2).
        if (answer < 0 || answer == buttons.size() - 1) {
            const QString summary = m_reports.text(u"Import of \""_s + name + u"\" cancelled; nothing was kept"_s,
                                                   u"\""_s + name + u"\" içe aktarımı iptal edildi; hiçbir şey tutulmadı"_s);
            m_reports.completeStep(report, step, CloneStepOutcome::warning, summary, start);
            m_reports.finishActionReport(report, CloneStepOutcome::warning, summary);
            m_reports.showToast(summary, false);
            co_return;
        }
        // Past the cancel check the only other button is Drop, which leaves `choice` untouched.
        if (answer == 0)
            choice = CloneArchiveService::LaunchSettingsChoice::keepAll();
    }

    // Read once, so the import and the pinning below act on the same setting even if it is changed
    // during the wait.
    const bool pin = m_model.settings().defaultAddToDock;
    const auto progress = m_progress.beginProgress();
    // The folders and settings are read here, while the lambda is being made, and travel as
    // values; the worker does not ask the model or the desktop room for them.
    const auto work = runOnWorker(
        [engine, path = *archive, output = m_desktop.outputFolder(), profiles = m_desktop.profilesRootFolder(), root = m_runtimeRoot,
         thumbnails = m_model.store().thumbnailsDirectory(), registering = m_model.settings().addDesktopEntries, pin, names,
         onStep = progress.report, choice] {
            return engine->importClone(path, output, profiles, root, thumbnails, registering, pin, names, onStep, choice);
        },
        m_model.language());
    const EngineResult<CloneInstance> result = co_await work;
    m_progress.endProgress(progress.relay);
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    const CloneInstance clone = *result.value;

    // The release of the clone's claim goes to the save queue together with the change and is not
    // called here, because the claim has to last until the record is on disk.
    m_saves.changeClones([clone](QList<CloneInstance> &clones) { CloneStudioViewModel::insertNew(clones, {clone}); },
                         [id = clone.id] { WorkInProgress::releaseClone(id); });
    // Pinning comes after the clone is listed, and its result does not enter the report, so a
    // refused pin does not turn the import into a failure.
    if (pin) {
        const auto pinning = runOnWorker(
            [engine, clone] {
                // Asked on the worker just before the write; a desktop without an available dock
                // ends the pinning without a message.
                if (engine->dockState() != DockPinService::DockState::available)
                    return;
                try {
                    engine->addToDock(clone);
                } catch (const DockPinService::WriteRefused &) {
                    // The clone is imported; the desktop kept its favourites as they were.
                }
            },
            m_model.language());
        co_await pinning;
    }
    m_model.setSelectedCloneID(clone.id);
    m_model.setSelectedSection(CloneSidebarSection::allClones);
    // The pins are refreshed without waiting for them, while the sizes are awaited, so the report
    // closes after the size pass.
    m_looks.refreshDockPinStates();
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    // What was left out of the archive's settings is a warning: the clone runs otherwise than it came.
    const bool dropped = (bringsSettings && !choice.keepOtherSettings) || !launch.refusedVariables.isEmpty();
    // One refused variable is enough for the warning mark and outcome, even when the user chose
    // Keep.
    const QString mark = dropped ? u"⚠ "_s : u"✓ "_s;
    const QString summary = m_reports.text(mark + u"Imported \""_s + clone.name + u"\" and rebuilt standalone shortcut"_s,
                                           mark + u"\""_s + clone.name + u"\" yedekten geri yüklendi ve kısayolu oluşturuldu"_s);
    const CloneStepOutcome outcome = dropped ? CloneStepOutcome::warning : CloneStepOutcome::success;
    m_reports.completeStep(report, step, outcome, clone.name, start);
    // The report names what the clone runs, one step per line.
    for (const QString &line : CloneArchiveService::launchSummaryLines(CloneArchiveService::launchSummaryOf(clone), m_model.language()))
        m_reports.completeStep(report, m_reports.addRunningStep(report, line), CloneStepOutcome::success, std::nullopt, start);
    // Closed last, because the loop above still adds steps to this report.
    m_reports.finishActionReport(report, outcome, summary);
    m_reports.showToast(summary, false);
}
