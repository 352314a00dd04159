/*
 * Checks the margins and heights that keep a header row or a sidebar clear of the window buttons.
 * Without a window, the values come from a default record; in a window, they follow the store that
 * vantoUnifiedTitlebarWindow returns, through full screen and back. The window tests set
 * everything up first, then show the window, wait for it to be exposed and call settle() before
 * they read any geometry. settle() is needed again after each later change, such as a resize or a
 * new menu.
 */
#include "ChromeTesting.h"
#include "VantoKit/Chrome/VantoTitlebarMetricsStore.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"
#include "VantoKit/Chrome/VantoWindowDragArea.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Metrics = VantoUnifiedTitlebarMetrics;

// The studio's header row: a title and a button, spaced 10 apart.
QWidget *headerRow()
{
    // The row has no parent yet: the caller must own it or put it in a layout.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("header"));
    auto *row = new QHBoxLayout(bar);
    // With no margins in the layout, the bar's own contents margins are the only inset, and those
    // are what the tests compare.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Clones"));
    title->setObjectName(QStringLiteral("title"));
    row->addWidget(title);
    row->addStretch();
    auto *add = new QPushButton(QStringLiteral("New Clone"));
    add->setObjectName(QStringLiteral("add"));
    row->addWidget(add);
    return bar;
}

// The window's content: the header row over a body; returns the header row.
QWidget *windowWithHeader(QMainWindow &window)
{
    // The content is given to the window by setCentralWidget() below, and the layout makes the
    // header and body its children, so the window deletes them all.
    auto *content = new QWidget;
    paintGround(content);
    auto *rows = new QVBoxLayout(content);
    // Zero margins let the header touch the top of the content, which the full screen test expects
    // as top() == 0.
    rows->setContentsMargins(0, 0, 0, 0);
    QWidget *bar = headerRow();
    rows->addWidget(bar);
    auto *body = new QLabel(QStringLiteral("Content"));
    body->setAlignment(Qt::AlignCenter);
    rows->addWidget(body, 1);
    window.setCentralWidget(content);
    window.resize(720, 420);
    return bar;
}

} // namespace

TEST(VantoUnifiedHeaderBar, OutsideAnyWindowItUsesTheDefaultRecord)
{
    QWidget *bar = headerRow();
    // Nothing adopts the bar in this test, so the pointer deletes it at the end.
    std::unique_ptr<QWidget> owner(bar);
    vantoUnifiedHeaderBar(bar, 52, 16, 8, Qt::transparent);
    // The arguments 52, 16 and 8 become the minimum height, the right margin, and the top and
    // bottom margins. The left margin of 93 is the part that comes from the default record.
    EXPECT_EQ(bar->contentsMargins(), QMargins(93, 8, 16, 8));
    EXPECT_EQ(bar->minimumHeight(), 52);
    // The request for 40 is below the minimum height, so the bar has to stay at 52 or more.
    bar->resize(500, 40);
    bar->show();
    EXPECT_GE(bar->height(), 52);

    // The drag area fills the bar behind its controls.
    auto *dragArea = bar->findChild<VantoWindowDragArea *>();
    ASSERT_NE(dragArea, nullptr);
    EXPECT_EQ(dragArea->geometry(), bar->rect());
    // childAt() gives the topmost child, so this fails if the drag area is stacked over the button
    // and would take its clicks.
    EXPECT_EQ(bar->childAt(bar->findChild<QPushButton *>(QStringLiteral("add"))->geometry().center()),
              bar->findChild<QPushButton *>(QStringLiteral("add")));
    // Two pixels from the top is inside the margin of 8, where no control can lie.
    EXPECT_EQ(bar->childAt(bar->width() / 2, 2), dragArea);

    // Set up again, it keeps one drag area and takes the new values.
    vantoUnifiedHeaderBar(bar, 60, 20, 4, Qt::transparent);
    EXPECT_EQ(bar->findChildren<VantoWindowDragArea *>().size(), 1);
    EXPECT_EQ(bar->contentsMargins(), QMargins(93, 4, 20, 4));
    EXPECT_EQ(bar->minimumHeight(), 60);

    QWidget sidebar;
    vantoSidebarTitlebarClearance(&sidebar, 6);
    // The default record gives 37, and the caller's extra 6 is added to it. The sidebar needs
    // neither a window nor a show() for this.
    EXPECT_EQ(sidebar.contentsMargins(), QMargins(0, 37 + 6, 0, 0));
}

