/*
 * Checks how a window's configured chrome turns into titlebar measurements, in layers. Pure
 * arithmetic comes first, on given numbers. Then a real QMainWindow is configured, repeatedly and
 * in both modes, and measured while its buttons are hidden and shown and its window state changes.
 * The same figures are expected again as text from the kit-probe program, so a change to a
 * fallback or a rounding rule has to be made in both tables. The last test shows a window and
 * moves the mouse over its edges.
 */
#include "Support/Programs.h"
#include "VantoKit/Chrome/VantoInitialFocusSink.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTest>
#include <QWindow>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using Metrics = VantoUnifiedTitlebarMetrics;
using Mode = VantoUnifiedTitlebarMode;

// Finds the kit's toolbars by type and object name, so a toolbar with another name is not counted.
QList<QToolBar *> kitToolbars(const QMainWindow &window)
{
    return window.findChildren<QToolBar *>(vantoUnifiedTitlebarToolbarIdentifier);
}

// Fixes the full-screen leading at 16 and the sidebar gap at 14, so a right edge of 73 gives a
// clearance of 87.
Metrics measure(const QWidget &window) { return vantoMeasureTitlebarMetrics(&window, 16, 14); }

} // namespace

TEST(VantoUnifiedTitlebarMetrics, CalculateTurnsMeasuredValuesIntoARecord)
{
    // The expected record lists the leading clearance, the centre, the bottom, the clearance below
    // the buttons and the full-screen flag.
    struct Case {
        double maxX, centre, bottom;
        bool fullScreen;
        double fullscreenLeading, gap, verticalGap;
        Metrics expected;
    };
    // Clearances are rounded up, while centre and bottom stay as measured: 72.3 + 14 = 86.3 gives
    // 87, and 38.2 + 14 = 52.2 gives 53. Zero or negative input counts as not measured, each value
    // falling back by itself: in the third row only maxX does, and 20.5 + 14 = 34.5 still gives
    // 35. In full screen the measured values are ignored, and the first and fourth fields both
    // take the full-screen leading.
    const Case cases[] = {
        {72.3, 14, 38.2, false, 16, 14, 14, {87, 14, 38.2, 53, false}},
        {0, 0, 0, false, 16, 14, 14, {93, 26, 23, 37, false}},     // nothing measured: the fallbacks
        {0, 30, 20.5, false, 16, 50, 14, {93, 30, 20.5, 35, false}},  // maxX 0 gives 93 whatever the gap
        {-4, -1, -1, false, 16, 0, 14, {93, 26, 23, 37, false}},
        {60, 26, 33, false, 16, 14, 20, {74, 26, 33, 53, false}},  // the sidebar gap is the one passed
        {72.3, 14, 38.2, true, 16, 14, 14, {16, 26, 0, 16, true}},
        {72.3, 14, 38.2, true, 40, 14, 14, {40, 26, 0, 40, true}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Metrics::calculate(c.maxX, c.centre, c.bottom, c.fullScreen, c.fullscreenLeading, c.gap, c.verticalGap),
                  c.expected)
            << c.maxX << " " << c.centre << " " << c.bottom << " " << c.fullScreen;
    }
    // The default record differs from the fallbacks above: its bottom is 33, not 23. The inner
    // parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(Metrics::defaultRecord(), (Metrics{93, 26, 33, 37, false}));
}

TEST(VantoConfigureUnifiedTitlebar, TheKitToolbarFollowsTheModeAndTheSinkIsInstalledOnce)
{
    QMainWindow window;
    vantoConfigureUnifiedTitlebar(&window, Mode::unifiedHeader);
    // The second identical call must leave one toolbar, not add another.
    vantoConfigureUnifiedTitlebar(&window, Mode::unifiedHeader);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // An assertion, because first() on an empty list is undefined.
    ASSERT_EQ(kitToolbars(window).size(), 1);
    QToolBar *kit = kitToolbars(window).first();
    EXPECT_EQ(window.toolBarArea(kit), Qt::TopToolBarArea);
    EXPECT_TRUE(kit->isHidden());
    EXPECT_TRUE(kit->actions().isEmpty());

    // This mode takes the kit's toolbar out of the window's children, so the kit pointer must not
    // be used from here on.
    vantoConfigureUnifiedTitlebar(&window, Mode::fullHeightSidebar);
    EXPECT_TRUE(kitToolbars(window).isEmpty());

    // A toolbar of the application's own survives the sidebar mode, but the header mode
    // replaces it.
    auto *own = window.addToolBar(QStringLiteral("Own"));
    // The name differs from the kit's identifier, which keeps this toolbar out of kitToolbars.
    own->setObjectName(QStringLiteral("own"));
    vantoConfigureUnifiedTitlebar(&window, Mode::fullHeightSidebar);
    EXPECT_EQ(window.toolBarArea(own), Qt::TopToolBarArea);
    vantoConfigureUnifiedTitlebar(&window, Mode::unifiedHeader);
    // NoToolBarArea means the toolbar has left the window's layout; it says nothing about the
    // object being deleted.
    EXPECT_EQ(window.toolBarArea(own), Qt::NoToolBarArea);
    EXPECT_EQ(kitToolbars(window).size(), 1);

    // Five configure calls have run by now, across both modes, and installing the sink once more
    // must hand back the existing one.
    EXPECT_EQ(window.findChildren<VantoInitialFocusSink *>().size(), 1);
    EXPECT_EQ(vantoInstallInitialFocusSinkIfNeeded(&window), window.findChild<VantoInitialFocusSink *>());
    // Searching by each button's own object name would also find a duplicate left by the repeated
    // calls.
    for (const auto kind : {VantoStandardWindowButton::close, VantoStandardWindowButton::miniaturize,
                            VantoStandardWindowButton::zoom})
        EXPECT_EQ(window.findChildren<QAbstractButton *>(vantoStandardWindowButton(&window, kind)->objectName()).size(), 1);
}

