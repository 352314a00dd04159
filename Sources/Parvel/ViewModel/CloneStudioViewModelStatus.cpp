/*
 * Passes on what the background refresh and the icon cache report as the view model's own signals,
 * and works out the figures shown about clones. The strip figures and the running count are held
 * in optionals, emptied when their sources change and filled again at the next read. Counts by
 * kind and of guarded profiles come from totals kept along with cloneFacts().
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"

void CloneStudioViewModel::followBackgroundRefresh()
{
    connect(&m_backgroundRefresh, &CloneBackgroundRefresh::runtimeStatusesChanged, this, [this](bool runningChanged) {
        // Both caches are emptied before the signal goes out, because directly connected slots run
        // inside the emit and would otherwise read the old figures.
        m_stripFigures.reset();
        m_runningCount.reset();
        // The list depends on the statuses only through which clones run (section and order);
        // new figures of the same running clones keep it.
        if (runningChanged)
            forgetListOrder(false);
        emit runtimeStatusesChanged();
        if (runningChanged)
            m_launchActions.dismissForceStopOfEnded();
    });
    connect(&m_backgroundRefresh, &CloneBackgroundRefresh::storageBreakdownsChanged, this, [this] {
        m_stripFigures.reset();
        // Only the order by size is made of them.
        if (m_sortOrder == CloneSortOrder::largestDisk)
            forgetListOrder(false);
        emit storageBreakdownsChanged();
    });
    // From here on nothing held in this class depends on the news, so signal is joined straight to
    // signal.
    connect(&m_backgroundRefresh, &CloneBackgroundRefresh::profileSizesChanged, this, &CloneStudioViewModel::profileSizesChanged);
    connect(&m_backgroundRefresh, &CloneBackgroundRefresh::dockPinnedCloneIDsChanged, this,
            &CloneStudioViewModel::dockPinnedCloneIDsChanged);
    connect(&m_backgroundRefresh, &CloneBackgroundRefresh::dockStateChanged, this, &CloneStudioViewModel::dockUnavailableReasonChanged);
    connect(&m_iconCache, &CloneIconCache::previewIconReady, this, &CloneStudioViewModel::previewIconReady);
    connect(&m_iconCache, &CloneIconCache::appIconReady, this, &CloneStudioViewModel::appIconReady);
}

quint64 CloneStudioViewModel::totalRunningMemoryBytes() const
{
    quint64 total = 0;
    const CloneRuntimeStatusMap &statuses = runtimeStatuses();
    // Walks the clone list, not the statuses: a status whose clone is not in the list adds
    // nothing, nor does a clone without a status.
    for (const CloneInstance &clone : m_clones) {
        const auto found = statuses.constFind(clone.id);
        if (found != statuses.constEnd() && found->isRunning)
            total += found->memoryBytes;
    }
    return total;
}

int CloneStudioViewModel::runningCount() const
{
    // An empty optional means not counted yet, which differs from 0: with no clone running the 0
    // is kept as well.
    if (!m_runningCount)
        m_runningCount = m_backgroundRefresh.runningCount();
    return *m_runningCount;
}

quint64 CloneStudioViewModel::totalStorageBytes() const
{
    quint64 total = 0;
    for (const CloneInstance &clone : m_clones)
        total += storageBreakdown(clone.id).totalBytes();
    return total;
}

CloneStudioViewModel::StripFigures CloneStudioViewModel::stripFigures() const
{
    // The figures also depend on the selected section and on the clone list, so a change to either
    // must empty this cache too.
    if (!m_stripFigures)
        m_stripFigures = countStripFigures();
    return *m_stripFigures;
}

CloneStudioViewModel::StripFigures CloneStudioViewModel::countStripFigures() const
{
    // Stays empty for every section but the two below, and then clones of both kinds are counted.
    std::optional<CloneKind> kind;
    if (m_selectedSection == CloneSidebarSection::appClones)
        kind = CloneKind::appInstance;
    else if (m_selectedSection == CloneSidebarSection::webApps)
        kind = CloneKind::webApp;
    StripFigures figures;
    const CloneRuntimeStatusMap &statuses = runtimeStatuses();
    const CloneStorageBreakdownMap &breakdowns = storageBreakdowns();
    // With nothing running, the status lookup is skipped for every clone.
    const bool anyRunning = !m_backgroundRefresh.runningCloneIDs().isEmpty();
    // Over the records themselves: a change that starts no look at the clones' files (a star,
    // an edit) makes no footprints.
    for (const CloneInstance &clone : m_clones) {
        if (kind && clone.kind != *kind)
            continue;
        ++figures.total;
        // A clone without a measurement still counts in total but adds no bytes: three clones, two
        // of them measured at 2 and 3 GB, give a total of 3 and 5 GB.
        if (const auto measured = breakdowns.constFind(clone.id); measured != breakdowns.constEnd())
            figures.storageBytes += measured->totalBytes();
        const auto found = anyRunning ? statuses.constFind(clone.id) : statuses.constEnd();
        if (found != statuses.constEnd() && found->isRunning) {
            ++figures.running;
            figures.memoryBytes += found->memoryBytes;
        }
    }
    return figures;
}

int CloneStudioViewModel::appCloneCount() const
{
    // Called for the totals, not for the list it returns: they must be current before they are
    // read.
    cloneFacts();
    return m_cloneFactTotals.appClones;
}

int CloneStudioViewModel::webAppCount() const
{
    cloneFacts();
    return m_cloneFactTotals.webApps;
}

QString CloneStudioViewModel::protectedDataHome() { return ParvelPaths::protectedAppSupportDisplayPath(); }

bool CloneStudioViewModel::isInProtectedDataHome(const QString &path)
{
    return ParvelPaths::isInsideProtectedAppSupport(path);
}

QString CloneStudioViewModel::launchCommandPreview(const CloneInstance &clone) const
{
    return CloneProcessCoordinator::shellPreviewCommand(clone.makeLaunchConfig(m_runtimeRoot), m_language, clone.shortcutBundlePath);
}

QList<CloneInstance> CloneStudioViewModel::clonesInProtectedAppSupport() const
{
    QList<CloneInstance> found;
    const QList<CloneFacts> &facts = cloneFacts();
    // Facts and clones are matched by position: entry i of the one describes entry i of the other,
    // so both must keep the same order and length.
    for (qsizetype i = 0; i < facts.size(); ++i)
        if (facts.at(i).profileGuarded)
            found.append(m_clones.at(i));
    return found;
}

int CloneStudioViewModel::protectedAppSupportCloneCount() const
{
    cloneFacts();
    return m_cloneFactTotals.profilesGuarded;
}
