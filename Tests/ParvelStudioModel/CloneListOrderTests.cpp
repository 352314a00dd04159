#include "StudioTesting.h"

#include "Platform/Files/Files.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QDateTime day(int n)
{
    return QDateTime(QDate(2026, 1, n), QTime(12, 0), Qt::UTC);
}

CloneInstance made(const QString &name, int createdOn)
{
    CloneInstance clone = cloneNamed(name);
    clone.createdAt = day(createdOn);
    return clone;
}

} // namespace

TEST_F(StudioTest, FilteredClonesTakeTheSectionThenMatchTheSearchText)
{
    CloneInstance work = cloneNamed(u"Work Mail"_s);
    work.sourceAppName = u"Mail"_s;
    work.strategy = IsolationStrategy::homeOverride;
    work.iconStyle.badgeText = u"WORK"_s;
    CloneInstance docs = cloneNamed(u"Docs"_s, CloneKind::webApp);
    docs.webURL = u"https://docs.example.com/start"_s;
    docs.strategy = IsolationStrategy::systemLaunch;
    CloneInstance chat = cloneNamed(u"Chat"_s);
    chat.strategy = IsolationStrategy::chromiumProfile;
    chat.notes = u"Team chat"_s;
    CloneInstance browser = cloneNamed(u"Browser"_s);
    browser.strategy = IsolationStrategy::electronProfile;

    CloneStudioViewModel &studio = makeModel();
    studio.setClones({work, docs, chat, browser});
    studio.setSortOrder(CloneSortOrder::nameAscending);
    const auto chatRuns = runAs(chat);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));

    using S = CloneSidebarSection;
    const QStringList all{u"Browser"_s, u"Chat"_s, u"Docs"_s, u"Work Mail"_s};
    const struct {
        CloneSidebarSection section;
        QString query;
        QStringList names;
    } cases[] = {
        {S::allClones, u""_s, all},
        {S::appClones, u""_s, {u"Browser"_s, u"Chat"_s, u"Work Mail"_s}},
        {S::webApps, u""_s, {u"Docs"_s}},
        {S::runningNow, u""_s, {u"Chat"_s}},
        {S::groups, u""_s, all},
        {S::installedApps, u""_s, all},
        {S::allClones, u"  Work\n"_s, {u"Work Mail"_s}},         // badge WORK and the name, trimmed
        {S::allClones, u"mail"_s, {u"Work Mail"_s}},
        {S::allClones, u"example.com"_s, {u"Docs"_s}},            // a part of the address
        {S::appClones, u"example"_s, {}},                         // app clones have none
        {S::allClones, u"profile"_s, {u"Browser"_s, u"Chat"_s}},  // the strategy's raw value
        {S::allClones, u"HOME"_s, {u"Work Mail"_s}},
        {S::allClones, u"team"_s, {u"Chat"_s}},                   // notes
        {S::allClones, u"mailmail"_s, {}},                        // across two fields: none
        {S::runningNow, u"work"_s, {}},
        {S::allClones, u"zzz"_s, {}},
    };
    for (const auto &c : cases) {
        studio.setSelectedSection(c.section);
        studio.setSearchQuery(c.query);
        EXPECT_EQ(namesOf(studio.filteredClones()), c.names) << rawValue(c.section).toStdString() << " / '"
                                                             << c.query.toStdString() << "'";
    }
}

