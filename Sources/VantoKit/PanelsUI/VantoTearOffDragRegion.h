#pragma once

#include "VantoKit/PanelsUI/VantoCustomDragTrackingView.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWindow;

// A handle the user drags to tear something off its window. It moves nothing itself: it tells
// its owner when a drag (once 8 px from the press) leaves the window's frame grown by 4 px
// (true) or comes back (false), and where the pointer was released outside it. A drag that
// ends outside reports false, then the drop point (screen coordinates). A drag that ends
// without a release (the region hidden, its window deactivated, a move in the window with
// the button up) reports false as a release would. The callbacks can be replaced at any time, mid-drag
// included.
class VantoTearOffDragRegion : public QWidget, public VantoCustomDragTrackingView {
    Q_OBJECT
public:
    VantoTearOffDragRegion(std::function<void(bool outside)> onTearOffStateChanged,
                           std::function<void(const QPoint &screenPoint)> onTearOffDropped, QWidget *parent = nullptr);
    ~VantoTearOffDragRegion() override;

    void setCallbacks(std::function<void(bool outside)> onTearOffStateChanged,
                      std::function<void(const QPoint &screenPoint)> onTearOffDropped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void cleanup();

    std::function<void(bool)> m_onTearOffStateChanged;
    std::function<void(const QPoint &)> m_onTearOffDropped;
    bool m_isTracking = false;
    bool m_isOutsideHost = false;
    bool m_pushedCursor = false;
    QPoint m_startScreenPoint;
    QPointer<QWindow> m_hostWindow;   // watched while tracking
};
