#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "ParvelCore/Model/ParvelPaths.h"

#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The search text: trimmed of white space and line breaks, lower-cased.
QString searchText(const QString &query)
{
    return query.trimmed().toLower();
}

// What a search looks in, lower-cased, each field apart from the next by a character no
// typed search holds: a search matches a clone when it occurs in this text.
QString searchableText(const CloneInstance &clone)
{
    constexpr QChar apart(u'\0');
    QString text = clone.name.toLower();
    for (const QString &field : {clone.sourceAppName, clone.notes, clone.webURL.value_or(QString()),
                                 clone.iconStyle.badgeText, isolationStrategyNames.name(clone.strategy)})
        text += apart + field.toLower();
    return text;
}

bool inSection(const CloneInstance &clone, CloneSidebarSection section, const CloneStudioViewModel &model)
{
    switch (section) {
    case CloneSidebarSection::appClones: return clone.kind == CloneKind::appInstance;
    case CloneSidebarSection::webApps: return clone.kind == CloneKind::webApp;
    case CloneSidebarSection::runningNow: return model.isRunning(clone.id);
    case CloneSidebarSection::allClones:
    case CloneSidebarSection::groups:
    case CloneSidebarSection::installedApps: return true;
    }
    return true;
}

} // namespace

QList<CloneInstance> CloneStudioViewModel::filteredClones() const
{
    QList<CloneInstance> found;
    found.reserve(filteredPositions().size());
    for (const qsizetype i : filteredPositions())
        found.append(m_clones.at(i));
    return found;
}

// The whole list is kept in order, and the text each clone is searched in: a keystroke or a
// section only filters the ordered list, and an order is made once until what it sorts by
// changes.
const QList<qsizetype> &CloneStudioViewModel::filteredPositions() const
{
    if (m_filteredPositions)
        return *m_filteredPositions;
    // Compared with the locale it was made for: the collator's copy of it never compares equal
    // to QLocale() (Qt 6.4), which made the keys and the order again at every change.
    if (!m_nameCollator || m_nameCollatorLocale != QLocale()) {
        m_nameKeys.clear();
        m_nameCollatorLocale = QLocale();
        m_nameCollator.emplace(m_nameCollatorLocale);
        m_nameCollator->setCaseSensitivity(Qt::CaseInsensitive);
        m_orderMadeBy.reset(); // names compare otherwise
        m_orderBefore = {};
    }
    if (!m_sortedPositions)
        m_sortedPositions = orderedPositions();
    const QString search = searchText(m_searchQuery);
    if (!search.isEmpty() && !m_searchTexts) {
        const auto isOf = [](const SearchText &kept, const CloneInstance &clone) {
            return kept.strategy == clone.strategy && kept.name.isSharedWith(clone.name) &&
                   kept.sourceAppName.isSharedWith(clone.sourceAppName) && kept.notes.isSharedWith(clone.notes) &&
                   kept.badgeText.isSharedWith(clone.iconStyle.badgeText) && kept.webURL.has_value() == clone.webURL.has_value() &&
                   (!kept.webURL || kept.webURL->isSharedWith(*clone.webURL));
        };
        const auto make = [](const CloneInstance &clone) {
            return SearchText{clone.id, clone.name, clone.sourceAppName, clone.notes, clone.webURL,
                              clone.iconStyle.badgeText, clone.strategy, searchableText(clone)};
        };
        const SearchText *kept = m_earlierSearchTexts.constData();
        m_searchTexts = takenOverOrMade(m_clones, std::exchange(m_earlierSearchTexts, {}), isOf, make);
        m_cloneListsMade += m_searchTexts->constData() != kept ? 1 : 0;
    }
    QList<qsizetype> found;
    found.reserve(m_clones.size());
    for (const qsizetype i : std::as_const(*m_sortedPositions)) {
        const CloneInstance &clone = m_clones.at(i);
        if (inSection(clone, m_selectedSection, *this) && (search.isEmpty() || m_searchTexts->at(i).text.contains(search)))
            found.append(i);
    }
    m_filteredPositions = std::move(found);
    return *m_filteredPositions;
}

