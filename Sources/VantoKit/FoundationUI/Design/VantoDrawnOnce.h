#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// Paints what `draw` paints in `area`, drawn once per key, size and place within a pixel and
// copied after: a window repaints its buttons, chips and symbols by the dozen at each change,
// and filling and stroking an outline costs far more than copying its pixels. Copies are kept
// only on the window's thread (a worker painting an image draws anew), under a plain
// translation at full opacity (a see-through painter fades each part of a drawing apart, not
// the drawing as one), up to a small card's size and a few megabytes in all; elsewhere `draw`
// paints directly. `key` names everything else the drawing depends on.
namespace VantoDrawnOnce {

void paint(QPainter &painter, const QRectF &area, const QString &key,
           const std::function<void(QPainter &, const QRectF &)> &draw);
// Lets go of the copies of `key` at this size, wherever they were placed: for a drawing no
// widget shows any more (one hidden, resized or recoloured), which would otherwise stay until
// the copies fill their room.
void forget(const QString &key, const QSizeF &size);

} // namespace VantoDrawnOnce
