#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString bookmarksKey = u"com.tavenmoor.parvel.securityBookmarks"_s;

// Loading never fails: a store file that cannot be used gives the default value.
template <class Load>
auto loadOrDefault(Load load) -> decltype(load())
{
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
    StoreContents contents = loadStoreContents(*m_workerStore);
    m_settings = std::move(contents.settings);
    m_clones = std::move(contents.clones);
    m_groups = std::move(contents.groups);
    showStoreProblems(contents.storeReports);
    followBackgroundRefresh();
    connect(&VantoNotificationCenter::shared(), &VantoNotificationCenter::languageDidChange, this,
            &CloneStudioViewModel::adoptLanguage);
    connect(this, &CloneStudioViewModel::clonesChanged, this, [this] {
        ++m_clonesChanges;
        m_saveQueue.scheduleIdleMemoryRelease();
    });
    // What an action sets off on the workers (statuses, sizes, the report, the toast) lands
    // after its change: what that work freed goes back too, not only what the change did.
    for (const auto landed : {&CloneStudioViewModel::runtimeStatusesChanged, &CloneStudioViewModel::profileSizesChanged,
                              &CloneStudioViewModel::activeActionReportChanged, &CloneStudioViewModel::toastMessageChanged})
        connect(this, landed, this, [this] { m_saveQueue.scheduleIdleMemoryRelease(); });
}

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
    finishPendingSaves();
}

QString CloneStudioViewModel::text(const QString &en, const QString &tr) const
{
    return keyedText(en, tr, QString());
}

QString CloneStudioViewModel::keyedText(const QString &en, const QString &tr, const QString &key) const
{
    QString said = vantoText(en, tr, key, m_language);
    m_spokenTexts.insert(said, {en, tr, key});
    return said;
}

QString CloneStudioViewModel::freedText(const QString &size) const
{
    return text(u"Freed "_s + size, size + u" boşaltıldı"_s);
}

void CloneStudioViewModel::retellActiveReport()
{
    if (!m_activeActionReport)
        return;
    // Names, paths and numbers the model did not say through text() stay as they are.
    const auto retold = [this](QString &said) {
        const auto found = m_spokenTexts.constFind(said);
        if (found == m_spokenTexts.cend())
            return;
        const Spoken words = *found;
        said = keyedText(words.en, words.tr, words.key);
    };
    CloneActionReport report = *m_activeActionReport;
    retold(report.actionTitle);
    retold(report.summary);
    for (CloneActionStep &step : report.steps) {
        retold(step.title);
        if (step.detail)
            retold(*step.detail);
    }
    setActiveActionReport(report);
}

void CloneStudioViewModel::setLanguage(VantoLanguage language)
{
    if (language != m_language)
        VantoLanguage::setCurrent(language);
}

void CloneStudioViewModel::adoptLanguage(VantoLanguage language)
{
    if (!vantoAssign(m_language, language))
        return;
    emit languageChanged();
    if (!m_actionReports.retellStoreProblems())
        retellActiveReport();
    // A toast still on screen reads in the new language too; its time is not renewed.
    if (m_toastMessage)
        if (const auto found = m_spokenTexts.constFind(*m_toastMessage); found != m_spokenTexts.cend())
            setToastMessage(keyedText(found->en, found->tr, found->key));
}

void CloneStudioViewModel::setSelectedSection(CloneSidebarSection section)
{
    if (vantoAssign(m_selectedSection, section)) {
        m_filteredPositions.reset();
        m_stripFigures.reset();
        emit selectedSectionChanged();
    }
}

void CloneStudioViewModel::setSearchQuery(const QString &query)
{
    if (vantoAssign(m_searchQuery, query)) {
        m_filteredPositions.reset();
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
    setWizardInitialKind(kind);
    setWizardPreselectedAppPath(preselectedAppPath);
    setShowCreateWizard(true);
}

void CloneStudioViewModel::makeRoomAtFront(QList<CloneInstance> &clones)
{
    if (clones.isEmpty())
        return;
    // Growing at its front leaves room there.
    clones.prepend(CloneInstance());
    clones.removeFirst();
}

void CloneStudioViewModel::insertNew(QList<CloneInstance> &clones, const QList<CloneInstance> &fresh)
{
    for (const CloneInstance &clone : fresh)
        if (std::none_of(clones.cbegin(), clones.cend(), [&](const CloneInstance &c) { return c.id == clone.id; }))
            clones.prepend(clone);
}

QList<CloneInstance> CloneStudioViewModel::withShownRecords(const QList<CloneInstance> &shown, const QList<CloneInstance> &read,
                                                           qsizetype *taken)
{
    QList<CloneInstance> records;
    records.reserve(read.size());
    // Both lists keep their order: a record another writer put in or took out is stepped over.
    qsizetype next = 0;
    for (const CloneInstance &record : read) {
        const auto shownAt = [&](qsizetype i) { return i < shown.size() && shown.at(i).id == record.id; };
        if (!shownAt(next) && shownAt(next + 1))
            ++next;
        if (shownAt(next) && shown.at(next) == record) {
            records.append(shown.at(next++));
            if (taken)
                ++*taken;
            continue;
        }
        if (shownAt(next))
            ++next;
        records.append(record);
    }
    return records;
}

void CloneStudioViewModel::publishStoredClones(const QList<CloneInstance> &clones)
{
    setClones(withShownRecords(m_clones, clones));
}

QList<CloneInstance> CloneStudioViewModel::clonesAsStored() const
{
    return m_saveQueue.hasPendingCloneSaves() ? QList<CloneInstance>() : m_clones;
}

void CloneStudioViewModel::publishStoreContents(StoreContents contents, std::optional<quint64> shownChanges)
{
    m_saveQueue.applyPending(contents.groups);
    m_saveQueue.applyPending(contents.settings);
    if (shownChanges == m_clonesChanges && !m_saveQueue.hasPendingCloneSaves()) {
        // Read over this very list on a worker, which compared the records: only a list that
        // differs is published, and nothing is compared here.
        if (!contents.clonesAsShown) {
            m_clones = std::move(contents.clones);
            forgetListOrder(true);
            emit clonesChanged();
        }
    } else {
        m_saveQueue.applyPending(contents.clones);
        publishStoredClones(contents.clones);
    }
    setGroups(contents.groups);
    setSettings(contents.settings);
    m_saveQueue.resumeFailedSaves();
    showStoreProblems(contents.storeReports);
}

void CloneStudioViewModel::notifyMenuBarVisibility()
{
    if (m_onMenuBarVisibilityChanged)
        m_onMenuBarVisibilityChanged(m_settings.showMenuBarController);
}

void CloneStudioViewModel::publishStoredSettings(const ParvelSettings &settings)
{
    const bool shown = m_settings.showMenuBarController;
    setSettings(settings);
    if (m_settings.showMenuBarController != shown)
        notifyMenuBarVisibility();
}

QString CloneStudioViewModel::saveFailureText(const QString &message) const
{
    return text(u"Changes could not be saved: "_s + message + u" — they are kept and saved with the next change."_s,
                u"Değişiklikler kaydedilemedi: "_s + message + u" — saklanıyor ve bir sonraki değişiklikle kaydedilecek."_s);
}

QString CloneStudioViewModel::settingsFailureText(const QString &message) const
{
    return text(u"Settings could not be saved: "_s + message, u"Ayarlar kaydedilemedi: "_s + message);
}
