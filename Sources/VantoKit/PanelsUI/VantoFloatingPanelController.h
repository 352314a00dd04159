#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// Shows a view in a small frameless panel that floats above other windows on every desktop:
// centred on the screen under the pointer or at an anchor. The panel is made at the first
// show and reused; every dismissal (hide, toggle, Escape, or losing the activation when
// `dismissOnResignKey`) hides it and then calls `onDismiss`.
class VantoFloatingPanelController : public QObject {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget *()>;

    VantoFloatingPanelController(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss,
                                 QObject *parent = nullptr);
    ~VantoFloatingPanelController() override;

    bool isVisible() const;
    // Builds the content anew, sizes and places the panel and activates it. An anchor (screen
    // coordinates) gets the panel's bottom-left corner; without one a centred panel goes to
    // the screen under the pointer, any other stays where it was.
    void show(bool centeredOnActiveScreen, std::optional<QRect> anchorFrame, const ContentBuilder &content);
    void hide();
    void toggle(bool centeredOnActiveScreen, std::optional<QRect> anchorFrame, const ContentBuilder &content);

private:
    void ensurePanel();
    void dismiss();

    QSize m_size;
    bool m_dismissOnResignKey;
    std::function<void()> m_onDismiss;
    QPointer<QWidget> m_panel;
    bool m_shown = false;
};

// The screen a centred panel goes to: the first whose geometry holds the pointer, else the
// primary one, else the first; -1 when there is no screen.
int vantoPanelScreenIndex(const QList<QRect> &screenGeometries, int primaryIndex, QPoint pointer);

// The top-left corner of a panel centred on an available geometry: 40 px above the centre,
// and at least 24 px above the bottom edge when it is too tall for that.
QPointF vantoCenteredPanelOrigin(const QRectF &availableGeometry, const QSizeF &size);
