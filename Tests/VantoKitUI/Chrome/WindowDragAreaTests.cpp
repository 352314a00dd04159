/*
 * Checks the two things a window drag area does with the mouse: a double click changes the
 * window's state as the system setting says, and a drag moves the window. Each case works on a
 * real shown window with the area laid across its top. The setting is written before the window is
 * made and the click is sent, and the window's state or position is read straight afterwards.
 */
#include "ChromeTesting.h"
#include "Platform/System/UserDefaults.h"
#include "Support/TempHome.h"
#include "VantoKit/Chrome/VantoWindowDragArea.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The window must be declared before the area, whose initializer takes its address. As the parent
// it also deletes the area.
struct Window {
    QWidget window;
    VantoWindowDragArea *area = new VantoWindowDragArea(&window);

    Window()
    {
        // The strip fills the window's width, so the clicks at (150, 20) land inside it.
        area->setGeometry(0, 0, 300, 52);
        window.resize(300, 200);
        window.move(100, 100);
        window.show();
    }
};

} // namespace

TEST(VantoWindowDragArea, ADoubleClickDoesWhatTheSystemSettingSays)
{
    TempHome home;
    const QString key = QStringLiteral("AppleActionOnDoubleClick");
    struct Case {
        QVariant setting;   // invalid: not set
        Qt::WindowStates afterOne;
    };
    const Case cases[] = {
        {QVariant(), Qt::WindowMaximized},
        {QStringLiteral("Maximize"), Qt::WindowMaximized},
        {QStringLiteral("Fill"), Qt::WindowMaximized},
        {42, Qt::WindowMaximized},   // not text: as if not set
        {QStringLiteral("Minimize"), Qt::WindowMinimized},
        {QStringLiteral("None"), Qt::WindowNoState},
    };
    // A new window for every case keeps one case's state out of the next.
    for (const Case &c : cases) {
        // The setting outlasts a single case, so the "not set" case has to remove the key and not
        // just skip writing it.
        if (c.setting.isValid())
            Platform::UserDefaults::standard().setValue(key, c.setting);
        else
            Platform::UserDefaults::standard().remove(key);
        Window subject;
        QTest::mouseDClick(subject.area, Qt::LeftButton, {}, QPoint(150, 20));
        EXPECT_EQ(subject.window.windowState(), c.afterOne) << c.setting.toString().toStdString();
        // Only maximizing is undone by a second double click here; the other outcomes are not
        // clicked again.
        if (c.afterOne == Qt::WindowMaximized) {
            QTest::mouseDClick(subject.area, Qt::LeftButton, {}, QPoint(150, 20));
            EXPECT_EQ(subject.window.windowState(), Qt::WindowNoState);   // and back
        }
    }
}

TEST(VantoWindowDragArea, WithoutASystemMoveTheWindowFollowsThePointer)
{
    Window subject;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&subject.window));
    // The window manager may have placed the window elsewhere than asked, so the move is measured
    // from where it really is.
    const QPoint origin = subject.window.pos();
    QTest::mousePress(subject.area, Qt::LeftButton, {}, QPoint(150, 20));
    QTest::mouseMove(subject.area, QPoint(190, 50));
    QTest::mouseRelease(subject.area, Qt::LeftButton, {}, QPoint(190, 50));
    // The pointer went from (150, 20) to (190, 50), hence 40 and 30. The release is given in the
    // area's coordinates, which have moved along with the window, and must not shift it a second
    // time.
    EXPECT_EQ(subject.window.pos(), origin + QPoint(40, 30));
}
