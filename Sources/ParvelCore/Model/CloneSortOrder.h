#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QCollatorSortKey>

#include <functional>

// The orders of the studio's clone list.
enum class CloneSortOrder { smartFavorites, nameAscending, recentlyLaunched, largestDisk };

inline constexpr Json::EnumNames<CloneSortOrder, 4> cloneSortOrderNames{{{
    {CloneSortOrder::smartFavorites, "smartFavorites"},
    {CloneSortOrder::nameAscending, "nameAscending"},
    {CloneSortOrder::recentlyLaunched, "recentlyLaunched"},
    {CloneSortOrder::largestDisk, "largestDisk"},
}}};

QString title(CloneSortOrder order, VantoLanguage language);

// Live facts the orders need: whether a clone runs, and its measured storage (0 when not
// measured yet); and, when given, a name's collation key as the caller keeps it (making one
// costs more than the whole sort).
struct CloneSortFacts {
    std::function<bool(const QUuid &)> isRunning;
    std::function<quint64(const QUuid &)> storageBytes;
    std::function<QCollatorSortKey(const QString &)> nameKey;
};

// A stable sort: clones that compare equal keep their stored order.
void sortClones(QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts);
// The same order as positions in `clones`, which stay as they are: element k of the result is
// the position of the clone that comes k-th.
QList<qsizetype> sortedPositions(const QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts);
