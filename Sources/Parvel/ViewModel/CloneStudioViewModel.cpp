/*
 * Keeps the state the studio shows and signals its changes. Setters compare before they signal;
 * those that affect the clone list also drop cached orders or filters first, so that listeners
 * never read stale ones. Lists read from the store are compared with the shown one on a worker,
 * and the result is merged after the wait. Two counters guard that merge: m_storedListsPublished
 * tells whether a newer stored list has arrived, m_clonesChanges whether the shown list has
 * changed meanwhile.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString bookmarksKey = u"com.tavenmoor.parvel.securityBookmarks"_s;

// Loading never fails: a store file that cannot be used gives the default value.
template <class Load>
auto loadOrDefault(Load load) -> decltype(load())
{
    // Only ParvelStoreError becomes the default value; any other exception passes through to the
    // caller.
    try {
        return load();
    } catch (const ParvelStoreError &) {
        return {};
    }
}

CloneStudioServices withPrompts(std::shared_ptr<Prompts> prompts)
{
    CloneStudioServices services;
    services.prompts = std::move(prompts);
    return services;
}

} // namespace

CloneStudioViewModel::CloneStudioViewModel(std::shared_ptr<Prompts> prompts, QObject *parent)
    : CloneStudioViewModel(withPrompts(std::move(prompts)), parent)
{
}

// The services are completed before the stores are built, so storeRoot can be dereferenced without
// a check. All three stores share one root and one runtime directory.
CloneStudioViewModel::CloneStudioViewModel(CloneStudioServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services).completed())
    , m_store(*m_services.storeRoot, std::nullopt, m_services.runtimeDirectory)
    , m_workerStore(std::make_shared<ParvelStore>(m_store.rootDirectory(), std::nullopt, m_services.runtimeDirectory))
    , m_engineStore(std::make_shared<ParvelStore>(m_store.rootDirectory(), std::nullopt, m_services.runtimeDirectory))
    , m_runtimeRoot(m_store.runtimeDirectory())
    , m_bookmarkStore(bookmarksKey, Platform::UserDefaults::standard())
    , m_language(VantoLanguage::current())
{
    // Assigned straight to the members: nothing is connected yet, so no signal is due for the
    // first contents.
    StoreContents contents = loadStoreContents(*m_workerStore);
    m_settings = std::move(contents.settings);
    m_clones = std::move(contents.clones);
    m_groups = std::move(contents.groups);
    m_actionReports.showStoreProblems(contents.storeReports);
    followBackgroundRefresh();
    connect(&VantoNotificationCenter::shared(), &VantoNotificationCenter::languageDidChange, this,
            &CloneStudioViewModel::adoptLanguage);
    // This count is how publishStoredDifferences and publishStoreContents notice a changed list,
    // so whatever changes m_clones has to emit clonesChanged.
    connect(this, &CloneStudioViewModel::clonesChanged, this, [this] {
        ++m_clonesChanges;
        m_saveQueue.scheduleIdleMemoryRelease();
    });
    // What an action sets off on the workers (statuses, sizes, the report, the toast) lands
    // after its change: what that work freed goes back too, not only what the change did.
    // A search cleared and an order left let go of what they kept too.
    for (const auto landed : {&CloneStudioViewModel::runtimeStatusesChanged, &CloneStudioViewModel::profileSizesChanged,
                              &CloneStudioViewModel::activeActionReportChanged, &CloneStudioViewModel::toastMessageChanged,
                              &CloneStudioViewModel::searchQueryChanged, &CloneStudioViewModel::sortOrderChanged})
        connect(this, landed, this, [this] { m_saveQueue.scheduleIdleMemoryRelease(); });
    // A look that found nothing new changes nothing, yet it built and freed its lists too.
    connect(&m_backgroundRefresh, &CloneBackgroundRefresh::lookLanded, this, [this] { m_saveQueue.scheduleIdleMemoryRelease(); });
}

// With `shown` given, records equal to the shown ones are taken from that list instead of the
// fresh read. The reports stay usable at the end because only the items are moved out of each
// read.
CloneStudioViewModel::StoreContents CloneStudioViewModel::loadStoreContents(const ParvelStore &store,
                                                                           const QList<CloneInstance> &shown)
{
    StoreContents contents;
    contents.settings = loadOrDefault([&] { return store.loadSettings(); });
    StoreRead<CloneInstance> clones = loadOrDefault([&] { return store.readClones(shown); });
    StoreRead<CloneWorkspaceGroup> groups = loadOrDefault([&] { return store.readGroups(); });
    if (shown.isEmpty()) {
        contents.clones = std::move(clones.items);
    } else {
        qsizetype taken = 0;
        contents.clones = withShownRecords(shown, clones.items, &taken);
        // Both sizes are needed. With A, B, C shown, reading A, changed B, C takes 2 of 3, so the
        // lists differ; reading A, B, C, D takes all 3, and only the size of 4 gives the new
        // record away.
        contents.clonesAsShown = taken == shown.size() && contents.clones.size() == shown.size();
        clones.items = {};
    }
    makeRoomAtFront(contents.clones);
    contents.groups = std::move(groups.items);
    contents.storeReports = {clones.report, groups.report};
    return contents;
}

// Hot key actions and pending work hold the model weakly; only the saves are waited for.
CloneStudioViewModel::~CloneStudioViewModel()
{
    m_saveQueue.finishPendingSaves();
}

QString CloneStudioViewModel::text(const QString &en, const QString &tr) const
{
    return m_actionReports.text(en, tr);
}

void CloneStudioViewModel::setLanguage(VantoLanguage language)
{
    // m_language is not touched here: adoptLanguage sets it when the notification centre announces
    // the change, so a switch made elsewhere takes the same path.
    if (language != m_language)
        VantoLanguage::setCurrent(language);
}

void CloneStudioViewModel::adoptLanguage(VantoLanguage language)
{
    if (!vantoAssign(m_language, language))
        return;
    emit languageChanged();
    m_actionReports.retell();
}

void CloneStudioViewModel::setSelectedSection(CloneSidebarSection section)
{
    // The section decides the filter and the strip's figures, so both are dropped before the
    // signal makes listeners ask for them again.
    if (vantoAssign(m_selectedSection, section)) {
        m_listOrder.forgetFilter();
        m_stripFigures.reset();
        emit selectedSectionChanged();
    }
}

void CloneStudioViewModel::setSearchQuery(const QString &query)
{
    if (vantoAssign(m_searchQuery, query)) {
        m_listOrder.forgetFilter();
        emit searchQueryChanged();
    }
}

void CloneStudioViewModel::setSortOrder(CloneSortOrder order)
{
    if (vantoAssign(m_sortOrder, order)) {
        forgetListOrder(false);
        emit sortOrderChanged();
    }
}

void CloneStudioViewModel::setClones(const QList<CloneInstance> &clones)
{
    // Uses the plain form of vantoAssign because the list order has to be forgotten between the
    // assignment and the signal.
    if (vantoAssign(m_clones, clones)) {
        forgetListOrder(true);
        emit clonesChanged();
    }
}

void CloneStudioViewModel::setGroups(const QList<CloneWorkspaceGroup> &groups)
{
    vantoAssign(m_groups, groups, this, &CloneStudioViewModel::groupsChanged);
}

void CloneStudioViewModel::setInstalledApps(const QList<InstalledApp> &apps)
{
    vantoAssign(m_installedApps, apps, this, &CloneStudioViewModel::installedAppsChanged);
}

void CloneStudioViewModel::setSettings(const ParvelSettings &settings)
{
    vantoAssign(m_settings, settings, this, &CloneStudioViewModel::settingsChanged);
}

void CloneStudioViewModel::setSelectedCloneID(const QUuid &id)
{
    vantoAssign(m_selectedCloneID, id, this, &CloneStudioViewModel::selectedCloneIDChanged);
}

void CloneStudioViewModel::setSystemTrayAvailable(bool available)
{
    vantoAssign(m_isSystemTrayAvailable, available, this, &CloneStudioViewModel::isSystemTrayAvailableChanged);
}

QString CloneStudioViewModel::dockUnavailableReason() const
{
    return DockPinService::stateText(m_backgroundRefresh.dockState(), m_language);
}

void CloneStudioViewModel::setPendingDeleteClone(const std::optional<CloneInstance> &clone)
{
    vantoAssign(m_pendingDeleteClone, clone, this, &CloneStudioViewModel::pendingDeleteCloneChanged);
}

void CloneStudioViewModel::setShowCreateWizard(bool show)
{
    vantoAssign(m_showCreateWizard, show, this, &CloneStudioViewModel::showCreateWizardChanged);
}

void CloneStudioViewModel::setWizardInitialKind(CloneKind kind)
{
    vantoAssign(m_wizardInitialKind, kind, this, &CloneStudioViewModel::wizardInitialKindChanged);
}

void CloneStudioViewModel::setWizardPreselectedAppPath(const std::optional<QString> &path)
{
    vantoAssign(m_wizardPreselectedAppPath, path, this, &CloneStudioViewModel::wizardPreselectedAppPathChanged);
}

void CloneStudioViewModel::setShowSettingsSheet(bool show)
{
    vantoAssign(m_showSettingsSheet, show, this, &CloneStudioViewModel::showSettingsSheetChanged);
}

void CloneStudioViewModel::setActiveActionReport(const std::optional<CloneActionReport> &report)
{
    vantoAssign(m_activeActionReport, report, this, &CloneStudioViewModel::activeActionReportChanged);
}

QString CloneStudioViewModel::activeActionDuration() const
{
    return m_activeActionReport ? m_activeActionReport->durationFormatted(m_services.clock->now()) : QString();
}

void CloneStudioViewModel::setShowReportStepDetails(bool show)
{
    vantoAssign(m_showReportStepDetails, show, this, &CloneStudioViewModel::showReportStepDetailsChanged);
}

void CloneStudioViewModel::setToastMessage(const std::optional<QString> &message)
{
    vantoAssign(m_toastMessage, message, this, &CloneStudioViewModel::toastMessageChanged);
}

void CloneStudioViewModel::setToastIsError(bool isError)
{
    vantoAssign(m_toastIsError, isError, this, &CloneStudioViewModel::toastIsErrorChanged);
}

void CloneStudioViewModel::setIsScanningApps(bool scanning)
{
    vantoAssign(m_isScanningApps, scanning, this, &CloneStudioViewModel::isScanningAppsChanged);
}

void CloneStudioViewModel::setHealthIssues(QList<CloneHealthIssue> issues)
{
    vantoAssign(m_healthIssues, std::move(issues), this, &CloneStudioViewModel::healthIssuesChanged);
}

void CloneStudioViewModel::setActiveProgress(std::optional<CloneStudioProgress> progress)
{
    vantoAssign(m_activeProgress, std::move(progress), this, &CloneStudioViewModel::activeProgressChanged);
}

void CloneStudioViewModel::openCreateWizard(CloneKind kind, const std::optional<QString> &preselectedAppPath)
{
    // The kind and the path come first, so whoever reacts to the wizard being shown already finds
    // them set.
    setWizardInitialKind(kind);
    setWizardPreselectedAppPath(preselectedAppPath);
    setShowCreateWizard(true);
}

// Prepares the list for insertNew, which prepends: the empty record is added and removed only for
// the spare room, and the contents end up unchanged.
void CloneStudioViewModel::makeRoomAtFront(QList<CloneInstance> &clones)
{
    if (clones.isEmpty())
        return;
    // Growing at its front leaves room there.
    clones.prepend(CloneInstance());
    clones.removeFirst();
}

// Each new clone goes to the very front, so fresh A, B before C gives B, A, C. The id check runs
// against the growing list, which also drops a duplicate within `fresh`.
void CloneStudioViewModel::insertNew(QList<CloneInstance> &clones, const QList<CloneInstance> &fresh)
{
    for (const CloneInstance &clone : fresh)
        if (std::none_of(clones.cbegin(), clones.cend(), [&](const CloneInstance &c) { return c.id == clone.id; }))
            clones.prepend(clone);
}

// The result equals `read` in content and order, but a record equal to its shown counterpart is
// the shown object itself, so the two lists can share its data. `taken`, when given, is raised by
// the number of such records and must be set to 0 by the caller.
QList<CloneInstance> CloneStudioViewModel::withShownRecords(const QList<CloneInstance> &shown, const QList<CloneInstance> &read,
                                                           qsizetype *taken)
{
    QList<CloneInstance> records;
    records.reserve(read.size());
    // Both lists keep their order: a record another writer put in or took out is stepped over.
    qsizetype next = 0;
    for (const CloneInstance &record : read) {
        const auto shownAt = [&](qsizetype i) { return i < shown.size() && shown.at(i).id == record.id; };
        // Looks one record ahead. With A, B, C shown and A, C read, C is not at B's place but is
        // at the next, so B is skipped. A read record found at neither place leaves `next` where
        // it is. After two neighbours are removed at once, the later records come from `read`,
        // which costs sharing but not correctness.
        if (!shownAt(next) && shownAt(next + 1))
            ++next;
        if (shownAt(next) && shown.at(next) == record) {
            records.append(shown.at(next++));
            if (taken)
                ++*taken;
            continue;
        }
        // Same id but different content: the shown version is passed over and the read one is
        // used.
        if (shownAt(next))
            ++next;
        records.append(record);
    }
    return records;
}

void CloneStudioViewModel::publishStoredClones(const QList<CloneInstance> &clones)
{
    publishStoredDifferences(clones);
}

// Touches no member, so it can run on a worker. When the ids match in order, only the differing
// records come back, each with its index and the version shown at the time. Otherwise a whole list
// does: 5 stored records of which 4 were taken count as 1 differing.
CloneStudioViewModel::StoredCloneDifferences CloneStudioViewModel::storedCloneDifferences(QList<CloneInstance> shown,
                                                                                          QList<CloneInstance> stored)
{
    StoredCloneDifferences differences;
    const bool sameIds = shown.size() == stored.size() &&
                         std::equal(shown.cbegin(), shown.cend(), stored.cbegin(),
                                    [](const CloneInstance &a, const CloneInstance &b) { return a.id == b.id; });
    if (!sameIds) {
        qsizetype taken = 0;
        differences.whole = withShownRecords(shown, stored, &taken);
        differences.wholeDiffering = stored.size() - taken;
        return differences;
    }
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (!(shown.at(i) == stored.at(i)))
            differences.replaced.append({i, shown.at(i), std::move(stored[i])});
    return differences;
}

StudioTask CloneStudioViewModel::publishStoredDifferences(QList<CloneInstance> stored)
{
    // Both numbers are taken before the wait. A later call or publishStoreContents raises the
    // first, which makes this result stale; an edit of the shown list raises the second.
    const quint64 publish = ++m_storedListsPublished;
    const quint64 changesBefore = m_clonesChanges;
    // The worker lets go of both lists as soon as it has compared them: a change made
    // meanwhile copies the list shown once, never again after.
    auto lists = std::make_shared<std::pair<QList<CloneInstance>, QList<CloneInstance>>>(m_clones, std::move(stored));
    auto work = runOnWorker(
        [lists] {
            // Emptying the shared pair matters because the finished call may still hold its
            // lambda, and with it the lists.
            auto [shown, read] = std::exchange(*lists, {});
            return storedCloneDifferences(std::move(shown), std::move(read));
        },
        m_language);
    ++m_storedListsComparing;
    co_await work;
    --m_storedListsComparing;
    EngineResult<StoredCloneDifferences> result = work.takeResult();
    // A list read or saved since is newer than this one.
    if (!result.succeeded() || publish != m_storedListsPublished)
        co_return;
    StoredCloneDifferences &differences = *result.value;
    if (differences.whole) {
        if (m_clonesChanges != changesBefore) {
            // Changed here meanwhile: read again over what is shown now.
            scheduleReload();
            co_return;
        }
        m_recordsPublished += differences.wholeDiffering;
        // What the old list alone held is freed on a worker.
        runOnWorker([old = std::exchange(m_clones, std::move(*differences.whole))] {}, m_language);
        forgetListOrder(true);
        emit clonesChanged();
        co_return;
    }
    bool replaced = false;
    bool changedHere = false;
    for (StoredCloneDifferences::Replaced &record : differences.replaced) {
        // The index is only a first guess, since clones may have been added or removed during the
        // wait; the id decides, and a search follows when it does not match.
        qsizetype at = record.at;
        if (at >= m_clones.size() || m_clones.at(at).id != record.stored.id) {
            const auto found = std::find_if(m_clones.cbegin(), m_clones.cend(),
                                            [&](const CloneInstance &c) { return c.id == record.stored.id; });
            // Deleted here meanwhile: it stays deleted.
            if (found == m_clones.cend())
                continue;
            at = found - m_clones.cbegin();
        }
        // The stored version replaces a record only if that record is still as it was when
        // compared. Say it was shown as "A" and stored as "B": if it still reads "A" it becomes
        // "B", but if it was edited to "C" meanwhile, "C" stays and a reload is requested.
        if (!(m_clones.at(at) == record.shown)) {
            changedHere = true;
            continue;
        }
        m_clones[at] = std::move(record.stored);
        ++m_recordsPublished;
        replaced = true;
    }
    if (replaced) {
        forgetListOrder(true);
        emit clonesChanged();
    }
    // Both this studio and another writer changed a record: the store, which holds both once
    // this studio's change is saved, is read again.
    if (changedHere)
        scheduleReload();
}

// While clone saves wait, the shown list is ahead of the store. The empty list then returned makes
// loadStoreContents keep the records as read and leave clonesAsShown unset.
QList<CloneInstance> CloneStudioViewModel::clonesAsStored() const
{
    return m_saveQueue.hasPendingCloneSaves() ? QList<CloneInstance>() : m_clones;
}

void CloneStudioViewModel::publishStoreContents(StoreContents contents, std::optional<quint64> shownChanges)
{
    // A save's list still being compared is older than this one.
    ++m_storedListsPublished;
    // Changes not yet saved are laid over what was read; otherwise the older stored values would
    // undo them on screen.
    m_saveQueue.applyPending(contents.groups);
    m_saveQueue.applyPending(contents.settings);
    // Without `shownChanges` this is never true, as an empty optional equals no number. With a
    // count of 7 passed in, one edit since makes it 8, and clonesAsShown no longer describes the
    // current list.
    if (shownChanges == m_clonesChanges && !m_saveQueue.hasPendingCloneSaves()) {
        // Read over this very list on a worker, which compared the records: only a list that
        // differs is published, and nothing is compared here.
        if (!contents.clonesAsShown) {
            // What the old list alone held is freed on a worker: every record's texts let go
            // of on this thread would cost more than the change.
            runOnWorker([old = std::exchange(m_clones, std::move(contents.clones))] {}, m_language);
            forgetListOrder(true);
            emit clonesChanged();
        }
    } else {
        m_saveQueue.applyPending(contents.clones);
        // The comparison runs on a worker, so differing clones may appear after the groups and
        // settings set below.
        publishStoredClones(contents.clones);
    }
    setGroups(contents.groups);
    setSettings(contents.settings);
    m_saveQueue.resumeFailedSaves();
    m_actionReports.showStoreProblems(contents.storeReports);
}

void CloneStudioViewModel::notifyMenuBarVisibility()
{
    if (m_onMenuBarVisibilityChanged)
        m_onMenuBarVisibilityChanged(m_settings.showMenuBarController);
}

void CloneStudioViewModel::publishStoredSettings(const ParvelSettings &settings)
{
    // Remembered before the assignment so that the menu bar callback runs only when its switch
    // really flips, not on every settings change.
    const bool shown = m_settings.showMenuBarController;
    setSettings(settings);
    if (m_settings.showMenuBarController != shown)
        notifyMenuBarVisibility();
}

// `change` edits the shown list in place and must return true if it altered anything: after false,
// the cached order stays, no signal goes out and the change count does not move, so a comparison
// under way would miss the edit.
void CloneStudioViewModel::editShownClones(const std::function<bool(QList<CloneInstance> &)> &change)
{
    if (change(m_clones)) {
        forgetListOrder(true);
        emit clonesChanged();
    }
}
