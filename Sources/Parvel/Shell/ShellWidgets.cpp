#include "Parvel/Shell/ShellWidgets.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

#include <cmath>

namespace ShellWidgets {

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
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
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(pixelSize, weight));
    setTextColor(label, color);
    return label;
}

QWidget *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QWidget(parent);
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

} // namespace ShellWidgets