namespace {

// Where `longer` holds one fact more than `shorter`, every other one equal and in the same
// order; nothing when they differ otherwise.
std::optional<qsizetype> oneMoreAt(const QList<CloneOrderFact> &longer, const QList<CloneOrderFact> &shorter)
{
    if (longer.size() != shorter.size() + 1)
        return std::nullopt;
    qsizetype at = 0;
    while (at < shorter.size() && longer.at(at) == shorter.at(at))
        ++at;
    if (!std::equal(shorter.cbegin() + at, shorter.cend(), longer.cbegin() + at + 1))
        return std::nullopt;
    return at;
}

// Where the two lists, of the same length, differ, when they differ at one place alone.
std::optional<qsizetype> onlyDifferenceAt(const QList<CloneOrderFact> &now, const QList<CloneOrderFact> &before)
{
    if (now.size() != before.size())
        return std::nullopt;
    std::optional<qsizetype> at;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now.at(i) == before.at(i))
            continue;
        if (at)
            return std::nullopt;
        at = i;
    }
    return at;
}

} // namespace

QList<qsizetype> CloneStudioViewModel::orderedPositions() const
{
    const CloneSortFacts facts{[this](const QUuid &id) { return isRunning(id); },
                               [this](const QUuid &id) { return storageBreakdown(id).totalBytes(); },
                               [this](const QString &name) { return nameKey(name); }};
    m_nextOrderFacts.clear();
    m_nextOrderFacts.reserve(m_clones.size());
    for (const CloneInstance &clone : m_clones)
        m_nextOrderFacts.append(orderFact(clone, m_sortOrder, facts));
    if (m_orderMadeBy == m_sortOrder) {
        if (m_nextOrderFacts == m_orderFacts)
            return m_lastOrder;
        if (const std::optional<qsizetype> changed = onlyDifferenceAt(m_nextOrderFacts, m_orderFacts)) {
            // One clone's fact changed (a star, a launch, a rename) and the others' stayed: it
            // moves to where the stable sort puts it, found by halving; the rest keep their order.
            m_lastOrder.removeOne(*changed);
            m_orderFacts.swap(m_nextOrderFacts);
            const CloneOrderFact &fact = m_orderFacts.at(*changed);
            const auto comesFirst = [&](qsizetype position) {
                const CloneOrderFact &other = m_orderFacts.at(position);
                return comesBefore(other, fact, m_sortOrder, facts) ||
                       (!comesBefore(fact, other, m_sortOrder, facts) && position < *changed);
            };
            const auto at = std::partition_point(m_lastOrder.cbegin(), m_lastOrder.cend(), comesFirst);
            m_lastOrder.insert(at - m_lastOrder.cbegin(), *changed);
            return m_lastOrder;
        }
        if (const std::optional<qsizetype> gone = oneMoreAt(m_orderFacts, m_nextOrderFacts)) {
            // One clone taken out and the others' facts as they were: the order is the last
            // one without it, as a stable sort keeps the rest where they were.
            m_lastOrder.removeOne(*gone);
            for (qsizetype &position : m_lastOrder)
                position -= position > *gone ? 1 : 0;
            m_orderFacts.swap(m_nextOrderFacts);
            return m_lastOrder;
        }
        if (const std::optional<qsizetype> added = oneMoreAt(m_nextOrderFacts, m_orderFacts)) {
            // One clone put in and the others' facts as they were: it goes where the stable
            // sort would put it, found by halving, and the rest keep their order.
            const CloneOrderFact &fact = m_nextOrderFacts.at(*added);
            const auto comesFirst = [&](qsizetype position) {
                const CloneOrderFact &other = m_orderFacts.at(position);
                return comesBefore(other, fact, m_sortOrder, facts) ||
                       (!comesBefore(fact, other, m_sortOrder, facts) && position < *added);
            };
            const qsizetype at = std::partition_point(m_lastOrder.cbegin(), m_lastOrder.cend(), comesFirst) - m_lastOrder.cbegin();
            for (qsizetype &position : m_lastOrder)
                position += position >= *added ? 1 : 0;
            m_lastOrder.insert(at, *added);
            m_orderFacts.swap(m_nextOrderFacts);
            return m_lastOrder;
        }
    }
    if (m_orderMadeBy != m_sortOrder) {
        if (m_orderBefore.madeBy == m_sortOrder && m_orderBefore.facts == m_nextOrderFacts) {
            std::swap(m_orderBefore.madeBy, m_orderMadeBy);
            m_orderBefore.facts.swap(m_orderFacts);
            m_orderBefore.order.swap(m_lastOrder);
            return m_lastOrder;
        }
        m_orderBefore = {m_orderMadeBy, std::exchange(m_orderFacts, {}), std::exchange(m_lastOrder, {})};
    }
    m_lastOrder = sortedPositions(m_nextOrderFacts, m_sortOrder, facts);
    ++m_ordersSorted;
    m_orderMadeBy = m_sortOrder;
    m_orderFacts.swap(m_nextOrderFacts);
    return m_lastOrder;
}

