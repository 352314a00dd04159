/*
 * Takes a window drag through its states: a left press arms it, the first move picks system or
 * manual movement, and later moves keep that choice until a release or a new press. A QPointer
 * holds the window, so deleting it in mid-drag just ends the drag.
 */
#include "VantoKit/Chrome/VantoWindowMover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void VantoWindowMover::press(const QMouseEvent *event, QWidget *window)
{
    m_state = State::idle;
    if (event->button() != Qt::LeftButton || !window || window->isFullScreen())
        return;
    m_state = State::pressed;
    m_window = window;
    m_pressPoint = event->globalPosition();
    m_pressOrigin = window->pos();
}

bool VantoWindowMover::move(const QMouseEvent *event)
{
    // The release may never arrive, for instance when the system took over the move, so a move
    // without the left button also ends the drag.
    if (m_state == State::idle || !m_window || !(event->buttons() & Qt::LeftButton)) {
        m_state = State::idle;
        return false;
    }
    if (m_state == State::pressed) {
        QWindow *native = m_window->windowHandle();
        m_state = native && native->startSystemMove() ? State::system : State::following;
    }
    // Reckoned from the press, not the last step, so rounding does not add up: window at 40,
    // pressed at 100, pointer at 130 gives 70.
    if (m_state == State::following)
        m_window->move(m_pressOrigin + (event->globalPosition() - m_pressPoint).toPoint());
    return true;
}
