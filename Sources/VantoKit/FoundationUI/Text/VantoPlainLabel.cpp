#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"

QLabel *vantoPlainLabel(QLabel *label, const QString &text, const QFont &font, const QColor &color)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a button a label would take the button's role (ButtonText) and lose the colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QLabel *vantoPlainLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName)
{
    QLabel *label = vantoPlainLabel(new QLabel, text, font, color);
    label->setObjectName(objectName);
    return label;
}
