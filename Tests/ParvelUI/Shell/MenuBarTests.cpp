#include "Parvel/Tray/CloneTrayController.h"
#include "Parvel/Tray/CloneMenuBarPopoverView.h"
#include "ParvelCore/Model/CloneHotkeyConfig.h"
#include "ShellTesting.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MenuBarExtra : public StudioTest {
protected:
    MenuBarExtra()
    {
        engine = scripted;
        makeModel();
        model->setLanguage(VantoLanguage::en);
        controller = std::make_unique<CloneTrayController>(*model, [this] { ++studioShown; }, tray);
    }
    ~MenuBarExtra() override
    {
        controller.reset();
        settle();
    }

    // Opens the popover from the icon.
    QWidget *open()
    {
        tray->state->click();
        QWidget *popover = controller->popover();
        EXPECT_TRUE(popover && popover->isVisible());
        settle();
        return controller->popover();
    }
    // Opens the popover over 2,000 clones, stored and shown ("Clone 0000" on).
    QWidget *openOverALongList()
    {
        QList<CloneInstance> clones;
        for (int i = 0; i < 2'000; ++i)
            clones.append(cloneNamed(u"Clone %1"_s.arg(i, 4, 10, QChar(u'0'))));
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
        model->setClones(clones);
        controller->setVisible(true);
        return open();
    }
    void publish()
    {
        ASSERT_TRUE(finishes(model->refreshRuntimeStatuses()));
        settle();
    }
    QList<QWidget *> rows(const QString &name) const
    {
        QList<QWidget *> found;
        if (QWidget *popover = controller->popover())
            for (QWidget *row : popover->findChildren<QWidget *>(name))
                found.append(row);
        return found;
    }

    std::shared_ptr<ScriptedEngine> scripted = std::make_shared<ScriptedEngine>();
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::unique_ptr<CloneTrayController> controller;
    int studioShown = 0;
};

} // namespace

// Without a tray the model says so (the settings show it); a tray that comes later gets the icon
// without a restart.
TEST_F(MenuBarExtra, ATrayThatComesLaterGetsTheIcon)
{
    tray->state->available = false;
    controller = std::make_unique<CloneTrayController>(*model, [] {}, tray);
    EXPECT_FALSE(model->isSystemTrayAvailable());
    controller->setVisible(true);
    EXPECT_EQ(tray->state->made, 0);

    QSignalSpy availability(model.get(), &CloneStudioViewModel::isSystemTrayAvailableChanged);
    tray->state->available = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray->state->icons == 1; }, 3 * CloneTrayController::trayWatchMilliseconds));
    EXPECT_TRUE(model->isSystemTrayAvailable());
    EXPECT_EQ(availability.size(), 1);
    EXPECT_TRUE(tray->state->iconHasImage);

    // Hidden while there is no tray: nothing waits for one.
    controller->setVisible(false);
    tray->state->available = false;
    controller->setVisible(false);
    tray->state->available = true;
    QTest::qWait(CloneTrayController::trayWatchMilliseconds + 200);
    EXPECT_EQ(tray->state->made, 1);
}

// Linux trays do not tint a mask: the icon itself must stand out from a light panel and from a
// dark one.
TEST_F(MenuBarExtra, TheTrayIconReadsOnLightAndDarkPanels)
{
    const QImage icon = CloneTrayController::trayImage(32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    for (const QColor panel : {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0), QColor(0x30, 0x30, 0x30), QColor(Qt::black)}) {
        QImage shown(40, 40, QImage::Format_ARGB32);
        shown.fill(panel);
        QPainter(&shown).drawImage(4, 4, icon);
        Screenshots::save(shown, u"ParvelUI"_s, u"tray-icon-on-"_s + panel.name().mid(1));
        // The icon's own area differs clearly from the panel, and the emblem from its disc.
        double difference = 0;
        int counted = 0;
        QSet<QRgb> colours;
        for (int y = 8; y < 32; ++y)
            for (int x = 8; x < 32; ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                difference += std::max({std::abs(pixel.redF() - panel.redF()), std::abs(pixel.greenF() - panel.greenF()),
                                        std::abs(pixel.blueF() - panel.blueF())});
                ++counted;
                colours.insert(pixel.rgb() & 0xF0F0F0);
            }
        EXPECT_GT(difference / counted, 0.35) << panel.name().toStdString();
        EXPECT_GT(colours.size(), 3) << "an emblem on a disc, not a flat mask";
    }
}

