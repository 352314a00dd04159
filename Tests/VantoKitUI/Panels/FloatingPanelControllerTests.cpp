/*
 * Checks the life of a floating panel from its first show to the end of its controller: who may
 * dismiss it, how often that is reported, and where it appears. The controller gets a builder for
 * the content, makes the window on the first show and keeps it while hidden, so one panel pointer
 * serves across several shows. A counter in the dismissal callback tells a real dismissal from a
 * mere change of content. The placement rules are also tested as plain functions, with invented
 * screens that need no display.
 */
#include "../Chrome/ChromeTesting.h"
#include "VantoKit/PanelsUI/VantoFloatingPanelController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A small card, as a kit application would float it.
QWidget *card(const QString &text)
{
    // Made without a parent: whoever calls the builder takes it over. The object name is how the
    // tests find the content inside the panel.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("card"));
    paintGround(content, QColor(49, 31, 89));
    auto *layout = new QVBoxLayout(content);
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return content;
}

VantoFloatingPanelController::ContentBuilder cardBuilder(const QString &text = QStringLiteral("Quick Launch"))
{
    // The text is captured by value, so the builder outlives its argument, and each call makes a
    // fresh card.
    return [text] { return card(text); };
}

} // namespace

TEST(VantoFloatingPanelController, EveryDismissalHidesAndReportsOnce)
{
    int dismissals = 0;
    {
        VantoFloatingPanelController controller(QSize(240, 120), true, [&] { ++dismissals; });
        controller.hide();   // before any show: reported, and no window is made
        EXPECT_EQ(dismissals, 1);
        EXPECT_EQ(panelWindow(), nullptr);
        EXPECT_FALSE(controller.isVisible());

        // The first toggle finds nothing visible and shows; the same call further down finds the
        // panel visible and hides it.
        controller.toggle(true, std::nullopt, cardBuilder());
        EXPECT_TRUE(controller.isVisible());
        QWidget *panel = panelWindow();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(panel->size(), QSize(240, 120));
        // The panel must have been active before it is hidden, or there would be no deactivation
        // that could be counted as a second dismissal.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        saveScreenshot(panel, QStringLiteral("floating-panel"));
        controller.toggle(true, std::nullopt, cardBuilder());
        settle();   // the deactivation that hiding brings is no second dismissal
        EXPECT_FALSE(controller.isVisible());
        EXPECT_EQ(dismissals, 2);

        // Escape dismisses though nothing in the content handles it.
        controller.show(false, std::nullopt, cardBuilder());
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        // Sent to the label, which has no use for keys, so the event travels up through its
        // parents to the panel.
        QTest::keyClick(panel->findChild<QLabel *>(), Qt::Key_Escape);
        EXPECT_FALSE(controller.isVisible());
        EXPECT_EQ(dismissals, 3);
        EXPECT_EQ(panelWindow(), panel);   // kept for the next show
    }
    EXPECT_EQ(panelWindow(), nullptr);   // gone with its controller
}

TEST(VantoFloatingPanelController, ShowingAgainReplacesTheContentWithoutADismissal)
{
    int dismissals = 0;
    VantoFloatingPanelController controller(QSize(240, 120), false, [&] { ++dismissals; });
    controller.show(false, QRect(100, 500, 40, 30), cardBuilder(QStringLiteral("First")));
    QWidget *panel = panelWindow();
    ASSERT_NE(panel, nullptr);
    // The anchor's bottom-left corner takes the panel's bottom-left corner.
    EXPECT_EQ(panel->pos(), QPoint(100, 530 - 120));
    // A QPointer turns null when its object is deleted, which shows below that the old content is
    // gone by the time show() returns.
    QPointer<QWidget> first = panel->findChild<QWidget *>(QStringLiteral("card"));

    controller.show(false, std::nullopt, cardBuilder(QStringLiteral("Second")));
    EXPECT_TRUE(first.isNull());
    // findChild() gives the first match, so a leftover label of the old card could turn up here
    // instead.
    EXPECT_EQ(panel->findChild<QLabel *>()->text(), QStringLiteral("Second"));
    EXPECT_EQ(panel->pos(), QPoint(100, 410));   // neither anchored nor centred: stays
    EXPECT_EQ(dismissals, 0);

    // Centred on the screen under the pointer.
    QScreen *screen = QGuiApplication::primaryScreen();
    QCursor::setPos(screen->geometry().center());
    controller.show(true, std::nullopt, cardBuilder());
    EXPECT_EQ(panel->pos(), vantoCenteredPanelOrigin(screen->availableGeometry(), QSizeF(240, 120)).toPoint());
    EXPECT_EQ(dismissals, 0);
}

