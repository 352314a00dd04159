/*
 * Checks whether a press inside a floating panel becomes a click, a drag of the panel or neither.
 * Subject puts one widget into a panel, scripts the pointer position the panel asks for and writes
 * the panel's callbacks into a journal. The tests send mouse and key events to the native window,
 * then compare the journal, the panel's position, the clicks and the override cursor. The event
 * position and the scripted pointer are separate inputs, so dragBy() and release() keep them in
 * step.
 */
#include "../Chrome/ChromeTesting.h"
#include "VantoKit/PanelsUI/VantoDraggableFloatingPanel.h"
#include "VantoKit/PanelsUI/VantoTearOffDragRegion.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Where the button of the panel got its releases.
struct ReleaseRecorder : QObject {
    QList<QPointF> releases;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Positions are local to the watched widget. Returning false lets the button handle the
        // event as usual, so watching does not change the outcome.
        if (event->type() == QEvent::MouseButtonRelease)
            releases.append(static_cast<QMouseEvent *>(event)->position());
        return false;
    }
};

// A panel filled by one widget, with a scripted pointer and a journal of its callbacks.
struct Subject {
    VantoDraggableFloatingPanel panel;
    QWidget *content;
    QPoint pointer{500, 400};
    QStringList journal;

    explicit Subject(QWidget *filling)
        : content(filling)
    {
        // A push button has a fixed height by default. With Expanding and no margins the filling
        // covers the whole 200 by 80 panel, so the press at (100, 40) lands on it.
        filling->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the panel the parent of the filling, so the panel deletes it and the
        // tests must not.
        layout->addWidget(filling);
        panel.screenMouseLocationProvider = [this] { return pointer; };
        panel.onDragBegan = [this](const QRect &frame) { journal.append(QStringLiteral("began %1,%2").arg(frame.x()).arg(frame.y())); };
        panel.onDragMoved = [this](const QRect &frame) { journal.append(QStringLiteral("moved %1,%2").arg(frame.x()).arg(frame.y())); };
        panel.onDragEnded = [this](const QPoint &origin) { journal.append(QStringLiteral("ended %1,%2").arg(origin.x()).arg(origin.y())); };
        panel.onDragCancelled = [this] { journal.append(QStringLiteral("cancelled")); };
        panel.onEscapePressed = [this] { journal.append(QStringLiteral("escape")); };
        panel.setGeometry(300, 200, 200, 80);
        panel.show();
    }

    QWindow *window() const { return panel.windowHandle(); }
    // Sent to the native window, not to the filling, so that Qt's own dispatch picks the receiver
    // and the panel gets its chance to step in.
    void press() { QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(100, 40)); }
    // The pointer moves by `offset` from where it was pressed.
    void dragBy(QPoint offset)
    {
        // Set before the event goes out, because the panel may ask for the pointer while it
        // handles the move. Offsets count from the press and do not add up: dragBy(4, 0) followed
        // by dragBy(40, -25) ends at (540, 375).
        pointer = QPoint(500, 400) + offset;
        QTest::mouseMove(window(), QPoint(100, 40) + offset);
    }
    // The release happens where the pointer is now: with the pointer at (540, 375) that is (140,
    // 15) in the window.
    void release() { QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(100, 40) + (pointer - QPoint(500, 400))); }
};

} // namespace

