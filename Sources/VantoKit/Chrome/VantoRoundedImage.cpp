/*
 * Draws an image clipped to a rounded rectangle, through a free function for use with any painter
 * or a fixed-size widget that keeps the arguments and passes them on at each paint.
 */
#include "VantoKit/Chrome/VantoRoundedImage.h"

#include <QPainter>
#include <QPainterPath>

void vantoPaintRoundedImage(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QImage &image,
                            Qt::AspectRatioMode mode, const QColor &placeholder)
{
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    // Keeps the hints and the clip set below from reaching what the caller paints next.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (image.isNull()) {
        if (placeholder.isValid())
            painter.fillPath(shape, placeholder);
    } else {
        painter.setClipPath(shape);
        if (mode == Qt::KeepAspectRatioByExpanding) {
            const QRect box = bounds.toRect();
            // The scaled size covers the box, so the offsets below are zero or negative. A 200 by
            // 100 image in a 50 by 50 box becomes 100 by 50 and starts at -25; the clip drops 25
            // pixels on either side.
            const QSize filled = image.size().scaled(box.size(), mode);
            painter.drawImage(QRect(box.topLeft() + QPoint((box.width() - filled.width()) / 2, (box.height() - filled.height()) / 2),
                                    filled),
                              image);
        } else {
            painter.drawImage(bounds, image);
        }
    }
    painter.restore();
}

VantoRoundedImageView::VantoRoundedImageView(const QSize &size, qreal cornerRadius, const QImage &image,
                                             Qt::AspectRatioMode mode, const QColor &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_image(image)
    , m_mode(mode)
    , m_placeholder(placeholder)
{
    setFixedSize(size);
}

void VantoRoundedImageView::setImage(const QImage &image)
{
    m_image = image;
    // The widget's size does not depend on the image, so a repaint is enough.
    update();
}

void VantoRoundedImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    vantoPaintRoundedImage(painter, rect(), m_cornerRadius, m_image, m_mode, m_placeholder);
}
