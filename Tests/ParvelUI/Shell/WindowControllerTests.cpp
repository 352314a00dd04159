/*
 * Runs the studio's window controller against windows on the primary screen and checks what
 * outlives a window: its frame, its maximised state and the refresh work tied to its visibility.
 * The fixture makes a model, builds a controller over it, and lets a test stand in for quitting
 * and starting again by destroying the controller and making another. The two controllers share
 * nothing but the model and the user defaults, so a frame that comes back has travelled through
 * one of these. The plain WindowFrames test checks the fitting arithmetic alone, with fixed screen
 * areas.
 */
#include "Parvel/Window/CloneStudioWindowController.h"
#include "Parvel/Window/MainCloneStudioView.h"
#include "Platform/Desktop/WindowFrames.h"
#include "Platform/System/UserDefaults.h"
#include "ShellTesting.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StudioWindow : public StudioTest {
protected:
    StudioWindow() { makeModel(); }
    // The controller works on the model held by the base fixture, so it is destroyed here, while
    // that model still exists.
    ~StudioWindow() override { controller.reset(); }

    CloneStudioWindowController &makeController()
    {
        // The new controller is built before the assignment destroys an earlier one. A test that
        // imitates a restart therefore resets the controller first, or two of them would exist
        // over one model for a moment.
        controller = std::make_unique<CloneStudioWindowController>(*model);
        return *controller;
    }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void saveFrame(const QString &frame)
    {
        // Writes the key directly, as a finished session would have left it: "x y width height" in
        // one string, separated by spaces.
        Platform::UserDefaults::standard().setValue(CloneStudioWindowController::frameAutosaveName, frame);
    }

    std::unique_ptr<CloneStudioWindowController> controller;
};

} // namespace

TEST_F(StudioWindow, TheFirstShowMakesOneCentredWindowAtItsFullSize)
{
    CloneStudioWindowController &windows = makeController();
    // The window is made by show(), not by the constructor.
    EXPECT_FALSE(windows.window());
    windows.show();
    QMainWindow *window = windows.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Parvel — App Cloner & Multi-Instance Launcher"_s);
    // The title follows a language switch, as the window's contents do.
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(window->windowTitle(), u"Parvel — Uygulama Klonlayıcı ve Çoklu Örnek Başlatıcı"_s);
    model->setLanguage(VantoLanguage::en);
    // As large as it is made, or as the screen where that is smaller.
    EXPECT_EQ(window->size(), QSize(1320, 840).boundedTo(screenArea().size()));
    // boundedTo() takes the smaller value of each dimension: a free area of 1280 by 800 gives a
    // size of 1280 by 800 and leaves the minimum at 1040 by 680.
    EXPECT_EQ(window->minimumSize(), QSize(1040, 680).boundedTo(screenArea().size()));
    EXPECT_EQ(window->geometry().center(), screenArea().center());
    EXPECT_TRUE(qobject_cast<MainCloneStudioView *>(window->centralWidget()));
    EXPECT_TRUE(model->backgroundRefresh().isStudioWindowVisible());

    // Showing again brings the same window and content back.
    QWidget *content = window->centralWidget();
    // Closing must hide the window and not delete it, since the same pointers are compared and
    // used after the next show().
    window->close();
    windows.show();
    EXPECT_EQ(windows.window(), window);
    EXPECT_EQ(window->centralWidget(), content);
}

TEST_F(StudioWindow, ASavedFrameComesBackOnlyWhereItCanBeReachedAtAUsableSize)
{
    const QRect area = screenArea();
    struct Case {
        QString saved;
        std::optional<QRect> expected; // none: centred at the full size
    };
    // The first frame is reachable and large enough. The others start right of the screen, start
    // below it, are smaller than 1040 by 680, hold a word for a number, or have three fields in
    // place of four. Each of those falls back to the centred full size.
    const QList<Case> cases{
        {u"%1 %2 1100 700"_s.arg(area.left() + 10).arg(area.top() + 20), QRect(area.left() + 10, area.top() + 20, 1100, 700)},
        {u"%1 %2 1320 840"_s.arg(area.right() + 500).arg(area.top()), std::nullopt},
        {u"%1 %2 1320 840"_s.arg(area.left()).arg(area.bottom() + 400), std::nullopt},
        {u"%1 %2 900 600"_s.arg(area.left()).arg(area.top()), std::nullopt},
        {u"10 20 wide 700"_s, std::nullopt},
        {u"10 20 1100"_s, std::nullopt},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.saved.toStdString());
        saveFrame(entry.saved);
        makeController().show();
        QMainWindow *window = controller->window();
        if (entry.expected) {
            // The expectation is fitted too, because the test screen may be small: in a 1600 by
            // 1000 area at the origin 10, 20, 1100, 700 stays as it is, while in a 1024 by 700 one
            // it shrinks.
            EXPECT_EQ(window->geometry(), Platform::WindowFrames::fitted(*entry.expected, area, QSize(1040, 680)));
        } else {
            EXPECT_EQ(window->size(), QSize(1320, 840).boundedTo(area.size()));
            EXPECT_EQ(window->geometry().center(), area.center());
        }
        EXPECT_TRUE(area.contains(window->geometry()));
        // Ends this window before the next case writes its frame, so nothing the old controller
        // saves can replace that text.
        controller.reset();
    }
}

