#pragma once

#include <QWidget>

// A glass surface around one content widget: `padding` on all four sides (the card's contents
// margins), a rounded rectangle of `cornerRadius` in surface1 with a subtle border.
class VantoGlassCard : public QWidget {
    Q_OBJECT
public:
    VantoGlassCard(qreal padding, qreal cornerRadius, QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    qreal cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    qreal m_cornerRadius;
};
