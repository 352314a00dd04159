#include "PanesTesting.h"
#include "Parvel/Panes/CloneListPane.h"
#include "Parvel/Panes/CloneRowCard.h"
#include "Parvel/Panes/EmptyClonesState.h"
#include "VantoKit/Chrome/VantoLazyCardList.h"

#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <malloc.h>

namespace {

class CloneList : public PaneTest {
protected:
    // The list as the studio shows it once the model has looked at the clones' files.
    CloneListPane *showPane(QSize size = {750, 700})
    {
        measure();
        return pane = show(new CloneListPane(*model), size);
    }
    QString chip(const QString &name) const { return textOf(pane, name); }
    bool emptyShown() const { return child(pane, u"emptyClonesState"_s)->isVisible(); }
    // The column of rows, found by its name as any part of a view is.
    VantoLazyCardList *rows() const { return child<VantoLazyCardList>(pane, u"cloneRows"_s); }
    qsizetype rowCount() const { return rows()->rowCount(); }
    // The cards made so far, in list order.
    QList<CloneRowCard *> cards() const
    {
        QList<CloneRowCard *> made;
        for (QWidget *card : rows()->cards())
            made.append(qobject_cast<CloneRowCard *>(card));
        return made;
    }

    // A store of clones named "Clone 00", "Clone 01" … (`digits` wide), shown by name.
    QList<CloneInstance> showNumberedClones(int count, int digits)
    {
        QList<CloneInstance> clones;
        for (int index = 0; index < count; ++index)
            clones.append(cloneNamed(u"Clone %1"_s.arg(index, digits, 10, QLatin1Char('0'))));
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
        start();
        model->setSortOrder(CloneSortOrder::nameAscending);
        showPane();
        return clones;
    }

    CloneListPane *pane = nullptr;
};

// Counts the widgets it watches being hidden.
struct HideCount : QObject {
    qsizetype count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Hide;
        return false;
    }
};

} // namespace

TEST_F(CloneList, TitlesCountTheShownClonesOfEachSectionAndSearch)
{
    start();
    showPane();
    shot(u"clone-list"_s);
    const struct {
        CloneSidebarSection section;
        QString search;
        QString title;
    } cases[] = {
        {CloneSidebarSection::allClones, {}, u"All Cloned Instances (3)"_s},
        {CloneSidebarSection::appClones, {}, u"Native & Desktop App Clones (2)"_s},
        {CloneSidebarSection::webApps, {}, u"Isolated Web Apps (1)"_s},
        {CloneSidebarSection::allClones, u"  SLACK "_s, u"All Cloned Instances (2)"_s},
        {CloneSidebarSection::webApps, u"notion"_s, u"Isolated Web Apps (1)"_s},
    };
    for (const auto &[section, search, title] : cases) {
        model->setSelectedSection(section);
        model->setSearchQuery(search);
        EXPECT_FALSE(emptyShown()) << title.toStdString();
        EXPECT_EQ(textOf(pane, u"sectionHeaderTitle"_s), title);
        EXPECT_EQ(rowCount(), title.section(u'(', 1).chopped(1).toInt());
    }
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(textOf(pane, u"sectionHeaderTitle"_s), u"İzole Web Uygulamaları (1)"_s);
}