// The window is never shown here, so the measurement can't rely on isVisible(), which is false for
// children of an unshown window. Only buttons hidden explicitly drop out.
TEST(VantoMeasureTitlebarMetrics, ReadsTheButtonsInTheWindowsTopLeftCoordinates)
{
    QMainWindow window;
    window.resize(800, 500);
    EXPECT_EQ(measure(window), (Metrics{93, 26, 23, 37, false}));   // not configured: no buttons

    vantoConfigureUnifiedTitlebar(&window, Mode::unifiedHeader);
    // Centred in the 52-px band: 14-px buttons at x 19, 39 and 59, y 19.
    EXPECT_EQ(measure(window), (Metrics{87, 26, 33, 47, false}));
    vantoStandardWindowButton(&window, VantoStandardWindowButton::zoom)->hide();
    // The rightmost button still showing decides the clearance: 39 + 14 + 14 = 67.
    EXPECT_EQ(measure(window).leadingClearance, 67);

    // Changing the mode moves the buttons but doesn't bring back a hidden one, so the clearance
    // ends at the middle button: 41 + 14 = 55. With zoom back, 61 + 14 = 75.
    vantoConfigureUnifiedTitlebar(&window, Mode::fullHeightSidebar);
    // Centred in the 28-px band; the zoom button is still hidden.
    EXPECT_EQ(measure(window), (Metrics{55, 14, 21, 35, false}));
    vantoStandardWindowButton(&window, VantoStandardWindowButton::zoom)->show();
    EXPECT_EQ(measure(window), (Metrics{75, 14, 21, 35, false}));

    // Setting the state is enough without showing the window, and going back must restore the same
    // numbers.
    window.setWindowState(Qt::WindowFullScreen);
    EXPECT_EQ(measure(window), (Metrics{16, 26, 0, 16, true}));
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(measure(window), (Metrics{75, 14, 21, 35, false}));

    for (const auto kind : {VantoStandardWindowButton::close, VantoStandardWindowButton::miniaturize,
                            VantoStandardWindowButton::zoom})
        vantoStandardWindowButton(&window, kind)->hide();
    // With all three hidden, the result equals that of a window never configured.
    EXPECT_EQ(measure(window), (Metrics{93, 26, 23, 37, false}));
}

