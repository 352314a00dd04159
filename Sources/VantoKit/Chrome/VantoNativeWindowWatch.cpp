/*
 * Moves an event filter along when a widget's native window is replaced.
 */
#include "VantoKit/Chrome/VantoNativeWindowWatch.h"

#include <QWidget>

void VantoNativeWindowWatch::follow(const QWidget *widget, QObject *filter)
{
    QWindow *native = widget->windowHandle();
    if (native == m_window)
        return;
    // The QPointer reads null once the old window is destroyed.
    if (m_window)
        m_window->removeEventFilter(filter);
    m_window = native;
    if (m_window)
        m_window->installEventFilter(filter);
}
