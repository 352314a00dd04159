/*
 * Launches and stops clones: the engine's calls run on workers, and coroutines carry their results
 * into the action report, the stored records and the runtime statuses. Launches go through
 * launchOnWorker, and landOwnLaunch takes in what the engine repaired on the way. After a reported
 * stop the code pauses and refreshes the statuses before it sums up, and a clone still running
 * gets a Force Stop offer on the report. Stopping a group and stopping all share stopEach, which
 * gathers the clones asked in a list its caller reads afterwards. Other work can run at a
 * co_await, so clones and reports are matched again by id.
 */
#include "Parvel/ViewModel/CloneLaunchActions.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Platform/Formats/Json.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

using namespace Qt::StringLiterals;
using StudioText::number;

namespace {

// Slept by launchClone alone; group and start-up launches start their workers without it.
constexpr std::chrono::milliseconds reportPaintTime{50};
constexpr std::chrono::milliseconds launchSettleTime{500};
// Shared by stopClone and stopGroup: how long after the last request the statuses are looked at
// again.
constexpr std::chrono::milliseconds stopSettleTime{350};
constexpr std::chrono::milliseconds stopAllSettleTime{400};
// Slept between start-up launches, not before the first: three clones take two gaps, 900 ms
// besides the launches themselves.
constexpr std::chrono::milliseconds startupLaunchGap{450};
// Files of a clone are touched only once it has stopped: its status is looked at again after
// each of these pauses, for at most 10 s in all.
constexpr std::chrono::milliseconds stopWaitPause{250};
// 40 pauses of 250 ms make the 10 s.
constexpr int stopWaitPauses = 40;
// groups.json is outside input: a delay is at most a minute.
constexpr qint64 longestGroupDelayMilliseconds = 60'000;

} // namespace

// Members come in the order of the model's list, not that of cloneIDs, and an id no clone holds
// adds nothing: ids C, A, X against a list A, B, C give A, C. The result holds copies, so a caller
// can keep it across its awaits while the model's list changes.
QList<CloneInstance> CloneLaunchActions::groupMembers(const CloneWorkspaceGroup &group) const
{
    // A set makes each clone's lookup cheap however many ids the group holds, and an id listed
    // twice counts once.
    const QSet<QUuid> ids(group.cloneIDs.cbegin(), group.cloneIDs.cend());
    QList<CloneInstance> members;
    for (const CloneInstance &clone : m_model.clones())
        if (ids.contains(clone.id))
            members.append(clone);
    return members;
}

