#include "Support/Screenshots.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/EmblemsUI/VantoAppEmblem.h"

#include <QHBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QImage renderedAtSizeHint(QWidget &widget)
{
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

QImage suiteMark(qreal size)
{
    VantoBrandMark mark(size, VantoBrandMarkStyle::tavenorSuite());
    return renderedAtSizeHint(mark);
}

} // namespace

TEST(VantoBrandMark, SuiteMarkFromItsPointsAndGradients)
{
    const QImage mark = suiteMark(64);
    ASSERT_EQ(mark.size(), QSize(64, 64));
    // Inside each piece, at 64 points the points are unscaled.
    for (const QPoint inside : {QPoint(40, 15), QPoint(10, 45), QPoint(55, 50)})
        EXPECT_EQ(qAlpha(mark.pixel(inside)), 255) << inside.x() << "," << inside.y();
    // Between and around the pieces.
    for (const QPoint outside : {QPoint(5, 5), QPoint(60, 10), QPoint(40, 40), QPoint(5, 62)})
        EXPECT_EQ(qAlpha(mark.pixel(outside)), 0) << outside.x() << "," << outside.y();

    // Pixel centre (10.5, 45.5): the streak is clear there, the silver diagonal is at 56 / 128
    // of the way from white to (238, 241, 246), reached at 0.55.
    const QColor silverOnly = mark.pixelColor(10, 45);
    const qreal a = (56.0 / 128) / 0.55;
    EXPECT_NEAR(silverOnly.red(), 255 - a * 17, 1.5);
    EXPECT_NEAR(silverOnly.green(), 255 - a * 14, 1.5);
    EXPECT_NEAR(silverOnly.blue(), 255 - a * 9, 1.5);
    // Pixel centre (55.5, 50.5): silver at 106 / 128 on the way from 0.55 to 1, under the streak
    // at 69 / 128 of its own axis (white at 0.55 × (1 − 0.039 / 0.2)).
    const qreal b = (106.0 / 128 - 0.55) / 0.45;
    const qreal streak = 0.55 * (1 - (69.0 / 128 - 0.5) / 0.2);
    const QColor both = mark.pixelColor(55, 50);
    EXPECT_NEAR(both.red(), (238 - b * 43) * (1 - streak) + 255 * streak, 2);
    EXPECT_NEAR(both.green(), (241 - b * 39) * (1 - streak) + 255 * streak, 2);
    EXPECT_NEAR(both.blue(), (246 - b * 30) * (1 - streak) + 255 * streak, 2);
}

TEST(VantoBrandMark, HalfTheSizeIsTheMarkHalved)
{
    const QImage large = suiteMark(64);
    const QImage small = suiteMark(32);
    ASSERT_EQ(small.size(), QSize(32, 32));
    // Inside the pieces each pixel is the average of the four it halves, colours included; the
    // covered area is a quarter.
    qint64 largeArea = 0;
    qint64 smallArea = 0;
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb block[] = {large.pixel(2 * x, 2 * y), large.pixel(2 * x + 1, 2 * y), large.pixel(2 * x, 2 * y + 1),
                                  large.pixel(2 * x + 1, 2 * y + 1)};
            smallArea += qAlpha(small.pixel(x, y));
            for (const QRgb value : block)
                largeArea += qAlpha(value);
            if (std::any_of(std::begin(block), std::end(block), [](QRgb value) { return qAlpha(value) < 255; }))
                continue;
            for (const int shift : {0, 8, 16, 24}) {
                int sum = 0;
                for (const QRgb value : block)
                    sum += int(value >> shift) & 0xFF;
                worst = std::max(worst, std::abs((int(small.pixel(x, y) >> shift) & 0xFF) - sum / 4));
            }
        }
    }
    EXPECT_LE(worst, 2);
    EXPECT_NEAR(double(smallArea) * 4 / double(largeArea), 1.0, 0.01);
    // The points halved: inside and between the pieces.
    for (const QPoint inside : {QPoint(20, 7), QPoint(5, 22), QPoint(27, 25)})
        EXPECT_EQ(qAlpha(small.pixel(inside)), 255) << inside.x() << "," << inside.y();
    EXPECT_EQ(qAlpha(small.pixel(20, 20)), 0);
}

TEST(VantoBrandMark, AppStylesShowTheEmblemView)
{
    VantoBrandMark mark(48, VantoBrandMarkStyle::app(VantoAppIdentity::parvel));
    VantoAppEmblem emblem(VantoAppIdentity::parvel, 48, false);
    EXPECT_EQ(mark.sizeHint(), QSize(48, 48));
    EXPECT_EQ(renderedAtSizeHint(mark), renderedAtSizeHint(emblem));

    // This test program is no suite application: the suite's mark, never an empty square.
    ASSERT_FALSE(VantoAppIdentity::current());
    VantoBrandMark current(48, VantoBrandMarkStyle::currentApp());
    EXPECT_EQ(renderedAtSizeHint(current), suiteMark(48));
}

TEST(VantoBrandMark, Screenshot)
{
    QWidget row;
    row.setAutoFillBackground(true);
    QPalette palette = row.palette();
    palette.setColor(QPalette::Window, QColor(49, 31, 89));
    row.setPalette(palette);
    auto *layout = new QHBoxLayout(&row);
    for (const qreal size : {24.0, 32.0, 64.0})
        layout->addWidget(new VantoBrandMark(size, VantoBrandMarkStyle::tavenorSuite()));
    layout->addWidget(new VantoBrandMark(64, VantoBrandMarkStyle::app(VantoAppIdentity::parvel)));
    layout->addWidget(new VantoBrandMark(64, VantoBrandMarkStyle::currentApp()));
    layout->addWidget(new VantoBrandMark(64, VantoBrandMarkStyle::app(VantoAppIdentity::kilnor)));
    row.resize(row.sizeHint());
    const QString path = Screenshots::save(row.grab().toImage(), u"VantoKitUI"_s, u"brand-mark"_s);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QImage(path).size(), row.size());
}