TEST(VantoUnifiedHeaderBar, FollowsTheWindowsMeasurementInAndOutOfFullScreen)
{
    QMainWindow window;
    QWidget *bar = windowWithHeader(window);

    VantoTitlebarMetricsStore *store = vantoUnifiedTitlebarWindow(&window);
    vantoUnifiedHeaderBar(bar, 52, 16, 8, QColor(255, 255, 255, 15));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    // The first value, 87, is the one that returns as the bar's left margin.
    EXPECT_EQ(store->metrics(), (Metrics{87, 26, 33, 47, false}));
    EXPECT_EQ(bar->contentsMargins(), QMargins(87, 8, 16, 8));
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_GE(bar->height(), 52);
    EXPECT_GE(bar->findChild<QLabel *>(QStringLiteral("title"))->geometry().left(), 87);
    saveScreenshot(&window, QStringLiteral("unified-window"));

    // A steady window publishes nothing.
    QSignalSpy changes(store, &VantoTitlebarMetricsStore::metricsChanged);
    window.resize(760, 440);
    settle();
    EXPECT_EQ(changes.count(), 0);

    window.showFullScreen();
    settle();
    // In full screen the buttons are hidden, and the left margin falls back to the 16 used on the
    // right.
    EXPECT_EQ(bar->contentsMargins().left(), 16);
    EXPECT_TRUE(vantoStandardWindowButton(&window, VantoStandardWindowButton::close)->isHidden());
    saveScreenshot(&window, QStringLiteral("unified-window-fullscreen"));

    window.showNormal();
    settle();
    EXPECT_EQ(bar->contentsMargins().left(), 87);
    EXPECT_FALSE(vantoStandardWindowButton(&window, VantoStandardWindowButton::close)->isHidden());
    // One change on entering full screen and one on leaving it; the resize before them added none.
    EXPECT_EQ(changes.count(), 2);
}

TEST(VantoUnifiedHeaderBar, AMenuBarInTheWindowPutsTheButtonsInTheBandBelowIt)
{
    QMainWindow window;
    QWidget *bar = windowWithHeader(window);
    vantoConfigureUnifiedTitlebar(&window, VantoUnifiedTitlebarMode::unifiedHeader);
    vantoUnifiedTitlebarWindow(&window);
    vantoUnifiedHeaderBar(bar, 52, 16, 8, QColor(255, 255, 255, 15));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    QAbstractButton *close = vantoStandardWindowButton(&window, VantoStandardWindowButton::close);
    // The position without a menu bar is the base for both comparisons below.
    const int bandTop = close->geometry().top();

    // The menus come when the window shows, as the kit's menu controller adds them.
    window.menuBar()->addMenu(QStringLiteral("File"));
    settle();
    // QRect::bottom() is top + height - 1, so one is added to get the first row below the menu
    // bar.
    const int menuBottom = window.menuBar()->geometry().bottom() + 1;
    ASSERT_GT(menuBottom, 0);
    EXPECT_EQ(close->geometry().top(), menuBottom + bandTop);
    // The bar's centre is mapped to the window, as its own geometry is relative to the central
    // content.
    EXPECT_EQ(close->geometry().center().y(), bar->mapTo(&window, bar->rect().center()).y());
    saveScreenshot(&window, QStringLiteral("unified-window-menu-bar"));

    window.menuBar()->hide();
    settle();
    EXPECT_EQ(close->geometry().top(), bandTop);
}

TEST(VantoSidebarTitlebarClearance, PutsASidebarsContentBelowTheButtons)
{
    QMainWindow window;
    auto *content = new QWidget;
    paintGround(content);
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QLabel(QStringLiteral("Library"));
    sidebar->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    sidebar->setFixedWidth(180);
    paintGround(sidebar, QColor(49, 31, 89));
    // The side margins of 12 are set before the clearance, which must change the top margin and
    // leave them alone.
    sidebar->setContentsMargins(12, 0, 12, 0);
    columns->addWidget(sidebar);
    columns->addWidget(new QLabel(QStringLiteral("Content")), 1);
    window.setCentralWidget(content);
    window.resize(560, 320);

    VantoTitlebarMetricsStore *store = vantoUnifiedTitlebarWindow(&window, VantoUnifiedTitlebarMode::fullHeightSidebar);
    vantoSidebarTitlebarClearance(sidebar, 4);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_EQ(store->metrics(), (Metrics{75, 14, 21, 35, false}));
    // The fourth value of the record, 35, is the clearance for a sidebar, and 4 is the caller's
    // extra.
    EXPECT_EQ(sidebar->contentsMargins(), QMargins(12, 35 + 4, 12, 0));
    EXPECT_EQ(sidebar->geometry().top(), 0);
    saveScreenshot(&window, QStringLiteral("sidebar-window"));

    window.showFullScreen();
    settle();
    // Full screen replaces the 35 with 16, while the extra 4 stays.
    EXPECT_EQ(sidebar->contentsMargins().top(), 16 + 4);
}