// The clone is taken by value because the coroutine suspends several times, and a reference could
// outlive the caller's record. What it holds is the record as it was at the call, which is why the
// launch date and count are written to the stored record by id and not saved from this copy.
StudioTask CloneLaunchActions::launchClone(CloneInstance clone)
{
    const QUuid report = m_reports.beginActionReport(
        m_reports.text(u"Launch "_s + clone.name, clone.name + u" Başlat"_s),
        m_reports.text(u"Checking running status and launching isolated profile…"_s,
                       u"Çalışma durumu denetleniyor ve izole profil başlatılıyor…"_s));
    // Only the last part of the path is shown in the step: /a/b/Name gives Name.
    const QString bundleName = QFileInfo(clone.shortcutBundlePath).fileName();
    // The steady clock measures how long the step took, so a change of the system's time does not
    // distort it. The launch date below needs a calendar time and comes from now() instead.
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(report, m_reports.text(u"Opening "_s + bundleName + u"…"_s, bundleName + u" açılıyor…"_s));
    // Starting a program forks the studio, which holds the process's memory map while the
    // kernel copies it: the window paints the report first, not waiting on that.
    const QFuture<void> painted = m_services.sleeper->sleep(reportPaintTime);
    co_await painted;
    const auto work = launchOnWorker(clone);
    const EngineResult<CloneStudioEngine::OwnLaunch> result = co_await work;
    // A failed launch returns here, before anything is adopted or dated: lastLaunchedAt and
    // launchCount change for a successful launch only.
    if (!result.succeeded()) {
        m_model.logger().error(u"Launch failed for "_s + clone.name + u": "_s + result.error, u"runtime"_s);
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    landOwnLaunch(report, clone, *result.value);
    // Refers into result, which lives in the coroutine's frame, so the reference still holds after
    // the awaits below.
    const CloneProcessCoordinator::LaunchOutcome &outcome = result.value->outcome;
    // Only this launch's own fields, on the record as stored now: one deleted meanwhile stays deleted.
    m_saves.changeClones(
        [id = clone.id, now = m_services.clock->now(), started = !outcome.alreadyRunning](QList<CloneInstance> &clones) {
            // The lambda holds copies of the id, the time and the flag, so it depends on nothing
            // in this coroutine's frame. When no stored clone has the id, the loop changes
            // nothing.
            for (CloneInstance &stored : clones) {
                if (stored.id != id)
                    continue;
                // Bringing a running clone to the front dates it too, but only a real start
                // counts: a launchCount of 4 becomes 5 when the program was started and stays 4
                // when it was already running.
                stored.lastLaunchedAt = now;
                if (started)
                    ++stored.launchCount;
            }
        });
    // The report and the toast change on a turn of their own: at 10,000 clones the list's
    // change and theirs in one turn held the window for longer than a frame.
    const QFuture<void> listed = vantoNextTurn();
    co_await listed;
    m_reports.completeStep(report, step, CloneStepOutcome::success, outcome.alreadyRunning ? m_reports.text(u"Focused"_s, u"Öne getirildi"_s) : m_reports.text(u"Launched"_s, u"Başlatıldı"_s), start);
    m_reports.finishActionReport(report, CloneStepOutcome::success, u"✓ "_s + outcome.message);
    // A save that fails says so after this.
    m_reports.showToast(outcome.message, false);
    // The report is already finished here, so this pause delays only the status look that follows
    // it.
    const QFuture<void> pause = m_services.sleeper->sleep(launchSettleTime);
    co_await pause;
    // The others run as they did: only this clone is looked at.
    const StudioTask refresh = m_looks.refreshRuntimeStatuses(CloneIDSet{clone.id});
    co_await refresh;
}

QFuture<EngineResult<CloneStudioEngine::OwnLaunch>> CloneLaunchActions::launchOnWorker(const CloneInstance &clone) const
{
    // The lambda captures copies and shared handles, not this object: the worker does not read
    // members the main thread may change. The store's shared_ptr keeps the store alive until the
    // launch ends, and the desktop entry setting is the one in force when the launch was asked
    // for.
    return runOnWorker(
        [engine = m_services.engine, clone, root = m_runtimeRoot, registering = m_model.settings().addDesktopEntries,
         store = m_engineStore] { return engine->launchWithOwnShortcut(clone, root, registering, *store); },
        m_model.language());
}

// Expects a launch that succeeded; callers check that before they read its value. The two repairs
// are independent: a launch may have rebuilt the shortcut, taken back a profile, both or neither.
void CloneLaunchActions::landOwnLaunch(const QUuid &reportID, const CloneInstance &clone,
                                       const CloneStudioEngine::OwnLaunch &launch)
{
    // Comes before the return below, so that a rebuilt shortcut is adopted even when no profile
    // was taken back.
    if (launch.rebuilt)
        m_rebuild.adoptLocations({*launch.rebuilt}, true);
    if (!launch.adoptedFrom)
        return;
    m_model.logger().warn(clone.name + u" took over its profile folder "_s + clone.profileDirectoryPath + u", whose marker named "_s +
                              Json::formatUuid(*launch.adoptedFrom) + u", a clone no record holds"_s,
                          u"runtime"_s);
    // The take-over happened inside the launch, so its step is added and completed at once, and
    // its time starts here rather than at the launch's start.
    const SteadyTime now = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(reportID, m_reports.text(clone.name + u" took back its profile folder from a clone no record holds"_s,
                                                                         clone.name + u", hiçbir kaydın tutmadığı bir klondan profil klasörünü geri aldı"_s));
    m_reports.completeStep(reportID, step, CloneStepOutcome::warning, clone.profileDirectoryPath, now);
}

// Sends the request, pauses, refreshes this clone's status and only then picks the outcome. The
// engine's answer tells whether a request went out; the refreshed status tells whether the clone
// is gone. Both are needed to tell "already stopped" from "stopped" and from "still running".
StudioTask CloneLaunchActions::stopClone(CloneInstance clone, bool force)
{
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Stop "_s + clone.name, clone.name + u" Durdur"_s),
                                                     m_reports.text(u"Sending graceful termination signal…"_s,
                                                                    u"Düzenli kapatma sinyali gönderiliyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    // A polite stop can take a while: the step says what it waits for.
    const QString polite = number(CloneProcessCoordinator::politeStopWaitSeconds);
    const QString leftovers = number(CloneProcessCoordinator::leftoverStopWaitSeconds);
    const QUuid step = m_reports.addRunningStep(
        report, force ? m_reports.text(u"Stopping clone process…"_s, u"Klon süreci durduruluyor…"_s)
                      : m_reports.text(u"Asked "_s + clone.name + u" to quit; waiting up to "_s + polite +
                                           u" s for it (it may be asking you to save), then up to "_s + leftovers +
                                           u" s for what it leaves running…"_s,
                                       clone.name + u" uygulamasının kapanması istendi; "_s + polite +
                                           u" sn'ye kadar bekleniyor (kaydetmek isteyip istemediğinizi soruyor olabilir), ardından bıraktığı süreçler için "_s +
                                           leftovers + u" sn'ye kadar…"_s));
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clone, force, root = m_runtimeRoot] { return engine->stopClone(clone, force, root); }, m_model.language());
    const EngineResult<CloneProcessCoordinator::StopOutcome> asked = co_await work;
    const QFuture<void> pause = m_services.sleeper->sleep(stopSettleTime);
    co_await pause;
    // Refreshed even when the request failed, so the status is up to date on every path below.
    const StudioTask refresh = m_looks.refreshRuntimeStatuses(CloneIDSet{clone.id});
    co_await refresh;
    // The order of these branches matters. Failure comes first because the others read the value.
    // A clone in a terminal that still runs comes before the test of stopped, or it would be
    // reported as already stopped when stopped is false.
    if (!asked.succeeded()) {
        m_model.logger().error(u"Stop failed for "_s + clone.name + u": "_s + asked.error, u"runtime"_s);
        m_reports.finishWithFailure(report, step, asked.error, start);
    } else if (asked.value->inTerminal && m_looks.isRunning(clone.id)) {
        m_reports.completeStep(report, step, CloneStepOutcome::warning, std::nullopt, start);
        m_reports.finishActionReport(report, CloneStepOutcome::warning, u"⚠ "_s + asked.value->stillRunningText(clone.name, m_model.language()));
        // Offered after the report is finished, because offerForceStop works on the active report
        // and leaves it alone when another has taken its place.
        offerForceStop(report, {clone.id});
    } else if (!asked.value->stopped) {
        m_reports.completeStep(report, step, CloneStepOutcome::success, m_reports.text(u"Already stopped"_s, u"Zaten kapalı"_s), start);
        m_reports.finishActionReport(report, CloneStepOutcome::success,
                                     m_reports.text(u"✓ "_s + clone.name + u" was already stopped"_s, u"✓ "_s + clone.name + u" zaten kapalıydı"_s));
    } else if (m_looks.isRunning(clone.id)) {
        // A request was sent, but the clone is still there: say so rather than claim it stopped.
        // Asked politely, it may be asking its user to save: only a Force Stop ends it.
        const QString summary = force ? m_reports.text(u"⚠ "_s + clone.name + u" has not stopped yet"_s, u"⚠ "_s + clone.name + u" henüz durmadı"_s)
                                      : u"⚠ "_s + asked.value->stillRunningText(clone.name, m_model.language());
        m_reports.completeStep(report, step, CloneStepOutcome::warning, std::nullopt, start);
        m_reports.finishActionReport(report, CloneStepOutcome::warning, summary);
        offerForceStop(report, {clone.id});
    } else {
        const QString summary = m_reports.text(u"✓ Stopped "_s + clone.name, u"✓ "_s + clone.name + u" durduruldu"_s);
        m_reports.completeStep(report, step, CloneStepOutcome::success, std::nullopt, start);
        m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
        m_reports.showToast(summary, false);
    }
}

