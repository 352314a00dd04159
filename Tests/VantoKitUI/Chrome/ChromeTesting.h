#pragma once

#include "Support/Screenshots.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

// Deferred work of the chrome runs on the next turns of the event loop.
inline void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

// Whether a drag holds the closed-hand cursor.
inline bool closedHand()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::ClosedHandCursor;
}

// The "x11." runs of the tests, on a private X server with real windows and input.
inline bool onX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// The palette's dark ground behind a test window's content, as the studio paints it.
inline void paintGround(QWidget *widget, const QColor &ground = QColor(29, 19, 59))
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 245));
    widget->setPalette(palette);
}

// The floating panel of a VantoFloatingPanelController, once it has been made.
inline QWidget *panelWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("vantoFloatingPanel"))
            return widget;
    }
    return nullptr;
}

inline QString saveScreenshot(QWidget *widget, const QString &name)
{
    return Screenshots::save(widget->grab().toImage(), QStringLiteral("VantoKitUI"), name);
}
