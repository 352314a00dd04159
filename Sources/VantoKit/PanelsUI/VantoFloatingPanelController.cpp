/*
 * Keeps a single panel window and gives it new content at each show. show() creates the window if
 * needed, fills, sizes and places it, then raises and activates it. Escape, a lost activation,
 * hide() and toggle() on a visible panel all lead to dismiss(), which hides the window and then
 * tells the owner. The choice of screen and the centring are free functions that work on plain
 * rectangles, apart from any window.
 */
#include "VantoKit/PanelsUI/VantoFloatingPanelController.h"

#include "VantoKit/Chrome/VantoWindowMover.h"

#include "Platform/X11/WindowSpaces.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The panel window: frameless, above other windows, moved by its background.
class FloatingPanel : public QWidget {
public:
    std::function<void()> onEscapePressed;
    std::function<void()> onResignKey;

    FloatingPanel()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(u"vantoFloatingPanel"_s);
        setAttribute(Qt::WA_TranslucentBackground);
        VantoBoxLayout::column(this, 0);
    }

    void setContent(QWidget *content)
    {
        // Taking an item out of the layout leaves both the item and its widget to the caller, and
        // deleting the item does not delete the widget, so each is deleted here. At the first show
        // the layout is empty and there is nothing to take.
        QLayoutItem *previous = layout()->takeAt(0);
        if (previous)
            delete previous->widget();
        delete previous;
        if (content)
            layout()->addWidget(content);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Escape)
            return QWidget::keyPressEvent(event);
        if (onEscapePressed)
            onEscapePressed();
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // Activation changes come in both directions; only the loss is passed on.
        if (event->type() == QEvent::ActivationChange && !isActiveWindow() && onResignKey)
            onResignKey();
    }

    void mousePressEvent(QMouseEvent *event) override { m_mover.press(event, this); }
    void mouseMoveEvent(QMouseEvent *event) override { m_mover.move(event); }
    void mouseReleaseEvent(QMouseEvent *) override { m_mover.release(); }

private:
    VantoWindowMover m_mover;
};

} // namespace

VantoFloatingPanelController::VantoFloatingPanelController(QSize size, bool dismissOnResignKey,
                                                           std::function<void()> onDismiss, QObject *parent)
    : QObject(parent)
    , m_size(size)
    , m_dismissOnResignKey(dismissOnResignKey)
    , m_onDismiss(std::move(onDismiss))
{
}

// The panel has no parent widget, so the controller deletes it. The QPointer is null if it was
// never made or is already gone, and deleting null does nothing.
VantoFloatingPanelController::~VantoFloatingPanelController() { delete m_panel; }

bool VantoFloatingPanelController::isVisible() const { return m_panel && m_panel->isVisible(); }

void VantoFloatingPanelController::ensurePanel()
{
    if (m_panel)
        return;
    auto *panel = new FloatingPanel;
    // Both callbacks hold a plain pointer to the controller, which is valid as long as the panel
    // lives because the controller's destructor deletes the panel.
    panel->onEscapePressed = [this] { dismiss(); };
    panel->onResignKey = [this] {
        // Hiding the panel takes its activation too: that is no second dismissal.
        if (m_dismissOnResignKey && m_shown)
            dismiss();
    };
    m_panel = panel;
}

void VantoFloatingPanelController::show(bool centeredOnActiveScreen, std::optional<QRect> anchorFrame,
                                        const ContentBuilder &content)
{
    ensurePanel();
    // The cast holds because ensurePanel() is the only place that sets m_panel, and it sets a
    // FloatingPanel.
    auto *panel = static_cast<FloatingPanel *>(m_panel.data());
    panel->setContent(content ? content() : nullptr);
    panel->resize(m_size);

    if (anchorFrame) {
        // Lines up the two bottom edges: an anchor at y 500 with height 30 and a panel 200 high
        // give y 330, so both end at 530. An anchor takes precedence over centring.
        panel->move(anchorFrame->x(), anchorFrame->y() + anchorFrame->height() - m_size.height());
    } else if (centeredOnActiveScreen) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QList<QRect> geometries;
        // Kept in the order of the screen list, so that the index found among the geometries also
        // selects the screen.
        for (const QScreen *screen : screens)
            geometries.append(screen->geometry());
        const int index = vantoPanelScreenIndex(geometries, int(screens.indexOf(QGuiApplication::primaryScreen())),
                                                QCursor::pos());
        if (index >= 0)
            panel->move(vantoCenteredPanelOrigin(screens.at(index)->availableGeometry(), m_size).toPoint());
    }

    // winId() creates the native window if there is none yet, which lets this run before the panel
    // first appears.
    if (!panel->isVisible())
        Platform::WindowSpaces::joinAllSpaces(panel->winId());
    m_shown = true;
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void VantoFloatingPanelController::hide() { dismiss(); }

void VantoFloatingPanelController::toggle(bool centeredOnActiveScreen, std::optional<QRect> anchorFrame,
                                          const ContentBuilder &content)
{
    if (isVisible())
        dismiss();
    else
        show(centeredOnActiveScreen, anchorFrame, content);
}

void VantoFloatingPanelController::dismiss()
{
    // Cleared before hide(), since the activation lost by hiding runs onResignKey, which would
    // otherwise dismiss again and call the owner twice.
    m_shown = false;
    if (m_panel)
        m_panel->hide();
    // Called whether or not the panel was visible, so hide() on a panel that is already hidden
    // reports once more.
    if (m_onDismiss)
        m_onDismiss();
}

int vantoPanelScreenIndex(const QList<QRect> &screenGeometries, int primaryIndex, QPoint pointer)
{
    const auto found = std::find_if(screenGeometries.begin(), screenGeometries.end(),
                                    [pointer](const QRect &geometry) { return geometry.contains(pointer); });
    if (found != screenGeometries.end())
        return int(found - screenGeometries.begin());
    // The primary index is -1 when that screen is not in the list, hence the check of both ends.
    if (primaryIndex >= 0 && primaryIndex < screenGeometries.size())
        return primaryIndex;
    return screenGeometries.isEmpty() ? -1 : 0;
}

QPointF vantoCenteredPanelOrigin(const QRectF &availableGeometry, const QSizeF &size)
{
    const QPointF centre = availableGeometry.center();
    // On an area of 1920 x 1080 at the origin, a 400 x 300 panel goes to (760, 350), since 540 -
    // 150 - 40 is less than the limit of 756. The limit decides only for a panel more than 32 px
    // taller than the area: at 1120 it gives -64 instead of -60. The top edge is not kept inside
    // the area.
    return {centre.x() - size.width() / 2,
            std::min(centre.y() - size.height() / 2 - 40, availableGeometry.bottom() - 24 - size.height())};
}
