#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Small building blocks the studio's views share.
namespace ShellWidgets {

// The system font at a size in logical pixels (half pixels round up).
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The system's fixed-width font at a size in logical pixels.
QFont monospaced(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// A label that shows its text as plain text, in the font and colour given.
QLabel *label(const QString &objectName, qreal pixelSize, QFont::Weight weight, const QColor &color,
              QWidget *parent = nullptr);
void setTextColor(QWidget *widget, const QColor &color);
// A one-pixel line in the subtle border colour.
QWidget *divider(Qt::Orientation orientation, QWidget *parent = nullptr);

} // namespace ShellWidgets
