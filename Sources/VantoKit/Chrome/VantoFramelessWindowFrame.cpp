/*
 * Keeps a window's own buttons placed and lets the mouse resize it from its edges, all through one
 * event filter owned by the window. Events of the widget and its menu bar lead to placeButtons();
 * mouse events are taken from the native window, where they are seen before any child widget gets
 * them, and become a cursor change or a system resize. The native window has to be followed again
 * whenever the widget is shown or gets a new one. install() makes the filter once and finds it
 * again on later calls.
 */
#include "VantoKit/Chrome/VantoFramelessWindowFrame.h"

#include "VantoKit/Chrome/VantoNativeWindowWatch.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int edgeBand = 5;

class FrameFilter : public QObject {
public:
    explicit FrameFilter(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(u"vantoFramelessWindowFrame"_s);
        window->installEventFilter(this);
        m_native.follow(m_window, this);
    }

    void setButtonBand(double height) { m_buttonBand = height; }

    void placeButtons() { VantoWindowButtons::place(m_window, m_buttonBand, !m_window->isFullScreen()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            // Entering or leaving full screen flips the last argument of place(), so the buttons
            // have to be placed again.
            case QEvent::WindowStateChange:
            case QEvent::LayoutDirectionChange:
                placeButtons();
                break;
            case QEvent::Resize:
                // Only a right-to-left window's buttons follow its right edge.
                if (m_window->layoutDirection() == Qt::RightToLeft)
                    placeButtons();
                break;
            case QEvent::ChildAdded:
                // A new child (a central widget) stacks above the buttons: raise them again
                // once it is built. A menu bar moves them down as it comes, goes or grows.
                QTimer::singleShot(0, this, [this] {
                    // Runs at each added child, yet the menu bar gets no second filter: Qt moves a
                    // filter that is already installed instead of adding it twice.
                    if (const auto *main = qobject_cast<QMainWindow *>(m_window))
                        if (auto *bar = qobject_cast<QMenuBar *>(main->menuWidget()))
                            bar->installEventFilter(this);
                    placeButtons();
                });
                break;
            // The native window can appear only on show, and be replaced later; without following
            // it again the edges would stop responding.
            case QEvent::Show:
            case QEvent::WinIdChange:
                m_native.follow(m_window, this);
                break;
            default:
                break;
            }
            return false;
        }
        if (watched == m_native.window())
            return nativeEvent(event);
        if (qobject_cast<QMenuBar *>(watched) &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
            placeButtons();
        return false;
    }

private:
    // In full screen or maximized, edgesAt() finds no edge, so the band behaves as ordinary
    // content.
    bool resizable() const { return !m_window->isFullScreen() && !m_window->isMaximized(); }

    // Two edges at once mean a corner. In a window 800 wide and 600 high, x from 0 up to 5 is left
    // and x from 795 is right, so (2, 3) gives left and top, and (797, 300) only right.
    Qt::Edges edgesAt(const QPointF &position) const
    {
        Qt::Edges edges;
        if (!resizable())
            return edges;
        if (position.x() < edgeBand)
            edges |= Qt::LeftEdge;
        if (position.x() >= m_window->width() - edgeBand)
            edges |= Qt::RightEdge;
        if (position.y() < edgeBand)
            edges |= Qt::TopEdge;
        if (position.y() >= m_window->height() - edgeBand)
            edges |= Qt::BottomEdge;
        return edges;
    }

    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            return Qt::SizeFDiagCursor;
        if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
            return Qt::SizeBDiagCursor;
        return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    // Gives the pointer back to the widget under it when it leaves the edge band.
    void restoreCursor(const QPointF &position)
    {
        m_cursorAtEdge = false;
        QWidget *widget = m_window->childAt(position.toPoint());
        if (!widget)
            widget = m_window;
        // A widget without a cursor of its own shows its parent's, so the nearest ancestor that
        // sets one decides, up to the window; if that sets none either, the arrow is used.
        while (!widget->testAttribute(Qt::WA_SetCursor) && !widget->isWindow())
            widget = widget->parentWidget();
        m_native.window()->setCursor(widget->testAttribute(Qt::WA_SetCursor) ? widget->cursor() : QCursor(Qt::ArrowCursor));
    }

    bool nativeEvent(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // While a button is held the cursor stays as it is, so a drag that crosses the band
            // does not flicker.
            if (mouse->buttons() != Qt::NoButton)
                return false;
            if (const Qt::Edges edges = edgesAt(mouse->position())) {
                m_cursorAtEdge = true;
                m_native.window()->setCursor(cursorFor(edges));
            } else if (m_cursorAtEdge) {
                restoreCursor(mouse->position());
            }
            return false;
        }
        case QEvent::Leave:
            // (-1, -1) lies outside the window, so childAt() finds nothing and the window's own
            // cursor comes back.
            if (m_cursorAtEdge)
                restoreCursor(QPointF(-1, -1));
            return false;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // True stops the press here, and only when the system has taken over the resize.
            const Qt::Edges edges = edgesAt(mouse->position());
            // When the system will not resize, the press goes on to the content.
            return mouse->button() == Qt::LeftButton && edges && m_native.window()->startSystemResize(edges);
        }
        default:
            return false;
        }
    }

    QWidget *m_window;
    double m_buttonBand = 0;
    VantoNativeWindowWatch m_native;   // the edges work over the content
    // Set while the native window shows a resize cursor, so that the content's cursor is restored
    // once on leaving the band and not at every move.
    bool m_cursorAtEdge = false;
};

} // namespace

namespace VantoFramelessWindowFrame {

void install(QWidget *window, double buttonBand)
{
    // Found by name: the filter has no meta-object of its own.
    auto *frame = static_cast<FrameFilter *>(
        window->findChild<QObject *>(u"vantoFramelessWindowFrame"_s, Qt::FindDirectChildrenOnly));
    // The window owns the filter; a later call only changes the band height, which must be set
    // before the buttons are placed.
    if (!frame)
        frame = new FrameFilter(window);
    frame->setButtonBand(buttonBand);
    frame->placeButtons();
}

} // namespace VantoFramelessWindowFrame
