#include "ParvelCore/Model/CloneSortOrder.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCollator>

#include <algorithm>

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

void sortClones(QList<CloneInstance> &clones, CloneSortOrder order, const CloneSortFacts &facts)
{
    const auto running = [&](const CloneInstance &c) { return facts.isRunning && facts.isRunning(c.id); };
    const auto storage = [&](const CloneInstance &c) { return facts.storageBytes ? facts.storageBytes(c.id) : 0; };
    switch (order) {
    case CloneSortOrder::smartFavorites:
        std::stable_sort(clones.begin(), clones.end(), [&](const CloneInstance &a, const CloneInstance &b) {
            if (a.isFavorite != b.isFavorite)
                return a.isFavorite;
            if (running(a) != running(b))
                return running(a);
            return a.createdAt > b.createdAt;
        });
        break;
    case CloneSortOrder::nameAscending: {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(clones.begin(), clones.end(), [&](const CloneInstance &a, const CloneInstance &b) {
            return collator.compare(a.name, b.name) < 0;
        });
        break;
    }
    case CloneSortOrder::recentlyLaunched:
        std::stable_sort(clones.begin(), clones.end(), [](const CloneInstance &a, const CloneInstance &b) {
            return a.lastLaunchedAt.value_or(a.createdAt) > b.lastLaunchedAt.value_or(b.createdAt);
        });
        break;
    case CloneSortOrder::largestDisk:
        std::stable_sort(clones.begin(), clones.end(), [&](const CloneInstance &a, const CloneInstance &b) {
            return storage(a) > storage(b);
        });
        break;
    }
}