StudioTask CloneLaunchActions::launchGroup(CloneWorkspaceGroup group)
{
    const QList<CloneInstance> members = groupMembers(group);
    // Also true for a group whose ids all belong to clones no longer in the list. A toast says so,
    // and no report is begun.
    if (members.isEmpty()) {
        m_reports.showToast(m_reports.text(u"Add at least one clone to this workspace group first."_s,
                                           u"Önce bu çalışma grubuna en az bir klon ekleyin."_s),
                            true);
        co_return;
    }
    const qsizetype n = members.size();
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Launch Group: "_s + group.name, u"Grubu Başlat: "_s + group.name),
                                                     m_reports.text(n == 1 ? u"Launching 1 clone…"_s : u"Launching "_s + number(n) + u" clones in sequence…"_s,
                                                                    number(n) + u" klon sırayla başlatılıyor…"_s));
    // Clamped to 0 to 60,000 ms: -5 becomes 0, 1,500 stays, 90,000 becomes 60,000.
    const std::chrono::milliseconds delay{std::clamp<qint64>(group.launchDelayMilliseconds, 0, longestGroupDelayMilliseconds)};
    qsizetype launched = 0;
    // Members start one after the other: the next is not handed to a worker until this one's
    // result is in. The reference to the member points into the local list, which nothing changes
    // during the awaits.
    for (qsizetype i = 0; i < n; ++i) {
        const CloneInstance &member = members.at(i);
        const SteadyTime start = m_services.clock->steadyNow();
        const QUuid step = m_reports.addRunningStep(report, u"["_s + number(i + 1) + u"/"_s + number(n) + u"] "_s + member.name);
        const auto work = launchOnWorker(member);
        const EngineResult<CloneStudioEngine::OwnLaunch> result = co_await work;
        if (!result.succeeded()) {
            m_reports.completeStep(report, step, CloneStepOutcome::failure, result.error, start);
            // One failure does not end the group. The pause below is skipped too, so the next
            // member starts at once.
            continue;
        }
        landOwnLaunch(report, member, *result.value);
        // Counts each launch the engine reports as a success, a member that was already running
        // included.
        ++launched;
        m_reports.completeStep(report, step, CloneStepOutcome::success, std::nullopt, start);
        // No pause after the last member, and none for a delay of 0: three members that all launch
        // take two pauses.
        if (i + 1 < n && delay.count() >= 1) {
            const QFuture<void> pause = m_services.sleeper->sleep(delay);
            co_await pause;
        }
    }
    const StudioTask refresh = m_looks.refreshRuntimeStatuses();
    // Anything short of the full count is a warning: 3 of 3 is a success, 2 of 3 is not.
    m_reports.finishActionReport(report, launched == n ? CloneStepOutcome::success : CloneStepOutcome::warning,
                                 m_reports.text(u"✓ Launched "_s + number(launched) + u"/"_s + number(n) + u" clones in \""_s + group.name + u"\""_s,
                                                u"✓ \""_s + group.name + u"\" grubundaki "_s + number(launched) + u"/"_s + number(n) +
                                                    u" klon başlatıldı"_s));
    co_await refresh;
}

