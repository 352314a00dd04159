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

// What an order sorts a clone by, taken once per clone: whether it is a favorite and runs,
// and its creation time (favorites and running); its name; its last launch or creation time;
// its measured storage. Only what the order reads is filled in.
struct CloneOrderFact {
    bool favorite = false;
    bool running = false;
    qint64 number = 0;
    QString name;
    bool operator==(const CloneOrderFact &) const = default;
};
CloneOrderFact orderFact(const CloneInstance &clone, CloneSortOrder order, const CloneSortFacts &facts);
// Whether the order puts a clone of fact `a` before one of fact `b`; names compare by
// `facts.nameKey`, which the name order needs here.
bool comesBefore(const CloneOrderFact &a, const CloneOrderFact &b, CloneSortOrder order, const CloneSortFacts &facts);

// A stable sort: clones that compare equal keep their stored order.
void sortClones(QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts);
// The same order as positions in `clones`, which stay as they are: element k of the result is
// the position of the clone that comes k-th.
QList<qsizetype> sortedPositions(const QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts);
// The same, of clones with these facts (in their order).
QList<qsizetype> sortedPositions(const QList<CloneOrderFact> &clones, CloneSortOrder order, const CloneSortFacts &facts);