TEST_F(CloneList, RunningClonesDriveStopAllTheChipsAndTheRunningSection)
{
    start();
    showPane();
    model->setSelectedSection(CloneSidebarSection::runningNow);
    EXPECT_TRUE(emptyShown());
    EXPECT_EQ(textOf(pane, u"emptyTitle"_s), u"No Clones Running Right Now"_s);

    model->setSelectedSection(CloneSidebarSection::allClones);
    EXPECT_EQ(chip(u"runningValue"_s), u"0/3"_s);
    EXPECT_EQ(chip(u"memoryValue"_s), u"0 MB"_s);
    EXPECT_EQ(chip(u"diskValue"_s), u"Zero KB"_s);
    auto *stopAll = child(pane, u"stopAllButton"_s);
    EXPECT_FALSE(stopAll->isVisible());

    panesEngine->setRunning(fixture.clones[0].id, 300 * 1024 * 1024);
    publishStatuses();
    EXPECT_FALSE(stopAll->isVisible());
    EXPECT_EQ(chip(u"runningValue"_s), u"1/3"_s);
    EXPECT_EQ(chip(u"memoryValue"_s), u"300 MB"_s);

    panesEngine->setRunning(fixture.clones[2].id, 200 * 1024 * 1024);
    publishStatuses();
    EXPECT_TRUE(stopAll->isVisible());
    EXPECT_TRUE(textOf(pane, u"stopAllButton"_s).endsWith(u"Stop All (2)"_s));
    EXPECT_EQ(chip(u"runningValue"_s), u"2/3"_s);
    EXPECT_EQ(chip(u"memoryValue"_s), u"500 MB"_s);
    shot(u"clone-list-running"_s);

    model->setSelectedSection(CloneSidebarSection::runningNow);
    EXPECT_EQ(textOf(pane, u"sectionHeaderTitle"_s), u"Running Instances (2)"_s);
    QSignalSpy stops(model.get(), &CloneStudioViewModel::activeActionReportChanged);
    QTest::mouseClick(static_cast<QWidget *>(stopAll), Qt::LeftButton);
    EXPECT_TRUE(eventuallyWithEvents([&] { return panesEngine->calls().filter(u"stop "_s).size() == 2; }));
}

TEST_F(CloneList, TheSortMenuAndTheStripSpeakTurkishWhereTheyShould)
{
    start(VantoLanguage::tr);
    showPane();
    auto *sort = child<QComboBox>(pane, u"sortMenu"_s);
    ASSERT_TRUE(sort);
    // At least 148 wide, and wide enough for its longest entry in the language shown.
    EXPECT_GE(sort->width(), 148);
    EXPECT_GE(sort->width(), sort->sizeHint().width());
    EXPECT_GT(sort->width(), sort->fontMetrics().horizontalAdvance(u"Favoriler & Çalışanlar"_s) + 16);
    QStringList items;
    for (int index = 0; index < sort->count(); ++index)
        items.append(sort->itemText(index));
    EXPECT_EQ(items, (QStringList{u"Favoriler & Çalışanlar"_s, u"Ad (A–Z)"_s, u"Son Kullanılan"_s, u"Disk Boyutu"_s}));
    EXPECT_EQ(chip(u"runningLabel"_s), u"Çalışan"_s);
    EXPECT_EQ(chip(u"memoryLabel"_s), u"RAM"_s);
    EXPECT_EQ(chip(u"diskLabel"_s), u"Disk"_s);
    // A title that fits beside the menu keeps to one line.
    auto *title = child<QLabel>(pane, u"sectionHeaderTitle"_s);
    ASSERT_TRUE(title);
    ASSERT_LT(title->fontMetrics().horizontalAdvance(title->text()) + 24, sort->x() - title->x());
    EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
    shot(u"clone-list-tr"_s);

    model->setLanguage(VantoLanguage::en);
    EXPECT_EQ(sort->itemText(0), u"Favorites & Running"_s);
    sort->setCurrentIndex(1);
    emit sort->activated(1);
    EXPECT_EQ(model->sortOrder(), CloneSortOrder::nameAscending);
    QStringList names;
    for (CloneRowCard *card : cards())
        names.append(card->clone().name);
    EXPECT_EQ(names, (QStringList{u"Notion Web"_s, u"Slack Home"_s, u"Slack Work"_s}));
}

TEST_F(CloneList, RefreshShowsItsToastBeforeTheSizesChange)
{
    start();
    // Not measured before: the refresh's sizes are news.
    pane = show(new CloneListPane(*model));
    bool sizesCame = false;
    std::optional<QString> toastWhenSizesCame;
    QObject::connect(model.get(), &CloneStudioViewModel::storageBreakdownsChanged, model.get(), [&] {
        sizesCame = true;
        toastWhenSizesCame = model->toastMessage();
    });
    QTest::mouseClick(child(pane, u"refreshButton"_s), Qt::LeftButton);
    EXPECT_TRUE(eventuallyWithEvents([&] { return sizesCame; }));
    EXPECT_EQ(toastWhenSizesCame, u"Refreshed live status & profile sizes"_s);
}