// Leaves its result in two places: the step in the report and, when a request went out, an entry
// in the shared list. The clones in that list are the ones settleStopped looks at again.
StudioTask CloneLaunchActions::stopMember(QUuid reportID, CloneInstance clone, std::shared_ptr<QList<AskedToStop>> asked)
{
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(reportID, clone.name);
    const auto engine = m_services.engine;
    const auto work =
        runOnWorker([engine, clone, root = m_runtimeRoot] { return engine->stopClone(clone, false, root); }, m_model.language());
    const EngineResult<CloneProcessCoordinator::StopOutcome> stopped = co_await work;
    if (!stopped.succeeded()) {
        m_reports.completeStep(reportID, step, CloneStepOutcome::failure, stopped.error, start);
    } else if (stopped.value->stopped || stopped.value->inTerminal) {
        // The success set here is provisional. The entry keeps the step's id and start time so
        // that settleStopped can turn the same step into a warning if the clone still runs. A
        // clone in a terminal is entered whatever stopped says.
        asked->append({clone, step, start, *stopped.value});
        m_reports.completeStep(reportID, step, CloneStepOutcome::success, m_reports.keyedText(u"Stopped"_s, u"Durduruldu"_s, u"outcome.stopped"_s), start);
    } else {
        m_reports.completeStep(reportID, step, CloneStepOutcome::success, m_reports.text(u"Already stopped"_s, u"Zaten kapalı"_s), start);
    }
}

