#include "Parvel/ViewModel/CloneListOrder.h"

#include "Parvel/ViewModel/CloneFootprint.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// What a search looks in, lower-cased, each field apart from the next by a character no
// typed search holds: a search matches a clone when it occurs in this text.
// Put together first and lower-cased once, in place: a keystroke after the texts were let go
// of makes tens of thousands, and a text per field was as many allocations again. Lower case
// is taken character by character, so the whole is what its lower-cased fields would give.
QString searchableText(const CloneInstance &clone)
{
    constexpr QChar apart(u'\0');
    const QString fields[] = {clone.name, clone.sourceAppName, clone.notes, clone.webURL.value_or(QString()),
                              clone.iconStyle.badgeText, isolationStrategyNames.name(clone.strategy)};
    qsizetype size = std::size(fields) - 1;
    for (const QString &field : fields)
        size += field.size();
    QString text;
    text.reserve(size);
    for (const QString &field : fields) {
        if (&field != fields)
            text += apart;
        text += field;
    }
    return std::move(text).toLower();
}

CloneListOrder::SearchText searchTextOf(const CloneInstance &clone)
{
    return {clone.id, clone.name, clone.sourceAppName, clone.notes, clone.webURL, clone.iconStyle.badgeText, clone.strategy,
            searchableText(clone)};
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

// Where the two lists, of the same length, differ, when they differ at a few places alone (a
// star, a launch, a save that brought a few changes): those clones move, the others stay.
std::optional<QList<qsizetype>> fewDifferencesAt(const QList<CloneOrderFact> &now, const QList<CloneOrderFact> &before)
{
    constexpr qsizetype few = 32;
    if (now.size() != before.size())
        return std::nullopt;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now.at(i) == before.at(i))
            continue;
        if (at.size() == few)
            return std::nullopt;
        at.append(i);
    }
    return at;
}

} // namespace

QString CloneListOrder::searchText(const QString &query)
{
    return query.trimmed().toLower();
}

QList<CloneInstance> CloneListOrder::filteredClones()
{
    const QList<CloneInstance> &clones = m_model.clones();
    QList<CloneInstance> found;
    found.reserve(filteredPositions().size());
    for (const qsizetype i : filteredPositions())
        found.append(clones.at(i));
    return found;
}

// The whole list is kept in order, and the text each clone is searched in: a keystroke or a
// section only filters the ordered list, and an order is made once until what it sorts by
// changes.
const QList<qsizetype> &CloneListOrder::filteredPositions()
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
    const QList<CloneInstance> &clones = m_model.clones();
    const QString search = searchText(m_model.searchQuery());
    if (!search.isEmpty() && !m_searchTexts) {
        const auto isOf = [](const SearchText &kept, const CloneInstance &clone) {
            return kept.strategy == clone.strategy && isKeptOf(kept.name, clone.name) &&
                   isKeptOf(kept.sourceAppName, clone.sourceAppName) && isKeptOf(kept.notes, clone.notes) &&
                   isKeptOf(kept.badgeText, clone.iconStyle.badgeText) && kept.webURL.has_value() == clone.webURL.has_value() &&
                   (!kept.webURL || isKeptOf(*kept.webURL, *clone.webURL));
        };
        const auto make = [this](const CloneInstance &clone) {
            ++m_searchTextsMade;
            return searchTextOf(clone);
        };
        const SearchText *kept = m_earlierSearchTexts.constData();
        m_searchTexts = takenOverOrMade(clones, std::exchange(m_earlierSearchTexts, {}), isOf, make);
        m_searchTextListsMade += m_searchTexts->constData() != kept ? 1 : 0;
    }
    const CloneSidebarSection section = m_model.selectedSection();
    QList<qsizetype> found;
    found.reserve(clones.size());
    for (const qsizetype i : std::as_const(*m_sortedPositions)) {
        const CloneInstance &clone = clones.at(i);
        if (inSection(clone, section, m_model) && (search.isEmpty() || m_searchTexts->at(i).text.contains(search)))
            found.append(i);
    }
    m_filteredPositions = std::move(found);
    return *m_filteredPositions;
}

