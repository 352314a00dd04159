/*
 * Makes and restyles the small widgets the studio's views are put together from. Labels and
 * symbols both take their size through font(), so a text and a symbol of the same pixel size share
 * one rounding. Text and divider colours are set through the widget's palette. The discard
 * functions empty a layout or a widget, and all end in the same steps of hiding, detaching and
 * deleting later.
 */
#include "Parvel/Shell/ShellWidgets.h"

#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ShellWidgets {

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    // QFont takes whole pixels, so any fraction goes up: 12.2 and 12.5 both become 13, while 12
    // stays 12.
    font.setPixelSize(int(std::ceil(pixelSize)));
    font.setWeight(weight);
    return font;
}

QFont monospaced(qreal pixelSize, QFont::Weight weight)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(int(std::ceil(pixelSize)));
    fixed.setWeight(weight);
    return fixed;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Labels, buttons and text fields draw with different palette roles, so all three are set.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel *label(const QString &objectName, qreal pixelSize, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Left to itself, QLabel guesses the format and would render a name that holds HTML tags as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(pixelSize, weight));
    setTextColor(label, color);
    return label;
}

QWidget *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // A plain child widget does not paint its Window colour unless this is on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VantoGlassTokens::borderSubtle());
    line->setPalette(palette);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

QColor accent() { return VantoProductPalette(VantoProductPalette::deepCobalt).accentColor(); }

VantoSymbolView *symbol(const QString &symbolName, qreal pixelSize, const QColor &color, QWidget *parent)
{
    auto *view = new VantoSymbolView(symbolName, VantoSymbolImage::sizeFor(font(pixelSize)), color, parent);
    view->setObjectName(u"symbol_"_s + symbolName);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return view;
}

void setSymbolTitle(VantoStyledButton *button, const QString &symbolName, const QString &title)
{
    button->setSymbol(symbolName);
    button->setTitle(title);
}

void discard(QWidget *widget)
{
    widget->hide();
    // Out of the parent's child list at once, so a later search there does not meet a widget still
    // waiting for deletion.
    widget->setParent(nullptr);
    widget->deleteLater();
}

void discard(QLayout *layout)
{
    // takeAt hands over the item but not its widget, so the two are disposed of separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        delete item;
    }
}

void discardChildren(QWidget *widget)
{
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        discard(child);
}

QBoxLayout *row(QWidget *owner, int spacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace ShellWidgets
