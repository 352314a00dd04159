/*
 * Makes a styled button out of a symbol alone, without title, padding or background.
 */
#include "VantoKit/Chrome/VantoSymbolButton.h"

VantoSymbolButton::VantoSymbolButton(const QString &symbolName, const QFont &font, const QColor &color,
                                     const QString &accessibleName, QWidget *parent)
    : VantoStyledButton(QString(), {0, 0, 0, 0}, parent)
    , m_color(color)
{
    setSymbol(symbolName);
    setFont(font);
    // With no title to read out, assistive tools depend on this name.
    setAccessibleName(accessibleName);
}

void VantoSymbolButton::paintBackground(QPainter &, const QRectF &) {}
