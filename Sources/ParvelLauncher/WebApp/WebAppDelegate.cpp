/*
 * Ties a web clone's parts together: the dock tile, its animator, the runner with the web page,
 * and the menu that commands them. Starting creates the tile first, because the runner and the
 * animator both use it, and adds the menu once the runner has a window. Quitting has two steps:
 * the first stops the animation and lets the runner clean up, the second deletes the runner and
 * waits briefly for cookies to reach the disk. Menu commands go through the runner, except the
 * editing ones, which follow the keyboard focus.
 */
#include "ParvelLauncher/WebApp/WebAppDelegate.h"

#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/UI/DockTileEffectAnimator.h"
#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QThread>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>

namespace {

// How long a quit waits for the engine to write the cookies on disk.
constexpr std::chrono::seconds cookieWriteWait{3};

// The editing commands go to the focused field, else to the web view that holds the focus.
template <class FieldCommand>
void sendEditCommand(FieldCommand fieldCommand, QWebEnginePage::WebAction pageCommand)
{
    QWidget *focus = QApplication::focusWidget();
    // A text field wins over the page, so pasting while the address is being typed fills the
    // address and not the site.
    if (auto *field = qobject_cast<QLineEdit *>(focus)) {
        (field->*fieldCommand)();
        return;
    }
    // The engine gives the focus to a widget inside the view, not to the view itself, so the
    // search climbs the parents. With no focus, or a focus outside a web view, the command does
    // nothing.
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
    // The animator gets a function that hands its frames to the tile. As children of this object,
    // both live until it is destroyed.
    m_dockAnimator = new DockTileEffectAnimator(
        m_config, {.render = {}, .onBattery = {}, .show = [tile = m_tile](const QImage &frame) { tile->setImage(frame); }}, this);
    m_webAppRunner = std::make_unique<IsolatedWebAppRunner>(m_config, m_tile);
    m_webAppRunner->start();
    // The main window exists only after the runner's start(), so the menu cannot be installed
    // earlier.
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
    // Only a minimized window is set back to normal; doing it unconditionally would shrink a
    // maximized one whenever the tile is clicked.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void WebAppDelegate::prepareForQuit()
{
    // Quitting can be announced more than once; only the first call does the work. The runner
    // stays alive here, and releaseWebEngine() deletes it.
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_dockAnimator)
        m_dockAnimator->stop();
    if (m_webAppRunner)
        m_webAppRunner->cleanupBeforeQuit();
}

void WebAppDelegate::releaseWebEngine()
{
    if (!m_webAppRunner)
        return;
    // Asked before the reset, since the answer comes from the runner and its profile, which are
    // gone afterwards.
    const std::optional<IsolatedWebAppRunner::UnsavedCookies> unsaved = m_webAppRunner->unsavedCookies();
    // Deleting the runner deletes its profile, and that is what makes the engine write the pending
    // cookies.
    m_webAppRunner.reset();
    if (!unsaved)
        return;
    const QDeadlineTimer deadline(cookieWriteWait);
    // The wait ends as soon as the file's time differs from the one noted: noted 12:00:02, it goes
    // on while the file still says 12:00:02 and stops at 12:00:07. If the time does not change,
    // the deadline ends it after three seconds. A new QFileInfo is made on each turn because one
    // object caches what it has read.
    while (!deadline.hasExpired() && QFileInfo(unsaved->path).lastModified() == unsaved->writtenAt) {
        // Events are still handled so that work the engine posts to this thread can run, and the
        // short sleep keeps the loop from using a full core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

void WebAppDelegate::installMinimalMenu(QMenuBar *menuBar, const QString &appName)
{
    // The slot may be a lambda or a member function of this class. Either way this object is the
    // connection's context, so the action stops calling it once the object is gone.
    const auto add = [this](QMenu *menu, const QString &title, QKeySequence keys, auto slot) {
        // The menu shows the keys after a tab; set apart, "Ctrl++" reads so in a right-to-left menu too.
        QAction *action = menu->addAction(title + u'\t' + vantoLeftToRight(keys.toString(QKeySequence::NativeText)));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *application = menuBar->addMenu(appName);
    add(application, vantoText(QStringLiteral("Minimize ") + appName, appName + QStringLiteral(" Pencerelerini Küçült")), QKeySequence(Qt::CTRL | Qt::Key_H), [] {
        // Pop-ups are top-level widgets too and go down with the main window. The visibility test
        // matters because showMinimized() would bring a hidden widget into the taskbar.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->showMinimized();
    });
    application->addSeparator();
    add(application, vantoText(QStringLiteral("Quit ") + appName, appName + QStringLiteral(" Uygulamasından Çık")), QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QCoreApplication::quit(); });

    QMenu *edit = menuBar->addMenu(vantoText(QStringLiteral("Edit"), QStringLiteral("Düzen")));
    add(edit, vantoText(QStringLiteral("Undo"), QStringLiteral("Geri Al")), QKeySequence(Qt::CTRL | Qt::Key_Z), [] { sendEditCommand(&QLineEdit::undo, QWebEnginePage::Undo); });
    add(edit, vantoText(QStringLiteral("Redo"), QStringLiteral("Yinele")), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [] { sendEditCommand(&QLineEdit::redo, QWebEnginePage::Redo); });
    edit->addSeparator();
    add(edit, vantoText(QStringLiteral("Cut"), QStringLiteral("Kes")), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendEditCommand(&QLineEdit::cut, QWebEnginePage::Cut); });
    add(edit, vantoText(QStringLiteral("Copy"), QStringLiteral("Kopyala")), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendEditCommand(&QLineEdit::copy, QWebEnginePage::Copy); });
    add(edit, vantoText(QStringLiteral("Paste"), QStringLiteral("Yapıştır")), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendEditCommand(&QLineEdit::paste, QWebEnginePage::Paste); });
    add(edit, vantoText(QStringLiteral("Select All"), QStringLiteral("Tümünü Seç")), QKeySequence(Qt::CTRL | Qt::Key_A), [] { sendEditCommand(&QLineEdit::selectAll, QWebEnginePage::SelectAll); });

