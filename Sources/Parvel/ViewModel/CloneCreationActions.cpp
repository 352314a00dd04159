/*
 * Builds clones from requests, and derives such requests from an installed app or from an existing
 * clone. The batch coroutine does the building for the other two: it takes the requests one at a
 * time on a worker, pins those that asked for it, puts the results into the model's list through
 * the save queue and closes the report with a summary. The quick path mainly fills in requests,
 * while the duplicate path can go on after the batch to copy profile data into the new clone. Both
 * pick numbered names by searching upward past the names already taken.
 */
#include "Parvel/ViewModel/CloneCreationActions.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;
using StudioText::number;

namespace {

// Wraps around, so a number beyond the palette starts again at its first colour: with 8 entries,
// index 9 gives entry 1. The index must not be negative, since the remainder would be negative
// too, and the palette must not be empty.
QString paletteEntry(qint64 index)
{
    const QStringList &palette = IconStyleConfig::presetPaletteHexes();
    return palette.at(int(index % palette.size()));
}

// The first number from `first` on whose name, "<base> <n>", no clone has yet; the names
// already handed out in this batch count as taken.
qint64 freeNumber(const QString &base, qint64 first, const QSet<QString> &taken)
{
    // With "App 2" and "App 3" taken and `first` 2, the result is 4. Numbers below `first` are not
    // tried, so a gap further down stays open. The loop ends because the set of taken names is
    // finite.
    qint64 n = first;
    while (taken.contains(base + u' ' + QString::number(n)))
        ++n;
    return n;
}

// A set, because freeNumber looks a name up for every number it tries. The comparison is exact,
// including upper and lower case.
QSet<QString> namesOf(const QList<CloneInstance> &clones)
{
    QSet<QString> names;
    for (const CloneInstance &clone : clones)
        names.insert(clone.name);
    return names;
}

} // namespace

