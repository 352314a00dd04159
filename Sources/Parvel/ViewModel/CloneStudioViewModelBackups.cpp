#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using StudioText::number;
using StudioText::quoted;

StudioTask CloneStudioViewModel::exportCloneBackup(CloneInstance clone)
{
    const QString name = clone.name;
    std::optional<QString> chosen;
    if (m_services.prompts)
        chosen = m_services.prompts->savePanel(
            {text(u"Export Backup for "_s + quoted(name), quoted(name) + u" Yedeğini Dışa Aktar"_s),
             text(u"Saves clone configuration and isolated profile data into a portable .zip archive (linked Desktop/Documents/Downloads/.ssh folders are automatically skipped for safety)."_s,
                  u"Klon ayarlarını ve izole profil verisini taşınabilir .zip yedeğine kaydeder (bağlı Masaüstü/Belgeler/İndirilenler/.ssh klasörleri güvenlik için otomatik atlanır)."_s),
             ParvelPaths::sanitizeFileName(name) + u".parvel.zip"_s});
    // Only an absolute answer names a file to write; anything else counts as cancelled.
    const std::optional<QString> archive = chosen ? absolutePath(*chosen) : std::nullopt;
    if (!archive)
        co_return;
    const QString file = QFileInfo(*archive).fileName();
    const QUuid report = beginActionReport(text(u"Export Backup: "_s + name, u"Yedek Dışa Aktar: "_s + name),
                                           text(u"Archiving isolated profile & configuration (skipping symlinks)…"_s,
                                                u"İzole profil ve ayarlar arşivleniyor (sembolik bağlar atlanır)…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = addRunningStep(report, file);
    const auto engine = m_services.engine;
    const auto progress = beginProgress();
    const auto work = runOnWorker(
        [engine, clone, path = *archive, onStep = progress.report] { return engine->exportClone(clone, path, onStep); },
        m_language);
    const EngineResult<CloneArchiveService::ExportResult> result = co_await work;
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

StudioTask CloneStudioViewModel::importCloneBackup()
{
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
    const bool pin = m_settings.defaultAddToDock;
    const auto engine = m_services.engine;
    const auto progress = beginProgress();
    QStringList names;
    for (const CloneInstance &existing : m_clones)
        names.append(existing.name);
    const auto work = runOnWorker(
        [engine, path = *archive, output = outputFolder(), profiles = profilesRootFolder(), root = m_runtimeRoot,
         thumbnails = m_store.thumbnailsDirectory(), registering = m_settings.autoRegisterWithLaunchServices, pin, names,
         onStep = progress.report] {
            const CloneInstance clone =
                engine->importClone(path, output, profiles, root, thumbnails, registering, pin, names, onStep);
            if (pin && engine->dockState() == DockPinService::DockState::available) {
                try {
                    engine->addToDock(clone);
                } catch (const DockPinService::WriteRefused &) {
                    // The clone is imported; the desktop kept its favourites as they were.
                }
            }
            return clone;
        },
        m_language);
    const EngineResult<CloneInstance> result = co_await work;
    endProgress(progress.relay);
    if (!result.succeeded()) {
        finishWithFailure(report, step, result.error, start);
        co_return;
    }
    const CloneInstance clone = *result.value;
    changeClones([clone](QList<CloneInstance> &clones) { insertNew(clones, {clone}); });
    WorkInProgress::releaseClone(clone.id);
    setSelectedCloneID(clone.id);
    setSelectedSection(CloneSidebarSection::allClones);
    refreshDockPinStates();
    const StudioTask sizes = refreshProfileSizes();
    co_await sizes;
    // An archive is outside input: loader variables it carries are kept, but said out loud.
    const QStringList loaderVariables = loaderVariableNames(clone.environmentVariables);
    const bool warn = !loaderVariables.isEmpty();
    const QString mark = warn ? u"⚠ "_s : u"✓ "_s;
    const QString summary = text(mark + u"Imported "_s + quoted(clone.name) + u" and rebuilt standalone shortcut"_s,
                                 mark + quoted(clone.name) + u" yedekten geri yüklendi ve kısayolu oluşturuldu"_s);
    const CloneStepOutcome outcome = warn ? CloneStepOutcome::warning : CloneStepOutcome::success;
    completeStep(report, step, outcome,
                 warn ? text(u"Loader variables: "_s, u"Yükleyici değişkenleri: "_s) + loaderVariables.join(u", "_s)
                      : clone.name,
                 start);
    finishActionReport(report, outcome, summary);
    showToast(summary, false);
}
