#include "ParvelCore/Model/CloneSortOrder.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCollator>

#include <algorithm>
#include <limits>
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

// The positions in a stable order on a fact taken once per clone (a lookup in the live
// statuses or the sizes, a collation key, a time as a number), not twice per comparison: a
// list of tens of thousands is sorted again at every change.
template <class Fact, class Before>
QList<qsizetype> positionsByFacts(const QList<CloneInstance> &clones, Fact fact, Before before)
{
    using Value = decltype(fact(clones.first()));
    std::vector<std::pair<Value, qsizetype>> rows;
    rows.reserve(size_t(clones.size()));
    for (qsizetype i = 0; i < clones.size(); ++i)
        rows.emplace_back(fact(clones.at(i)), i);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return before(a.first, b.first); });
    QList<qsizetype> positions;
    positions.reserve(clones.size());
    for (const auto &row : rows)
        positions.append(row.second);
    return positions;
}

qint64 timeFact(const QDateTime &time) { return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(); }

} // namespace

QList<qsizetype> sortedPositions(const QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    if (clones.isEmpty())
        return {};
    const auto running = [&](const CloneInstance &c) { return facts.isRunning && facts.isRunning(c.id); };
    const auto storage = [&](const CloneInstance &c) { return facts.storageBytes ? facts.storageBytes(c.id) : 0; };
    switch (order) {
    case CloneSortOrder::smartFavorites:
        // Favorites first, then running ones, then the newest.
        return positionsByFacts(
            clones, [&](const CloneInstance &c) { return std::tuple(c.isFavorite, running(c), timeFact(c.createdAt)); },
            std::greater<>());
    case CloneSortOrder::nameAscending: {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto key = [&](const CloneInstance &c) {
            return facts.nameKey ? facts.nameKey(c.name) : collator.sortKey(c.name.toLower());
        };
        return positionsByFacts(clones, key, [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
    }
    case CloneSortOrder::recentlyLaunched:
        return positionsByFacts(
            clones, [](const CloneInstance &c) { return timeFact(c.lastLaunchedAt.value_or(c.createdAt)); }, std::greater<>());
    case CloneSortOrder::largestDisk:
        return positionsByFacts(clones, storage, std::greater<>());
    }
    return {};
}

void sortClones(QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    const QList<qsizetype> positions = sortedPositions(clones, order, facts);
    // The order is applied in place, a cycle at a time: a second list of records would be a
    // megabyte of fresh memory for every keystroke in the search of a long list.
    std::vector<qsizetype> from(positions.cbegin(), positions.cend());
    for (qsizetype start = 0; start < qsizetype(from.size()); ++start) {
        if (from[size_t(start)] == start)
            continue;
        CloneInstance held = std::move(clones[start]);
        qsizetype k = start;
        while (from[size_t(k)] != start) {
            const qsizetype next = from[size_t(k)];
            clones[k] = std::move(clones[next]);
            from[size_t(k)] = k;
            k = next;
        }
        clones[k] = std::move(held);
        from[size_t(k)] = k;
    }
}
