#pragma once

#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QWidget>

// A product's window background: the palette's diagonal gradient with a soft white glow in the
// top-leading corner (top right in right-to-left). Placed behind a screen's content; clicks
// pass through it.
class VantoGroundBackground : public QWidget {
    Q_OBJECT
public:
    explicit VantoGroundBackground(VantoProductPalette palette, QWidget *parent = nullptr);

    VantoProductPalette productPalette() const { return m_palette; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VantoProductPalette m_palette;
};
