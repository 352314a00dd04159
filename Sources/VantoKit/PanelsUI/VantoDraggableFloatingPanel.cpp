/*
 * Turns mouse events of the native window into a drag of the whole panel, seeing them in an event
 * filter ahead of the child widgets. A press only arms the drag and still reaches the content; a
 * move past the threshold starts it, and from then on moves are consumed and shift the window. A
 * release, Escape, deactivation or hiding ends a started drag through resetDragState(), which
 * clears the flags, restores the cursor, closes the content's press and, for all but the release,
 * reports a cancel.
 */
#include "VantoKit/PanelsUI/VantoDraggableFloatingPanel.h"

#include "VantoKit/PanelsUI/VantoCustomDragTrackingView.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double dragThreshold = 4;
const QPointF farOutside(-10000, -10000);

} // namespace

VantoDraggableFloatingPanel::VantoDraggableFloatingPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , screenMouseLocationProvider([] { return QCursor::pos(); })
{
    setObjectName(u"vantoDraggableFloatingPanel"_s);
    setAttribute(Qt::WA_TranslucentBackground);
}

VantoDraggableFloatingPanel::~VantoDraggableFloatingPanel()
{
    // Override cursors form one stack for the whole application, so a panel destroyed in mid-drag
    // has to take its own entry off or the closed hand would stay.
    if (m_pushedClosedHandCursor)
        QGuiApplication::restoreOverrideCursor();
}

bool VantoDraggableFloatingPanel::event(QEvent *event)
{
    // The native window sees the mouse before any child does.
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
        m_native.follow(this, this);
    return QWidget::event(event);
}

bool VantoDraggableFloatingPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The release that endContentPress() sends goes to the same native window and so passes this
    // filter too; it has to go through to the content instead of being taken for the user's
    // release.
    if (watched != m_native.window() || m_dispatchingRelease)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePressed(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
            return mouseDragged();
        // The button is up but no release came (the grab was lost): the press is over.
        resetDragState(true);
        return false;
    case QEvent::MouseButtonRelease:
        return mouseReleased(static_cast<QMouseEvent *>(event));
    case QEvent::KeyPress:
        // During a drag Escape is the panel's, before a pressed control could take it.
        if (m_didStartDragging && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            escapePressed();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool VantoDraggableFloatingPanel::isInteractiveControlThatTracksDrag(const QWidget *widget) const
{
    // Climbs from the innermost child to the panel itself, so a plain label inside a slider or a
    // marked view also counts. A null widget, as childAt() gives for bare background, yields false
    // and lets the drag start.
    for (; widget; widget = widget == this ? nullptr : widget->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
            || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
            || dynamic_cast<const VantoCustomDragTrackingView *>(widget))
            return true;
    }
    return false;
}

void VantoDraggableFloatingPanel::resetDragState(bool notifyCancelled)
{
    // The flags are cleared before the content and the owner are called. If either of them hides
    // the panel, the nested reset finds no drag and reports no second cancel.
    const bool wasDragging = m_didStartDragging;
    m_trackingPotentialDrag = false;
    m_didStartDragging = false;
    if (m_pushedClosedHandCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_pushedClosedHandCursor = false;
    }
    // A press that never became a drag is left alone here, so the content can still complete it as
    // an ordinary click.
    if (!wasDragging)
        return;
    endContentPress();
    if (notifyCancelled && onDragCancelled)
        onDragCancelled();
}

void VantoDraggableFloatingPanel::endContentPress()
{
    // The widget that took the press gets its release far outside itself, so it ends its
    // press without acting; the rest of that press reaches no widget.
    QWindow *native = m_native.window();
    if (!native)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, farOutside, native->mapToGlobal(farOutside), Qt::LeftButton,
                        Qt::NoButton, QGuiApplication::keyboardModifiers());
    m_dispatchingRelease = true;
    QCoreApplication::sendEvent(native, &release);
    m_dispatchingRelease = false;
}

bool VantoDraggableFloatingPanel::mousePressed(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // A drag still marked as running at a new press has lost its release; it is closed without
    // onDragCancelled.
    resetDragState(false);
    if (isInteractiveControlThatTracksDrag(childAt(event->position().toPoint())))
        return false;
    m_trackingPotentialDrag = true;
    m_dragStartScreenPoint = screenMouseLocationProvider();
    // Every later position is computed from this origin and the starting pointer, not from the
    // previous step, so rounding or skipped moves cannot add up to a drift.
    m_dragStartWindowOrigin = pos();
    return false;   // the content still sees the press
}

bool VantoDraggableFloatingPanel::mouseDragged()
{
    if (!m_trackingPotentialDrag)
        return false;
    const QPoint offset = screenMouseLocationProvider() - m_dragStartScreenPoint;
    if (!m_didStartDragging) {
        // The distance is a straight line: an offset of (2, 3) is about 3.6 and leaves the press a
        // click, while (3, 3) is about 4.2 and starts the drag. Exactly 4 starts it too.
        if (std::hypot(offset.x(), offset.y()) < dragThreshold)
            return false;
        m_didStartDragging = true;
        if (!m_pushedClosedHandCursor) {
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
            m_pushedClosedHandCursor = true;
        }
        // The whole offset is applied, the first 4 px included, so the grabbed spot comes back
        // under the pointer. The panel has already moved when onDragBegan gets its frame, and the
        // same step is then reported by onDragMoved as well.
        move(m_dragStartWindowOrigin + offset);
        if (onDragBegan)
            onDragBegan(frameGeometry());
    } else {
        move(m_dragStartWindowOrigin + offset);
    }
    if (onDragMoved)
        onDragMoved(frameGeometry());
    return true;
}

bool VantoDraggableFloatingPanel::mouseReleased(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (!m_didStartDragging) {
        // Below the threshold the release goes on to the content, which is what makes a button in
        // the panel clickable.
        m_trackingPotentialDrag = false;
        return false;
    }
    // Read before the reset, because the release sent from there runs code of the content.
    const QPoint origin = pos();
    resetDragState(false);   // the content's press ends far outside it, not with this release
    if (onDragEnded)
        onDragEnded(origin);
    return true;
}

void VantoDraggableFloatingPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        escapePressed();
    else
        QWidget::keyPressEvent(event);
}

void VantoDraggableFloatingPanel::escapePressed()
{
    // The drag is ended first, so the owner hears onDragCancelled before onEscapePressed; without
    // a started drag only the latter comes.
    resetDragState(true);
    if (onEscapePressed)
        onEscapePressed();
}

void VantoDraggableFloatingPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event comes for gaining the activation as well as for losing it, and only the loss ends
    // a drag.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        resetDragState(true);
}

void VantoDraggableFloatingPanel::hideEvent(QHideEvent *event)
{
    resetDragState(true);
    QWidget::hideEvent(event);
}