TEST_F(StudioTest, TheFourSortsAreStable)
{
    CloneInstance f1 = made(u"Fav running old"_s, 1);
    CloneInstance f2 = made(u"Fav running new"_s, 2);
    CloneInstance f3 = made(u"Fav stopped newest"_s, 3);
    f1.isFavorite = f2.isFavorite = f3.isFavorite = true;
    const CloneInstance n1 = made(u"Running"_s, 1);
    const CloneInstance n2 = made(u"Stopped newest"_s, 5);
    const CloneInstance t1 = made(u"Twin a"_s, 4);
    const CloneInstance t2 = made(u"Twin b"_s, 4);

    CloneStudioViewModel &studio = makeModel();
    studio.setClones({t1, n2, f1, n1, f3, t2, f2});
    const auto running1 = runAs(f1);
    const auto running2 = runAs(f2);
    const auto running3 = runAs(n1);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    EXPECT_EQ(namesOf(studio.filteredClones()),
              (QStringList{f2.name, f1.name, f3.name, n1.name, n2.name, t1.name, t2.name}));
    // The same clones changed in place: a note keeps the order, a star makes it again.
    CloneInstance noted = t2;
    noted.notes = u"Noted"_s;
    studio.setClones({t1, n2, f1, n1, f3, noted, f2});
    EXPECT_EQ(namesOf(studio.filteredClones()),
              (QStringList{f2.name, f1.name, f3.name, n1.name, n2.name, t1.name, t2.name}));
    CloneInstance starred = t2;
    starred.isFavorite = true;
    studio.setClones({t1, n2, f1, n1, f3, starred, f2});
    EXPECT_EQ(namesOf(studio.filteredClones()),
              (QStringList{f2.name, f1.name, t2.name, f3.name, n1.name, n2.name, t1.name}));
    // A clone taken out, in the middle or at the end, leaves the others' order as it was.
    studio.setClones({t1, n2, f1, n1, f3, starred});
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{f1.name, t2.name, f3.name, n1.name, n2.name, t1.name}));
    studio.setClones({t1, f1, n1, f3, starred});
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{f1.name, t2.name, f3.name, n1.name, t1.name}));
    // One put in, first, last or in the middle, goes where a sort would put it; one whose facts
    // equal another's keeps the list's order with it.
    const CloneInstance twinBefore = made(u"Twin before"_s, 4);
    const CloneInstance twinAfter = made(u"Twin after"_s, 4);
    studio.setClones({n2, t1, f1, n1, f3, starred});
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{f1.name, t2.name, f3.name, n1.name, n2.name, t1.name}));
    studio.setClones({n2, twinBefore, t1, f1, n1, f3, starred});
    EXPECT_EQ(namesOf(studio.filteredClones()),
              (QStringList{f1.name, t2.name, f3.name, n1.name, n2.name, twinBefore.name, t1.name}));
    studio.setClones({n2, twinBefore, t1, f1, n1, f3, starred, twinAfter});
    EXPECT_EQ(namesOf(studio.filteredClones()),
              (QStringList{f1.name, t2.name, f3.name, n1.name, n2.name, twinBefore.name, t1.name, twinAfter.name}));
    studio.setClones({t1, n2, f1, n1, f3, t2, f2});

    const QList<CloneInstance> named{made(u"beta"_s, 1), made(u"Alpha"_s, 1), made(u"Beta"_s, 1), made(u"alpha 2"_s, 1)};
    studio.setClones(named);
    studio.setSortOrder(CloneSortOrder::nameAscending);
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{u"Alpha"_s, u"alpha 2"_s, u"beta"_s, u"Beta"_s}));
    studio.setClones(QList<CloneInstance>{made(u"Alpha 1"_s, 1)} + named);
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{u"Alpha"_s, u"Alpha 1"_s, u"alpha 2"_s, u"beta"_s, u"Beta"_s}));

    CloneInstance launchedYesterday = made(u"Launched yesterday"_s, 1);
    launchedYesterday.lastLaunchedAt = day(9);
    CloneInstance launchedLongAgo = made(u"Launched long ago"_s, 1);
    launchedLongAgo.lastLaunchedAt = day(2);
    studio.setClones({launchedLongAgo, made(u"Never, made first"_s, 3), launchedYesterday, made(u"Never, made today"_s, 10)});
    studio.setSortOrder(CloneSortOrder::recentlyLaunched);
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{u"Never, made today"_s, u"Launched yesterday"_s,
                                                             u"Never, made first"_s, u"Launched long ago"_s}));

    // Sizes measured on disk; clones measured empty or not at all keep their stored order.
    CloneInstance small = made(u"Small"_s, 1);
    small.profileDirectoryPath = home.filePath(u"Profiles/Small"_s);
    CloneInstance large = made(u"Large"_s, 1);
    large.profileDirectoryPath = home.filePath(u"Profiles/Large"_s);
    // Only a folder marked as the clone's is measured: 36 bytes of marker each.
    for (const CloneInstance &clone : {small, large})
        Platform::writeFileAtomically(clone.profileDirectoryPath + u"/.parvel-profile"_s, Json::formatUuid(clone.id).toUtf8());
    Platform::writeFileAtomically(small.profileDirectoryPath + u"/data"_s, QByteArray(964, 's'));
    Platform::writeFileAtomically(large.profileDirectoryPath + u"/data"_s, QByteArray(2964, 'l'));
    const CloneInstance empty = made(u"Empty"_s, 1);
    studio.setClones({empty, small, large});
    ASSERT_TRUE(finishes(studio.refreshProfileSizes()));
    EXPECT_EQ(studio.profileSizes().value(large.id), 3000u);
    EXPECT_EQ(studio.totalStorageBytes(), 4000u);
    // The list's strip counts the kind its section shows.
    CloneInstance largeWeb = large;
    largeWeb.kind = CloneKind::webApp;
    studio.setClones({empty, small, largeWeb});
    for (const auto &[section, total, bytes] : {std::tuple(CloneSidebarSection::webApps, 1, 3000u),
                                                std::tuple(CloneSidebarSection::appClones, 2, 1000u),
                                                std::tuple(CloneSidebarSection::allClones, 3, 4000u)}) {
        studio.setSelectedSection(section);
        EXPECT_EQ(studio.stripFigures().total, total) << rawValue(section).toStdString();
        EXPECT_EQ(studio.stripFigures().storageBytes, bytes) << rawValue(section).toStdString();
        EXPECT_EQ(studio.stripFigures().running, 0);
    }
    // Counted again after a new measure and a change of the list. A measure of one clone
    // keeps what was measured of the others.
    Platform::writeFileAtomically(small.profileDirectoryPath + u"/more"_s, QByteArray(1000, 'm'));
    Platform::writeFileAtomically(large.profileDirectoryPath + u"/more"_s, QByteArray(1000, 'm'));
    QSignalSpy measured(&studio, &CloneStudioViewModel::storageBreakdownsChanged);
    ASSERT_TRUE(finishes(studio.refreshProfileSizes(CloneIDSet{small.id})));
    EXPECT_EQ(measured.count(), 1);
    ASSERT_TRUE(finishes(studio.refreshProfileSizes(CloneIDSet{small.id})));
    EXPECT_EQ(measured.count(), 1) << "found as it was: nothing to show";
    EXPECT_EQ(studio.profileSizes().value(small.id), 2000u);
    EXPECT_EQ(studio.profileSizes().value(large.id), 3000u);
    EXPECT_EQ(studio.stripFigures().storageBytes, 5000u);
    studio.setClones({empty, small});
    EXPECT_EQ(studio.stripFigures().storageBytes, 2000u);
    EXPECT_EQ(studio.stripFigures().total, 2);
    studio.setClones({made(u"Unmeasured"_s, 1), empty, small, large, made(u"Unmeasured too"_s, 1)});
    studio.setSortOrder(CloneSortOrder::largestDisk);
    EXPECT_EQ(namesOf(studio.filteredClones()),
              (QStringList{u"Large"_s, u"Small"_s, u"Unmeasured"_s, u"Empty"_s, u"Unmeasured too"_s}));
    EXPECT_FALSE(studio.storageBreakdown(QUuid::createUuid()).shortcutExists);
    EXPECT_EQ(studio.storageBreakdown(QUuid::createUuid()).totalBytes(), 0u);
}

