/*
 * Keeps one window under an event filter and turns its events into two jobs: measuring the
 * titlebar, and moving an unwanted initial focus to the sink. attach() chooses the window, the
 * filter only queues work through later(), and the queued work reads the members as they are when
 * it runs. A second filter on the parent widget calls attach() again when that widget is
 * reparented.
 */
#include "VantoKit/Chrome/VantoTitlebarObserver.h"

#include "VantoKit/Chrome/VantoInitialFocusSink.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget);
}

} // namespace

VantoTitlebarObserver::VantoTitlebarObserver(QObject *parent)
    : QObject(parent)
{
    if (auto *host = qobject_cast<QWidget *>(parent))
        host->installEventFilter(this);
}

void VantoTitlebarObserver::attach(QWidget *window)
{
    if (window == m_window) {
        reportCurrentMetrics();
        return;
    }
    // Must come before m_window is replaced, since it takes the filter off the window stored
    // there.
    clearObservers();
    m_window = window;
    m_hasClearedInitialFocus = false;
    if (!window)
        return;
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
        vantoConfigureUnifiedTitlebar(mainWindow, m_mode);
    // Installing a filter twice on one object keeps a single entry, so a parent that is itself the
    // window still delivers each event once.
    window->installEventFilter(this);
    reportCurrentMetrics();
    // The second measurement picks up geometry that settles after this call. The focus check is
    // for a window already active, which sends no WindowActivate now.
    later([this] {
        reportCurrentMetrics();
        clearSpuriousInitialFocusIfNeeded();
    });
}

void VantoTitlebarObserver::reportCurrentMetrics()
{
    if (!m_window)
        return;
    const VantoUnifiedTitlebarMetrics metrics = vantoMeasureTitlebarMetrics(m_window, m_fullscreenLeading, m_trafficLightGap);
    // The optional starts empty, so the first measurement counts as a change. It is kept across
    // windows: a new window with equal metrics is not reported.
    if (!vantoAssign(m_lastReported, metrics))
        return;
    if (m_onMetricsChange)
        m_onMetricsChange(metrics);
}

void VantoTitlebarObserver::clearObservers()
{
    // The widget carrying the observer stays watched for its moves, even when it is the window.
    if (m_window && m_window != parent())
        m_window->removeEventFilter(this);
}

void VantoTitlebarObserver::clearSpuriousInitialFocusIfNeeded()
{
    if (m_hasClearedInitialFocus || !m_window || !m_window->isActiveWindow())
        return;   // a later activation tries again
    m_hasClearedInitialFocus = true;
    VantoInitialFocusSink *sink = vantoInstallInitialFocusSinkIfNeeded(m_window);
    QWidget *focus = m_window->focusWidget();
    // Text fields keep their focus. A null focus passes this test, so the sink takes it.
    if (focus == sink || isTextInput(focus))
        return;
    sink->setFocus(Qt::ActiveWindowFocusReason);
}

bool VantoTitlebarObserver::eventFilter(QObject *watched, QEvent *event)
{
    // Only a QWidget parent gets the filter, which makes the cast below valid. window() is read
    // when the work runs, after the move is complete.
    if (watched == parent() && event->type() == QEvent::ParentChange) {
        // The widget carrying the observer moved: observe the window it is in now.
        later([this] { attach(static_cast<QWidget *>(parent())->window()); });
    } else if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::Show:
            later([this] { reportCurrentMetrics(); });
            break;
        case QEvent::WindowActivate:
            later([this] { clearSpuriousInitialFocusIfNeeded(); });
            break;
        case QEvent::Close:
        case QEvent::Hide:
            // Hiding or closing arms the focus check again, so the next showing counts as a first
            // one.
            later([this] { m_hasClearedInitialFocus = false; });
            break;
        default:
            break;
        }
    }
    return false;
}

void VantoTitlebarObserver::later(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}
