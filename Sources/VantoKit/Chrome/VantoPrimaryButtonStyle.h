#pragma once

#include "VantoKit/Chrome/VantoStyledButton.h"

#include <QVariantAnimation>

// A button in the kit's primary look: a dark semibold title on a light rounded rectangle. A
// press shrinks it to 0.98 about its centre and darkens the fill, easing out.
class VantoPrimaryButtonStyle : public VantoStyledButton {
    Q_OBJECT
    Q_PROPERTY(qreal pressProgress READ pressProgress NOTIFY pressProgressChanged)
public:
    static constexpr int defaultPressMilliseconds = 120;

    explicit VantoPrimaryButtonStyle(const QString &title, QWidget *parent = nullptr);

    // 0 released, 1 pressed; between the two while the press animates.
    qreal pressProgress() const { return m_pressProgress; }
    void setPressDuration(int milliseconds);
    int pressDuration() const { return m_press.duration(); }

signals:
    void pressProgressChanged(qreal progress);

protected:
    QColor labelColor() const override;
    void paintBackground(QPainter &painter, const QRectF &bounds) override;
    void preparePainter(QPainter &painter) override;

private:
    void animatePress(bool pressed);
    void setPressProgress(qreal progress);

    qreal m_pressProgress = 0;
    QVariantAnimation m_press;
};
