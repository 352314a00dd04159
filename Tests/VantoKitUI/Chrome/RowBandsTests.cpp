#include "Support/Screenshots.h"
#include "VantoKit/Chrome/VantoBandedStyle.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyleFactory>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Whether `paint` ran without the global thread pool: its one thread is held until `paint`
// returns or `patience` ends, so a fill handed to the pool waits for the end.
bool paintsWithoutThePool(const std::function<void()> &paint, int patience = 10000)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore held, release;
    std::atomic<bool> outwaited = false;
    pool.start([&] {
        held.release();
        outwaited = !release.tryAcquire(1, patience);
    });
    held.acquire();
    paint();
    release.release();
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
    return !outwaited;
}

QImage canvas(qreal pixelRatio = 1)
{
    QImage image(QSize(1000, 400) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(40, 60, 90));
    return image;
}

// What glass cards, a ground and copied pictures paint: antialiased edges, a stroke, a gradient, an image.
void drawing(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(20.3, 30.6, 900, 250.2), 14, 14);
    painter.fillPath(card, QColor(255, 255, 255, 90));
    painter.strokePath(card, QPen(QColor(255, 255, 255, 160), 1));
    QLinearGradient ground(0, 0, 1, 1);
    ground.setCoordinateMode(QGradient::ObjectMode);
    ground.setColorAt(0, QColor(255, 0, 0, 120));
    ground.setColorAt(1, QColor(0, 0, 255, 200));
    painter.fillRect(QRectF(600.5, 10, 300, 370.5), ground);
    QImage picture(80, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 128, 0, 128));
    painter.drawImage(QPointF(100, 150), picture);
}

// The pixels that differ by more than one shade in a channel (rounding), for the failure's message.
QString differences(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return u"sizes or formats differ"_s;
    const auto apart = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                         std::abs(qAlpha(p) - qAlpha(q))});
    };
    QStringList found;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (apart(a.pixel(x, y), b.pixel(x, y)) > 1 && ++count <= 8)
                found.append(u"(%1,%2) %3 %4"_s.arg(x).arg(y).arg(a.pixelColor(x, y).name(QColor::HexArgb), b.pixelColor(x, y).name(QColor::HexArgb)));
    return count ? u"%1 pixels differ: "_s.arg(count) + found.join(u", "_s) : QString();
}

} // namespace

// Band by band it paints exactly what one drawing paints: at fractional places, at twice the
// pixels, moved by half a pixel, under a clip of several rectangles.
TEST(VantoRowBands, PaintsWhatOneDrawingPaintsWithoutWaitingOnThePool)
{
    struct Case {
        const char *name;
        qreal pixelRatio;
        QPointF moved;
        bool clipped;
    };
    for (const Case &c : {Case{"plain", 1, {}, false}, Case{"twice the pixels", 2, {}, false},
                          Case{"half a pixel down", 1, {0.5, 0.5}, false}, Case{"clipped", 1, {}, true},
                          Case{"clipped at twice the pixels", 2, {0.25, 0.75}, true}}) {
        SCOPED_TRACE(c.name);
        const auto painted = [&](bool banded) {
            QImage image = canvas(c.pixelRatio);
            QPainter painter(&image);
            painter.translate(c.moved);
            if (c.clipped)
                painter.setClipRegion(QRegion(0, 0, 500, 200) + QRegion(300, 150, 600, 230) + QRegion(950, 0, 40, 400));
            if (banded)
                VantoRowBands::paint(painter, QRectF(0, 0, 1000, 400), drawing);
            else
                drawing(painter);
            return image;
        };
        const QImage whole = painted(false);
        QImage banded;
        EXPECT_TRUE(paintsWithoutThePool([&] { banded = painted(true); }));
        EXPECT_EQ(differences(banded, whole).toStdString(), "");
    }
    // The probe sees a fill that the pool does.
    EXPECT_FALSE(paintsWithoutThePool([] {
        QImage image = canvas();
        QPainter(&image).fillRect(0, 0, 900, 300, QColor(0, 0, 0, 100));
    }, 300));
}

// The window's ground, a tall glass card and a scroll bar repaint without the pool, looking as before.
TEST(VantoRowBands, GroundCardsAndScrollBarsRepaintWithoutThePool)
{
    VantoGroundBackground ground(VantoProductPalette::deepCobalt);
    ground.resize(1100, 800);
    QImage grounded(ground.size(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(paintsWithoutThePool([&] {
        ground.render(&grounded, {}, QRegion(0, 0, 1100, 500) + QRegion(200, 400, 700, 400));
    }));

    QImage card = canvas();
    EXPECT_TRUE(paintsWithoutThePool([&] {
        QPainter painter(&card);
        painter.setClipRegion(QRegion(0, 0, 1000, 100) + QRegion(0, 90, 300, 300));
        VantoGlassShape::paint(painter, QRectF(20.5, 10, 960, 121), 14, QColor(255, 255, 255, 90), QColor(255, 255, 255, 150));
        VantoGlassShape::paint(painter, QRectF(30, 150, 40, 240), 8, QColor(255, 255, 255, 90), QColor(255, 255, 255, 150));
    }));
    Screenshots::save(card, u"VantoKitUI"_s, u"RowBands-cards"_s);

    QScrollBar plain(Qt::Vertical), banded(Qt::Vertical);
    for (QScrollBar *bar : {&plain, &banded}) {
        bar->setRange(0, 5000);
        bar->setValue(1200);
        bar->resize(16, 700);
    }
    plain.setStyle(QStyleFactory::create(u"Fusion"_s));
    VantoBandedStyle style(QStyleFactory::create(u"Fusion"_s));
    banded.setStyle(&style);
    QImage bar;
    EXPECT_TRUE(paintsWithoutThePool([&] { bar = banded.grab().toImage(); }));
    EXPECT_EQ(differences(bar, plain.grab().toImage()).toStdString(), "");
    Screenshots::save(bar, u"VantoKitUI"_s, u"RowBands-scrollbar"_s);
}