QCollatorSortKey CloneStudioViewModel::nameKey(const QString &name) const
{
    if (const auto kept = m_nameKeys.constFind(name); kept != m_nameKeys.constEnd())
        return *kept;
    // Names gone from the list are dropped now and then.
    if (m_nameKeys.size() > 2 * m_clones.size() + 64)
        m_nameKeys.clear();
    return *m_nameKeys.insert(name, m_nameCollator->sortKey(name.toLower()));
}

void CloneStudioViewModel::forgetListOrder(bool clonesChanged) const
{
    m_filteredPositions.reset();
    m_sortedPositions.reset();
    if (clonesChanged) {
        m_stripFigures.reset();
        if (m_searchTexts)
            m_earlierSearchTexts = std::move(*std::exchange(m_searchTexts, std::nullopt));
        // Moved, not copied: a list shared with nothing is made again in place.
        if (m_footprints)
            m_earlierFootprints = std::move(*std::exchange(m_footprints, std::nullopt));
        if (m_cloneFacts)
            m_earlierCloneFacts = std::move(*std::exchange(m_cloneFacts, std::nullopt));
    }
}

// A search over 10,000 clones keeps 4 MB of texts, a name order 2 MB of keys: kept past their
// use, each search or order picked once stayed resident for as long as the studio ran.
void CloneStudioViewModel::letGoOfListLooksNotShown()
{
    if (searchText(m_searchQuery).isEmpty()) {
        m_searchTexts.reset();
        m_earlierSearchTexts = {};
    }
    if (m_sortOrder != CloneSortOrder::nameAscending)
        m_nameKeys = {};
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
        return kept.kind == clone.kind && kept.profileDirectoryPath.isSharedWith(clone.profileDirectoryPath);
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

const QList<CloneFootprint> &CloneStudioViewModel::footprints() const
{
    if (!m_footprints) {
        const CloneFootprint *kept = m_earlierFootprints.constData();
        m_footprints = CloneFootprint::of(m_clones, std::exchange(m_earlierFootprints, {}));
        m_cloneListsMade += m_footprints->constData() != kept ? 1 : 0;
    }
    return *m_footprints;
}

QList<CloneFootprint> CloneStudioViewModel::footprints(const std::optional<CloneIDSet> &only) const
{
    if (!only)
        return footprints();
    // A look at a clone or two reads theirs alone: the whole list's footprints would be made
    // on this thread for them.
    QList<CloneFootprint> some;
    for (const CloneInstance &clone : m_clones)
        if (only->contains(clone.id))
            some.append(CloneFootprint::of(clone));
    return some;
}

QList<InstalledApp> CloneStudioViewModel::filteredInstalledApps() const
{
    const QString search = searchText(m_searchQuery);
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
