#include "Parvel/Window/ToastFade.h"
#include "Support/PaintCounter.h"
#include "VantoKit/Chrome/VantoToastBanner.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// A ground with a toast over it, as the studio's overlay holds one: a frame, a holder under the
// fade, the banner with its shadow in it.
struct FadedToast {
    struct Ground : QWidget {
        void paintEvent(QPaintEvent *) override
        {
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, QColor(20, 40, 90));
            gradient.setColorAt(1, QColor(200, 120, 30));
            QPainter(this).fillRect(rect(), gradient);
        }
    };

    explicit FadedToast(QGraphicsOpacityEffect *fade)
        : effect(fade)
    {
        ground.resize(420, 160);
        frame = new QWidget(&ground);
        holder = new QWidget(frame);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        banner = new VantoToastBanner(u"✓ Created \"Slack Work\" and pinned to the Dock"_s, false);
        layout->addWidget(banner);
        banner->installEventFilter(&paints);
        effect->setParent(holder);
        holder->setGraphicsEffect(effect);
    }
    QImage at(QPoint place, qreal opacity, int width, qreal ratio)
    {
        frame->setGeometry(QRect(place, QSize(width, 44)));
        holder->setGeometry(QRect(QPoint(), frame->size()));
        effect->setOpacity(opacity);
        // Qt's effect shows nothing of the banner's shadow, an effect too, once fully opaque:
        // there the toast draws itself.
        effect->setEnabled(dynamic_cast<ToastFade *>(effect) || opacity < 1);
        QImage image(ground.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        ground.render(&image);
        return image;
    }

    Ground ground;
    QGraphicsOpacityEffect *effect;
    QWidget *frame = nullptr;
    QWidget *holder = nullptr;
    VantoToastBanner *banner = nullptr;
    PaintCounter paints;
};

// The most any channel of a pixel differs between the two pictures (255 for another size).
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

// Every frame of a fade, moved and at any opacity, is what Qt's own opacity effect draws, and
// the toast fully shown what it draws itself; the banner is drawn once per size and pixel
// ratio instead of at every frame.
TEST(ToastFade, DrawsEachFrameAsTheOpacityEffectDoesWithTheBannerDrawnOncePerSize)
{
    FadedToast own(new ToastFade);
    FadedToast qts(new QGraphicsOpacityEffect);
    const struct Frame {
        QPoint place;
        qreal opacity;
        int width;
        qreal ratio;
        bool drawsBanner;
    } frames[] = {
        {{30, 150}, 0.05, 360, 1, true}, {{30, 120}, 0.3, 360, 1, false}, {{30, 96}, 0.72, 360, 1, false},
        {{31, 96}, 0.5, 360, 1, false},  {{30, 96}, 0.5, 300, 1, true},   {{30, 96}, 0.5, 300, 2, true},
        {{30, 80}, 0.9, 300, 2, false},  {{30, 96}, 1, 300, 1, true},     {{30, 96}, 0, 300, 1, false},
    };
    for (const Frame &frame : frames) {
        const int before = own.paints.paints;
        const QImage image = own.at(frame.place, frame.opacity, frame.width, frame.ratio);
        // Fully shown, the toast composed before the ground under it may round a shade apart.
        EXPECT_LE(largestDifference(image, qts.at(frame.place, frame.opacity, frame.width, frame.ratio)), frame.opacity < 1 ? 0 : 1)
            << frame.place.x() << "," << frame.place.y() << " at " << frame.opacity << " x" << frame.ratio;
        EXPECT_EQ(own.paints.paints > before, frame.drawsBanner)
            << frame.place.x() << "," << frame.place.y() << " at " << frame.opacity << " x" << frame.ratio;
    }
    // Qt's own effect draws the banner at every frame it shows.
    EXPECT_EQ(qts.paints.paints, 8);
}
