/*
 * Checks the wrapping layout at three levels: the static arithmetic on plain sizes, the layout
 * working on real widgets, and the command-line probe that prints the same results. Sizing and
 * placing are separate calculations with different tolerances, so the tests cover both for the
 * same children. The sizes 40x10, 40x20 and 40x15 come back at each level, which makes the numbers
 * comparable.
 */
#include "GlassTesting.h"
#include "Support/Programs.h"
#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Gives nested braces a parameter type, so that each inner pair becomes one size.
QList<QSizeF> sizes(std::initializer_list<QSizeF> list) { return QList<QSizeF>(list); }

// A widget of a fixed ideal size.
QWidget *box(int width, int height, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

TEST(VantoFlowLayout, SizingAndPlacement)
{
    const QList<QSizeF> three = sizes({{40, 10}, {40, 20}, {40, 15}});
    // Two children take 40 + 8 + 40 = 88; the third would end at 136, past 100, and wraps. The
    // height is 20 + 5 + 15 = 40, each line being as tall as its tallest child. The width returned
    // is the proposed 100, not the 88 used.
    EXPECT_EQ(VantoFlowLayout::sizeThatFits(three, 100, 8, 5), QSizeF(100, 40));
    EXPECT_EQ(VantoFlowLayout::placements(three, QRectF(0, 0, 100, 40), 8, 5),
              (QList<QPointF>{{0, 0}, {48, 0}, {0, 25}}));
    // Open width: one line, no trailing gap.
    EXPECT_EQ(VantoFlowLayout::sizeThatFits(three, std::nullopt, 8, 5), QSizeF(136, 20));
    // With no children the proposed width is still returned, and an open width gives 0.
    EXPECT_EQ(VantoFlowLayout::sizeThatFits({}, 100, 8, 5), QSizeF(100, 0));
    EXPECT_EQ(VantoFlowLayout::sizeThatFits({}, std::nullopt, 8, 5), QSizeF(0, 0));
    EXPECT_TRUE(VantoFlowLayout::placements({}, QRectF(0, 0, 100, 0), 8, 5).isEmpty());

    // 96 + 40 > 100: the third of three equal children opens the second line.
    const QList<QSizeF> equal = sizes({{40, 10}, {40, 10}, {40, 10}});
    EXPECT_EQ(VantoFlowLayout::sizeThatFits(equal, 100, 8, 4), QSizeF(100, 24));

    // A child wider than the proposal sits alone at the leading edge and overflows.
    EXPECT_EQ(VantoFlowLayout::sizeThatFits(sizes({{150, 12}}), 100, 8, 5), QSizeF(100, 12));
    // The second child starts below the wide one, at 12 + 5 = 17.
    EXPECT_EQ(VantoFlowLayout::placements(sizes({{150, 12}, {10, 10}}), QRectF(0, 0, 100, 27), 8, 5),
              (QList<QPointF>{{0, 0}, {0, 17}}));

    // Overflowing by 0.3: sizing wraps, placing keeps the child on its line.
    const QList<QSizeF> tight = sizes({{50, 10}, {42.3, 10}});
    // 50 + 8 + 42.3 = 100.3, so sizing counts two lines, 10 + 5 + 10 = 25, and placing uses only
    // the first. With 42.6 the line would end at 100.6, and placing wraps too.
    EXPECT_EQ(VantoFlowLayout::sizeThatFits(tight, 100, 8, 5), QSizeF(100, 25));
    EXPECT_EQ(VantoFlowLayout::placements(tight, QRectF(0, 0, 100, 25), 8, 5), (QList<QPointF>{{0, 0}, {58, 0}}));
    // Beyond 0.5 it wraps in both.
    EXPECT_EQ(VantoFlowLayout::placements(sizes({{50, 10}, {42.6, 10}}), QRectF(0, 0, 100, 25), 8, 5),
              (QList<QPointF>{{0, 0}, {0, 15}}));

    // Placement starts at the bounds' corner.
    EXPECT_EQ(VantoFlowLayout::placements(three, QRectF(10, 20, 100, 40), 8, 5),
              (QList<QPointF>{{10, 20}, {58, 20}, {10, 45}}));
}

TEST(VantoFlowLayout, LaysOutWidgetsAtTheirSizeHints)
{
    QWidget host;
    auto *layout = new VantoFlowLayout(8, 5, &host);
    QWidget *first = box(40, 10, &host);
    QWidget *second = box(40, 20, &host);
    QWidget *hidden = box(30, 30, &host);
    QWidget *third = box(40, 15, &host);
    for (QWidget *widget : {first, second, hidden, third})
        layout->addWidget(widget);
    hidden->hide();

    EXPECT_TRUE(layout->hasHeightForWidth());
    // The hidden box takes neither room nor a gap. Were it counted, it would open the second line
    // and make the height 20 + 5 + 30 = 55.
    EXPECT_EQ(layout->heightForWidth(100), 40);
    EXPECT_EQ(layout->sizeHint(), QSize(136, 20));
    // The minimum combines the widest and the tallest visible child, which need not be the same
    // one.
    EXPECT_EQ(layout->minimumSize(), QSize(40, 20));
    EXPECT_EQ(layout->spacing(), 8);
    layout->setGeometry(QRect(0, 0, 100, 40));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 40, 10));
    EXPECT_EQ(second->geometry(), QRect(48, 0, 40, 20));
    EXPECT_EQ(third->geometry(), QRect(0, 25, 40, 15));

    // Margins narrow the bounds; right to left the lines start at the right.
    layout->setContentsMargins(4, 4, 4, 4);
    // 108 less the side margins leaves the 100 of before; the height is 40 + 8.
    EXPECT_EQ(layout->heightForWidth(108), 48);
    host.setLayoutDirection(Qt::RightToLeft);
    layout->setGeometry(QRect(0, 0, 108, 48));
    // The right edge is 108 - 4 = 104, so a box of 40 starts at 64. The second line starts at 4 +
    // 20 + 5 = 29.
    EXPECT_EQ(first->geometry(), QRect(64, 4, 40, 10));
    EXPECT_EQ(third->geometry(), QRect(64, 29, 40, 15));

    layout->setLineSpacing(10);
    // Only the gap between the lines grows: 8 + 20 + 10 + 15 = 53.
    EXPECT_EQ(layout->heightForWidth(108), 53);
}