TEST_F(MenuBarExtra, OneIconWhileShownAndNoneOnceHidden)
{
    controller->setVisible(false);
    EXPECT_EQ(tray->state->made, 0);
    controller->setVisible(true);
    controller->setVisible(true);
    EXPECT_EQ(tray->state->made, 1);
    EXPECT_EQ(tray->state->icons, 1);
    EXPECT_TRUE(tray->state->iconHasImage);
    EXPECT_EQ(tray->state->toolTip, u"Parvel — App Cloner & Multi-Instance Launcher"_s);
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(tray->state->toolTip, u"Parvel — Uygulama Klonlayıcı ve Çoklu Örnek Başlatıcı"_s);
    model->setLanguage(VantoLanguage::en);

    // Hiding with the popover open closes the popover and removes the icon.
    open();
    const QPointer<QWidget> popover = controller->popover();
    controller->setVisible(false);
    EXPECT_EQ(tray->state->icons, 0);
    EXPECT_FALSE(controller->popover());
    settle();
    EXPECT_TRUE(!popover || !popover->isVisible());
    // Without an icon there is nothing to open.
    controller->togglePopover();
    EXPECT_FALSE(controller->popover());
}

TEST_F(MenuBarExtra, EachOpeningBuildsANewPopoverAndTheIconClosesAnOpenOne)
{
    model->setClones({cloneNamed(u"Mail"_s)});
    controller->setVisible(true);
    const QPointer<QWidget> first = open();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(340, 420));
    EXPECT_EQ(first->windowFlags() & Qt::Popup, Qt::Popup);
    tray->state->click();
    EXPECT_FALSE(controller->popover());
    settle();
    EXPECT_FALSE(first);

    // The clone runs now: the next popover shows it running, from the statuses it refreshed.
    scripted->setRunning(model->clones().constFirst().id, 0);
    QWidget *second = open();
    ASSERT_TRUE(second);
    EXPECT_TRUE(eventuallyWithEvents([&] { return !rows(u"focusButton"_s).isEmpty(); }));
}

TEST_F(MenuBarExtra, RowsCountsAndFooterFollowTheModel)
{
    CloneInstance mail = cloneNamed(u"Mail"_s);
    CloneHotkeyConfig hotkey;
    hotkey.displayLabel = u"⌘⌥1"_s;
    mail.globalHotkey = hotkey;
    const CloneInstance notes = cloneNamed(u"Notes & Ideas"_s);
    const CloneInstance docs = cloneNamed(u"Docs"_s, CloneKind::webApp);
    CloneWorkspaceGroup group;
    group.name = u"Morning"_s;
    group.cloneIDs = {mail.id, notes.id};
    model->setClones({mail, notes, docs});
    model->setGroups({group});
    scripted->setRunning(mail.id, 0);
    scripted->setRunning(notes.id, 3u << 20);
    controller->setVisible(true);
    QWidget *popover = open();
    publish();
    // The clones' icons in the picture: the popover draws each once it is in.
    ASSERT_TRUE(previewsLoaded());
    settle();
    popover = controller->popover();
    ASSERT_TRUE(popover);

    EXPECT_EQ(textOf(popover, u"countsLine"_s), u"2 running · 3 clones"_s);
    EXPECT_EQ(textOf(popover, u"groupsCaption"_s), u"WORKSPACE GROUPS"_s);
    EXPECT_EQ(rows(u"groupRow"_s).size(), 1);
    const QList<QWidget *> cloneRows = rows(u"cloneRow"_s);
    ASSERT_EQ(cloneRows.size(), 3);
    const auto state = [&](int row) { return cloneRows.at(row)->findChild<QLabel *>(u"cloneState"_s); };
    // Running without a memory figure: the word alone, in the secondary colour.
    EXPECT_EQ(state(0)->text(), u"Running"_s);
    EXPECT_EQ(state(0)->palette().color(QPalette::WindowText), VantoGlassTokens::textSecondary());
    EXPECT_EQ(state(1)->text(), u"Running · 3 MB"_s);
    EXPECT_EQ(state(1)->palette().color(QPalette::WindowText), VantoGlassTokens::success());
    // A web app is named by its engine, not by the strategy its record carries.
    EXPECT_EQ(state(2)->text(), u"Web Engine"_s);
    EXPECT_EQ(textOf(cloneRows.at(0), u"hotkeyChip"_s), u"⌘⌥1"_s);
    EXPECT_FALSE(cloneRows.at(1)->findChild<QLabel *>(u"hotkeyChip"_s));
    EXPECT_TRUE(cloneRows.at(0)->findChild<QWidget *>(u"stopButton"_s));
    EXPECT_TRUE(cloneRows.at(2)->findChild<QWidget *>(u"playButton"_s));
    EXPECT_TRUE(child(popover, u"stopAllButton"_s));
    saveShot(popover, u"menu-bar-popover"_s);

    model->setLanguage(VantoLanguage::tr);
    settle();
    popover = controller->popover();
    EXPECT_EQ(textOf(popover, u"countsLine"_s), u"2 çalışıyor · 3 klon"_s);
    EXPECT_EQ(textOf(popover, u"groupsCaption"_s), u"ÇALIŞMA GRUPLARI"_s);
    EXPECT_EQ(textOf(popover, u"quitButton"_s), u"Çık"_s);
    EXPECT_EQ(textOf(popover, u"popoverTitle"_s), u"Parvel"_s);
    saveShot(popover, u"menu-bar-popover-tr"_s);

    // Nothing runs: no stop-all, and the counts start with 0.
    scripted->setStopped(mail.id);
    scripted->setStopped(notes.id);
    model->setLanguage(VantoLanguage::en);
    publish();
    popover = controller->popover();
    EXPECT_EQ(textOf(popover, u"countsLine"_s), u"0 running · 3 clones"_s);
    EXPECT_FALSE(child(popover, u"stopAllButton"_s));
}

