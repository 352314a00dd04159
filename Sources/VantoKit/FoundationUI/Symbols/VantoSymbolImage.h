#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;

// The platform's named symbols ("arrow.clockwise", "folder", ...) through one table: each name
// maps to a freedesktop theme icon, drawn from the desktop's icon theme when it has one, else
// drawn here, always in one colour. A name the table does not know draws a crossed box, so it
// shows instead of leaving a gap.
namespace VantoSymbolImage {

bool isKnown(const QString &symbolName);
// The theme icon a symbol maps to; empty for an unknown name or a symbol drawn here only.
QString themeIconName(const QString &symbolName);

// Paints the symbol centred in the largest square that fits `rect`, in `color`.
void paint(QPainter &painter, const QString &symbolName, const QRectF &rect, const QColor &color);
// The symbol as a square pixmap `size` logical pixels wide.
QPixmap pixmap(const QString &symbolName, int size, const QColor &color, qreal devicePixelRatio = 1);
// The symbol at any size, for actions and tool buttons; dimmed when disabled.
QIcon icon(const QString &symbolName, const QColor &color);

// The side of a symbol set beside text in `font`.
int sizeFor(const QFont &font);

} // namespace VantoSymbolImage
