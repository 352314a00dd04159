#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

// An image cut to a rounded rectangle: stretched over `bounds`, or with
// Qt::KeepAspectRatioByExpanding filling them centred. Without an image, `placeholder` fills
// the shape (nothing when invalid).
void vantoPaintRoundedImage(QPainter &painter, const QRectF &bounds, qreal cornerRadius, const QImage &image,
                            Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio, const QColor &placeholder = QColor());

// A picture of a fixed size cut to rounded corners (previews, thumbnails).
class VantoRoundedImageView : public QWidget {
    Q_OBJECT
public:
    VantoRoundedImageView(const QSize &size, qreal cornerRadius, const QImage &image = {},
                          Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio, const QColor &placeholder = QColor(),
                          QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    QImage m_image;
    Qt::AspectRatioMode m_mode;
    QColor m_placeholder;
};
