#pragma once

#include <QRectF>

#include <functional>

class QPainter;

// Qt's raster engine hands every fill of about a hundred rows or more to the global thread
// pool, split among its threads, and waits for them: on an idle machine waking those threads
// costs more than the fill, about a fifth of a millisecond a fill, and a window's repaint
// makes dozens. Paints what `draw` paints over `area` clipped to bands of rows few enough
// that the painting thread fills each itself; an area no taller than a band is drawn at once.
namespace VantoRowBands {

void paint(QPainter &painter, const QRectF &area, const std::function<void(QPainter &)> &draw);
// The same for a drawing that sets clips of its own, as a style does: each band is drawn into
// a transparent picture as tall as the band and copied into place.
void paintCopied(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &draw);

} // namespace VantoRowBands