    QMenu *view = menuBar->addMenu(vantoText(QStringLiteral("View"), QStringLiteral("Görünüm")));
    // The commands of this menu are member functions, because they need the runner; the editing
    // ones above need only the focus.
    add(view, vantoText(QStringLiteral("Reload"), QStringLiteral("Yeniden Yükle")), QKeySequence(Qt::CTRL | Qt::Key_R), &WebAppDelegate::reloadWebAction);
    add(view, vantoText(QStringLiteral("Open Location…"), QStringLiteral("Konum Aç…")), QKeySequence(Qt::CTRL | Qt::Key_L), &WebAppDelegate::focusLocationAction);
    add(view, vantoText(QStringLiteral("Find in Page…"), QStringLiteral("Sayfada Bul…")), QKeySequence(Qt::CTRL | Qt::Key_F), &WebAppDelegate::findInPageAction);
    view->addSeparator();
    add(view, vantoText(QStringLiteral("Zoom In"), QStringLiteral("Yakınlaştır")), QKeySequence(Qt::CTRL | Qt::Key_Plus), &WebAppDelegate::zoomInAction);
    add(view, vantoText(QStringLiteral("Zoom Out"), QStringLiteral("Uzaklaştır")), QKeySequence(Qt::CTRL | Qt::Key_Minus), &WebAppDelegate::zoomOutAction);
    add(view, vantoText(QStringLiteral("Actual Size"), QStringLiteral("Gerçek Boyut")), QKeySequence(Qt::CTRL | Qt::Key_0), &WebAppDelegate::zoomResetAction);
    add(view, vantoText(QStringLiteral("Toggle Navigation Bar"), QStringLiteral("Gezinme Çubuğunu Aç/Kapat")), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), &WebAppDelegate::toggleToolbarAction);

    QMenu *windowMenu = menuBar->addMenu(vantoText(QStringLiteral("Window"), QStringLiteral("Pencere")));
    add(windowMenu, vantoText(QStringLiteral("Minimize"), QStringLiteral("Simge Durumuna Küçült")), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        // activeWindow() is null while no window of this application has the focus. It may be a
        // pop-up, in which case the main window stays as it is.
        if (QWidget *window = QApplication::activeWindow())
            window->showMinimized();
    });
    add(windowMenu, vantoText(QStringLiteral("Close Window"), QStringLiteral("Pencereyi Kapat")), QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        // For a pop-up, closing also deletes the window and drops it from the runner's list.
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
}

void WebAppDelegate::reloadWebAction()
{
    // The runner is null before start() and after releaseWebEngine(), hence the test here and in
    // the commands below.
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
    // The limits are applied here, so callers may overshoot: at maximumZoom, zooming in asks for
    // maximumZoom + zoomStep and gets maximumZoom again.
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->webView()->setZoomFactor(std::max(std::min(zoom, maximumZoom), minimumZoom));
}

void WebAppDelegate::zoomInAction()
{
    // The step is added to the view's present factor and no second copy is kept, so a zoom changed
    // elsewhere is the starting point.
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
    // The runner holds the state and signals the change; the window is not touched from here.
    if (m_webAppRunner && m_webAppRunner->webView())
        m_webAppRunner->setToolbarVisible(!m_webAppRunner->isToolbarVisible());
}
