/*
 * Lists the application's top-level windows by joining Qt's separate lists of widgets and native
 * windows, and brings a given one forward. hasVisibleWindows works on the joined list, so pop-ups,
 * tool tips and splash screens do not count there.
 */
#include "VantoKit/Chrome/VantoWindows.h"

#include <QApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>

namespace VantoWindows {

QList<QWidget *> applicationWindows()
{
    // topLevelWidgets promises no order, so the widgets are keyed by native window and then picked
    // in the order of topLevelWindows. A widget without a native window, or the reverse, drops
    // out.
    QHash<const QWindow *, QWidget *> widgetOf;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        switch (widget->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            continue;
        default:
            if (const QWindow *window = widget->windowHandle())
                widgetOf.insert(window, widget);
        }
    }
    QList<QWidget *> windows;
    for (const QWindow *window : QGuiApplication::topLevelWindows())
        if (QWidget *widget = widgetOf.value(window))
            windows.append(widget);
    return windows;
}

bool isPanel(const QWidget *window) { return window->windowType() != Qt::Window; }

bool hasVisibleWindows()
{
    for (const QWidget *window : applicationWindows())
        if (window->isVisible() && !window->isMinimized())
            return true;
    return false;
}

void bringForward(QWidget *window)
{
    // Clearing just this bit keeps the others, so a window maximised before comes back maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace VantoWindows
