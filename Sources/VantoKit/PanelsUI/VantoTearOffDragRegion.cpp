/*
 * Follows a press on the handle and tells the owner on which side of the window's enlarged frame
 * the pointer is. The press stores the starting point and begins watching the native host window;
 * moves update the inside or outside state. A release, hiding, deactivation or a move with the
 * button up all finish in cleanup(), which stops the watch, takes back an outside report and
 * restores the cursor.
 */
#include "VantoKit/PanelsUI/VantoTearOffDragRegion.h"

#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double tearOffThreshold = 8;
constexpr int hostMargin = 4;

} // namespace

VantoTearOffDragRegion::VantoTearOffDragRegion(std::function<void(bool)> onTearOffStateChanged,
                                               std::function<void(const QPoint &)> onTearOffDropped, QWidget *parent)
    : QWidget(parent)
    , m_onTearOffStateChanged(std::move(onTearOffStateChanged))
    , m_onTearOffDropped(std::move(onTearOffDropped))
{
    setObjectName(u"vantoTearOffDragRegion"_s);
    setCursor(Qt::OpenHandCursor);
}

VantoTearOffDragRegion::~VantoTearOffDragRegion()
{
    if (m_pushedCursor)
        QGuiApplication::restoreOverrideCursor();
}

void VantoTearOffDragRegion::setCallbacks(std::function<void(bool)> onTearOffStateChanged,
                                          std::function<void(const QPoint &)> onTearOffDropped)
{
    m_onTearOffStateChanged = std::move(onTearOffStateChanged);
    m_onTearOffDropped = std::move(onTearOffDropped);
}

void VantoTearOffDragRegion::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_isTracking = true;
    m_isOutsideHost = false;
    m_startScreenPoint = event->globalPosition().toPoint();
    // The handle is null while the window has no native counterpart; the drag then works without
    // the watch for a lost release.
    m_hostWindow = window()->windowHandle();
    if (m_hostWindow)
        m_hostWindow->installEventFilter(this);
}

bool VantoTearOffDragRegion::eventFilter(QObject *, QEvent *event)
{
    // The host window sees every move: one with the button up means the release never came
    // here (the grab was lost).
    if (m_isTracking && event->type() == QEvent::MouseMove
        && !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
        cleanup();
    return false;
}

void VantoTearOffDragRegion::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_isTracking)
        return;
    const QPoint pointer = event->globalPosition().toPoint();
    const QPoint offset = pointer - m_startScreenPoint;
    // The distance is always taken from the press: (5, 6) is about 7.8 and is ignored, (6, 6) is
    // about 8.5 and counts. A pointer that comes back within 8 px of the start leaves the state as
    // it was.
    if (std::hypot(offset.x(), offset.y()) < tearOffThreshold)
        return;
    if (!m_pushedCursor) {
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        m_pushedCursor = true;
    }
    // Read at each move, so a window that moves or resizes meanwhile is followed. A frame covering
    // x 100 to 499 grows to 96 to 503, so a pointer at 503 is still inside and at 504 outside.
    const QRect host = window()->frameGeometry().adjusted(-hostMargin, -hostMargin, hostMargin, hostMargin);
    const bool outside = !host.contains(pointer);
    if (!vantoAssign(m_isOutsideHost, outside))
        return;
    if (m_onTearOffStateChanged)
        m_onTearOffStateChanged(outside);
}

void VantoTearOffDragRegion::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_isTracking || event->button() != Qt::LeftButton)
        return;
    // Saved first, because cleanup() resets the flag and the drop is to be reported only after it.
    const bool wasOutside = m_isOutsideHost;
    const QPoint pointer = event->globalPosition().toPoint();
    cleanup();
    if (wasOutside && m_onTearOffDropped)
        m_onTearOffDropped(pointer);
}

bool VantoTearOffDragRegion::event(QEvent *event)
{
    // Qt sends this event to the widgets inside a window as well as to the window, so the region
    // gets it without a filter.
    if (event->type() == QEvent::WindowDeactivate)
        cleanup();
    return QWidget::event(event);
}

void VantoTearOffDragRegion::hideEvent(QHideEvent *event)
{
    cleanup();
    QWidget::hideEvent(event);
}

void VantoTearOffDragRegion::cleanup()
{
    m_isTracking = false;
    // The QPointer turns null if the window was destroyed during the drag, and then there is no
    // filter left to remove.
    if (m_hostWindow)
        m_hostWindow->removeEventFilter(this);
    m_hostWindow = nullptr;
    if (m_isOutsideHost) {
        // Reset before the callback: an owner that hides the region from there causes a nested
        // cleanup(), which must not report false again.
        m_isOutsideHost = false;
        if (m_onTearOffStateChanged)
            m_onTearOffStateChanged(false);
    }
    if (m_pushedCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_pushedCursor = false;
    }
}