// Needs statuses refreshed after the requests, or clones that have just quit would count as still
// running. With five asked and two still running, two steps turn to warnings and 3 is returned.
qsizetype CloneLaunchActions::settleStopped(const QUuid &reportID, const QList<AskedToStop> &asked)
{
    QList<QUuid> stillRunning;
    for (const AskedToStop &member : asked) {
        if (!m_looks.isRunning(member.clone.id))
            continue;
        stillRunning.append(member.clone.id);
        m_reports.completeStep(reportID, member.stepID, CloneStepOutcome::warning,
                               member.outcome.stillRunningText(member.clone.name, m_model.language()), member.startedAt);
    }
    // With nobody left running the list is empty and offerForceStop returns without touching the
    // report.
    offerForceStop(reportID, stillRunning);
    return asked.size() - stillRunning.size();
}

void CloneLaunchActions::offerForceStop(const QUuid &reportID, const QList<QUuid> &cloneIDs)
{
    // Another action may have begun its report, or the user may have dismissed this one, during
    // the awaits. Without the id check the offer would land on a report about something else.
    if (cloneIDs.isEmpty() || !m_model.activeActionReport() || m_model.activeActionReport()->id != reportID)
        return;
    // The report is changed as a copy and set again whole, so the model gets the offer and the
    // outcome together.
    CloneActionReport report = *m_model.activeActionReport();
    report.forceStopCloneIDs = cloneIDs;
    // Only a success is lowered to a warning; a failure keeps its outcome.
    if (report.outcome == CloneStepOutcome::success)
        report.outcome = CloneStepOutcome::warning;
    m_model.setActiveActionReport(report);
}

void CloneLaunchActions::dismissForceStopOfEnded()
{
    // A report without an offer must be turned away here: none_of is true for an empty list, and
    // the report would be dismissed below.
    if (!m_model.activeActionReport() || m_model.activeActionReport()->isRunning || m_model.activeActionReport()->forceStopCloneIDs.isEmpty())
        return;
    const QList<QUuid> &offered = m_model.activeActionReport()->forceStopCloneIDs;
    if (std::none_of(offered.cbegin(), offered.cend(), [this](const QUuid &id) { return m_looks.isRunning(id); }))
        m_model.setActiveActionReport(std::nullopt);
}

StudioTask CloneLaunchActions::forceStopReportedClones()
{
    if (!m_model.activeActionReport() || m_model.activeActionReport()->isRunning)
        co_return;
    // The records are copied before the first stop. Each stopClone begins a report of its own and
    // suspends, so neither the active report nor the model's list can be walked meanwhile. An id
    // whose clone has been deleted finds no record and is dropped.
    QList<CloneInstance> offered;
    for (const QUuid &id : m_model.activeActionReport()->forceStopCloneIDs)
        for (const CloneInstance &clone : std::as_const(m_model.clones()))
            if (clone.id == id)
                offered.append(clone);
    for (const CloneInstance &clone : offered) {
        const StudioTask stop = stopClone(clone, true);
        co_await stop;
    }
}

bool CloneLaunchActions::confirmLinkAction(const QString &title, const QString &what, const QString &confirm)
{
    // Anything on the machine can open a link: Return answers Cancel, and a page that sends
    // the link again and again gets one question, not a stack of them.
    if (!m_services.prompts || m_linkQuestionOpen)
        return false;
    // Matters when another link arrives before alert returns: that call finds the flag set and
    // answers false. The guard clears it on every way out, so a later link can ask again.
    m_linkQuestionOpen = true;
    const auto answered = qScopeGuard([this] { m_linkQuestionOpen = false; });
    Prompts::Alert question{Prompts::Alert::Style::warning, title, what, {confirm, m_reports.text(u"Cancel"_s, u"Vazgeç"_s)}};
    question.isDestructive = true;
    // Buttons are numbered from 0 in the order given, and the confirming one comes first; any
    // other answer means no.
    return m_services.prompts->alert(question) == 0;
}

StudioTask CloneLaunchActions::stopCloneFromLink(CloneInstance clone)
{
    if (!confirmLinkAction(m_reports.text(u"Stop \""_s + clone.name + u"\"?"_s, u"\""_s + clone.name + u"\" Durdurulsun mu?"_s),
                           m_reports.text(u"A link asks to stop this clone. It will be asked to quit: \""_s + clone.name + u"\""_s,
                                          u"Bir bağlantı bu klonun durdurulmasını istiyor. Kapanması istenecek: \""_s + clone.name + u"\""_s),
                           m_reports.text(u"Stop"_s, u"Durdur"_s)))
        co_return;
    // Passes false for force, so a link only ever leads to a polite request.
    const StudioTask stop = stopClone(clone, false);
    co_await stop;
}