// Returns the clones that were built, in the order of their requests, so the list is shorter than
// the requests when some failed and empty when all did. An empty batch returns before a report is
// opened. Callers must therefore check for an empty result before taking the first clone.
StudioTaskOf<QList<CloneInstance>> CloneCreationActions::createBatchClones(QList<CloneCreateSpec> requests)
{
    QList<CloneInstance> created;
    if (requests.isEmpty())
        co_return created;
    const qsizetype n = requests.size();
    const QString first = requests.first().name;
    const QUuid report = m_reports.beginActionReport(
        n == 1 ? m_reports.text(u"Create Clone: "_s + first, u"Klon Oluştur: "_s + first)
               : m_reports.text(u"Batch Clone ×"_s + number(n) + u": "_s + first, u"Toplu Klonlama ×"_s + number(n) + u": "_s + first),
        m_reports.text(n == 1 ? u"Starting clone creation (1 instance)…"_s : u"Starting clone creation ("_s + number(n) + u" instances)…"_s,
                       u"Klon oluşturma başlatılıyor ("_s + number(n) + u" kopya)…"_s));
    // Both folders are read once before the loop, so all clones of a batch land under the same
    // roots even if a setting changes while one is being built.
    const QString profilesRoot = m_desktop.profilesRootFolder();
    const QString thumbnailsRoot = m_model.store().thumbnailsDirectory();
    const auto engine = m_services.engine;
    const auto progress = m_progress.beginProgress();
    QStringList dockItems;
    QList<QUuid> dockCloneIDs;
    qsizetype failures = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Each request is awaited before the next one starts, so the steps appear in order and at
        // most one clone of this batch is being built at a time.
        const CloneCreateSpec request = requests.at(i);
        const QString badge = shortBadge(request.strategy, m_model.language());
        const QString position = u"["_s + number(i + 1) + u"/"_s + number(n) + u"] "_s;
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = m_reports.addRunningStep(report, m_reports.text(position + u"Building \""_s + request.name + u"\" ("_s + badge + u")…"_s,
                                                                           position + u"\""_s + request.name + u"\" oluşturuluyor ("_s + badge + u")…"_s));
        const auto work = runOnWorker(
            [engine, request, profilesRoot, root = m_runtimeRoot, thumbnailsRoot, onStep = progress.report] {
                return engine->createClone(request, profilesRoot, root, thumbnailsRoot, onStep);
            },
            m_model.language());
        const EngineResult<CloneInstance> result = co_await work;
        // A failure is logged and closes its own step, then the loop goes on: the second of three
        // failing still leaves the first and third built.
        if (!result.succeeded()) {
            ++failures;
            m_model.logger().error(u"Failed to create clone "_s + request.name + u": "_s + result.error, u"builder"_s);
            m_reports.completeStep(report, step, CloneStepOutcome::failure, result.error, start);
            continue;
        }
        const CloneInstance &clone = *result.value;
        created.append(clone);
        // Paths and ids are gathered side by side for the clones that exist: the engine pins by
        // path, the studio keeps its pins by id.
        if (request.addToDock) {
            dockItems.append(clone.shortcutBundlePath);
            dockCloneIDs.append(clone.id);
        }
        m_reports.completeStep(report, step, CloneStepOutcome::success, QFileInfo(clone.shortcutBundlePath).fileName(), start);
    }
    // One progress serves the whole batch, so it ends after the loop and not with each clone.
    m_progress.endProgress(progress.relay);

    // Stays 0 when no clone asked for a pin, when the dock is not available and when adding
    // failed. The summary below picks its wording by it.
    int pinned = 0;
    // A desktop known to have no dock gets no Dock step at all.
    if (!dockItems.isEmpty() && m_looks.dockState() == DockPinService::DockState::available) {
        const QString d = number(dockItems.size());
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = m_reports.addRunningStep(report, m_reports.text(dockItems.size() == 1 ? u"Adding 1 clone to the Dock…"_s : u"Adding "_s + d + u" clones to the Dock…"_s,
                                                                           d + u" klon Dock'a ekleniyor…"_s));
        // Skipped, with the reason, where the desktop has no dock.
        const auto work = runOnWorker(
            [engine, dockItems] {
                // The stored state may be out of date, so the worker asks the desktop again before
                // adding. State and count come back together, with a count of 0 when nothing was
                // tried.
                const DockPinService::DockState state = engine->dockState();
                return std::pair(state, state == DockPinService::DockState::available ? engine->addBatchToDock(dockItems) : 0);
            },
            m_model.language());
        const EngineResult<std::pair<DockPinService::DockState, int>> added = co_await work;
        // Keeps the state just seen, so after a desktop turned out to have no dock the next batch
        // skips the step, until a later look finds one.
        if (added.succeeded())
            m_looks.setDockState(added.value->first);
        // Trouble with the dock is only a warning on its own step. The clones already exist, so
        // `failures` stays as it is and the batch can still end as a success.
        if (!added.succeeded()) {
            m_reports.completeStep(report, step, CloneStepOutcome::warning, added.error, start);
        } else if (added.value->first != DockPinService::DockState::available) {
            m_reports.completeStep(report, step, CloneStepOutcome::warning, m_model.dockUnavailableReason(), start);
        } else {
            pinned = added.value->second;
            CloneIDSet ids = m_model.dockPinnedCloneIDs();
            for (const QUuid &id : std::as_const(dockCloneIDs))
                ids.insert(id);
            m_looks.setDockPinnedCloneIDs(ids);
            m_reports.completeStep(report, step, CloneStepOutcome::success,
                                   m_reports.text(u"Added to the Dock: "_s + number(pinned), u"Dock'a eklenen: "_s + number(pinned)), start);
        }
    }

    if (!created.isEmpty()) {
        // Into the list as it is now: the last one made comes first.
        // Claimed until their records are on disk: a studio killed before has them taken back.
        m_saves.changeClones([created](QList<CloneInstance> &clones) { CloneStudioViewModel::insertNew(clones, created); },
                             [created] {
                                 for (const CloneInstance &clone : created)
                                     WorkInProgress::releaseClone(clone.id);
                             });
        // The first clone that was built in request order gets the selection: if request 1 failed,
        // that is the clone of request 2.
        m_model.setSelectedCloneID(created.first().id);
        m_desktop.syncGlobalHotkeys();
        m_icons.clearPreviewIcons(created);
        // Only the new clones are looked at: the others' statuses and sizes did not change.
        CloneIDSet made;
        for (const CloneInstance &clone : created)
            made.insert(clone.id);
        // The statuses are refreshed without waiting, while the sizes are awaited, so the summary
        // and the caller's next step come after the new clones were measured.
        m_looks.refreshRuntimeStatuses(made);
        const StudioTask sizes = m_looks.refreshProfileSizes(made);
        co_await sizes;
    }

    // Each request ends either in `created` or in `failures`, so the two add up to the batch.
    // Without failures there is at least one clone, which is why the later branches need no case
    // for zero.
    const qsizetype c = created.size();
    CloneStepOutcome outcome = CloneStepOutcome::success;
    QString summary;
    // Five requests with two failures give "Created 3 clones, 2 failed" as a warning. This branch
    // comes before those about the dock, so a partly failed batch does not mention its pins here.
    if (failures > 0 && c > 0) {
        outcome = CloneStepOutcome::warning;
        summary = m_reports.text(c == 1 ? u"⚠ Created 1 clone, "_s + number(failures) + u" failed"_s
                                        : u"⚠ Created "_s + number(c) + u" clones, "_s + number(failures) + u" failed"_s,
                                 u"⚠ "_s + number(c) + u" klon oluşturuldu, "_s + number(failures) + u" hata oluştu"_s);
    } else if (failures > 0) {
        outcome = CloneStepOutcome::failure;
        summary = m_reports.text(u"✕ Could not create clone — see step details below"_s,
                                 u"✕ Klon oluşturulamadı — ayrıntılar için aşağıdaki adımları inceleyin"_s);
    } else if (pinned == 0 && c == 1) {
        const QString name = created.first().name;
        summary = m_reports.text(u"✓ Created \""_s + name + u"\" — ready to launch"_s, u"✓ \""_s + name + u"\" oluşturuldu — başlatılmaya hazır"_s);
    } else if (pinned == 0) {
        summary = m_reports.text(u"✓ Created "_s + number(c) + u" isolated clones ready to run side-by-side"_s,
                                 u"✓ Yan yana çalışmaya hazır "_s + number(c) + u" izole klon oluşturuldu"_s);
    } else if (c == 1) {
        const QString name = created.first().name;
        summary = m_reports.text(u"✓ Created \""_s + name + u"\" and pinned to the Dock"_s,
                                 u"✓ \""_s + name + u"\" oluşturuldu ve Dock'a eklendi"_s);
    } else {
        // The two counts can differ, because each request decides for itself about the dock: three
        // clones of which two were added read as 3 created and 2 added.
        summary = m_reports.text(u"✓ Created "_s + number(c) + u" isolated clones and added "_s + number(pinned) + u" to the Dock"_s,
                                 u"✓ "_s + number(c) + u" izole klon oluşturuldu ve "_s + number(pinned) + u" tanesi Dock'a eklendi"_s);
    }
    m_reports.finishActionReport(report, outcome, summary);
    // The flag is set only when no clone was built at all; a partly failed batch shows its toast
    // without it.
    m_reports.showToast(summary, outcome == CloneStepOutcome::failure);
    co_return created;
}

