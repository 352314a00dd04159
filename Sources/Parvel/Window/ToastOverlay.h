#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class CloneStudioViewModel;
class QGraphicsOpacityEffect;
class QVBoxLayout;

// The view model's toast over the whole window: 20 px above the bottom edge, centred over the
// `area` it is given (the content column, so it leaves the sidebar and the inspector's buttons
// free), at most that wide less 20 px each side; it moves in from the bottom with a fade and
// out the same way (0.16 s, ease in and out). It takes no mouse events, so the controls under
// it keep their clicks.
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMilliseconds = 160;
    static constexpr int bottomPadding = 20;

    explicit ToastOverlay(CloneStudioViewModel &viewModel, QWidget *area = nullptr, QWidget *parent = nullptr);

    // The banner of the message on show, or of the last one while it leaves; none once it left.
    QWidget *banner() const { return m_banner; }
    // 0 away, 1 fully shown.
    qreal presence() const { return m_presence; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void place();

    CloneStudioViewModel &m_viewModel;
    QPointer<QWidget> m_area;
    // The holder's own parent, of its size: an effect switched on or off repaints its widget's
    // whole parent, which would otherwise be the overlay, the whole window.
    QWidget *m_frame;
    QWidget *m_holder;
    QVBoxLayout *m_holderLayout;
    QWidget *m_banner = nullptr;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation m_animation;
    qreal m_presence = 0;
};
