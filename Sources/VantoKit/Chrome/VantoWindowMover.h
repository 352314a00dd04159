#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

// Moves a window with the pointer from a press on one of its widgets: the system takes the
// move when it can (QWindow::startSystemMove); when it refuses (no window manager, say) the
// window follows each pointer step itself.
class VantoWindowMover {
public:
    void press(const QMouseEvent *event, QWidget *window);   // a left press starts watching
    bool move(const QMouseEvent *event);                      // true while it moves the window
    void release() { m_state = State::idle; }

private:
    enum class State { idle, pressed, system, following };
    State m_state = State::idle;
    QPointer<QWidget> m_window;
    QPointF m_pressPoint;   // global
    QPoint m_pressOrigin;
};
