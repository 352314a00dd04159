#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMarginsF>

// A short text in its own colour on a capsule of the same colour, faded: tags, badges and
// chips. It keeps the width of its text, never cut. Text as given (plain).
class VantoCapsuleTag : public QLabel {
    Q_OBJECT
public:
    // How one kind of tag looks. Whole-pixel padding places the text at its padding; a half
    // pixel centres the text in its box, so the half lands on both sides.
    struct Style {
        QFont font;
        QMarginsF padding;
        qreal fillOpacity = 0.16;
        // A 1 px border in the colour at this opacity inside the edge; none at 0.
        qreal borderOpacity = 0;
    };

    VantoCapsuleTag(const QString &text, const QColor &color, const Style &style, QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool centred() const;

    QColor m_color;
    Style m_style;
};
