/*
 * Sends genuine X server wheel events at a combo box, a spin box and a slider inside a scrolling
 * page, with the wheel guard installed on the application. The first part goes over the controls
 * without focus and expects the page to move and the values to stay. The second part gives the
 * combo box the focus and expects the reverse. The events come from the external tool xdotool, so
 * the checks wait for results instead of reading them at once.
 */
#include "ChromeTesting.h"
#include "VantoKit/Chrome/VantoWheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Real wheel turns from the X server: button 5 is one notch down.
void wheelDownAt(QPoint point, int notches)
{
    // The coordinates are screen coordinates. execute() blocks until the tool exits, so the
    // pointer is in place before the click. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, QString::number(point.x()), QString::number(point.y())}), 0);
    ASSERT_EQ(QProcess::execute(u"xdotool"_s, {u"click"_s, u"--repeat"_s, QString::number(notches), u"--delay"_s, u"30"_s, u"5"_s}),
              0);
}

} // namespace

// A wheel that passes over a pop-up, a spin box or a slider scrolls the page and leaves the
// value alone; once the control has the focus, the wheel is its.
TEST(WheelGuardOnX11, TheWheelScrollsPastValueControlsUntilOneHasTheFocus)
{
    // Without an X server or the tool the test is skipped, not failed, before any window is made.
    if (!onX11())
        GTEST_SKIP() << "needs an X server (the x11. tests)";
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    VantoWheelGuard::install(*qApp);

    QScrollArea page;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *picker = new QComboBox;
    picker->addItems({u"Badge"_s, u"Corner Pill"_s, u"Ribbon"_s});
    auto *spin = new QSpinBox;
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    // The middle of the range leaves room both ways, so a stray turn in either direction would
    // show.
    slider->setValue(50);
    for (QWidget *control : {static_cast<QWidget *>(picker), static_cast<QWidget *>(spin), static_cast<QWidget *>(slider)}) {
        column->addSpacing(60);
        column->addWidget(control);
    }
    // The long empty tail leaves the page room to scroll down even when the last control is in
    // view.
    column->addSpacing(2000);
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.setGeometry(100, 100, 400, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::qWait(100);

    int scrolled = 0;
    for (QWidget *control : {static_cast<QWidget *>(picker), static_cast<QWidget *>(spin), static_cast<QWidget *>(slider)}) {
        SCOPED_TRACE(control->metaObject()->className());
        // The margin keeps the control away from the edge of the view, so the pointer really lands
        // on it.
        page.ensureWidgetVisible(control, 0, 150);
        QTest::qWait(50);
        scrolled = page.verticalScrollBar()->value();
        // StrongFocus takes the focus by Tab or click but not by wheel. With WheelFocus the turn
        // itself would focus the control, and the wheel would then be its.
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
        wheelDownAt(control->mapToGlobal(control->rect().center()), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.verticalScrollBar()->value() > scrolled; }, 3000));
        EXPECT_FALSE(control->hasFocus());
    }
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(slider->value(), 50);

    // With the focus, the picker takes the wheel and the page stays.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.ensureWidgetVisible(picker, 0, 150);
    picker->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    // Read again here, because bringing the picker back into view has moved the page.
    scrolled = page.verticalScrollBar()->value();
    wheelDownAt(picker->mapToGlobal(picker->rect().center()), 1);
    // One notch down moves the picker from its first item to its second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->currentIndex() == 1; }, 3000));
    EXPECT_EQ(page.verticalScrollBar()->value(), scrolled);
}
