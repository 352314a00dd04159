/*
 * Shows one symbol by handing the widget's whole rectangle to VantoSymbolImage::paint() on each
 * repaint. The setters ask for a repaint when vantoAssign() reports a change, and never for a new
 * layout, since the size is settled at construction.
 */
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"

#include <QPainter>

VantoSymbolView::VantoSymbolView(const QString &symbolName, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
    , m_size(size)
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Fixed both ways, so a layout keeps to the square from sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VantoSymbolView::setSymbolName(const QString &symbolName)
{
    if (!vantoAssign(m_symbolName, symbolName))
        return;
    update();
}

void VantoSymbolView::setColor(const QColor &color)
{
    if (!vantoAssign(m_color, color))
        return;
    update();
}

void VantoSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoSymbolImage::paint(painter, m_symbolName, rect(), m_color);
}