TEST_F(CloneList, CardsAreMadeAsTheyComeIntoViewAndUpdatedInPlace)
{
    const QList<CloneInstance> many = showNumberedClones(300, 3);
    EXPECT_EQ(rowCount(), 300);
    const qsizetype made = cards().size();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30);

    // A status publish that keeps the order keeps the cards and updates them.
    const QList<CloneRowCard *> before = cards();
    panesEngine->setRunning(many[0].id, 0);
    publishStatuses();
    EXPECT_EQ(cards(), before);
    EXPECT_EQ(textOf(before.constFirst(), u"liveText"_s), u"Running PID 4242"_s);

    auto *scroll = child<QScrollArea>(pane, u"cloneListScroll"_s);
    settle();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    shot(u"clone-list-scrolled"_s);
    EXPECT_EQ(cards().constLast()->clone().name, u"Clone 299"_s);
    EXPECT_LT(cards().size(), 60);
}

// A card's ground is drawn once per width and selection and kept for the next paint. Once the
// studio is idle, the grounds no card in view draws any more (the width before the list
// narrowed, with and without the selection) are let go of; the cards still paint theirs.
TEST_F(CloneList, GroundsNoCardDrawsAreLetGoOfOnceIdle)
{
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    showNumberedClones(20, 2);
    model->setSelectedCloneID(cards().constFirst()->clone().id);
    settle();
    window->grab();
    const CloneRowCard *first = cards().constFirst();
    const qint64 ground = qint64(first->width()) * first->height() * 4;
    window->resize(window->width() - 120, window->height());
    // Every card in view drawn with its icon: nothing else changes them below.
    shot(u"clone-list-narrowed"_s);
    const QImage selected = cards().at(0)->grab().toImage();
    const QImage other = cards().at(1)->grab().toImage();

    const qint64 before = inUse();
    emit model->wentIdle();
    EXPECT_GT(before - inUse(), ground * 3 / 2) << "let go of " << (before - inUse()) / 1024 << " KB";
    EXPECT_EQ(cards().at(0)->grab().toImage(), selected);
    EXPECT_EQ(cards().at(1)->grab().toImage(), other);
}

// Each clone's icon is drawn once per preview and state and kept for the next paint; an icon of
// a preview made again (a rebuild, a rename) is let go of with the grounds.
TEST_F(CloneList, IconsOfPreviewsMadeAgainAreLetGoOf)
{
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    const QList<CloneInstance> clones = showNumberedClones(20, 2);
    window->resize(window->width(), 1600);
    shot(u"clone-list-icons"_s);
    const QList<CloneRowCard *> made = cards();
    const qsizetype drawn =
        std::count_if(made.cbegin(), made.cend(), [](const CloneRowCard *card) { return !card->visibleRegion().isEmpty(); });
    ASSERT_GT(drawn, 10);

    model->iconCache().clearPreviewIcons(clones);
    shot(u"clone-list-icons-again"_s);
    const QImage first = made.constFirst()->grab().toImage();
    const qint64 before = inUse();
    CloneRowCard::letGoOfPicturesNotShown(rows()->cards());
    const qint64 icon = 50 * 50 * 4;
    EXPECT_GT(before - inUse(), drawn * icon * 3 / 4) << "let go of " << (before - inUse()) / 1024 << " KB";
    EXPECT_EQ(made.constFirst()->grab().toImage(), first);
}