TEST(VantoFlowLayout, ChipsWrapInAWindow)
{
    QWidget host;
    auto *layout = new VantoFlowLayout(6, 6, &host);
    for (const QString &title : {u"Chromium"_s, u"Electron"_s, u"Gecko"_s, u"Native"_s, u"Qt"_s, u"Sandboxed"_s,
                                 u"Web App"_s})
        layout->addWidget(new VantoGlassButtonStyle(title, title == u"Gecko"_s));
    // A top-level window does not take its height from its width by itself, so the layout is asked
    // for it.
    host.resize(220, layout->heightForWidth(220));
    host.show();
    EXPECT_GT(host.height(), layout->sizeHint().height()) << "the chips take more than one line";
    for (QObject *child : host.children()) {
        // The host's children include the layout object, which the cast filters out.
        if (auto *chip = qobject_cast<QWidget *>(child)) {
            // The right edge of a QRect is its last column, so 219 is the limit in a width of 220.
            EXPECT_LE(chip->geometry().right(), 219);
        }
    }
    saveOnGround(&host, u"flow-layout-chips"_s);
}

TEST(VantoFlowLayout, ProbePrintsSizeAndPlaces)
{
    const auto run = [](const QStringList &arguments) {
        return TestPrograms::run(u"kit-probe"_s, QStringList{u"flow"_s} + arguments).stdoutString();
    };
    EXPECT_EQ(run({u"--width"_s, u"100"_s, u"--spacing"_s, u"8"_s, u"--line-spacing"_s, u"5"_s, u"40x10"_s,
                   u"40x20"_s, u"40x15"_s}),
              u"size 100 40\n0 0\n48 0\n0 25\n"_s);
    EXPECT_EQ(run({u"--width"_s, u"inf"_s, u"--spacing"_s, u"8"_s, u"--line-spacing"_s, u"5"_s, u"40x10"_s,
                   u"40x20"_s, u"40x15"_s}),
              u"size 136 20\n0 0\n48 0\n96 0\n"_s);
    EXPECT_EQ(run({u"--width"_s, u"100"_s, u"--spacing"_s, u"8"_s, u"--line-spacing"_s, u"5"_s}), u"size 100 0\n"_s);
    EXPECT_EQ(run({u"--width"_s, u"inf"_s, u"--spacing"_s, u"8"_s, u"--line-spacing"_s, u"5"_s}), u"size 0 0\n"_s);
    // A width that is no number ends the probe with exit code 2 and an error that names the
    // option.
    const VantoProcessResult bad = TestPrograms::run(u"kit-probe"_s, {u"flow"_s, u"--width"_s, u"wide"_s, u"4x4"_s});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.stderrString().contains(u"--width"_s));
}
