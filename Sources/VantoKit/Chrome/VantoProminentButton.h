#pragma once

#include "VantoKit/Chrome/VantoStyledButton.h"

// The platform's prominent button tinted with a colour (a palette's accent): a white title on
// a rounded rectangle filled with the tint, darker while held down, faded while disabled.
class VantoProminentButton : public VantoStyledButton {
    Q_OBJECT
public:
    VantoProminentButton(const QString &title, const QColor &tint, qreal horizontalPadding = 10,
                         qreal verticalPadding = 4, QWidget *parent = nullptr);

    const QColor &tint() const { return m_tint; }
    // The fill as painted now: the tint, darkened while down, faded while disabled.
    QColor fill() const;

protected:
    QColor labelColor() const override;
    void paintBackground(QPainter &painter, const QRectF &bounds) override;

private:
    QColor m_tint;
};
