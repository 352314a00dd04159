#include "Parvel/Window/ToastFade.h"
#include "Support/PaintCounter.h"
#include "VantoKit/Chrome/VantoToastBanner.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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
        // As the overlay does: nested effects do not draw, and the banner has its shadow.
        effect->setEnabled(opacity < 1);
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

} // namespace

// Every frame of a fade, moved and at any opacity, is what Qt's own opacity effect draws; the
// banner is drawn once per size and pixel ratio instead of at every frame.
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
        EXPECT_EQ(image, qts.at(frame.place, frame.opacity, frame.width, frame.ratio))
            << frame.place.x() << "," << frame.place.y() << " at " << frame.opacity << " x" << frame.ratio;
        EXPECT_EQ(own.paints.paints > before, frame.drawsBanner)
            << frame.place.x() << "," << frame.place.y() << " at " << frame.opacity << " x" << frame.ratio;
    }
    // Qt's own effect draws the banner at every frame it shows.
    EXPECT_EQ(qts.paints.paints, 8);
}