// Makes up to ten clones of one app, named "<app> <n>" with the number as their badge. The
// numbering starts at 2 for an app without clones: siblings is 0, n begins at 1, and the search
// starts at n + 1.
StudioTask CloneCreationActions::quickCloneInstalledApp(InstalledApp app, int count)
{
    qint64 siblings = 0;
    for (const CloneInstance &clone : std::as_const(m_model.clones()))
        if (clone.sourceAppPath == app.path)
            ++siblings;
    // A count of 0 or less still makes one clone, and 25 makes ten.
    count = std::clamp(count, 1, 10);
    QSet<QString> taken = namesOf(m_model.clones());
    QList<CloneCreateSpec> requests;
    // The starting point follows the number of clones, not the highest number in use. With "App 2"
    // and "App 4" left, siblings is 2 and n is 3; the search begins at 4, finds it taken and gives
    // 5.
    qint64 n = siblings + 1;
    for (int k = 0; k < count; ++k) {
        // A number whose name a clone already has (one was deleted before it) is skipped.
        n = freeNumber(app.name, n + 1, taken);
        CloneCreateSpec request;
        request.kind = CloneKind::appInstance;
        request.name = app.name + u' ' + number(n);
        // Entered at once, because the clones of this batch are not in the model's list yet.
        taken.insert(request.name);
        request.sourceAppPath = app.path;
        request.strategy = app.recommendedStrategy;
        request.outputDirectory = m_desktop.outputFolder();
        request.iconStyle = IconStyleConfig();
        request.iconStyle.badgeText = number(n);
        // The smallest number is 2, so the index starts at 0 and does not go negative.
        request.iconStyle.badgeColorHex = paletteEntry(n - 2);
        request.dockEffects = DockIconEffectsConfig();
        request.keepDockProxy = m_model.settings().defaultKeepDockProxy;
        request.withDesktopEntry = m_model.settings().addDesktopEntries;
        request.addToDock = m_model.settings().defaultAddToDock;
        requests.append(request);
    }
    // The batch reports its own failures. Here only the section changes, and only if a clone was
    // made, so a failed attempt leaves the user where they were.
    const StudioTaskOf<QList<CloneInstance>> batch = createBatchClones(requests);
    const QList<CloneInstance> created = co_await batch;
    if (!created.isEmpty())
        m_model.setSelectedSection(CloneSidebarSection::allClones);
}