QList<qsizetype> CloneListOrder::orderedPositions()
{
    const CloneSortFacts facts{[this](const QUuid &id) { return m_model.isRunning(id); },
                               [this](const QUuid &id) { return m_model.storageBreakdown(id).totalBytes(); },
                               [this](const QString &name) { return nameKey(name); }};
    const QList<CloneInstance> &clones = m_model.clones();
    const CloneSortOrder sortOrder = m_model.sortOrder();
    m_nextOrderFacts.clear();
    m_nextOrderFacts.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        m_nextOrderFacts.append(orderFact(clone, sortOrder, facts));
    if (m_orderMadeBy == sortOrder) {
        if (const std::optional<QList<qsizetype>> changed = fewDifferencesAt(m_nextOrderFacts, m_orderFacts)) {
            // A few clones' facts changed and the others' stayed: those move, each to where the
            // stable sort puts it among the rest, found by halving; the rest keep their order.
            m_lastOrder.removeIf([&](qsizetype position) { return std::binary_search(changed->cbegin(), changed->cend(), position); });
            m_orderFacts.swap(m_nextOrderFacts);
            for (const qsizetype moved : *changed) {
                const CloneOrderFact &fact = m_orderFacts.at(moved);
                const auto comesFirst = [&](qsizetype position) {
                    const CloneOrderFact &other = m_orderFacts.at(position);
                    return comesBefore(other, fact, sortOrder, facts) ||
                           (!comesBefore(fact, other, sortOrder, facts) && position < moved);
                };
                const auto at = std::partition_point(m_lastOrder.cbegin(), m_lastOrder.cend(), comesFirst);
                m_lastOrder.insert(at - m_lastOrder.cbegin(), moved);
            }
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
                return comesBefore(other, fact, sortOrder, facts) ||
                       (!comesBefore(fact, other, sortOrder, facts) && position < *added);
            };
            const qsizetype at = std::partition_point(m_lastOrder.cbegin(), m_lastOrder.cend(), comesFirst) - m_lastOrder.cbegin();
            for (qsizetype &position : m_lastOrder)
                position += position >= *added ? 1 : 0;
            m_lastOrder.insert(at, *added);
            m_orderFacts.swap(m_nextOrderFacts);
            return m_lastOrder;
        }
    }
    if (m_orderMadeBy != sortOrder) {
        if (m_orderBefore.madeBy == sortOrder && m_orderBefore.facts == m_nextOrderFacts) {
            std::swap(m_orderBefore.madeBy, m_orderMadeBy);
            m_orderBefore.facts.swap(m_orderFacts);
            m_orderBefore.order.swap(m_lastOrder);
            return m_lastOrder;
        }
        m_orderBefore = {m_orderMadeBy, std::exchange(m_orderFacts, {}), std::exchange(m_lastOrder, {})};
    }
    m_lastOrder = sortedPositions(m_nextOrderFacts, sortOrder, facts);
    ++m_ordersSorted;
    m_orderMadeBy = sortOrder;
    m_orderFacts.swap(m_nextOrderFacts);
    return m_lastOrder;
}

QCollatorSortKey CloneListOrder::nameKey(const QString &name)
{
    if (const auto kept = m_nameKeys.constFind(name); kept != m_nameKeys.constEnd())
        return *kept;
    // Names gone from the list are dropped now and then.
    if (m_nameKeys.size() > 2 * m_model.clones().size() + 64)
        m_nameKeys.clear();
    // Room for every name at once: a list's keys made anew do not grow the table step by step.
    if (m_nameKeys.isEmpty())
        m_nameKeys.reserve(m_model.clones().size());
    return *m_nameKeys.insert(name, m_nameCollator->sortKey(name.toLower()));
}

void CloneListOrder::forget(bool clonesChanged)
{
    m_filteredPositions.reset();
    m_sortedPositions.reset();
    if (clonesChanged && m_searchTexts)
        m_earlierSearchTexts = std::move(*std::exchange(m_searchTexts, std::nullopt));
}

QList<CloneListOrder::SearchText> CloneListOrder::searchTextsOf(const QList<CloneInstance> &clones)
{
    QList<SearchText> texts;
    texts.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        texts.append(searchTextOf(clone));
    return texts;
}

bool CloneListOrder::adoptSearchTexts(QList<SearchText> &&texts, const QList<CloneInstance> &madeOf)
{
    // The same list shares its records: a change since, here or read from the store, made the
    // model's list anew. Texts of the list before a change are made again in place at the
    // keystroke, for the records it touched alone.
    const QList<CloneInstance> &clones = m_model.clones();
    if (m_searchTexts || !m_earlierSearchTexts.isEmpty() || madeOf.constData() != clones.constData() ||
        madeOf.size() != clones.size())
        return false;
    m_searchTextsMade += texts.size();
    ++m_searchTextListsMade;
    m_searchTexts = std::move(texts);
    return true;
}

// A search over 10,000 clones keeps 4 MB of texts, a name order 2 MB of keys: kept past their
// use, each search or order picked once stayed resident for as long as the studio ran.
std::shared_ptr<void> CloneListOrder::letGoOfLooksNotShown(bool searchShown, bool nameOrder)
{
    struct LetGo {
        std::optional<QList<SearchText>> searchTexts;
        QList<SearchText> earlierSearchTexts;
        QHash<QString, QCollatorSortKey> nameKeys;
        QList<CloneOrderFact> nextOrderFacts;
    };
    auto letGo = std::make_shared<LetGo>();
    // Where the next change gathers its facts: allocated again then.
    letGo->nextOrderFacts = std::exchange(m_nextOrderFacts, {});
    if (!searchShown) {
        letGo->searchTexts = std::exchange(m_searchTexts, std::nullopt);
        letGo->earlierSearchTexts = std::exchange(m_earlierSearchTexts, {});
    }
    if (!nameOrder)
        letGo->nameKeys = std::exchange(m_nameKeys, {});
    return letGo;
}
