/*
 * Checks the curated web app presets, the matching of stored user agent texts to presets, and the
 * orders that sortClones gives a clone list. The sort tests build clones with clone(), sort the
 * list in place, and compare the result through names(), so a failure prints readable names. What
 * a clone does not carry itself, such as whether it runs or how much disk it uses, reaches the
 * sort through callbacks that the test supplies. Those lookups go by clone id, so the tests depend
 * on separately built clones having different ids.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneSortOrder.h"
#include "ParvelCore/Model/WebAppPreset.h"
#include "ParvelCore/Model/WebAppUserAgentPreset.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(WebAppPreset, CuratedList)
{
    const QList<WebAppPreset> &presets = WebAppPreset::curated();
    // An assertion rather than an expectation: it ends the test on a wrong count, so first(),
    // last() and presets[3] below are not reached with too short a list.
    ASSERT_EQ(presets.size(), 10);
    EXPECT_EQ(presets.first().id, u"whatsapp"_s);
    EXPECT_EQ(presets.last().name, u"YouTube Studio"_s);
    QSet<QString> ids;
    int green = 0, red = 0;
    for (const WebAppPreset &p : presets) {
        ids.insert(p.id);
        // The comparison adds 1 when it holds and 0 otherwise, which counts the presets that share
        // this colour.
        green += p.colorHex == u"#10B981"_s;
        red += p.colorHex == u"#EF4444"_s;
        EXPECT_TRUE(p.url.startsWith(u"https://"_s)) << p.id.toStdString();
        EXPECT_FALSE(p.defaultBadge.isEmpty() || p.categoryEN.isEmpty() || p.categoryTR.isEmpty());
    }
    // A set drops duplicates, so ten entries from ten presets means that no id is repeated.
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(green, 2);
    EXPECT_EQ(red, 2);
    EXPECT_EQ(presets[3].categoryTR, u"Yapay Zekâ"_s);
}

TEST(WebAppUserAgentPreset, MatchingStoredTexts)
{
    const QString chrome = *userAgentString(WebAppUserAgentPreset::chromeDesktop);
    EXPECT_TRUE(chrome.contains(u"Chrome/133.0.0.0"_s));
    // A stored text still matches with a trailing line break, but the next check shows that letter
    // case must agree.
    EXPECT_EQ(matchingUserAgentPreset(chrome + u'\n'), WebAppUserAgentPreset::chromeDesktop);
    EXPECT_EQ(matchingUserAgentPreset(chrome.toLower()), WebAppUserAgentPreset::defaultWebKit);
    // No text, blank text and an unknown agent all fall back to defaultWebKit, which itself has no
    // string, as the last check confirms.
    EXPECT_EQ(matchingUserAgentPreset(std::nullopt), WebAppUserAgentPreset::defaultWebKit);
    EXPECT_EQ(matchingUserAgentPreset(u"  "_s), WebAppUserAgentPreset::defaultWebKit);
    EXPECT_EQ(matchingUserAgentPreset(u"Custom/1.0"_s), WebAppUserAgentPreset::defaultWebKit);
    EXPECT_EQ(matchingUserAgentPreset(userAgentString(WebAppUserAgentPreset::mobileSafari)),
              WebAppUserAgentPreset::mobileSafari);
    EXPECT_FALSE(userAgentString(WebAppUserAgentPreset::defaultWebKit));
}

namespace {

// A larger createdDaysAgo gives an older clone; 0 means created just now.
CloneInstance clone(const QString &name, qint64 createdDaysAgo)
{
    CloneInstance c;
    c.name = name;
    c.createdAt = QDateTime::currentDateTimeUtc().addDays(-createdDaysAgo);
    return c;
}

QStringList names(const QList<CloneInstance> &clones)
{
    QStringList result;
    for (const CloneInstance &c : clones)
        result.append(c.name);
    return result;
}

} // namespace

TEST(CloneSortOrder, SmartFavorites)
{
    CloneInstance favouriteStopped = clone(u"favourite"_s, 10);
    favouriteStopped.isFavorite = true;
    const CloneInstance running = clone(u"running"_s, 5);
    const CloneInstance newer = clone(u"newer"_s, 1);
    const CloneInstance older = clone(u"older"_s, 20);
    // Starts in an order unlike the expected one. The favourite wins although it is stopped and
    // ten days old, then the running clone, then the rest from newest to oldest.
    QList<CloneInstance> list{older, newer, running, favouriteStopped};
    sortClones(list, CloneSortOrder::smartFavorites,
               {[&](const QUuid &id) { return id == running.id; }, nullptr});
    EXPECT_EQ(names(list), QStringList({u"favourite"_s, u"running"_s, u"newer"_s, u"older"_s}));
}

TEST(CloneSortOrder, RecentlyLaunchedNameAndDisk)
{
    CloneInstance launched = clone(u"launched"_s, 30);
    launched.lastLaunchedAt = QDateTime::currentDateTimeUtc().addDays(-7);
    const CloneInstance created = clone(u"created"_s, 1);
    QList<CloneInstance> list{launched, created};
    sortClones(list, CloneSortOrder::recentlyLaunched, {});
    // The clone that was never launched is placed by its creation one day ago, which beats a
    // launch seven days ago.
    EXPECT_EQ(names(list), QStringList({u"created"_s, u"launched"_s}));

    QList<CloneInstance> byName{clone(u"beta"_s, 0), clone(u"Alpha"_s, 0), clone(u"alpha"_s, 0), clone(u"Gamma"_s, 0)};
    sortClones(byName, CloneSortOrder::nameAscending, {});
    // Case is ignored, so "Alpha" and "alpha" tie and keep the order they had in the input.
    EXPECT_EQ(names(byName), QStringList({u"Alpha"_s, u"alpha"_s, u"beta"_s, u"Gamma"_s}));

    QList<CloneInstance> bySize{clone(u"small"_s, 0), clone(u"unmeasured"_s, 0), clone(u"big"_s, 0)};
    const QHash<QString, quint64> sizes{{u"small"_s, 10}, {u"big"_s, 5000}};
    QHash<QUuid, quint64> byId;
    // "unmeasured" has no entry in sizes, so value() yields 0 and it sorts last, after 10.
    for (const CloneInstance &c : bySize)
        byId.insert(c.id, sizes.value(c.name));
    sortClones(bySize, CloneSortOrder::largestDisk, {nullptr, [&](const QUuid &id) { return byId.value(id); }});
    EXPECT_EQ(names(bySize), QStringList({u"big"_s, u"small"_s, u"unmeasured"_s}));
}

// The studio keeps each name's collation key between sorts: with its keys the order is the
// same, and each clone's key is asked for once.
TEST(CloneSortOrder, TheNameOrderWithTheCallersKeysIsTheSame)
{
    const QList<CloneInstance> list{clone(u"beta"_s, 0), clone(u"Alpha"_s, 0), clone(u"Zeta 10"_s, 0),
                                    clone(u"alpha"_s, 0), clone(u"Éclair"_s, 0), clone(u"Gamma"_s, 0)};
    QList<CloneInstance> plain = list;
    sortClones(plain, CloneSortOrder::nameAscending, {});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList asked;
    QList<CloneInstance> keyed = list;
    sortClones(keyed, CloneSortOrder::nameAscending, {nullptr, nullptr, [&](const QString &name) {
                   // Records each request for a key. Six names must give exactly six requests;
                   // building keys inside the comparisons would ask for more.
                   asked.append(name);
                   return collator.sortKey(name.toLower());
               }});
    EXPECT_EQ(names(keyed), names(plain));
    EXPECT_EQ(asked.size(), list.size());
}

// A long list with many equal sizes comes out as a stable sort of it does, whatever cycles
// the reordering runs through.
TEST(CloneSortOrder, ALongListBySizeKeepsEqualSizesInTheirOrder)
{
    QList<CloneInstance> list;
    QHash<QUuid, quint64> sizes;
    std::vector<std::pair<quint64, QString>> expected;
    // The fixed seed repeats the same sizes on each run.
    QRandomGenerator random(7);
    for (int i = 0; i < 500; ++i) {
        const CloneInstance c = clone(QString::number(i), i);
        // Sizes run from 0 to 19, so 500 clones must share them heavily; at least one size occurs
        // 25 times or more.
        const quint64 size = random.bounded(20);
        sizes.insert(c.id, size);
        list.append(c);
        expected.emplace_back(size, c.name);
    }
    // Compares the size alone, largest first, so equal sizes stay in insertion order. With sizes
    // 3, 7, 3 for clones 0, 1, 2 the result is 1, 0, 2.
    std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList expectedNames;
    for (const auto &[size, name] : expected)
        expectedNames.append(name);
    sortClones(list, CloneSortOrder::largestDisk, {nullptr, [&](const QUuid &id) { return sizes.value(id); }});
    EXPECT_EQ(names(list), expectedNames);
}