TEST(VantoFloatingPanelController, LosingTheActivationDismissesOnlyWhenAsked)
{
    // Both settings run through the same steps: without the flag the panel stays up and reports
    // nothing, with it the panel hides and reports once.
    for (const bool dismissOnResignKey : {false, true}) {
        int dismissals = 0;
        VantoFloatingPanelController controller(QSize(200, 100), dismissOnResignKey, [&] { ++dismissals; });
        controller.show(true, std::nullopt, cardBuilder());
        ASSERT_TRUE(QTest::qWaitForWindowActive(panelWindow()));
        // A second window of the same application takes the activation away from the panel.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        settle();
        EXPECT_EQ(controller.isVisible(), !dismissOnResignKey);
        EXPECT_EQ(dismissals, dismissOnResignKey ? 1 : 0);
    }
}

TEST(VantoFloatingPanelController, ACentredPanelGoesToTheScreenUnderThePointer)
{
    // The second screen starts 200 px higher, so it covers y from -200 to 879 and holds (2000, 0).
    // The point (-50, -50) lies left of both screens, which leaves the choice to the primary
    // index.
    const QList<QRect> screens{QRect(0, 0, 1440, 900), QRect(1440, -200, 1920, 1080)};
    EXPECT_EQ(vantoPanelScreenIndex(screens, 0, QPoint(2000, 0)), 1);
    EXPECT_EQ(vantoPanelScreenIndex(screens, 0, QPoint(100, 100)), 0);
    EXPECT_EQ(vantoPanelScreenIndex(screens, 1, QPoint(-50, -50)), 1);   // nowhere: the primary
    EXPECT_EQ(vantoPanelScreenIndex(screens, -1, QPoint(-50, -50)), 0);  // no primary: the first
    EXPECT_EQ(vantoPanelScreenIndex({}, -1, QPoint(0, 0)), -1);          // no screen: stays put

    // 40 px above the centre of the available geometry, at least 24 px above its bottom.
    EXPECT_EQ(vantoCenteredPanelOrigin(QRectF(1440, -175, 1920, 1055), QSizeF(400, 300)), QPointF(2200, 162.5));
    // The lower of two limits decides, here for a height of 2000: centred and raised gives (1000 -
    // 2000) / 2 - 40 = -540, but the 24 px at the bottom need 1000 - 24 - 2000 = -1024. A panel
    // too tall for the screen therefore loses its top, not its bottom.
    EXPECT_EQ(vantoCenteredPanelOrigin(QRectF(0, 0, 1000, 1000), QSizeF(300, 2000)), QPointF(350, -1024));
    // 30 - 40 = -10 already ends 70 px above the bottom, so the bottom limit of 36 does not
    // matter.
    EXPECT_EQ(vantoCenteredPanelOrigin(QRectF(0, 0, 1000, 1000), QSizeF(300, 940)), QPointF(350, -10));
    // Centring would give -50 - 40 = -90 and the bottom limit gives -124. In a height of 1000 the
    // limit takes over for panels taller than 1032.
    EXPECT_EQ(vantoCenteredPanelOrigin(QRectF(0, 0, 1000, 1000), QSizeF(300, 1100)), QPointF(350, -124));
}
