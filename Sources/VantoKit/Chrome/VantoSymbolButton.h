#pragma once

#include "VantoKit/Chrome/VantoStyledButton.h"

// A button that is one symbol and nothing behind it (the platform's plain button style), sized
// to its font. Its text is for accessibility only.
class VantoSymbolButton : public VantoStyledButton {
    Q_OBJECT
public:
    VantoSymbolButton(const QString &symbolName, const QFont &font, const QColor &color, const QString &accessibleName,
                      QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }

protected:
    QColor labelColor() const override { return m_color; }
    void paintBackground(QPainter &painter, const QRectF &bounds) override;

private:
    QColor m_color;
};