// A change to a few clones' facts (a star, or a save that brought several) moves those clones
// alone, the list not sorted again; wherever they go, the list is in the order a stable sort of
// the whole list gives, ties kept in the stored order. Changes drawn at random (the same each
// run) over few distinct values, so that ties are common.
TEST_F(StudioTest, AFewClonesChangesMoveThemWhereASortOfAllPutsThem)
{
    QRandomGenerator random(80);
    const QStringList names{u"alpha"_s, u"Beta"_s, u"beta"_s, u"Gamma"_s};
    QList<CloneInstance> clones;
    for (int i = 0; i < 40; ++i) {
        CloneInstance clone = made(names.at(random.bounded(4)), 1 + random.bounded(4));
        clone.isFavorite = random.bounded(3) == 0;
        if (random.bounded(2) == 0)
            clone.lastLaunchedAt = day(1 + random.bounded(6));
        clones.append(clone);
    }
    const auto idsOf = [](const QList<CloneInstance> &list) {
        QList<QUuid> ids;
        for (const CloneInstance &clone : list)
            ids.append(clone.id);
        return ids;
    };
    CloneStudioViewModel &studio = makeModel();
    for (const CloneSortOrder order : {CloneSortOrder::smartFavorites, CloneSortOrder::nameAscending, CloneSortOrder::recentlyLaunched}) {
        SCOPED_TRACE(int(order));
        studio.setClones(clones);
        studio.setSortOrder(order);
        studio.filteredPositions();
        const quint64 sorted = studio.ordersSorted();
        for (int step = 0; step < 60; ++step) {
            for (int changes = 1 + random.bounded(3); changes > 0; --changes) {
                CloneInstance &changed = clones[random.bounded(int(clones.size()))];
                switch (random.bounded(4)) {
                case 0: changed.isFavorite = !changed.isFavorite; break;
                case 1: changed.name = names.at(random.bounded(4)); break;
                case 2: changed.lastLaunchedAt = day(1 + random.bounded(6)); break;
                default: changed.createdAt = day(1 + random.bounded(4)); break;
                }
            }
            studio.setClones(clones);
            QList<CloneInstance> expected;
            for (const qsizetype position : sortedPositions(clones, order, {}))
                expected.append(clones.at(position));
            ASSERT_EQ(idsOf(studio.filteredClones()), idsOf(expected)) << "step " << step;
        }
        EXPECT_EQ(studio.ordersSorted(), sorted);
    }
}