// A long list makes the rows in view and a screen below them, not one per clone: when opened,
// after a change while open, and where a scroll goes, which the previews landing keep.
TEST_F(MenuBarExtra, ALongListMakesOnlyTheRowsNearTheView)
{
    openOverALongList();
    const auto scroll = [&] { return controller->popover()->findChild<QScrollArea *>(u"popoverList"_s); };
    ASSERT_TRUE(scroll());
    // The rows the view shows now, and how many rows were made.
    const auto inView = [&] {
        const QWidget *viewport = scroll()->viewport();
        int shown = 0;
        for (const QWidget *row : rows(u"cloneRow"_s))
            shown += row->isVisible() && QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).intersects(viewport->rect());
        return shown;
    };
    const auto namesMade = [&] {
        QStringList names;
        for (QWidget *row : rows(u"cloneRow"_s))
            names.append(textOf(row, u"cloneName"_s));
        return names;
    };
    ASSERT_GE(inView(), 3);
    EXPECT_LE(rows(u"cloneRow"_s).size(), 2 * inView() + 2);
    EXPECT_EQ(namesMade().constFirst(), u"Clone 0000"_s);

    model->toggleFavorite(model->clones().at(1));
    settle();
    ASSERT_TRUE(controller->popover());
    EXPECT_LE(rows(u"cloneRow"_s).size(), 2 * inView() + 2);

    // The previews of the rows made there land in those rows and leave the view where it is.
    QScrollBar *bar = scroll()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    ASSERT_EQ(scroll()->verticalScrollBar(), bar);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(namesMade().contains(u"Clone 1999"_s));
    EXPECT_LE(rows(u"cloneRow"_s).size(), 4 * inView() + 4) << "the first screens' rows and the last";
    EXPECT_LT(rows(u"cloneRow"_s).size(), 100);
}

// A change while the popover is open shows in the rows it touched, where the list stands: the
// rows made stay the same widgets, the view does not go back to the top.
TEST_F(MenuBarExtra, AChangeWhileOpenShowsInItsRowWhereTheListStands)
{
    QWidget *popover = openOverALongList();
    QList<CloneInstance> clones = model->clones();
    auto *scroll = popover->findChild<QScrollArea *>(u"popoverList"_s);
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    // The first row in view, and the rows made.
    QWidget *first = nullptr;
    QList<QPointer<QWidget>> made;
    for (QWidget *row : rows(u"cloneRow"_s)) {
        made.append(row);
        const int top = row->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        if (row->isVisible() && top >= 0 && (!first || top < first->mapTo(scroll->viewport(), QPoint(0, 0)).y()))
            first = row;
    }
    ASSERT_TRUE(first);
    const QString name = textOf(first, u"cloneName"_s);
    const qsizetype at = std::find_if(clones.cbegin(), clones.cend(), [&](const CloneInstance &c) { return c.name == name; }) -
                         clones.cbegin();
    ASSERT_LT(at, clones.size());

    // Renamed, then running: each shows in its row, and the counts above.
    clones[at].name = name + u" Renamed"_s;
    model->setClones(clones);
    settle();
    scripted->setRunning(clones.at(at).id, 0);
    publish();

    ASSERT_EQ(controller->popover(), popover);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(textOf(first, u"cloneName"_s), name + u" Renamed"_s);
    EXPECT_TRUE(first->findChild<QWidget *>(u"stopButton"_s));
    EXPECT_TRUE(first->findChild<QWidget *>(u"focusButton"_s));
    EXPECT_FALSE(first->findChild<QWidget *>(u"playButton"_s));
    EXPECT_EQ(textOf(popover, u"countsLine"_s), u"1 running · 2000 clones"_s);
    EXPECT_TRUE(child(popover, u"stopAllButton"_s));
    QList<QPointer<QWidget>> after;
    for (QWidget *row : rows(u"cloneRow"_s))
        after.append(row);
    EXPECT_EQ(after, made) << "no row made again";
}

