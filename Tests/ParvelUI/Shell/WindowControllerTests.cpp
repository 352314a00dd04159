#include "Parvel/Shell/CloneStudioWindowController.h"
#include "Parvel/Shell/MainCloneStudioView.h"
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
    ~StudioWindow() override { controller.reset(); }

    CloneStudioWindowController &makeController()
    {
        controller = std::make_unique<CloneStudioWindowController>(*model);
        return *controller;
    }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void saveFrame(const QString &frame)
    {
        Platform::UserDefaults::standard().setValue(CloneStudioWindowController::frameAutosaveName, frame);
    }

    std::unique_ptr<CloneStudioWindowController> controller;
};

} // namespace

TEST_F(StudioWindow, TheFirstShowMakesOneCentredWindowAtItsFullSize)
{
    CloneStudioWindowController &windows = makeController();
    EXPECT_FALSE(windows.window());
    windows.show();
    QMainWindow *window = windows.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Parvel — App Cloner & Multi-Instance Launcher"_s);
    EXPECT_EQ(window->size(), QSize(1320, 840));
    EXPECT_EQ(window->minimumSize(), QSize(1040, 680));
    EXPECT_EQ(window->geometry().center(), screenArea().center());
    EXPECT_TRUE(qobject_cast<MainCloneStudioView *>(window->centralWidget()));
    EXPECT_TRUE(model->isStudioWindowVisible());

    // Showing again brings the same window and content back.
    QWidget *content = window->centralWidget();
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
            EXPECT_EQ(window->geometry(), *entry.expected);
        } else {
            EXPECT_EQ(window->size(), QSize(1320, 840));
            EXPECT_EQ(window->geometry().center(), area.center());
        }
        controller.reset();
    }
}

TEST_F(StudioWindow, MovingTheWindowSavesItsFrame)
{
    makeController().show();
    QMainWindow *window = controller->window();
    const QRect moved(screenArea().topLeft() + QPoint(30, 40), QSize(1200, 760));
    window->setGeometry(moved);
    const QString expected = u"%1 %2 1200 760"_s.arg(moved.x()).arg(moved.y());
    EXPECT_TRUE(eventuallyWithEvents([&] {
        return Platform::UserDefaults::standard().value(CloneStudioWindowController::frameAutosaveName).toString() == expected;
    }));
    controller.reset();
    makeController().show();
    EXPECT_EQ(controller->window()->geometry(), moved);
}

TEST_F(StudioWindow, ClosingOrMinimisingStopsTheRefreshAndRestoringResumesIt)
{
    const CloneInstance clone = cloneNamed(u"Mail"_s);
    model->setClones({clone});
    const auto process = runAs(clone);
    makeController().show();
    QMainWindow *window = controller->window();
    ASSERT_TRUE(eventuallyWithEvents([&] { return model->isRunning(clone.id); }));
    EXPECT_TRUE(model->isTelemetryRefreshRunning());

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(model->isStudioWindowVisible());
    EXPECT_FALSE(model->isTelemetryRefreshRunning());

    controller->show();
    EXPECT_TRUE(model->isStudioWindowVisible());
    EXPECT_TRUE(eventuallyWithEvents([&] { return model->isTelemetryRefreshRunning(); }));

    window->showMinimized();
    EXPECT_FALSE(model->isStudioWindowVisible());
    EXPECT_FALSE(model->isTelemetryRefreshRunning());
    window->showNormal();
    EXPECT_TRUE(model->isStudioWindowVisible());
    EXPECT_TRUE(eventuallyWithEvents([&] { return model->isTelemetryRefreshRunning(); }));

    // Showing a minimised window restores it.
    window->showMinimized();
    controller->show();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(model->isStudioWindowVisible());
}
