/*
 * Checks the handle from which something is torn out of a window: it tells its host when the
 * pointer leaves or re-enters the window and where a drop outside lands. Host builds a window with
 * such a handle and keeps the two callbacks in one journal, so their order can be compared. The
 * tests follow a drag through leaving, returning and dropping, then replace the callbacks halfway
 * and end drags without a release. An "out" is followed by an "in" however the drag ends, so a
 * host can undo what it did on leaving.
 */
#include "../Chrome/ChromeTesting.h"
#include "VantoKit/PanelsUI/VantoTearOffDragRegion.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A host window at (200, 200), 300 by 200, with a handle at its top-left corner; points are
// in the window's coordinates.
struct Host {
    QWidget window;
    QStringList journal;
    // Declared after the window, since members are built in this order and the window is the
    // handle's parent. The window also deletes it.
    VantoTearOffDragRegion *handle;

    Host()
        : handle(new VantoTearOffDragRegion([this](bool outside) { journal.append(outside ? QStringLiteral("out") : QStringLiteral("in")); },
                                            [this](const QPoint &point) {
                                                journal.append(QStringLiteral("dropped %1,%2").arg(point.x()).arg(point.y()));
                                            },
                                            &window))
    {
        handle->setGeometry(0, 0, 100, 30);
        window.setGeometry(200, 200, 300, 200);
        window.show();
    }

    QWindow *native() const { return window.windowHandle(); }
    // A press must fall within the 100 by 30 handle to start anything; later moves may go
    // anywhere.
    void press(QPoint at) { QTest::mousePress(native(), Qt::LeftButton, {}, at); }
    void moveTo(QPoint at) { QTest::mouseMove(native(), at); }
    void release(QPoint at) { QTest::mouseRelease(native(), Qt::LeftButton, {}, at); }
};

} // namespace

TEST(VantoTearOffDragRegion, ReportsLeavingAndComingBackThenTheDrop)
{
    Host host;
    EXPECT_EQ(host.handle->cursor().shape(), Qt::OpenHandCursor);
    host.press(QPoint(50, 15));
    host.moveTo(QPoint(50, -40));    // above the window
    host.moveTo(QPoint(50, 60));     // back inside
    host.moveTo(QPoint(-3, 60));     // 3 px left of it: within the 4-px margin, still inside
    EXPECT_EQ(host.journal, (QStringList{QStringLiteral("out"), QStringLiteral("in")}));
    EXPECT_TRUE(closedHand());
    host.moveTo(QPoint(-30, 60));
    host.release(QPoint(-40, 70));
    // The release outside first takes back the second "out" and then reports the drop in screen
    // coordinates: 200 - 40 = 160 and 200 + 70 = 270.
    EXPECT_EQ(host.journal, (QStringList{QStringLiteral("out"), QStringLiteral("in"), QStringLiteral("out"),
                                         QStringLiteral("in"), QStringLiteral("dropped 160,270")}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(VantoTearOffDragRegion, NothingHappensNearThePressPoint)
{
    Host host;
    host.press(QPoint(50, 15));
    host.release(QPoint(50, 15));
    EXPECT_TRUE(host.journal.isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Pressed 2 px from the window's edge, 7 px out is still too close to the press to count.
    host.press(QPoint(2, 15));
    // 5 px outside is past the 4-px margin, so the distance from the press alone holds the report
    // back. The closed hand waits for the same condition.
    host.moveTo(QPoint(-5, 15));
    EXPECT_TRUE(host.journal.isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Now 9 px from the press and 7 px outside, which meets both conditions.
    host.moveTo(QPoint(-7, 15));
    EXPECT_EQ(host.journal, QStringList{QStringLiteral("out")});
    host.moveTo(QPoint(40, 100));
    host.release(QPoint(40, 100));   // released inside: no drop
    EXPECT_EQ(host.journal, (QStringList{QStringLiteral("out"), QStringLiteral("in")}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(VantoTearOffDragRegion, NewCallbacksGetTheRestOfTheDrag)
{
    Host host;
    QStringList later;
    host.press(QPoint(50, 15));
    host.moveTo(QPoint(50, -40));
    // Replaced while the pointer is outside. The handle keeps that state, so the new callback gets
    // the "in" that belongs to an "out" it never saw.
    host.handle->setCallbacks([&](bool outside) { later.append(outside ? QStringLiteral("out") : QStringLiteral("in")); },
                              [&](const QPoint &) { later.append(QStringLiteral("dropped")); });
    host.release(QPoint(50, -40));
    EXPECT_EQ(host.journal, QStringList{QStringLiteral("out")});
    EXPECT_EQ(later, (QStringList{QStringLiteral("in"), QStringLiteral("dropped")}));
}

TEST(VantoTearOffDragRegion, ADragEndingWithoutAReleaseCleansUpAsOne)
{
    {
        Host host;
        host.press(QPoint(50, 15));
        host.moveTo(QPoint(50, -40));
        ASSERT_TRUE(closedHand());
        // Hiding the handle takes back the "out" but reports no drop, as there was no release to
        // give a place.
        host.handle->hide();
        EXPECT_EQ(host.journal, (QStringList{QStringLiteral("out"), QStringLiteral("in")}));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Comes after the drag has ended and must add nothing to the journal.
        host.release(QPoint(50, -40));
        EXPECT_EQ(host.journal.size(), 2);
    }
    {
        // The release went elsewhere: the next move over the window has the button up.
        Host host;
        host.press(QPoint(50, 15));
        host.moveTo(QPoint(50, -40));
        // Built by hand because QTest::mouseMove() would still report the left button as held.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 50), host.window.mapToGlobal(QPointF(150, 50)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host.native(), &move);
        EXPECT_EQ(host.journal, (QStringList{QStringLiteral("out"), QStringLiteral("in")}));
        // The "in" alone would prove little, since this move lies inside the window. The missing
        // override cursor is what shows that the drag is over: an ordinary return keeps the closed
        // hand.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Pairs the press for QTest, which remembers the held button between events.
        host.release(QPoint(50, -50));
    }
}
