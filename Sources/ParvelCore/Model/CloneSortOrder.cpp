#include "ParvelCore/Model/CloneSortOrder.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCollator>

#include <algorithm>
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

// The positions in a stable order on a fact asked once per clone (a lookup in the live
// statuses or the sizes, a collation key), not twice per comparison; `before` compares two
// clones with their facts.
template <class Fact, class Before>
QList<qsizetype> positionsByFacts(const QList<CloneInstance> &clones, Fact fact, Before before)
{
    using Value = decltype(fact(clones.first()));
    std::vector<std::pair<Value, qsizetype>> rows;
    rows.reserve(size_t(clones.size()));
    for (qsizetype i = 0; i < clones.size(); ++i)
        rows.emplace_back(fact(clones.at(i)), i);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
        return before(clones.at(a.second), a.first, clones.at(b.second), b.first);
    });
    QList<qsizetype> positions;
    positions.reserve(clones.size());
    for (const auto &row : rows)
        positions.append(row.second);
    return positions;
}

} // namespace

QList<qsizetype> sortedPositions(const QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    if (clones.isEmpty())
        return {};
    const auto running = [&](const CloneInstance &c) { return facts.isRunning && facts.isRunning(c.id); };
    const auto storage = [&](const CloneInstance &c) { return facts.storageBytes ? facts.storageBytes(c.id) : 0; };
    switch (order) {
    case CloneSortOrder::smartFavorites:
        return positionsByFacts(clones, running, [](const CloneInstance &a, bool aRuns, const CloneInstance &b, bool bRuns) {
            if (a.isFavorite != b.isFavorite)
                return a.isFavorite;
            if (aRuns != bRuns)
                return aRuns;
            return a.createdAt > b.createdAt;
        });
    case CloneSortOrder::nameAscending: {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return positionsByFacts(
            clones, [&](const CloneInstance &c) { return collator.sortKey(c.name.toLower()); },
            [](const CloneInstance &, const QCollatorSortKey &a, const CloneInstance &, const QCollatorSortKey &b) {
                return a.compare(b) < 0;
            });
    }
    case CloneSortOrder::recentlyLaunched:
        return positionsByFacts(
            clones, [](const CloneInstance &c) { return c.lastLaunchedAt.value_or(c.createdAt); },
            [](const CloneInstance &, const QDateTime &a, const CloneInstance &, const QDateTime &b) { return a > b; });
    case CloneSortOrder::largestDisk:
        return positionsByFacts(clones, storage, [](const CloneInstance &, quint64 aBytes, const CloneInstance &, quint64 bBytes) {
            return aBytes > bBytes;
        });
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
