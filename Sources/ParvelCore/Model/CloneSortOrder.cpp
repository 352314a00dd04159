/*
 * Puts a list of clones into one of four orders and gives each order its title. orderFact reduces
 * a clone to the few values its order reads, sortedPositions sorts row numbers over those facts,
 * and sortClones then moves the records to match. comesBefore holds the comparison for two facts,
 * except that sortedPositions compares names by keys it has collected beforehand.
 */
#include "ParvelCore/Model/CloneSortOrder.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCollator>

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

QString title(CloneSortOrder order, VantoLanguage language)
{
    switch (order) {
    case CloneSortOrder::smartFavorites:
        return vantoText(u"Favorites & Running"_s, u"Favoriler & Çalışanlar"_s, language);
    case CloneSortOrder::nameAscending: return vantoText(u"Name (A–Z)"_s, u"Ad (A–Z)"_s, language);
    case CloneSortOrder::recentlyLaunched: return vantoText(u"Recently Used"_s, u"Son Kullanılan"_s, language);
    case CloneSortOrder::largestDisk: return vantoText(u"Disk Size"_s, u"Disk Boyutu"_s, language);
    }
    return {};
}

namespace {

// The positions in a stable order of values taken once per clone (a collation key, a fact), not
// twice per comparison: a list of tens of thousands is sorted again at every change.
template <class Values, class Before>
QList<qsizetype> positionsInOrder(const Values &values, Before before)
{
    std::vector<qsizetype> rows(size_t(values.size()));
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    // Only row numbers move, and the values are looked up through them. Sorting the numbers 5, 9,
    // 5 from largest to smallest gives rows 1, 0, 2: the two fives keep their order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](qsizetype a, qsizetype b) { return before(values[a], values[b]); });
    return QList<qsizetype>(rows.cbegin(), rows.cend());
}

// An invalid time becomes the smallest number, which puts it behind valid ones, since larger
// numbers come first.
qint64 timeFact(const QDateTime &time) { return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(); }

} // namespace

CloneOrderFact orderFact(const CloneInstance &clone, CloneSortOrder order, const CloneSortFacts &facts)
{
    CloneOrderFact fact;
    switch (order) {
    case CloneSortOrder::smartFavorites:
        // Favorites first, then running ones, then the newest.
        fact.favorite = clone.isFavorite;
        // The callback is tested before the call because calling an empty std::function throws;
        // without one, no clone counts as running.
        fact.running = facts.isRunning && facts.isRunning(clone.id);
        fact.number = timeFact(clone.createdAt);
        break;
    case CloneSortOrder::nameAscending: fact.name = clone.name; break;
    case CloneSortOrder::recentlyLaunched: fact.number = timeFact(clone.lastLaunchedAt.value_or(clone.createdAt)); break;
    // With no storage callback each clone gets 0, and the stable sort then leaves the list as it
    // was.
    case CloneSortOrder::largestDisk: fact.number = facts.storageBytes ? qint64(facts.storageBytes(clone.id)) : 0; break;
    }
    return fact;
}

bool comesBefore(const CloneOrderFact &a, const CloneOrderFact &b, CloneSortOrder order, const CloneSortFacts &facts)
{
    switch (order) {
    case CloneSortOrder::smartFavorites:
        // Tuples compare from left to right with true above false, so a stopped favorite comes
        // before a running clone that is no favorite, whatever their times. The comparison must
        // stay strict, as std::stable_sort requires.
        return std::tuple(a.favorite, a.running, a.number) > std::tuple(b.favorite, b.running, b.number);
    case CloneSortOrder::nameAscending: return facts.nameKey(a.name).compare(facts.nameKey(b.name)) < 0;
    case CloneSortOrder::recentlyLaunched:
    case CloneSortOrder::largestDisk: return a.number > b.number;
    }
    return false;
}

QList<qsizetype> sortedPositions(const QList<CloneOrderFact> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    if (order == CloneSortOrder::nameAscending) {
        // Each name's key once.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(clones.size()));
        for (const CloneOrderFact &clone : clones)
            keys.push_back(facts.nameKey ? facts.nameKey(clone.name) : collator.sortKey(clone.name.toLower()));
        // Names do not go through comesBefore here, so this path also works when facts.nameKey is
        // unset.
        return positionsInOrder(keys, [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
    }
    return positionsInOrder(clones, [&](const CloneOrderFact &a, const CloneOrderFact &b) { return comesBefore(a, b, order, facts); });
}

QList<qsizetype> sortedPositions(const QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    QList<CloneOrderFact> taken;
    taken.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        taken.append(orderFact(clone, order, facts));
    return sortedPositions(taken, order, facts);
}

void sortClones(QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    const QList<qsizetype> positions = sortedPositions(clones, order, facts);
    // The order is applied in place, a cycle at a time: a second list of records would be a
    // megabyte of fresh memory for every keystroke in the search of a long list.
    std::vector<qsizetype> from(positions.cbegin(), positions.cend());
    // Each pass settles one cycle. With from = {2, 0, 1}, record 0 is held, record 2 moves to slot
    // 0, record 1 moves to slot 2, and the held record lands in slot 1.
    for (qsizetype start = 0; start < qsizetype(from.size()); ++start) {
        if (from[size_t(start)] == start)
            continue;
        CloneInstance held = std::move(clones[start]);
        qsizetype k = start;
        while (from[size_t(k)] != start) {
            const qsizetype next = from[size_t(k)];
            clones[k] = std::move(clones[next]);
            // A slot that points to itself is settled; without this mark the outer loop would
            // rotate the same cycle again.
            from[size_t(k)] = k;
            k = next;
        }
        clones[k] = std::move(held);
        from[size_t(k)] = k;
    }
}