// Makes a clone with the source's app or address, strategy and launch options, and on request
// copies the profile data in a second stage. The source comes by value, so it stays usable across
// the waits even if the list changes.
StudioTask CloneCreationActions::duplicateExistingClone(CloneInstance source, bool copyProfileData)
{
    qint64 siblings = 0;
    for (const CloneInstance &clone : std::as_const(m_model.clones()))
        if (clone.sourceAppPath == source.sourceAppPath && clone.webURL == source.webURL)
            ++siblings;
    // Siblings share both the app path and the web address, so web clones are counted per address.
    // The source counts too while it is listed: with "App 2" alone, siblings is 1 and the search
    // starts at 3.
    const qint64 n = freeNumber(source.sourceAppName, siblings + 2, namesOf(m_model.clones()));
    CloneCreateSpec request;
    // The launch options come over as one block from the source. The desktop entry and the dock
    // pin, in contrast, follow the current settings further down.
    request.launchOptions() = source.launchOptions();
    request.kind = source.kind;
    request.name = source.sourceAppName + u' ' + number(n);
    request.sourceAppPath = source.sourceAppPath;
    request.webURL = source.webURL;
    request.strategy = source.strategy;
    // The folder that holds the source's shortcut, not the configured output folder, so the copy
    // appears next to it: "/a/b/x" gives "/a/b".
    request.outputDirectory = QFileInfo(source.shortcutBundlePath).path();
    request.iconStyle.badgeText = number(n);
    request.iconStyle.badgeColorHex = paletteEntry(n);
    request.withDesktopEntry = m_model.settings().addDesktopEntries;
    request.addToDock = m_model.settings().defaultAddToDock;
    const StudioTaskOf<QList<CloneInstance>> batch = createBatchClones({request});
    const QList<CloneInstance> created = co_await batch;
    // Without a profile copy the work ends here, and the batch has already reported how it went,
    // including a failure.
    if (!copyProfileData || created.isEmpty())
        co_return;

    const CloneInstance copy = created.first();
    const QString copyName = copy.name;
    // Only tells the user. The new clone stays in the list with whatever its profile folder holds,
    // since creating it had already succeeded.
    const auto failed = [&](const QString &reason) {
        m_reports.showToast(m_reports.text(u"⚠ Forked \""_s + copyName + u"\" but its profile data could not be copied: "_s + reason,
                                           u"⚠ \""_s + copyName + u"\" oluşturuldu ancak profil verisi kopyalanamadı: "_s + reason),
                            true);
    };
    // A running application keeps writing its profile: a copy of it would be torn.
    const StudioTask look = m_looks.refreshRuntimeStatuses();
    // Awaited before isRunning is asked, because the kept statuses are only as recent as the last
    // look, and the periodic one rests while the window is hidden.
    co_await look;
    if (m_looks.isRunning(source.id)) {
        failed(m_reports.text(source.name + u" is running"_s, source.name + u" çalışıyor"_s));
        co_return;
    }
    const auto engine = m_services.engine;
    // The launch configuration is made here and captured as a value, so the worker needs neither
    // the model nor `this`.
    const auto work = runOnWorker(
        [engine, from = source.profileDirectoryPath, copy, config = copy.makeLaunchConfig(m_runtimeRoot)] {
            const qint64 files = engine->copyProfileDataSafely(from, copy.profileDirectoryPath, copy.id);
            // Runs after the copy, so that it works on the folder with the copied files in it. If
            // the copy throws, this step is skipped.
            engine->prepareProfileDirectory(config);
            return files;
        },
        m_model.language());
    const EngineResult<qint64> copied = co_await work;
    // Measured before the result is checked, so the sizes are also brought up to date when the
    // copy failed part of the way.
    const StudioTask sizes = m_looks.refreshProfileSizes();
    co_await sizes;
    if (!copied.succeeded()) {
        failed(copied.error);
        co_return;
    }
    // Read only past the failure check; a source profile without files would simply show 0 here.
    const QString files = number(*copied.value);
    const QString copyOnWrite = VantoPlatformTerms::copyOnWriteClone(m_model.language());
    m_reports.showToast(m_reports.text(u"✓ Forked \""_s + copyName + u"\" — profile files copied: "_s + files + u" ("_s + copyOnWrite + u')',
                                       u"✓ \""_s + copyName + u"\" kopyalandı — kopyalanan profil dosyası: "_s + files + u" ("_s + copyOnWrite + u')'),
                        false);
}
