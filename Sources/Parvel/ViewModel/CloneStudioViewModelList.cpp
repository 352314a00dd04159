#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "ParvelCore/Model/ParvelPaths.h"

#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

QList<CloneInstance> CloneStudioViewModel::filteredClones() const { return m_listOrder.filteredClones(); }

const QList<qsizetype> &CloneStudioViewModel::filteredPositions() const { return m_listOrder.filteredPositions(); }

void CloneStudioViewModel::forgetListOrder(bool clonesChanged) const
{
    m_listOrder.forget(clonesChanged);
    if (clonesChanged) {
        m_stripFigures.reset();
        m_runningCount.reset();
        // Moved, not copied: a list shared with nothing is made again in place.
        if (m_footprints)
            m_earlierFootprints = std::move(*std::exchange(m_footprints, std::nullopt));
        if (m_cloneFacts)
            m_earlierCloneFacts = std::move(*std::exchange(m_cloneFacts, std::nullopt));
    }
}

StudioTask CloneStudioViewModel::prepareSearch()
{
    m_searchPrepared = true;
    if (m_preparingSearch || m_listOrder.hasSearchTexts())
        co_return;
    m_preparingSearch = true;
    QList<CloneInstance> clones = m_clones;
    auto work = runOnWorker([clones] { return CloneListOrder::searchTextsOf(clones); }, m_language);
    co_await work;
    m_preparingSearch = false;
    EngineResult<QList<CloneListOrder::SearchText>> made = work.takeResult();
    if (made.succeeded() && m_searchPrepared && m_listOrder.adoptSearchTexts(std::move(*made.value), clones))
        co_return;
    // Texts of a list changed since, or for a field left meanwhile, are dropped on a worker, with
    // the list they were made of.
    runOnWorker([dropped = std::move(made), old = std::move(clones)] {}, m_language);
}

std::shared_ptr<void> CloneStudioViewModel::letGoOfListLooksNotShown()
{
    std::shared_ptr<void> letGo = m_listOrder.letGoOfLooksNotShown(
        m_searchPrepared || !CloneListOrder::searchText(m_searchQuery).isEmpty(), m_sortOrder == CloneSortOrder::nameAscending);
    emit wentIdle();
    return letGo;
}

const QList<CloneStudioViewModel::CloneFacts> &CloneStudioViewModel::cloneFacts() const
{
    if (m_cloneFacts)
        return *m_cloneFacts;
    // Paths gone from the list are dropped now and then.
    if (m_guardedPaths.size() > 2 * m_clones.size() + 64)
        m_guardedPaths.clear();
    // Read once for the paths looked at, and only when there are any.
    std::optional<QStringList> guardedFolders;
    const auto isGuarded = [&](const QString &path) {
        if (const auto known = m_guardedPaths.constFind(path); known != m_guardedPaths.constEnd())
            return *known;
        if (!guardedFolders)
            guardedFolders = ParvelPaths::protectedAppSupportFolders();
        ++m_profilePathsLookedAt;
        return *m_guardedPaths.insert(path, ParvelPaths::isInsideAny(path, *guardedFolders));
    };
    const auto isOf = [](const CloneFacts &kept, const CloneInstance &clone) {
        return kept.kind == clone.kind && isKeptOf(kept.profileDirectoryPath, clone.profileDirectoryPath);
    };
    const auto make = [&](const CloneInstance &clone) {
        return CloneFacts{clone.id, clone.kind, clone.profileDirectoryPath, isGuarded(clone.profileDirectoryPath)};
    };
    const CloneFacts *kept = m_earlierCloneFacts.constData();
    m_cloneFacts = takenOverOrMade(m_clones, std::exchange(m_earlierCloneFacts, {}), isOf, make);
    m_cloneListsMade += m_cloneFacts->constData() != kept ? 1 : 0;
    m_cloneFactTotals = {};
    for (const CloneFacts &facts : std::as_const(*m_cloneFacts)) {
        ++(facts.kind == CloneKind::webApp ? m_cloneFactTotals.webApps : m_cloneFactTotals.appClones);
        m_cloneFactTotals.profilesGuarded += facts.profileGuarded ? 1 : 0;
    }
    return *m_cloneFacts;
}

const CloneFootprints &CloneStudioViewModel::footprints() const
{
    if (!m_footprints) {
        const auto *kept = m_earlierFootprints.constData();
        m_footprints = footprintsOf(m_clones, std::exchange(m_earlierFootprints, {}), &m_footprintsMade);
        m_cloneListsMade += m_footprints->constData() != kept ? 1 : 0;
    }
    return *m_footprints;
}

CloneFootprints CloneStudioViewModel::footprints(const std::optional<CloneIDSet> &only) const
{
    if (!only)
        return footprints();
    // A look at a clone or two reads theirs alone: the whole list's footprints would be made
    // on this thread for them.
    CloneFootprints some;
    for (const CloneInstance &clone : m_clones)
        if (only->contains(clone.id))
            some.append(CloneFootprint::of(clone));
    m_footprintsMade += some.size();
    return some;
}

QList<InstalledApp> CloneStudioViewModel::filteredInstalledApps() const
{
    const QString search = CloneListOrder::searchText(m_searchQuery);
    if (search.isEmpty())
        return m_installedApps;
    QList<InstalledApp> found;
    for (const InstalledApp &app : m_installedApps)
        if (app.name.toLower().contains(search) || app.bundleIdentifier.toLower().contains(search) ||
            detectedAppEngineNames.name(app.engine).toLower().contains(search))
            found.append(app);
    return found;
}

std::optional<CloneInstance> CloneStudioViewModel::selectedClone() const
{
    if (m_selectedCloneID.isNull())
        return std::nullopt;
    // Only a clone the list shows: one that a search or the section hides is neither shown in
    // the inspector nor acted on.
    for (const qsizetype position : filteredPositions())
        if (m_clones.at(position).id == m_selectedCloneID)
            return m_clones.at(position);
    return std::nullopt;
}

QString CloneStudioViewModel::deepLinkURL(const CloneInstance &clone) const { return deepLinkURL(clone, m_clones); }

QString CloneStudioViewModel::deepLinkURL(const CloneInstance &clone, const QList<CloneInstance> &clones)
{
    const QString prefix = u"parvel://launch/"_s;
    // A link by name launches the first clone of that name: another clone named alike (in any
    // case) gets the link by id. Text with a lone surrogate has no UTF-8 form to encode.
    const bool nameIsShared = std::any_of(clones.cbegin(), clones.cend(), [&](const CloneInstance &other) {
        return other.id != clone.id && other.name.compare(clone.name, Qt::CaseInsensitive) == 0;
    });
    if (nameIsShared || !clone.name.isValidUtf16())
        return prefix + Json::formatUuid(clone.id);
    // The characters a URL path allows stay as they are.
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(clone.name, "!$&'()*+,/:;=@"));
}
