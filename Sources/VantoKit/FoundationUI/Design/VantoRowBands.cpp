#include "VantoKit/FoundationUI/Design/VantoRowBands.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Rows per band at a scale of one. The engine keeps fills of fewer than 96 spans on the
// calling thread; a row through an antialiased corner holds several, and the more the larger
// the scale, as the band's rows do: bands shrink with the scale's square.
constexpr int kBandRows = 16;
// A style's scroll bars, buttons and frames are lines and fills along the pixel grid, at most
// two spans a row; a copied band costs a drawing of the whole control, so fewer, taller ones.
constexpr int kCopiedBandRows = 40;
constexpr qreal kMostRows = 1 << 16;

} // namespace

namespace VantoRowBands {
namespace {

// Logical rows per band under `painter`, or none where it cannot band (a rotation, a mirror).
int bandRows(const QPainter &painter, int atScaleOne)
{
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m22();
    if (device.type() > QTransform::TxScale || scale <= 0)
        return 0;
    return std::max(1, int(atScaleOne / (scale * scale)));
}

} // namespace

void paint(QPainter &painter, const QRectF &area, const std::function<void(QPainter &)> &draw)
{
    const int rows = bandRows(painter, kBandRows);
    // Taller than any window (or not a number): drawn at once rather than in countless bands.
    if (rows == 0 || !(area.height() > rows && area.height() < kMostRows && std::isfinite(area.top()))) {
        draw(painter);
        return;
    }
    // Whole logical rows between bands, so neighbouring bands share their edge exactly and no
    // row is left out or filled twice; the outer edges lie a band beyond the area, where
    // antialiasing may reach.
    const int first = int(std::floor(area.top()));
    const int last = int(std::ceil(area.bottom()));
    const qreal left = area.left() - rows, width = area.width() + 2 * rows;
    for (int top = first; top < last; top += rows) {
        const qreal from = top == first ? top - rows : top;
        const qreal to = top + rows >= last ? last + rows : top + rows;
        painter.save();
        painter.setClipRect(QRectF(left, from, width, to - from), Qt::IntersectClip);
        draw(painter);
        painter.restore();
    }
}

void paintCopied(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &draw)
{
    const int rows = bandRows(painter, kCopiedBandRows);
    if (rows == 0 || area.height() <= rows || area.height() >= kMostRows || !painter.device()) {
        draw(painter);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatio();
    QImage band(QSize(area.width(), rows) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        band.fill(Qt::transparent);
        QPainter into(&band);
        into.translate(-area.left(), -top);
        draw(into);
        into.end();
        painter.drawImage(QPoint(area.left(), top), band, QRect(QPoint(), QSize(area.width(), std::min(rows, area.bottom() + 1 - top)) * ratio));
    }
}

} // namespace VantoRowBands
