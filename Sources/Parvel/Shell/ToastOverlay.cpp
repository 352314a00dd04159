/*
 * Slides and fades a toast in from the bottom edge and out again, following the view model's
 * message. One number, m_presence, runs from 0 (hidden) to 1 (shown): follow() picks the target
 * and starts the animation, and place() turns the current value into a position and an opacity.
 */
#include "Parvel/Shell/ToastOverlay.h"

#include "Parvel/Shell/GlassStandIns.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ToastOverlay::ToastOverlay(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_holder(new QWidget(this))
    , m_banner(new GlassStandIns::ToastBanner)
    , m_opacity(new QGraphicsOpacityEffect(m_holder))
{
    setObjectName(u"toastOverlay"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(m_holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_banner);
    // The holder fades, so the banner may keep a shadow effect of its own.
    m_holder->setGraphicsEffect(m_opacity);
    m_holder->hide();

    m_animation.setDuration(animationMilliseconds);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        place();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // A finished fade-in also ends here, with presence 1, and has to stay visible.
        if (m_presence == 0)
            m_holder->hide();
    });
    connect(&m_viewModel, &CloneStudioViewModel::toastMessageChanged, this, &ToastOverlay::follow);
    connect(&m_viewModel, &CloneStudioViewModel::toastIsErrorChanged, this, &ToastOverlay::follow);
    follow();
}

QWidget *ToastOverlay::banner() const { return m_banner; }

void ToastOverlay::follow()
{
    const std::optional<QString> &message = m_viewModel.toastMessage();
    // Without a message the banner keeps its last text, which stays readable while it fades out.
    if (message)
        m_banner->setMessage(*message, m_viewModel.toastIsError());
    const qreal target = message ? 1 : 0;
    if (m_animation.state() == QAbstractAnimation::Running && m_animation.endValue().toReal() == target)
        return;
    if (m_animation.state() != QAbstractAnimation::Running && m_presence == target) {
        // The text may have changed while the toast stands still, so its size and position are
        // worked out again.
        place();
        return;
    }
    m_animation.stop();
    // Starting from the current presence lets a toast turn back halfway without a jump.
    m_animation.setStartValue(m_presence);
    m_animation.setEndValue(target);
    m_holder->show();
    m_animation.start();
}

void ToastOverlay::place()
{
    const QSize size = m_holder->sizeHint().boundedTo(QSize(width() - 40, height()));
    // With a height of 600 and a shownTop of 520, a presence of 0.5 puts the top at 560.
    const int shownTop = height() - bottomPadding - size.height();
    const int hiddenTop = height();
    m_holder->setGeometry((width() - size.width()) / 2, qRound(hiddenTop + (shownTop - hiddenTop) * m_presence), size.width(),
                          size.height());
    m_opacity->setOpacity(m_presence);
}

void ToastOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}
