/*
 * Checks the emblem widget by painting it into an image and reading pixels: where it lies in a
 * larger widget, how opaque its parts are, and which colour it takes. The last constructor
 * argument chooses between an emblem in its own colours and a template one that takes the
 * palette's WindowText. No widget needs to be shown for this, and the last test saves a row of
 * sizes as a picture.
 */
#include "Support/Screenshots.h"
#include "VantoKit/Emblems/VantoEmblemRenderer.h"
#include "VantoKit/EmblemsUI/VantoAppEmblem.h"

#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fill is needed because a new QImage holds undefined pixels. On the transparent default, the
// alpha read back is the emblem's own.
QImage rendered(QWidget &widget, const QColor &ground = Qt::transparent)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    widget.render(&image);
    return image;
}

} // namespace

TEST(VantoAppEmblem, ShowsTheEmblemCentredAtItsSize)
{
    VantoAppEmblem emblem(VantoAppIdentity::parvel, 48, false);
    EXPECT_EQ(emblem.sizeHint(), QSize(48, 48));
    emblem.resize(64, 64);
    const QImage image = rendered(emblem);
    // Outside the centred 48-point square nothing is drawn.
    for (int y = 0; y < 64; ++y) {
        // (64 − 48) / 2 leaves a margin of 8, so the emblem may cover pixels 8 to 55 each way.
        for (int x = 0; x < 64; ++x) {
            if (x < 8 || x >= 56 || y < 8 || y >= 56) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    // Canvas (x, y) lies at 8 + 24 + 0.704 (x − 50): the front square (white at 0.98) and the
    // badge (white at 0.72), both in white.
    const auto at = [&](qreal x, qreal y) { return image.pixelColor(int(32 + 0.704 * (x - 50)), int(32 + 0.704 * (y - 50))); };
    // Canvas (23, 60) falls on pixel (12, 39) and (73, 60) on (48, 39). The expected alphas are
    // 0.98 × 255 ≈ 250 and 0.72 × 255 ≈ 184.
    EXPECT_NEAR(at(23, 60).alpha(), 250, 6);
    EXPECT_NEAR(at(73, 60).alpha(), 184, 8);
    EXPECT_EQ(at(23, 60).rgb(), QColor(Qt::white).rgb());
}

TEST(VantoAppEmblem, TemplateEmblemTakesTheForegroundColour)
{
    const QColor tint(20, 120, 200);
    VantoAppEmblem templated(VantoAppIdentity::parvel, 32, true);
    VantoAppEmblem coloured(VantoAppIdentity::parvel, 32, false);
    // Both emblems get the same palette, so a difference in colour can only come from the template
    // flag.
    for (VantoAppEmblem *emblem : {&templated, &coloured}) {
        QPalette palette = emblem->palette();
        palette.setColor(QPalette::WindowText, tint);
        emblem->setPalette(palette);
        emblem->resize(emblem->sizeHint());
    }
    const QImage tinted = rendered(templated).convertToFormat(QImage::Format_ARGB32);
    const QImage white = rendered(coloured).convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The same shape: the tint changes only the colour.
            EXPECT_NEAR(qAlpha(tinted.pixel(x, y)), qAlpha(white.pixel(x, y)), 1) << x << "," << y;
            // Premultiplied pixels lose colour precision as alpha falls, so a tolerance of 2 is
            // only asked of the more opaque ones. The badge, at about 184, is left out by this.
            if (qAlpha(tinted.pixel(x, y)) < 192)
                continue;
            ++opaque;
            const QColor colour = tinted.pixelColor(x, y);
            EXPECT_NEAR(colour.red(), tint.red(), 2);
            EXPECT_NEAR(colour.green(), tint.green(), 2);
            EXPECT_NEAR(colour.blue(), tint.blue(), 2);
            EXPECT_EQ(white.pixelColor(x, y).rgb(), QColor(Qt::white).rgb());
        }
    }
    // Guards the loop against passing with nothing compared, as it would for a blank image.
    EXPECT_GT(opaque, 150);
}

TEST(VantoAppEmblem, Screenshot)
{
    QWidget row;
    row.setAutoFillBackground(true);
    QPalette palette = row.palette();
    palette.setColor(QPalette::Window, QColor(49, 31, 89));
    // The children inherit this palette, which gives the template emblems their colour.
    palette.setColor(QPalette::WindowText, QColor(56, 232, 255));
    row.setPalette(palette);
    auto *layout = new QHBoxLayout(&row);
    for (const qreal size : {16.0, 32.0, 64.0, 96.0})
        layout->addWidget(new VantoAppEmblem(VantoAppIdentity::parvel, size, false));
    for (const qreal size : {16.0, 32.0, 64.0})
        layout->addWidget(new VantoAppEmblem(VantoAppIdentity::parvel, size, true));
    layout->addWidget(new VantoAppEmblem(VantoAppIdentity::kilnor, 64, false));
    row.resize(row.sizeHint());
    const QString path = Screenshots::save(row.grab().toImage(), u"emblems"_s, u"app-emblem"_s);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QImage(path).size(), row.size());
}
