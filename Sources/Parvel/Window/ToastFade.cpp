/*
 * Paints a fading widget from a kept picture, which is rendered again when the size, the pixel
 * ratio or the fraction of a pixel changes, so whole-pixel moves and new opacities reuse it.
 */
#include "Parvel/Window/ToastFade.h"

#include <QPainter>

#include <cmath>

void ToastFade::draw(QPainter *painter)
{
    // Nothing once away, and under anything but a move drawn afresh.
    const QTransform transform = painter->worldTransform();
    if (opacity() < 0.001 || transform.type() > QTransform::TxTranslate) {
        QGraphicsOpacityEffect::draw(painter);
        return;
    }
    const QPointF origin = transform.map(QPointF());
    // Floor keeps the fraction from 0 up to 1 for negative positions too: -0.25 gives -1 and 0.75.
    const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
    const QPointF within = origin - whole;
    const qreal ratio = painter->device()->devicePixelRatio();
    const QSize size = sourceBoundingRect(Qt::LogicalCoordinates).toAlignedRect().size();
    if (m_picture.isNull() || within != m_within || ratio != m_picture.devicePixelRatio() || size != m_size) {
        QPoint offset;
        m_picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        m_place = offset - whole;
        m_within = within;
        m_size = size;
    }
    if (m_picture.isNull())
        return;
    painter->save();
    painter->setOpacity(opacity());
    // Place is in device coordinates already; the translation must not apply twice.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(whole + m_place, m_picture);
    painter->restore();
}
