#pragma once

#include <QList>

class QWidget;

// The application's own windows as the kit's menus and delegates see them.
namespace VantoWindows {

// Top-level widgets that are windows to the user (not menus, tool tips or splash screens)
// and have been made at least once, in the order they were made.
QList<QWidget *> applicationWindows();
// Tool windows, dialogs, sheets and drawers: windows that are never the main window.
bool isPanel(const QWidget *window);
// A window of the application is shown and not minimised.
bool hasVisibleWindows();
// Restores the window when it is minimised, then shows, raises and activates it.
void bringForward(QWidget *window);

} // namespace VantoWindows