StudioTask CloneLaunchActions::stopAllRunningClonesFromLink()
{
    // Refreshed before the question, because the question names the running clones and old
    // statuses would name the wrong ones.
    const StudioTask look = m_looks.refreshRuntimeStatuses();
    co_await look;
    QList<CloneInstance> running;
    for (const CloneInstance &clone : std::as_const(m_model.clones()))
        if (m_looks.isRunning(clone.id))
            running.append(clone);
    if (running.isEmpty()) {
        m_reports.showToast(m_reports.text(u"No clones are currently running."_s, u"Şu an çalışan klon yok."_s), false);
        co_return;
    }
    const QString list = StudioText::quotedNames(running);
    if (!confirmLinkAction(m_reports.text(u"Stop All Running Clones?"_s, u"Tüm Çalışan Klonlar Durdurulsun mu?"_s),
                           m_reports.text(u"A link asks to stop all running clones. These will be asked to quit: "_s + list,
                                          u"Bir bağlantı tüm çalışan klonların durdurulmasını istiyor. Kapanması istenecekler: "_s + list),
                           m_reports.text(u"Stop"_s, u"Durdur"_s)))
        co_return;
    const StudioTask stop = stopAllRunningClones();
    co_await stop;
}

// The clones are asked one after another, so their waits add up, while the pause and the status
// look come once after the last. The list is taken by value because the loop runs across awaits.
// The caller holds the same shared list and, once this has finished, compares its size with the
// returned count.
StudioTaskOf<qsizetype> CloneLaunchActions::stopEach(QUuid reportID, QList<CloneInstance> clones,
                                                    std::chrono::milliseconds settle,
                                                    std::shared_ptr<QList<AskedToStop>> asked)
{
    for (const CloneInstance &clone : clones) {
        const StudioTask stop = stopMember(reportID, clone, asked);
        co_await stop;
    }
    const QFuture<void> pause = m_services.sleeper->sleep(settle);
    co_await pause;
    const StudioTask refresh = m_looks.refreshRuntimeStatuses();
    co_await refresh;
    co_return settleStopped(reportID, *asked);
}

// Every member is asked without first checking its status: one that does not run gets an "Already
// stopped" step and stays out of the asked list.
StudioTask CloneLaunchActions::stopGroup(CloneWorkspaceGroup group)
{
    const QList<CloneInstance> members = groupMembers(group);
    const QUuid report = m_reports.beginActionReport(m_reports.text(u"Stop Group: "_s + group.name, u"Grubu Durdur: "_s + group.name),
                                                     m_reports.text(u"Stopping running clones in "_s + group.name + u"…"_s,
                                                                    group.name + u" grubundaki açık klonlar durduruluyor…"_s));
    const auto asked = std::make_shared<QList<AskedToStop>>();
    const StudioTaskOf<qsizetype> stopping = stopEach(report, members, stopSettleTime, asked);
    const qsizetype stopped = co_await stopping;
    const QString summary =
        asked->isEmpty() ? m_reports.text(u"✓ No running clones in \""_s + group.name + u"\""_s,
                                          u"✓ \""_s + group.name + u"\" grubunda çalışan klon yoktu"_s)
                         : m_reports.text(stopped == 1 ? u"✓ Stopped 1 running clone in \""_s + group.name + u"\""_s
                                                       : u"✓ Stopped "_s + number(stopped) + u" running clones in \""_s + group.name + u"\""_s,
                                          u"✓ \""_s + group.name + u"\" grubunda "_s + number(stopped) + u" klon durduruldu"_s);
    // With three asked and two gone this is a warning. With none asked, 0 equals 0 and it is a
    // success.
    m_reports.finishActionReport(report, stopped == asked->size() ? CloneStepOutcome::success : CloneStepOutcome::warning, summary);
}

