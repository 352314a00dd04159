/*
 * Checks a capsule-shaped tag by its size hint, by pixels rendered over a known dark ground, and
 * by who receives its clicks. The pixel tests compute the expected colour by blending the tag's
 * colour over that ground at the role's opacity, then compare with a small tolerance. The click
 * test stacks two tags on a counting widget, so a click that passes through can be told from one
 * that is taken.
 */
#include "Support/Screenshots.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shared by the rendering and the blending below; both must use the same ground or the expected
// colours are wrong.
const QColor ground(18, 21, 40);

// Resizes the tag to its hint first, so the picture has no spare room. DrawChildren without the
// window background leaves the ground visible wherever the tag paints nothing.
QImage rendered(VantoCapsuleTag &tag)
{
    tag.resize(tag.sizeHint());
    QImage image(tag.size(), QImage::Format_ARGB32);
    image.fill(ground);
    tag.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The colour at `opacity` over the ground, as the fill is composed.
QColor over(const QColor &color, qreal opacity)
{
    // One channel at a time: 255 at 0.14 over 18 gives 35.7 + 15.48, rounded to 51.
    const auto mix = [&](int top, int below) { return qRound(top * opacity + below * (1 - opacity)); };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()), mix(color.blue(), ground.blue()));
}

// Allows 2 steps per channel, as painting and the blend above may round differently.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

TEST(VantoCapsuleTag, ItsBoxIsTheTextAndItsPaddingOnACapsuleOfItsColour)
{
    // Margins are in the order left, top, right, bottom. A border opacity of 0 means the role has
    // no border.
    struct Case {
        const char *name;
        VantoCapsuleTag::Role role;
        QMarginsF padding;
        qreal fillOpacity;
        qreal borderOpacity;
    };
    const Case cases[] = {
        {"whole", VantoCapsuleTag::chip, {6, 2, 6, 2}, 0.14, 0},
        {"half", VantoCapsuleTag::tag, {7, 2.5, 7, 2.5}, 0.16, 0},
        {"bordered", VantoCapsuleTag::status, {9, 4, 9, 4}, 0.14, 0.35},
    };
    const QColor color = VantoGlassTokens::danger();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        VantoCapsuleTag tag(u"Cap Reached"_s, color, test.role);
        const QFontMetricsF metrics(tag.font());
        const QMarginsF &padding = test.padding;
        // The hint is in whole pixels while the text width and some paddings are fractions, hence
        // the tolerance.
        EXPECT_NEAR(tag.sizeHint().width(), metrics.horizontalAdvance(tag.text()) + padding.left() + padding.right(), 1.5);
        EXPECT_NEAR(tag.sizeHint().height(), metrics.height() + padding.top() + padding.bottom(), 1);
        EXPECT_EQ(tag.minimumSizeHint(), tag.sizeHint()) << "never cut";

        const QImage image = rendered(tag);
        Screenshots::save(image, u"VantoKitUI"_s, u"capsule-tag-"_s + QString::fromLatin1(test.name));
        EXPECT_EQ(image.pixelColor(0, 0), ground) << "outside the capsule's round end";
        const int middle = image.height() / 2;
        const QColor fill = over(color, test.fillOpacity);
        // Row 1 lies inside the edge row and above the glyphs. For the bordered role it must
        // already be plain fill, so the border is one pixel thick.
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 1), fill)) << "fill above the text";
        const QColor edge = image.pixelColor(image.width() / 2, 0);
        // The border lies over the fill, so both count: 0.35 + 0.65 * 0.14 = 0.441 of the colour.
        if (test.borderOpacity > 0)
            EXPECT_TRUE(near(edge, over(color, test.borderOpacity + (1 - test.borderOpacity) * test.fillOpacity)))
                << "a border inside the edge";
        else
            EXPECT_TRUE(near(edge, fill)) << "no border";
        // The text in the tag's own (red) colour, inside its padding.
        int textPixels = 0;
        // Walks the middle row and takes a pixel as text when its red is over 80 above the fill's.
        // One pixel of slack on either side allows for soft glyph edges.
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, middle).red() > fill.red() + 80) {
                ++textPixels;
                EXPECT_GE(x, int(padding.left()) - 1);
                EXPECT_LT(x, image.width() - int(padding.right()) + 1);
            }
        EXPECT_GT(textPixels, 3);
    }
}

TEST(VantoCapsuleTag, ANewTextOrColourResizesAndRepaints)
{
    VantoCapsuleTag tag(u"1"_s, VantoGlassTokens::success(), VantoCapsuleTag::tag);
    // Kept as a number before the text changes, since the hint afterwards is that of the new text.
    const int one = tag.sizeHint().width();
    tag.setText(u"⌃⌥12"_s);
    EXPECT_GT(tag.sizeHint().width(), one);
    tag.setColor(VantoGlassTokens::warning());
    EXPECT_EQ(tag.color(), VantoGlassTokens::warning());
    const QImage image = rendered(tag);
    // 0.16 is the fill opacity of the tag role, as in the table above.
    EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 1), over(VantoGlassTokens::warning(), 0.16)));
}

// Only an action takes a click (or Space) for itself; any other tag leaves it to what it lies on.
TEST(VantoCapsuleTag, OnlyAnActionTakesClicks)
{
    QWidget card;
    int cardClicks = 0;
    // Counts the releases that reach it. The pointer must be set before the first click, because
    // the handler uses it unchecked.
    struct Card : QWidget {
        int *clicks = nullptr;
        using QWidget::QWidget;
        void mouseReleaseEvent(QMouseEvent *) override { ++*clicks; }
    };
    // Hides the colour of the same name within this test. The card owns it, and it owns both tags.
    auto *ground = new Card(&card);
    ground->clicks = &cardClicks;
    ground->resize(300, 60);
    auto *tag = new VantoCapsuleTag(u"Work"_s, VantoGlassTokens::success(), VantoCapsuleTag::tag, ground);
    auto *action = new VantoCapsuleTag(u"Kill Frozen"_s, VantoGlassTokens::danger(), VantoCapsuleTag::action, ground);
    action->setSymbol(u"xmark.octagon.fill"_s);
    action->move(100, 0);
    tag->resize(tag->sizeHint());
    // Sized after the symbol is set, because the symbol takes part in the hint.
    action->resize(action->sizeHint());
    card.show();
    QSignalSpy tagClicks(tag, &VantoCapsuleTag::clicked);
    QSignalSpy actionClicks(action, &VantoCapsuleTag::clicked);

    QTest::mouseClick(tag, Qt::LeftButton);
    // The tag does not accept the mouse events, so Qt hands them on to its parent widget.
    EXPECT_EQ(cardClicks, 1) << "the card beneath takes a tag's click";
    EXPECT_EQ(tagClicks.count(), 0);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(actionClicks.count(), 1);
    // Still 1: the action kept its click to itself.
    EXPECT_EQ(cardClicks, 1);
    action->setFocus();
    QTest::keyClick(action, Qt::Key_Space);
    EXPECT_EQ(actionClicks.count(), 2);
    EXPECT_EQ(action->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(tag->focusPolicy(), Qt::NoFocus);

    // The symbol comes first and the text after it, both inside the padding.
    EXPECT_GT(action->sizeHint().width(), QFontMetricsF(action->font()).horizontalAdvance(action->text()) + 20 + 10);
}
