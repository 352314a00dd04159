#pragma once

#include "VantoKit/Chrome/VantoNativeWindowWatch.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QMouseEvent;

// A frameless floating panel the user drags by any part of its content that is not a text
// input, a slider or scroll bar, or a VantoCustomDragTrackingView, while its owner follows
// each step. A press becomes a drag once the pointer is 4 px away; from then on the content
// gets no more of that press but a release far outside itself, so a pressed button does
// not act. Pointer positions come from `screenMouseLocationProvider` (the cursor position
// unless replaced); frames and origins are in screen coordinates, top-left. However a drag
// ends (released, Escape, deactivated, hidden), the content's press ends without acting.
class VantoDraggableFloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit VantoDraggableFloatingPanel(QWidget *parent = nullptr);
    ~VantoDraggableFloatingPanel() override;

    std::function<void()> onEscapePressed;
    std::function<void(const QRect &frame)> onDragBegan;
    std::function<void(const QRect &frame)> onDragMoved;
    std::function<void(const QPoint &origin)> onDragEnded;
    std::function<void()> onDragCancelled;   // a started drag was cut short
    std::function<QPoint()> screenMouseLocationProvider;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isInteractiveControlThatTracksDrag(const QWidget *widget) const;
    void resetDragState(bool notifyCancelled);
    void endContentPress();
    void escapePressed();
    bool mousePressed(const QMouseEvent *event);
    bool mouseDragged();
    bool mouseReleased(const QMouseEvent *event);

    VantoNativeWindowWatch m_native;
    bool m_trackingPotentialDrag = false;
    bool m_didStartDragging = false;
    bool m_pushedClosedHandCursor = false;
    bool m_dispatchingRelease = false;
    QPoint m_dragStartScreenPoint;
    QPoint m_dragStartWindowOrigin;
};
