/*
 * Runs a window with the unified title bar on a real X server and moves the server's own pointer
 * with xdotool, so that presses reach the window the way a user's would. The single test goes from
 * layout to picture to drag to click, and each stage uses the window as the one before left it.
 * Input and window moves arrive asynchronously, so results are polled for instead of read at once.
 * Without an X server or xdotool the test is skipped.
 */
#include "ChromeTesting.h"
#include "Support/SettledPicture.h"
#include "VantoKit/Chrome/VantoTitlebarMetricsStore.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives the X server's pointer; every step goes to the server before the call returns.
void pointer(const QStringList &steps)
{
    // execute() blocks until xdotool has exited, and a non-zero exit code fails the test with the
    // steps in the message. The ASSERT returns from this helper only; the calling test runs on.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), steps), 0) << steps.join(u' ').toStdString();
}

// Gives one xdotool command as arguments. Lists joined with + run as a chain within one process,
// which is how a whole drag is sent.
QStringList moveTo(QPoint point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
}

} // namespace

TEST(UnifiedWindowOnX11, TheHeaderStartsRightOfTheButtonsAndDraggingTheBarMovesTheWindow)
{
    if (!onX11())
        GTEST_SKIP() << "needs an X server (the x11. tests)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";

    QMainWindow window;
    auto *content = new QWidget;
    paintGround(content);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Clones"));
    row->addWidget(title);
    row->addStretch();
    auto *add = new QPushButton(QStringLiteral("New Clone"));
    row->addWidget(add);
    rows->addWidget(bar);
    rows->addStretch();
    window.setCentralWidget(content);
    VantoTitlebarMetricsStore *store = vantoUnifiedTitlebarWindow(&window);
    vantoUnifiedHeaderBar(bar, 52, 16, 8, QColor(255, 255, 255, 15));
    window.setGeometry(100, 120, 640, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The clearance reaches the store some time after the window is shown, so the title's position
    // is checked only once 87 has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->metrics().leadingClearance == 87; }));
    EXPECT_GE(title->mapTo(&window, QPoint(0, 0)).x(), 87);

    // What the X server shows of the active window: the lit buttons in the corner, the title
    // beside them.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QPoint closeCentre = vantoStandardWindowButton(&window, VantoStandardWindowButton::close)->geometry().center();
    const QImage shown = settledPicture(
        [&] { return window.screen()->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage(); },
        [&](const QImage &image) {
            // A pixel strong in red and weak in green at the button's centre tells the lit close
            // button from an unlit one or an unpainted window.
            const QColor light = image.pixelColor(closeCentre);
            return light.red() > 200 && light.green() < 140;
        });
    EXPECT_FALSE(shown.isNull());
    Screenshots::save(shown, QStringLiteral("VantoKitUI"), QStringLiteral("unified-window-x11"));

    // A press on an empty part of the bar and a drag: the window follows.
    const QPoint start = window.pos();
    // The point (300, 26) lies in the stretch between title and button, where no control takes the
    // press.
    const QPoint grip = window.mapToGlobal(QPoint(300, 26));
    pointer(moveTo(grip) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + moveTo(grip + QPoint(60, 30))
            + moveTo(grip + QPoint(150, 80)) + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == start + QPoint(150, 80); }))
        << window.pos().x() << "," << window.pos().y();

    // A control in the bar still takes its own click, and the window stays.
    QSignalSpy clicks(add, &QPushButton::clicked);
    const QPoint moved = window.pos();
    // The button's global position is computed after the drag, so the click follows the window to
    // its new place.
    pointer(moveTo(add->mapToGlobal(add->rect().center())) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1; }));
    EXPECT_EQ(window.pos(), moved);
}
