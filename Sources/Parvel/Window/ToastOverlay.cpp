#include "Parvel/Window/ToastOverlay.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "Parvel/Window/ToastFade.h"
#include "VantoKit/Chrome/VantoToastBanner.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

ToastOverlay::ToastOverlay(CloneStudioViewModel &viewModel, QWidget *area, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_area(area)
    , m_frame(new QWidget(this))
    , m_holder(new QWidget(m_frame))
    , m_holderLayout(StudioWidgets::column(m_holder, 0))
    , m_opacity(new ToastFade(m_holder))
{
    setObjectName(u"toastOverlay"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_area)
        m_area->installEventFilter(this);
    // The holder fades, so the banner may keep a shadow effect of its own.
    m_holder->setGraphicsEffect(m_opacity);
    m_frame->hide();

    m_animation.setDuration(animationMilliseconds);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        place();
    });
    // A toast that has left takes its banner with it: nothing of it stays until the next one.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_presence != 0)
            return;
        m_frame->hide();
        delete std::exchange(m_banner, nullptr);
    });
    connect(&m_viewModel, &CloneStudioViewModel::toastMessageChanged, this, &ToastOverlay::follow);
    connect(&m_viewModel, &CloneStudioViewModel::toastIsErrorChanged, this, &ToastOverlay::follow);
    follow();
}

void ToastOverlay::follow()
{
    const std::optional<QString> &message = m_viewModel.toastMessage();
    if (message) {
        // The kit's banner shows one message: a new message gets a new banner.
        delete m_banner;
        m_banner = new VantoToastBanner(*message, m_viewModel.toastIsError());
        m_banner->setObjectName(u"toastBanner"_s);
        m_holderLayout->addWidget(m_banner);
        // Shown now, not on the next turn, so that place() below measures it.
        m_banner->show();
        m_opacity = new ToastFade(m_holder);
        m_opacity->setOpacity(m_presence);
        m_holder->setGraphicsEffect(m_opacity);
    }
    const qreal target = message ? 1 : 0;
    if (m_animation.state() == QAbstractAnimation::Running && m_animation.endValue().toReal() == target)
        return;
    if (m_animation.state() != QAbstractAnimation::Running && m_presence == target) {
        place();
        return;
    }
    m_animation.stop();
    m_animation.setStartValue(m_presence);
    m_animation.setEndValue(target);
    m_frame->show();
    m_animation.start();
}

void ToastOverlay::place()
{
    // A message too long for one line wraps: the toast takes the height of its lines at the width it gets.
    int left = 0, spanWidth = width();
    if (m_area && m_area->isVisible() && m_area->window() == window()) {
        left = m_area->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
        spanWidth = m_area->width();
    }
    const int shownWidth = qMax(0, qMin(m_holder->sizeHint().width(), spanWidth - 40));
    const int neededHeight = m_holder->hasHeightForWidth() ? m_holder->heightForWidth(shownWidth) : m_holder->sizeHint().height();
    const QSize size(shownWidth, qMin(neededHeight, height()));
    const int shownTop = height() - bottomPadding - size.height();
    const int hiddenTop = height();
    m_frame->setGeometry(left + (spanWidth - size.width()) / 2, qRound(hiddenTop + (shownTop - hiddenTop) * m_presence),
                         size.width(), size.height());
    m_holder->setGeometry(QRect(QPoint(), size));
    m_opacity->setOpacity(m_presence);
}

void ToastOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The inspector opening or closing moves and narrows the content column.
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}
