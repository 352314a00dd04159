#include "ParvelLauncher/WebApp/WebAppDelegate.h"

#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/UI/DockTileEffectAnimator.h"
#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QWebEngineView>

#include <algorithm>

namespace {

// The editing commands go to the focused field, else to the web view that holds the focus.
template <class FieldCommand>
void sendEditCommand(FieldCommand fieldCommand, QWebEnginePage::WebAction pageCommand)
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *field = qobject_cast<QLineEdit *>(focus)) {
        (field->*fieldCommand)();
        return;
    }
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget)) {
            view->page()->triggerAction(pageCommand);
            return;
        }
    }
}

} // namespace

WebAppDelegate::WebAppDelegate(CloneLaunchConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config))
{
}

WebAppDelegate::~WebAppDelegate() = default;

void WebAppDelegate::start()
{
    m_tile = new DockTile(m_config.displayName, this);
    connect(m_tile, &DockTile::activated, this, &WebAppDelegate::reopen);
    m_dockAnimator = new DockTileEffectAnimator(
        m_config, {.render = {}, .onBattery = {}, .show = [tile = m_tile](const QImage &frame) { tile->setImage(frame); }}, this);
    m_webAppRunner = std::make_unique<IsolatedWebAppRunner>(m_config, m_tile);
    m_webAppRunner->start();
    installMinimalMenu(m_webAppRunner->mainWindow()->menuBar(), m_config.displayName);
    // Without effects the animator draws the still icon once: the picture the window shows
    // and the badge is drawn on.
    if (m_config.dockEffects.isEnabled)
        m_tile->setShowsTrayIcon(true);
    m_dockAnimator->start();
}

void WebAppDelegate::reopen()
{
    QMainWindow *window = m_webAppRunner ? m_webAppRunner->mainWindow() : nullptr;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void WebAppDelegate::prepareForQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_dockAnimator)
        m_dockAnimator->stop();
    if (m_webAppRunner)
        m_webAppRunner->cleanupBeforeQuit();
}

void WebAppDelegate::installMinimalMenu(QMenuBar *menuBar, const QString &appName)
{
    const auto add = [this](QMenu *menu, const QString &title, QKeySequence keys, auto slot) {
        QAction *action = menu->addAction(title);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *application = menuBar->addMenu(appName);
    add(application, QStringLiteral("Hide ") + appName, QKeySequence(Qt::CTRL | Qt::Key_H), [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->showMinimized();
    });
    application->addSeparator();
    add(application, QStringLiteral("Quit ") + appName, QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QCoreApplication::quit(); });

    QMenu *edit = menuBar->addMenu(QStringLiteral("Edit"));
    add(edit, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] { sendEditCommand(&QLineEdit::undo, QWebEnginePage::Undo); });
    add(edit, QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [] { sendEditCommand(&QLineEdit::redo, QWebEnginePage::Redo); });
    edit->addSeparator();
    add(edit, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendEditCommand(&QLineEdit::cut, QWebEnginePage::Cut); });
    add(edit, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendEditCommand(&QLineEdit::copy, QWebEnginePage::Copy); });
    add(edit, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendEditCommand(&QLineEdit::paste, QWebEnginePage::Paste); });
    add(edit, QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { sendEditCommand(&QLineEdit::selectAll, QWebEnginePage::SelectAll); });

    QMenu *view = menuBar->addMenu(QStringLiteral("View"));
    add(view, QStringLiteral("Reload"), QKeySequence(Qt::CTRL | Qt::Key_R), &WebAppDelegate::reloadWebAction);
    add(view, QStringLiteral("Open Location…"), QKeySequence(Qt::CTRL | Qt::Key_L), &WebAppDelegate::focusLocationAction);
    add(view, QStringLiteral("Find in Page…"), QKeySequence(Qt::CTRL | Qt::Key_F), &WebAppDelegate::findInPageAction);
    view->addSeparator();
    add(view, QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), &WebAppDelegate::zoomInAction);
    add(view, QStringLiteral("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), &WebAppDelegate::zoomOutAction);
    add(view, QStringLiteral("Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), &WebAppDelegate::zoomResetAction);
    add(view, QStringLiteral("Toggle Navigation Bar"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), &WebAppDelegate::toggleToolbarAction);

    QMenu *windowMenu = menuBar->addMenu(QStringLiteral("Window"));
    add(windowMenu, QStringLiteral("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget *window = QApplication::activeWindow())
            window->showMinimized();
    });
    add(windowMenu, QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
}

void WebAppDelegate::reloadWebAction()
{
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->webView()->reload();
}

void WebAppDelegate::focusLocationAction()
{
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->focusAddressBar();
}

void WebAppDelegate::findInPageAction()
{
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->showFindBar();
}

void WebAppDelegate::setZoom(double zoom)
{
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->webView()->setZoomFactor(std::max(std::min(zoom, maximumZoom), minimumZoom));
}

void WebAppDelegate::zoomInAction()
{
    if (m_webAppRunner && m_webAppRunner->webView())
        setZoom(m_webAppRunner->webView()->zoomFactor() + zoomStep);
}

void WebAppDelegate::zoomOutAction()
{
    if (m_webAppRunner && m_webAppRunner->webView())
        setZoom(m_webAppRunner->webView()->zoomFactor() - zoomStep);
}

void WebAppDelegate::zoomResetAction() { setZoom(1.0); }

void WebAppDelegate::toggleToolbarAction()
{
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->setToolbarVisible(!m_webAppRunner->isToolbarVisible());
}
