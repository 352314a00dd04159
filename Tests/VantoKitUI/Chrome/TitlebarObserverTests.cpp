#include "ChromeTesting.h"
#include "VantoKit/Chrome/VantoInitialFocusSink.h"
#include "VantoKit/Chrome/VantoTitlebarObserver.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Metrics = VantoUnifiedTitlebarMetrics;

// A main window whose content is the given widgets, stacked.
std::unique_ptr<QMainWindow> windowWith(std::initializer_list<QWidget *> widgets)
{
    auto window = std::make_unique<QMainWindow>();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    window->setCentralWidget(content);
    window->resize(400, 300);
    return window;
}

VantoInitialFocusSink *sinkOf(const QWidget &window) { return window.findChild<VantoInitialFocusSink *>(); }

// Shows the window, activates it and lets the observer's deferred work run.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
}

} // namespace

TEST(VantoTitlebarObserver, ReportsOnlyChangedRecords)
{
    auto window = windowWith({new QPushButton(QStringLiteral("Add"))});
    QList<Metrics> reports;
    VantoTitlebarObserver observer;
    observer.setOnMetricsChange([&](const Metrics &metrics) { reports.append(metrics); });
    observer.attach(window.get());
    EXPECT_EQ(window->findChildren<QToolBar *>(vantoUnifiedTitlebarToolbarIdentifier).size(), 1);   // configured
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), (Metrics{87, 26, 33, 47, false}));

    window->show();
    for (int step = 1; step <= 5; ++step)
        window->resize(400 + 20 * step, 300 + 10 * step);
    settle();
    EXPECT_EQ(reports.size(), 1);

    window->showFullScreen();
    settle();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), (Metrics{16, 26, 0, 16, true}));
    window->showNormal();
    settle();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last(), reports.first());

    // Attached again to the same window the observer only measures: a new mode does not
    // reach the window.
    observer.setMode(VantoUnifiedTitlebarMode::fullHeightSidebar);
    observer.attach(window.get());
    EXPECT_EQ(window->findChildren<QToolBar *>(vantoUnifiedTitlebarToolbarIdentifier).size(), 1);

    // Detached, it hears nothing more.
    observer.attach(nullptr);
    window->showFullScreen();
    settle();
    EXPECT_EQ(reports.size(), 3);
}

TEST(VantoTitlebarObserver, NothingRunsAfterTheObserverIsGone)
{
    auto window = windowWith({new QPushButton(QStringLiteral("Add"))});
    int reports = 0;
    auto observer = std::make_unique<VantoTitlebarObserver>();
    observer->setOnMetricsChange([&](const Metrics &) { ++reports; });
    observer->attach(window.get());
    window->show();
    window->showFullScreen();   // queues a measurement
    observer.reset();
    settle();
    EXPECT_EQ(reports, 1);
}

TEST(VantoTitlebarObserver, TheFirstActivationOfEachShowingMovesAControlsFocusToTheSink)
{
    auto *button = new QPushButton(QStringLiteral("Add"));
    auto window = windowWith({button});
    vantoUnifiedTitlebarWindow(window.get());
    showActive(*window);
    EXPECT_EQ(QApplication::focusWidget(), sinkOf(*window));   // the toolkit's choice moved away

    // A second activation of the same showing changes nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    button->setFocus();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), button);

    // Hidden and shown again, it happens once more. (The offscreen platform keeps a hidden
    // window as its focus window; another window takes it, as a window manager would do.)
    window->hide();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    showActive(*window);
    EXPECT_EQ(QApplication::focusWidget(), sinkOf(*window));
}

// The sink, not the first field of the Tab chain, has the first focus; a text input the
// application focused keeps it, a control it focused gives it to the sink.
TEST(VantoTitlebarObserver, TheSinkHasTheFirstFocusAndOnlyAFocusedTextInputKeepsIt)
{
    auto *field = new QLineEdit;
    auto window = windowWith({field, new QPushButton(QStringLiteral("Add"))});
    vantoUnifiedTitlebarWindow(window.get());
    showActive(*window);
    EXPECT_EQ(QApplication::focusWidget(), sinkOf(*window));

    auto *typed = new QLineEdit;
    auto second = windowWith({new QLineEdit, typed});
    vantoUnifiedTitlebarWindow(second.get());
    typed->setFocus();   // before the window is shown
    showActive(*second);
    EXPECT_EQ(QApplication::focusWidget(), typed);

    auto *chosen = new QPushButton(QStringLiteral("Chosen"));
    auto third = windowWith({new QPushButton(QStringLiteral("First")), chosen});
    vantoUnifiedTitlebarWindow(third.get());
    chosen->setFocus();
    showActive(*third);
    EXPECT_EQ(QApplication::focusWidget(), sinkOf(*third));
}

TEST(VantoInitialFocusSink, TabStartsTheTabChainAndOtherKeysGoToTheParent)
{
    auto *field = new QLineEdit;
    auto *button = new QPushButton(QStringLiteral("Add"));
    auto window = windowWith({field, button});
    vantoConfigureUnifiedTitlebar(window.get(), VantoUnifiedTitlebarMode::unifiedHeader);
    VantoInitialFocusSink *sink = sinkOf(*window);
    EXPECT_EQ(sink->size(), QSize(0, 0));
    EXPECT_TRUE(sink->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(sink->focusPolicy() & Qt::TabFocus);
    showActive(*window);

    sink->setFocus();
    QTest::keyClick(sink, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    sink->setFocus();
    QTest::keyClick(sink, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Tab from the field walks the chain past the sink as if it were not there.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button);

    struct KeyRecorder : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } recorder;
    window->installEventFilter(&recorder);
    sink->setFocus();
    QTest::keyClick(sink, Qt::Key_A);
    EXPECT_EQ(recorder.keys, QList<int>{Qt::Key_A});
}
