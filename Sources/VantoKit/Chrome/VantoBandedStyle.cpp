/*
 * Wraps the application's style in a proxy that sends scroll bars through VantoRowBands and passes
 * other complex controls to the base style unchanged.
 */
#include "VantoKit/Chrome/VantoBandedStyle.h"

#include "VantoKit/FoundationUI/Design/VantoRowBands.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionComplex>

void VantoBandedStyle::install(QApplication &application)
{
    // The proxy takes ownership of its base style, hence a fresh instance; an unknown name yields
    // null and keeps the current style.
    if (QStyle *own = QStyleFactory::create(application.style()->name()))
        QApplication::setStyle(new VantoBandedStyle(own));
}

void VantoBandedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const
{
    if (control != CC_ScrollBar || !painter) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    VantoRowBands::paintCopied(*painter, option->rect, [&](QPainter &into) {
        QProxyStyle::drawComplexControl(control, option, &into, widget);
    });
}