// A star fills in again the starred clone's card alone, whether it stays in its row (an order by
// name) or moves to the top (favourites first): no card made, none other filled in, with 100
// clones as with 10,000.
TEST_F(CloneList, AStarFillsOnlyItsCardAtAnyLength)
{
    for (const CloneSortOrder order : {CloneSortOrder::nameAscending, CloneSortOrder::smartFavorites}) {
        for (const int count : {100, 10'000}) {
            SCOPED_TRACE(u"order %1, %2 clones"_s.arg(int(order)).arg(count).toStdString());
            showNumberedClones(count, 5);
            model->setSortOrder(order);
            // The pointer away from the rows, where it would hold the order.
            QWidget *viewport = child<QScrollArea>(pane, u"cloneListScroll"_s)->viewport();
            QTest::mouseMove(window->windowHandle(), child(pane, u"sectionHeaderTitle"_s)->mapTo(window.get(), QPoint(2, 2)));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(viewport, &leave);
            settle();
            ASSERT_FALSE(viewport->underMouse());
            const QList<CloneRowCard *> before = cards();
            const auto fills = [&] {
                qsizetype sum = 0;
                for (CloneRowCard *card : pane->findChildren<CloneRowCard *>())
                    sum += card->fills();
                return sum;
            };
            const qsizetype filled = fills();
            const qsizetype made = pane->findChildren<CloneRowCard *>().size();
            ASSERT_GT(before.size(), 2);
            const CloneInstance starred = before.at(2)->clone();
            model->toggleFavorite(starred);
            ASSERT_TRUE(eventuallyWithEvents([&] {
                return std::any_of(model->clones().cbegin(), model->clones().cend(),
                                   [&](const CloneInstance &clone) { return clone.id == starred.id && clone.isFavorite; });
            }));
            settle();

            EXPECT_EQ(fills() - filled, 1);
            EXPECT_EQ(pane->findChildren<CloneRowCard *>().size(), made);
            const QList<CloneRowCard *> after = cards();
            const qsizetype row = order == CloneSortOrder::nameAscending ? 2 : 0;
            ASSERT_GT(after.size(), row);
            EXPECT_EQ(after.at(row)->clone().id, starred.id);
            EXPECT_TRUE(after.at(row)->clone().isFavorite);
            EXPECT_EQ(after.at(row), before.at(2)) << "the starred clone keeps its card";
            window.reset();
            pane = nullptr;
            settle();
        }
    }
}

// Cards a search takes out of the list are filled in again for the rows the next one brings
// into view, each showing its new row's clone and status.
TEST_F(CloneList, CardsTakenOutOfTheListServeTheRowsOfTheNextSearch)
{
    const QList<CloneInstance> many = showNumberedClones(60, 2);
    panesEngine->setRunning(many[12].id, 0);
    publishStatuses();
    QList<QPointer<CloneRowCard>> made;
    const auto keep = [&] {
        for (CloneRowCard *card : cards())
            made.append(card);
    };
    keep();

    model->setSearchQuery(u"Clone 3"_s);
    settle();
    keep();
    model->setSearchQuery(u"Clone 1"_s);
    settle();
    ASSERT_EQ(rowCount(), 10);
    const QList<CloneRowCard *> shown = cards();
    ASSERT_EQ(shown.size(), 10);
    for (qsizetype row = 0; row < shown.size(); ++row) {
        CloneRowCard *card = shown.at(row);
        const QString name = u"Clone 1%1"_s.arg(row);
        EXPECT_TRUE(made.contains(card)) << name.toStdString();
        EXPECT_EQ(card->clone().name, name);
        EXPECT_EQ(labelText(card, u"cardName"_s), name);
        EXPECT_EQ(textOf(card, u"liveText"_s), row == 2 ? u"Running PID 4242"_s : u"Stopped"_s) << name.toStdString();
    }
    shot(u"clone-list-search-reused-cards"_s);
}

// A search is typed outside the cards: the cards in view take the new rows where they stand,
// never hidden and shown again; only those left over are put away.
TEST_F(CloneList, ASearchFillsTheCardsInViewInPlace)
{
    showNumberedClones(60, 2);
    const QList<CloneRowCard *> before = cards();
    HideCount hides;
    for (CloneRowCard *card : before)
        card->installEventFilter(&hides);

    model->setSearchQuery(u"Clone 1"_s);
    const QList<CloneRowCard *> shown = cards();
    ASSERT_EQ(shown.size(), 10);
    for (qsizetype row = 0; row < shown.size(); ++row) {
        EXPECT_TRUE(before.contains(shown.at(row)));
        EXPECT_TRUE(shown.at(row)->isVisible());
        EXPECT_EQ(shown.at(row)->clone().name, u"Clone 1%1"_s.arg(row));
    }
    settle();
    EXPECT_EQ(hides.count, before.size() - shown.size());
    shot(u"clone-list-search-in-place"_s);
}

// Clearing a search that showed one clone brings every row back, but fills only the cards in
// view: as many with 200 clones as with 4,000, no more than the first show made.
TEST_F(CloneList, ClearingASearchFillsOnlyTheCardsInView)
{
    QList<qsizetype> filledOnClearing;
    for (const int count : {200, 4000}) {
        SCOPED_TRACE(count);
        showNumberedClones(count, 4);
        const qsizetype firstShow = cards().size();
        model->setSearchQuery(u"Clone 0007"_s);
        settle();
        ASSERT_EQ(rowCount(), 1);
        model->setSearchQuery({});
        settle();
        EXPECT_EQ(rowCount(), count);
        const QList<CloneRowCard *> shown = cards();
        EXPECT_EQ(shown.size(), firstShow);
        // Cards put aside serve the rows first: no card is made beyond those the first show made.
        EXPECT_EQ(pane->findChildren<CloneRowCard *>().size(), firstShow);
        for (qsizetype row = 0; row < shown.size(); ++row)
            EXPECT_EQ(shown.at(row)->clone().name, u"Clone %1"_s.arg(row, 4, 10, QLatin1Char('0')));
        filledOnClearing.append(shown.size());
        window.reset();
        pane = nullptr;
        settle();
    }
    EXPECT_EQ(filledOnClearing.at(0), filledOnClearing.at(1));
}

// A clone that starts running moves up, but not while the pointer is over the rows: a quick
// second click must land on the row it aimed at. The new order shows once the pointer leaves.
TEST_F(CloneList, ANewOrderWaitsUntilThePointerLeavesTheRows)
{
    start();
    model->setSortOrder(CloneSortOrder::smartFavorites);
    showPane();
    const auto shownNames = [&] {
        QStringList names;
        for (CloneRowCard *card : cards())
            names.append(card->clone().name);
        return names;
    };
    const QStringList before = shownNames();
    ASSERT_EQ(before.size(), 3);
    auto *scroll = child<QScrollArea>(pane, u"cloneListScroll"_s);
    QWidget *rows = scroll->viewport();
    const QPoint overRows = rows->mapTo(window.get(), QPoint(40, 30));
    QTest::mouseMove(window->windowHandle(), overRows);
    settle();
    ASSERT_TRUE(rows->underMouse());

    // The last row's clone starts running: the rows stay where they are.
    const CloneInstance last = model->filteredClones().constLast();
    panesEngine->setRunning(last.id, 0);
    publishStatuses();
    ASSERT_EQ(model->filteredClones().constFirst().id, last.id);
    EXPECT_EQ(shownNames(), before);
    EXPECT_EQ(textOf(cards().constLast(), u"liveText"_s), u"Running PID 4242"_s);
    // So while the first row's clone starts running too.
    panesEngine->setRunning(cards().constFirst()->clone().id, 0);
    publishStatuses();
    EXPECT_EQ(shownNames(), before);
    EXPECT_EQ(textOf(cards().constFirst(), u"liveText"_s), u"Running PID 4242"_s);

    // Out of the rows, the list takes the new order.
    QTest::mouseMove(window->windowHandle(), child(pane, u"sectionHeaderTitle"_s)->mapTo(window.get(), QPoint(2, 2)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rows, &leave);
    settle();
    QStringList ordered;
    for (const CloneInstance &clone : model->filteredClones())
        ordered.append(clone.name);
    EXPECT_EQ(shownNames(), ordered);
    EXPECT_NE(ordered, before);
}