// A step down the order menu and back sorts the list once: the order left is kept with what it
// was made of and shown again while that holds; a clone's change in between sorts it anew.
TEST_F(StudioTest, AnOrderPickedAgainIsNotSortedAgainWhileItsFactsHold)
{
    QRandomGenerator random(81);
    const QStringList names{u"alpha"_s, u"Beta"_s, u"beta"_s, u"Gamma"_s};
    QList<CloneInstance> clones;
    for (int i = 0; i < 200; ++i) {
        CloneInstance clone = made(names.at(random.bounded(4)), 1 + random.bounded(4));
        clone.isFavorite = random.bounded(3) == 0;
        clones.append(clone);
    }
    CloneStudioViewModel &studio = makeModel();
    studio.setClones(clones);
    const auto shownInOrder = [&](CloneSortOrder order) {
        QList<QUuid> shown, expected;
        for (const CloneInstance &clone : studio.filteredClones())
            shown.append(clone.id);
        for (const qsizetype position : sortedPositions(clones, order, {}))
            expected.append(clones.at(position).id);
        return shown == expected;
    };
    const auto pick = [&](CloneSortOrder order) {
        const quint64 before = studio.ordersSorted();
        studio.setSortOrder(order);
        EXPECT_TRUE(shownInOrder(order)) << int(order);
        return studio.ordersSorted() - before;
    };
    EXPECT_EQ(pick(CloneSortOrder::smartFavorites), 1u);
    EXPECT_EQ(pick(CloneSortOrder::nameAscending), 1u);
    EXPECT_EQ(pick(CloneSortOrder::smartFavorites), 0u);
    EXPECT_EQ(pick(CloneSortOrder::nameAscending), 0u);
    // A star while the names are shown: the favourites' order kept before no longer holds.
    clones[7].isFavorite = !clones[7].isFavorite;
    studio.setClones(clones);
    EXPECT_TRUE(shownInOrder(CloneSortOrder::nameAscending));
    EXPECT_EQ(pick(CloneSortOrder::smartFavorites), 1u);
    EXPECT_EQ(pick(CloneSortOrder::largestDisk), 1u);
    EXPECT_EQ(pick(CloneSortOrder::nameAscending), 1u); // only the last order left is kept
}

// Names compare in the locale of the day: after a switch, the next change of the list sorts it
// with the new locale's keys, none of the old ones kept.
TEST_F(StudioTest, NamesSortInTheLocaleInForceWhenTheListChanges)
{
    const QLocale before;
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    QList<CloneInstance> clones{made(u"Zebra"_s, 1), made(u"Öl"_s, 1), made(u"Ost"_s, 1), made(u"Apfel"_s, 1)};
    CloneStudioViewModel &studio = makeModel();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    studio.setClones(clones);
    studio.setSortOrder(CloneSortOrder::nameAscending);
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{u"Apfel"_s, u"Öl"_s, u"Ost"_s, u"Zebra"_s}));

    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    clones[0].notes = u"Striped"_s; // a change that leaves every name as it was
    studio.setClones(clones);
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{u"Apfel"_s, u"Ost"_s, u"Zebra"_s, u"Öl"_s}));
    clones[2].name = u"Oslo"_s; // one clone's name: it alone moves, among the new keys
    studio.setClones(clones);
    EXPECT_EQ(namesOf(studio.filteredClones()), (QStringList{u"Apfel"_s, u"Oslo"_s, u"Zebra"_s, u"Öl"_s}));
}