TEST(VantoDraggableFloatingPanel, ASmallMoveIsAClick)
{
    auto *button = new QPushButton(QStringLiteral("Open"));
    Subject subject(button);
    QSignalSpy clicks(button, &QPushButton::clicked);
    subject.press();
    // One pixel below the distance that starts a drag in the next test.
    subject.dragBy(QPoint(3, 0));
    subject.release();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(subject.journal.isEmpty());
    EXPECT_EQ(subject.panel.pos(), QPoint(300, 200));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(VantoDraggableFloatingPanel, FourPixelsStartADragThatEndsWithTheFinalOrigin)
{
    auto *button = new QPushButton(QStringLiteral("Open"));
    Subject subject(button);
    ReleaseRecorder recorder;
    button->installEventFilter(&recorder);
    QSignalSpy clicks(button, &QPushButton::clicked);

    subject.press();
    subject.dragBy(QPoint(4, 0));
    // The frame reported at the beginning already includes the move that started the drag: 300 + 4
    // = 304. The same move is then reported once more as an ordinary one.
    EXPECT_EQ(subject.journal, (QStringList{QStringLiteral("began 304,200"), QStringLiteral("moved 304,200")}));
    EXPECT_TRUE(closedHand());
    subject.dragBy(QPoint(40, -25));
    EXPECT_EQ(subject.journal.last(), QStringLiteral("moved 340,175"));
    subject.release();

    EXPECT_EQ(subject.journal.last(), QStringLiteral("ended 340,175"));
    EXPECT_FALSE(subject.journal.contains(QStringLiteral("cancelled")));
    EXPECT_EQ(subject.panel.pos(), QPoint(340, 175));
    // A button clicks only when it is released over itself. A release this far away lets it come
    // up without a click, and the single entry shows that the real release did not reach it as
    // well.
    EXPECT_EQ(recorder.releases, QList<QPointF>{QPointF(-10000, -10000)});   // instead of the real one
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(VantoDraggableFloatingPanel, EscapeCutsADragShort)
{
    auto *button = new QPushButton(QStringLiteral("Open"));
    Subject subject(button);
    QSignalSpy clicks(button, &QPushButton::clicked);
    subject.panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&subject.panel));
    QTest::keyClick(subject.window(), Qt::Key_Escape);
    EXPECT_EQ(subject.journal, QStringList{QStringLiteral("escape")});   // no drag, nothing to cancel

    subject.journal.clear();
    subject.press();
    subject.dragBy(QPoint(10, 10));
    QTest::keyClick(subject.window(), Qt::Key_Escape);   // the pressed button would take it
    // The first two entries are the "began" and "moved" of the drag. The cancellation has to be
    // reported before the Escape itself.
    EXPECT_EQ(subject.journal.mid(2), (QStringList{QStringLiteral("cancelled"), QStringLiteral("escape")}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    subject.dragBy(QPoint(30, 30));   // the rest of that press moves nothing and clicks nothing
    // Brings the release back to (100, 40), over the button, where a press that was still alive
    // would click.
    subject.pointer = QPoint(500, 400);
    subject.release();
    // Cancelling leaves the panel where the drag had taken it, 10 px from the start on both axes,
    // and does not send it back to (300, 200).
    EXPECT_EQ(subject.panel.pos(), QPoint(310, 210));
    EXPECT_EQ(clicks.count(), 0);
}

TEST(VantoDraggableFloatingPanel, APressInATextInputOrACustomTrackerNeverMovesThePanel)
{
    auto *tracker = new VantoTearOffDragRegion([](bool) {}, [](const QPoint &) {});
    // Each filling belongs to the Subject of its own round and is deleted with it. The move of
    // (60, 30) is far beyond the 4 px that drag the panel when it is filled by a button.
    for (QWidget *filling : std::initializer_list<QWidget *>{new QLineEdit, tracker}) {
        Subject subject(filling);
        subject.press();
        subject.dragBy(QPoint(60, 30));
        subject.release();
        EXPECT_TRUE(subject.journal.isEmpty()) << filling->metaObject()->className();
        EXPECT_EQ(subject.panel.pos(), QPoint(300, 200));
    }
}

TEST(VantoDraggableFloatingPanel, ADragEndingWithoutAReleasePopsTheCursorOnce)
{
    // Override cursors form a stack. With one below, a missing pop would leave the closed hand on
    // top and a second pop would take away the wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);   // someone else's cursor below ours
    {
        Subject subject(new QPushButton(QStringLiteral("Open")));
        subject.press();
        subject.dragBy(QPoint(10, 0));
        ASSERT_TRUE(closedHand());
        subject.panel.hide();
        EXPECT_EQ(subject.journal.last(), QStringLiteral("cancelled"));
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // QTest remembers the pressed button between events, so the press is paired here before
        // the next block begins.
        subject.release();
    }
    {
        // The button came up where the panel did not see it: the next move ends the drag.
        Subject subject(new QPushButton(QStringLiteral("Open")));
        subject.press();
        subject.dragBy(QPoint(10, 0));
        // QTest::mouseMove() would still report the left button as held, so the event is built by
        // hand with no buttons.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 50), subject.panel.mapToGlobal(QPointF(150, 50)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(subject.window(), &move);
        EXPECT_EQ(subject.journal.last(), QStringLiteral("cancelled"));
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QTest::mouseRelease(subject.window(), Qt::LeftButton, {}, QPoint(150, 50));
    }
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
