#pragma once

#include "Support/ImageBytes.h"
#include "Support/Screenshots.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// Turns of the event loop for deferred work (queued steps, layouts).
inline void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

template <class T = QWidget>
T *child(const QObject *root, const QString &objectName)
{
    return root->findChild<T *>(objectName);
}

inline QString labelText(const QObject *root, const QString &objectName)
{
    const auto *label = child<QLabel>(root, objectName);
    return label ? label->text() : QString();
}

// The spread of grey levels over an area of a picture: how much what is drawn there stands out.
inline int greyContrast(const QImage &image, const QRect &area)
{
    int lowest = 255;
    int highest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            lowest = std::min(lowest, qGray(image.pixel(x, y)));
            highest = std::max(highest, qGray(image.pixel(x, y)));
        }
    return highest - lowest;
}

// A PNG of one colour, `side` pixels square: a site icon the test server serves.
inline QByteArray squarePng(int side, const QColor &fill)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(fill);
    return encodedImage(image);
}

// Whether the widget would be on screen were its window shown.
inline bool isShown(const QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// Saves the widget as it is laid out now, on the studio's ground:
// <build>/screenshots/ParvelUI/<name>.png.
inline QString saveRendered(QWidget *widget, const QString &name)
{
    const int margin = 16;
    QImage image(widget->size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    const VantoGroundStops stops = VantoProductPalette(VantoProductPalette::deepCobalt).groundStops();
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(1, stops.bottomRight);
    QPainter painter(&image);
    painter.fillRect(image.rect(), ground);
    painter.end();
    widget->render(&image, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return Screenshots::save(image, u"ParvelUI"_s, name);
}

// Lays the widget out at `width`, as tall as it asks, and saves it (saveRendered()).
inline QString saveView(QWidget *widget, const QString &name, int width)
{
    widget->setFixedWidth(width);
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    widget->resize(width, qMax(height, widget->minimumSizeHint().height()));
    widget->show();
    settle();
    return saveRendered(widget, name);
}
