#pragma once

#include <QColor>
#include <QWidget>

// A filled circle: a status or health light. The widget is the smallest whole-pixel square
// that holds the diameter, the circle centred in it.
class VantoDot : public QWidget {
public:
    explicit VantoDot(qreal diameter, const QColor &color = {}, QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_diameter;
    QColor m_color;
};
