#pragma once

#include "Support/QtPrinters.h"
#include "Support/Screenshots.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

// The widget alone on a transparent image, so its own colours and opacities can be read.
inline QImage renderAlone(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Saves the widget as it looks in a window: on the palette's dark ground, with room around it.
inline QString saveOnGround(QWidget *widget, const QString &name, int margin = 16)
{
    QImage image(widget->size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    const VantoGroundStops stops = VantoProductPalette(VantoProductPalette::deepCobalt).groundStops();
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(1, stops.bottomRight);
    QPainter(&image).fillRect(image.rect(), ground);
    widget->render(&image, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return Screenshots::save(image, QStringLiteral("VantoKitUI"), name);
}

// Alpha of a colour drawn at `opacity` over another at `below` (both 0…1), in 0…255.
inline double overAlpha(double opacity, double below = 0)
{
    return 255 * (1 - (1 - opacity) * (1 - below));
}