// Picks the clones by the statuses already known and does not refresh them first; the link's route
// does that before it calls this.
StudioTask CloneLaunchActions::stopAllRunningClones()
{
    QList<CloneInstance> running;
    for (const CloneInstance &clone : std::as_const(m_model.clones()))
        if (m_looks.isRunning(clone.id))
            running.append(clone);
    if (running.isEmpty()) {
        m_reports.showToast(m_reports.text(u"No clones are currently running."_s, u"Şu an çalışan klon yok."_s), false);
        co_return;
    }
    const QString n = number(running.size());
    const QUuid report = m_reports.beginActionReport(
        m_reports.text(u"Stop All Running Clones ("_s + n + u")"_s, u"Tüm Çalışan Klonları Durdur ("_s + n + u")"_s),
        m_reports.text(running.size() == 1 ? u"Sending a graceful stop signal to 1 clone…"_s
                                           : u"Sending graceful stop signals to "_s + n + u" clones…"_s,
                       n + u" klona düzenli kapatma sinyali gönderiliyor…"_s));
    const auto asked = std::make_shared<QList<AskedToStop>>();
    const StudioTaskOf<qsizetype> stopping = stopEach(report, running, stopAllSettleTime, asked);
    const qsizetype stopped = co_await stopping;
    const QString summary = m_reports.text(stopped == 1 ? u"✓ Stopped 1 running clone"_s : u"✓ Stopped "_s + number(stopped) + u" running clones"_s,
                                           u"✓ "_s + number(stopped) + u" çalışan klon durduruldu"_s);
    m_reports.finishActionReport(report, stopped == asked->size() ? CloneStepOutcome::success : CloneStepOutcome::warning, summary);
    m_reports.showToast(summary, false);
}

StudioTask CloneLaunchActions::launchStartupClonesIfNeeded()
{
    if (m_didRunStartupAutoLaunch)
        co_return;
    // Set before the first await, so a second call made while the launches are still under way
    // returns at once. It stays set when no clone is selected.
    m_didRunStartupAutoLaunch = true;
    QList<CloneInstance> selected;
    for (const CloneInstance &clone : std::as_const(m_model.clones()))
        if (clone.launchAtStartup && !m_looks.isRunning(clone.id))
            selected.append(clone);
    if (selected.isEmpty())
        co_return;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        // The gap comes before each launch but the first, so it is kept after a failed one as
        // well, unlike the delay in launchGroup.
        if (i > 0) {
            const QFuture<void> pause = m_services.sleeper->sleep(startupLaunchGap);
            co_await pause;
        }
        const CloneInstance clone = selected.at(i);
        const auto work = launchOnWorker(clone);
        // Any error is left alone; a shortcut built for the clone is kept.
        if (const EngineResult<CloneStudioEngine::OwnLaunch> result = co_await work; result.succeeded())
            landOwnLaunch({}, clone, *result.value);
    }
    const StudioTask refresh = m_looks.refreshRuntimeStatuses();
    co_await refresh;
}

// The answer goes into the shared bool at the very end, so the caller must await the task before
// reading it. Both sides own the bool, so it outlives whichever finishes first.
StudioTask CloneLaunchActions::stopAndWait(CloneInstance clone, bool withReport, std::shared_ptr<bool> stopped)
{
    // A status from an earlier look could say the clone has stopped while it runs, and its files
    // would then be touched too soon.
    const StudioTask look = m_looks.refreshRuntimeStatuses(CloneIDSet{clone.id});
    co_await look;
    if (m_looks.isRunning(clone.id)) {
        if (withReport) {
            const StudioTask stop = stopClone(clone, false);
            co_await stop;
        } else {
            const auto engine = m_services.engine;
            const auto work = runOnWorker(
                [engine, clone, root = m_runtimeRoot] { return engine->stopClone(clone, false, root); }, m_model.language());
            // The engine's result is dropped on purpose: the statuses looked at below decide, so a
            // request that failed simply shows as a clone still running.
            co_await work;
        }
        // Ends as soon as a look finds the clone gone: one that quits during the third pause is
        // noticed after about 750 ms. If it has already gone by the first test, no pause is made.
        for (int pause = 0; pause < stopWaitPauses && m_looks.isRunning(clone.id); ++pause) {
            const QFuture<void> wait = m_services.sleeper->sleep(stopWaitPause);
            co_await wait;
            const StudioTask again = m_looks.refreshRuntimeStatuses(CloneIDSet{clone.id});
            co_await again;
        }
    }
    *stopped = !m_looks.isRunning(clone.id);
}

QString CloneLaunchActions::stillRunningText(const QString &name) const
{
    return m_reports.text(name + u" is still running — quit it and try again"_s, name + u" hâlâ çalışıyor — kapatıp yeniden deneyin"_s);
}
