#pragma once

#include "VantoKit/Credits/VantoCreditsHealthStatus.h"

#include <QColor>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// Pieces the credits views share.
namespace VantoCreditsViewParts {

// The colour of the account's health: its dot, the pill's dot.
QColor healthColor(VantoCreditsHealthStatus health);
// `color` at `opacity` as a style-sheet colour.
QString cssColor(const QColor &color, qreal opacity = 1);
// The budget's small capsule tag: 10 semibold in `color` on the colour at 16 %.
QLabel *badge(const QString &text, const QColor &color, QWidget *parent);
// A row with the symbol in `symbolColor` and the message (plain text, wrapping) on a rounded
// rectangle tinted with `tint`: fill at `fillOpacity`, a border at `borderOpacity` (none at 0).
QWidget *messageRow(const QString &symbol, const QColor &symbolColor, const QString &message, const QColor &tint,
                    qreal textPixelSize, qreal fillOpacity, qreal borderOpacity, QWidget *parent);
// Takes a view's former content away at once and deletes it later: the click that led to the
// rebuild may still be running in one of its buttons.
void retire(QWidget *content);
// A button that draws nothing itself: its layout's children are its look, the whole row its
// click area.
QAbstractButton *plainRowButton(QWidget *parent);
// An empty place in a layout whose one content widget is replaced by refill().
QWidget *holder(QWidget *parent);
void refill(QWidget *holder, QWidget *content);
// A 1-pixel line in borderSubtle.
QWidget *divider(QWidget *parent);

} // namespace VantoCreditsViewParts
