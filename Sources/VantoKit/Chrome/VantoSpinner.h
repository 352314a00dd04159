#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The kit's indeterminate progress indicator: twelve spokes fading round a circle. It turns
// only while it is visible.
class VantoSpinner : public QWidget {
    Q_OBJECT
public:
    // The platform's small and mini control sizes, in logical pixels.
    static constexpr int small = 16;
    static constexpr int mini = 10;

    explicit VantoSpinner(int diameter = small, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    QVariantAnimation m_turn;
    // The spoke drawn brightest.
    int m_lead = 0;
};