TEST_F(MenuBarExtra, LaunchingClosesThePopoverAndStoppingKeepsIt)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    const CloneInstance notes = cloneNamed(u"Notes"_s);
    model->setClones({mail, notes});
    scripted->setRunning(mail.id, 0);
    controller->setVisible(true);
    open();
    publish();

    auto *stop = qobject_cast<QAbstractButton *>(rows(u"cloneRow"_s).at(0)->findChild<QWidget *>(u"stopButton"_s));
    ASSERT_TRUE(stop);
    stop->click();
    EXPECT_TRUE(eventuallyWithEvents([&] { return scripted->calls().contains(u"stop Mail"_s); }));
    settle();
    ASSERT_TRUE(controller->popover());

    auto *play = qobject_cast<QAbstractButton *>(rows(u"cloneRow"_s).at(1)->findChild<QWidget *>(u"playButton"_s));
    ASSERT_TRUE(play);
    play->click();
    EXPECT_FALSE(controller->popover());
    EXPECT_TRUE(eventuallyWithEvents([&] { return scripted->calls().contains(u"launch Notes"_s); }));
    EXPECT_EQ(studioShown, 0);

    open();
    qobject_cast<QAbstractButton *>(child(controller->popover(), u"openStudioButton"_s))->click();
    EXPECT_FALSE(controller->popover());
    EXPECT_EQ(studioShown, 1);
}

TEST_F(MenuBarExtra, WithoutClonesOnlyTheEmptyStateShowsAndLeadsToTheWizard)
{
    CloneWorkspaceGroup group;
    group.name = u"Lonely"_s;
    model->setGroups({group});
    controller->setVisible(true);
    QWidget *popover = open();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(child(popover, u"emptyState"_s));
    EXPECT_EQ(textOf(popover, u"emptyText"_s), u"No clones created yet"_s);
    EXPECT_FALSE(child(popover, u"groupsCaption"_s));
    EXPECT_TRUE(rows(u"groupRow"_s).isEmpty());
    EXPECT_EQ(textOf(popover, u"countsLine"_s), u"0 running · 0 clones"_s);
    saveShot(popover, u"menu-bar-popover-empty"_s);

    qobject_cast<QAbstractButton *>(child(popover, u"createFirstCloneButton"_s))->click();
    EXPECT_FALSE(controller->popover());
    EXPECT_EQ(studioShown, 1);
    EXPECT_TRUE(model->showCreateWizard());
    EXPECT_EQ(model->wizardInitialKind(), CloneKind::appInstance);
}

// A right click on the icon opens the tray's actions as a menu, in the studio's language, with
// stop-all only while a clone runs; each does what its popover button does.
TEST_F(MenuBarExtra, TheIconsRightClickMenuHoldsTheTraysActions)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    model->setClones({mail});
    controller->setVisible(true);
    QMenu *menu = tray->state->menu;
    ASSERT_TRUE(menu);
    const auto shown = [&] {
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
        return texts;
    };
    EXPECT_EQ(shown(), (QStringList{u"Open Studio"_s, u"New Clone"_s, u"Stop all running clones (off)"_s, u"Quit"_s}));
    scripted->setRunning(mail.id, 0);
    publish();
    EXPECT_EQ(shown(), (QStringList{u"Open Studio"_s, u"New Clone"_s, u"Stop all running clones"_s, u"Quit"_s}));
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(shown(), (QStringList{u"Stüdyoyu Aç"_s, u"Yeni Klon"_s, u"Tüm çalışan klonları durdur"_s, u"Çık"_s}));

    menu->findChild<QAction *>(u"trayOpenStudio"_s)->trigger();
    EXPECT_EQ(studioShown, 1);
    menu->findChild<QAction *>(u"trayNewClone"_s)->trigger();
    EXPECT_EQ(studioShown, 2);
    EXPECT_TRUE(model->showCreateWizard());
    menu->findChild<QAction *>(u"trayStopAll"_s)->trigger();
    EXPECT_TRUE(eventuallyWithEvents([&] { return scripted->calls().contains(u"stop Mail"_s); }));
}