// A search field that takes the focus has its texts made on a worker: the first keystroke over
// 10,000 clones makes none on the window's thread. They stay while the field has the focus, an
// idle release included, and go once it has not. Texts made of a list that changed meanwhile
// are dropped, and the keystroke makes them as before.
TEST_F(StudioTest, AFocusedSearchFieldHasTheTextsReadyBeforeTheFirstKeystroke)
{
    QList<CloneInstance> clones;
    for (int i = 0; i < 10'000; ++i)
        clones.append(made(u"Clone %1"_s.arg(i), 1 + i % 9));
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
    CloneStudioViewModel &studio = makeModel();
    const CloneListOrder &list = studio.listOrder();
    ASSERT_EQ(studio.filteredPositions().size(), clones.size());

    const StudioTask prepared = studio.prepareSearch();
    ASSERT_TRUE(eventuallyWithEvents([&] { return prepared.isFinished(); }));
    studio.saveQueue().releaseIdleMemory().waitForFinished();
    ASSERT_TRUE(list.hasSearchTexts());
    const quint64 texts = list.searchTextsMade();
    studio.setSearchQuery(u"Clone 42"_s);
    EXPECT_EQ(studio.filteredPositions().size(), 1 + 10 + 100); // 42, 420–429, 4200–4299
    EXPECT_EQ(list.searchTextsMade(), texts);

    studio.setSearchQuery({});
    studio.searchFieldLeft();
    studio.saveQueue().releaseIdleMemory().waitForFinished();
    EXPECT_FALSE(list.hasSearchTexts());

    const StudioTask overtaken = studio.prepareSearch();
    clones.first().name = u"Renamed"_s;
    studio.setClones(clones);
    ASSERT_TRUE(eventuallyWithEvents([&] { return overtaken.isFinished(); }));
    EXPECT_FALSE(list.hasSearchTexts());
    studio.setSearchQuery(u"renamed"_s);
    EXPECT_EQ(studio.filteredPositions().size(), 1);
}

// What a change costs the list does not grow with it: at 100 clones as at 10,000, with a search
// shown and the list in order by name, a star sorts nothing again and makes no search text, a
// rename makes its own clone's text alone, each after its save lands too, and neither copies
// the records or a list kept per clone.
TEST_F(StudioTest, AChangeMakesTheListAgainOnlyForTheCloneItTouched)
{
    struct Work {
        quint64 sorted = 0;
        quint64 texts = 0;
        quint64 lists = 0;
        bool copied = false;
    };
    const auto workOf = [&](CloneStudioViewModel &studio, const std::function<void()> &change) {
        const CloneListOrder &list = studio.listOrder();
        const quint64 sorted = studio.ordersSorted(), texts = list.searchTextsMade(), lists = studio.cloneListsMade();
        const CloneInstance *records = studio.clones().constData();
        change();
        EXPECT_EQ(studio.filteredPositions().size(), studio.clones().size());
        EXPECT_TRUE(savesLand());
        EXPECT_EQ(studio.filteredPositions().size(), studio.clones().size());
        return Work{studio.ordersSorted() - sorted, list.searchTextsMade() - texts, studio.cloneListsMade() - lists,
                    studio.clones().constData() != records};
    };
    for (const int count : {100, 10'000}) {
        SCOPED_TRACE(count);
        QList<CloneInstance> clones;
        clones.reserve(count);
        for (int i = 0; i < count; ++i)
            clones.append(made(u"Clone %1"_s.arg(i), 1 + i % 9));
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
        CloneStudioViewModel &studio = makeModel();
        studio.setSortOrder(CloneSortOrder::nameAscending);
        studio.setSearchQuery(u"clone"_s);
        ASSERT_EQ(studio.filteredPositions().size(), count);

        const Work star = workOf(studio, [&] { studio.toggleFavorite(studio.clones().at(count / 2)); });
        EXPECT_EQ(star.sorted, 0u);
        EXPECT_EQ(star.texts, 0u);
        EXPECT_EQ(star.lists, 0u);
        EXPECT_FALSE(star.copied);

        const QUuid renamed = studio.clones().at(count / 3).id;
        const Work rename = workOf(studio, [&] {
            studio.saveQueue().changeClones([renamed](QList<CloneInstance> &list) {
                for (CloneInstance &clone : list)
                    if (clone.id == renamed)
                        clone.name = u"Clone renamed"_s;
            });
        });
        EXPECT_EQ(rename.sorted, 0u);
        EXPECT_EQ(rename.texts, 1u);
        EXPECT_EQ(rename.lists, 0u);
        EXPECT_FALSE(rename.copied);
        model.reset();
    }
}
