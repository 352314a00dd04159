#pragma once

#include "VantoKit/Chrome/VantoGlassSurface.h"

// A glass surface around one content widget: `padding` on all four sides (the card's contents
// margins), a rounded rectangle of `cornerRadius` in surface1 with a subtle border.
class VantoGlassCard : public VantoGlassSurface {
    Q_OBJECT
public:
    VantoGlassCard(qreal padding, qreal cornerRadius, QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};
