#pragma once

#include <QGraphicsOpacityEffect>
#include <QPixmap>

// The toast's fade, on while it shows. Qt renders a widget under an effect anew at every paint,
// the banner's shadow included, which took most of each frame of the toast's move and of each
// repaint of what lies under it. A toast's look is fixed once it is made (a new message gets
// a new banner and a new fade), so it is rendered once per size and only its place and
// opacity change. Drawn as QGraphicsOpacityEffect draws it; fully shown, as the toast itself
// draws.
class ToastFade : public QGraphicsOpacityEffect {
public:
    using QGraphicsOpacityEffect::QGraphicsOpacityEffect;

protected:
    void draw(QPainter *painter) override;

private:
    QPixmap m_picture;
    // Where the picture goes from the whole pixel the widget starts in, and where within it.
    QPoint m_place;
    QPointF m_within;
    QSize m_size;
};