TEST(KitProbeChrome, PrintsTitlebarMetricsAndPanelOrigins)
{
    struct Case {
        QStringList arguments;
        QString output;
    };
    // A negative maxX gives 93 even with a gap of 40. A panel is centred across its frame and
    // keeps half pixels: 1920 + (1280 - 301) / 2 = 2409.5.
    const Case cases[] = {
        {{QStringLiteral("titlebar-calc"), QStringLiteral("72.3"), QStringLiteral("14"), QStringLiteral("38.2"),
          QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("14"), QStringLiteral("14")},
         QStringLiteral("87 14 38.2 53 false")},
        {{QStringLiteral("titlebar-calc"), QStringLiteral("-3"), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("40"), QStringLiteral("14")},
         QStringLiteral("93 26 23 37 false")},
        {{QStringLiteral("titlebar-calc"), QStringLiteral("72.3"), QStringLiteral("14"), QStringLiteral("38.2"),
          QStringLiteral("1"), QStringLiteral("16"), QStringLiteral("14"), QStringLiteral("14")},
         QStringLiteral("16 26 0 16 true")},
        {{QStringLiteral("titlebar-measure")}, QStringLiteral("87 26 33 47 false")},
        {{QStringLiteral("titlebar-measure"), QStringLiteral("--mode"), QStringLiteral("fullHeightSidebar")},
         QStringLiteral("75 14 21 35 false")},
        {{QStringLiteral("titlebar-measure"), QStringLiteral("--hide-buttons")}, QStringLiteral("93 26 23 37 false")},
        {{QStringLiteral("titlebar-measure"), QStringLiteral("--fullscreen")}, QStringLiteral("16 26 0 16 true")},
        {{QStringLiteral("panel-origin"), QStringLiteral("--frame"), QStringLiteral("0,0,1000,1000"),
          QStringLiteral("--size"), QStringLiteral("300,2000")},
         QStringLiteral("350 -1024")},
        {{QStringLiteral("panel-origin"), QStringLiteral("--frame"), QStringLiteral("1920,25,1280,775"),
          QStringLiteral("--size"), QStringLiteral("301,200")},
         QStringLiteral("2409.5 272.5")},
    };
    for (const Case &c : cases) {
        const VantoProcessResult result = TestPrograms::run(QStringLiteral("kit-probe"), c.arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.stdoutString().trimmed(), c.output) << c.arguments.join(u' ').toStdString();
    }

    // In order: too few arguments, a full-screen flag other than 0 or 1, text for a number, an
    // unknown mode, and a frame of three numbers. Each must exit with 2, print nothing on standard
    // output and explain itself on standard error.
    const QStringList bad[] = {
        {QStringLiteral("titlebar-calc"), QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("titlebar-calc"), QStringLiteral("72"), QStringLiteral("14"), QStringLiteral("38"),
         QStringLiteral("2"), QStringLiteral("16"), QStringLiteral("14"), QStringLiteral("14")},
        {QStringLiteral("titlebar-calc"), QStringLiteral("x"), QStringLiteral("14"), QStringLiteral("38"),
         QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("14"), QStringLiteral("14")},
        {QStringLiteral("titlebar-measure"), QStringLiteral("--mode"), QStringLiteral("sideways")},
        {QStringLiteral("panel-origin"), QStringLiteral("--frame"), QStringLiteral("0,0,10"), QStringLiteral("--size"),
         QStringLiteral("1,1")},
    };
    for (const QStringList &arguments : bad) {
        const VantoProcessResult result = TestPrograms::run(QStringLiteral("kit-probe"), arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.standardOutput.isEmpty());
        EXPECT_TRUE(result.stderrString().contains(QStringLiteral("kit-probe: "))) << result.stderrString().toStdString();
    }
}

TEST(VantoConfigureUnifiedTitlebar, TheEdgesOfTheFramelessWindowOfferResizing)
{
    QMainWindow window;
    auto *content = new QWidget;
    // A cursor unlike the resize ones shows whether the content's own comes back after the edges.
    content->setCursor(Qt::IBeamCursor);
    window.setCentralWidget(content);
    vantoConfigureUnifiedTitlebar(&window, Mode::unifiedHeader);
    window.resize(400, 300);
    window.show();
    // windowHandle() is null until the window has been created natively, and the mouse events
    // below need it exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow *native = window.windowHandle();

    // The points are in window coordinates of a 400 by 300 window, so x 398 and y 297 lie just
    // inside the right and bottom edges. The inside point comes last, after edges have changed the
    // cursor.
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {{2, 150}, Qt::SizeHorCursor},   {{398, 150}, Qt::SizeHorCursor},  {{200, 1}, Qt::SizeVerCursor},
        {{200, 297}, Qt::SizeVerCursor}, {{1, 1}, Qt::SizeFDiagCursor},    {{398, 298}, Qt::SizeFDiagCursor},
        {{398, 1}, Qt::SizeBDiagCursor}, {{200, 150}, Qt::IBeamCursor},    // inside: the content's own again
    };
    for (const auto &c : cases) {
        QTest::mouseMove(native, c.at);
        EXPECT_EQ(native->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }

    // Without a system to resize it, a press on the edge goes on to the content.
    struct PressRecorder : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            // Returning false lets the event carry on to the content; the filter only counts.
            return false;
        }
    } recorder;
    content->installEventFilter(&recorder);
    QTest::mouseClick(native, Qt::LeftButton, {}, QPoint(2, 150));
    EXPECT_EQ(recorder.presses, 1);

    // x 1 lies in the edge strip of the normal window, so the resize cursor would show here if the
    // state were ignored.
    window.showMaximized();   // a maximised window has no resizing edges
    QTest::mouseMove(native, QPoint(1, 150));
    EXPECT_NE(native->cursor().shape(), Qt::SizeHorCursor);
}
