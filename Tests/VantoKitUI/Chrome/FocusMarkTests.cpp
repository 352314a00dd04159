/*
 * Checks that keyboard focus is drawn as a ring and mouse focus is not. The tests tell the two
 * apart by counting pixels of the ring's colour in grabbed pictures of two buttons, after a click
 * on one and then a Tab to the other.
 */
#include "Support/Screenshots.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pixels of the focus ring's colour along the button's edge.
int ringPixels(QWidget *button)
{
    const QImage image = button->grab().toImage();
    const QColor ring = VantoGlassTokens::accentCyan();
    int count = 0;
    // Looks at the second row from the top and from the bottom; each can add at most one hit per
    // column.
    for (int x = 0; x < image.width(); ++x)
        for (const int y : {1, image.height() - 2}) {
            const QColor pixel = image.pixelColor(x, y);
            count += qAbs(pixel.red() - ring.red()) < 40 && qAbs(pixel.green() - ring.green()) < 40 &&
                     qAbs(pixel.blue() - ring.blue()) < 40;
        }
    return count;
}

} // namespace

// The control that has the focus from the keyboard shows a bright ring; a click leaves none.
TEST(VantoFocusMark, TabShowsARingOnTheFocusedButtonAndAClickDoesNot)
{
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground, false);
    window.setStyleSheet(u"background: #14213d;"_s);
    auto *row = new QHBoxLayout(&window);
    auto *first = new VantoGlassButtonStyle(u"First"_s);
    auto *second = new VantoGlassButtonStyle(u"Second"_s);
    row->addWidget(first);
    row->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus is given only in an active window, so nothing below holds before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(ringPixels(first), 0);

    // Tab moves on from the button clicked above, which is why the second one gets the focus.
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    // More hits than columns means that both rows show the ring.
    EXPECT_GT(ringPixels(second), second->width());
    EXPECT_EQ(ringPixels(first), 0);
    Screenshots::save(window.grab().toImage(), u"VantoKitUI"_s, u"focus-mark"_s);
}