TEST(WindowFrames, AFrameIsFittedIntoTheScreensFreeArea)
{
    const QSize minimum(1040, 680);
    struct Case {
        QRect area;
        QRect frame;
        QRect expected;
    };
    // Values are x, y, width and height. In the second case the largest x that keeps the width is
    // 1600 - 1320 = 280, and the largest y is 1000 - 840 = 160. In the small areas the minimum
    // itself gives way to the screen.
    const QList<Case> cases{
        // Fits as it is.
        {{0, 0, 1600, 1000}, {60, 50, 1320, 840}, {60, 50, 1320, 840}},
        // Partly off the right and bottom edges: moved back in, size kept.
        {{0, 0, 1600, 1000}, {500, 400, 1320, 840}, {280, 160, 1320, 840}},
        // Above and left of a panel: moved below and right of it.
        {{40, 28, 1560, 972}, {0, 0, 1320, 840}, {40, 28, 1320, 840}},
        // Larger than a small screen: shrunk to its free area, never below it.
        {{0, 0, 1024, 700}, {60, 50, 1320, 840}, {0, 0, 1024, 700}},
        {{0, 24, 1024, 676}, {-300, -300, 1320, 840}, {0, 24, 1024, 676}},
        // Narrower than the screen but below the minimum: grown to it.
        {{0, 0, 1600, 1000}, {100, 100, 600, 400}, {100, 100, 1040, 680}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(u"%1 %2 %3 %4"_s.arg(entry.frame.x()).arg(entry.frame.y()).arg(entry.frame.width()).arg(entry.frame.height()).toStdString());
        EXPECT_EQ(Platform::WindowFrames::fitted(entry.frame, entry.area, minimum), entry.expected);
    }
}

TEST_F(StudioWindow, AWindowQuitMaximisedComesBackMaximised)
{
    makeController().show();
    controller->window()->showMaximized();
    // The window system may apply the state later, so closing before it arrives would save an
    // ordinary window.
    ASSERT_TRUE(eventuallyWithEvents([&] { return controller->window()->isMaximized(); }));
    controller->window()->close();
    controller.reset();
    makeController().show();
    EXPECT_TRUE(controller->window()->isMaximized());

    // The other direction: leaving the maximised state before quitting has to clear what was
    // remembered.
    controller->window()->showNormal();
    controller->window()->close();
    controller.reset();
    makeController().show();
    EXPECT_FALSE(controller->window()->isMaximized());
}

TEST_F(StudioWindow, MovingTheWindowSavesItsFrame)
{
    makeController().show();
    QMainWindow *window = controller->window();
    // The size differs from the default 1320 by 840 and lies above the minimum, so the text
    // awaited below can come only from this move.
    const QRect moved(screenArea().topLeft() + QPoint(30, 40), QSize(1200, 760));
    window->setGeometry(moved);
    const QString expected = u"%1 %2 1200 760"_s.arg(moved.x()).arg(moved.y());
    EXPECT_TRUE(eventuallyWithEvents([&] {
        return Platform::UserDefaults::standard().value(CloneStudioWindowController::frameAutosaveName).toString() == expected;
    }));
    controller.reset();
    makeController().show();
    EXPECT_EQ(controller->window()->geometry(), Platform::WindowFrames::fitted(moved, screenArea(), QSize(1040, 680)));
}

TEST_F(StudioWindow, ClosingOrMinimisingStopsTheRefreshAndRestoringResumesIt)
{
    const CloneInstance clone = cloneNamed(u"Mail"_s);
    model->setClones({clone});
    const auto process = runAs(clone);
    makeController().show();
    QMainWindow *window = controller->window();
    // The refresh checks need a clone the model already sees as running, and it notices the
    // process only after some turns of the event loop.
    ASSERT_TRUE(eventuallyWithEvents([&] { return model->isRunning(clone.id); }));
    EXPECT_TRUE(model->backgroundRefresh().isTelemetryRefreshRunning());

    window->close();
    // Stopping is checked at once, without turning the event loop. Resuming is waited for, as the
    // refresh may start a little later.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(model->backgroundRefresh().isStudioWindowVisible());
    EXPECT_FALSE(model->backgroundRefresh().isTelemetryRefreshRunning());

    controller->show();
    EXPECT_TRUE(model->backgroundRefresh().isStudioWindowVisible());
    EXPECT_TRUE(eventuallyWithEvents([&] { return model->backgroundRefresh().isTelemetryRefreshRunning(); }));

    window->showMinimized();
    EXPECT_FALSE(model->backgroundRefresh().isStudioWindowVisible());
    EXPECT_FALSE(model->backgroundRefresh().isTelemetryRefreshRunning());
    window->showNormal();
    EXPECT_TRUE(model->backgroundRefresh().isStudioWindowVisible());
    EXPECT_TRUE(eventuallyWithEvents([&] { return model->backgroundRefresh().isTelemetryRefreshRunning(); }));

    // Showing a minimised window restores it.
    window->showMinimized();
    controller->show();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(model->backgroundRefresh().isStudioWindowVisible());
}
