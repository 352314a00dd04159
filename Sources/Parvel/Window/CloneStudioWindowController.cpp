/*
 * Builds the studio's main window on demand and carries its frame from one window to the next.
 * show() obtains the window from ensureWindow(), which creates it, installs the event filter and
 * places it from the stored frame. From then on the filter turns moves, resizes and state changes
 * into a delayed saveFrame(), and reports to the view model when the window is closed, minimised
 * or restored.
 */
#include "Parvel/Window/CloneStudioWindowController.h"

#include "Parvel/Window/MainCloneStudioView.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Platform/Desktop/WindowFrames.h"
#include "Platform/X11/NativeWindow.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"
#include "VantoKit/Chrome/VantoWindows.h"

#include <QEvent>
#include <QMainWindow>
#include <QWindow>

using namespace Qt::StringLiterals;

CloneStudioWindowController::CloneStudioWindowController(CloneStudioViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
{
    // Moves and resizes come in bursts: the frame is written once they settle.
    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(400);
    // Each start() begins the wait again: moves at 0, 100 and 300 ms lead to one save at about 700
    // ms.
    connect(&m_frameSave, &QTimer::timeout, this, &CloneStudioWindowController::saveFrame);
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &CloneStudioWindowController::applyLanguage);
}

CloneStudioWindowController::~CloneStudioWindowController()
{
    // A pending save would be lost with the timer, and it needs the window's geometry, so it runs
    // before the window is deleted.
    if (m_frameSave.isActive())
        saveFrame();
    delete m_window;
}

void CloneStudioWindowController::show()
{
    QMainWindow *window = ensureWindow();
    // Another program may have destroyed the native window (without a window manager, closing
    // a window often does): the window is given a new one rather than shown in no place.
    if (window->isVisible() && !Platform::NativeWindow::exists(window->winId())) {
        // Qt still counts the window as visible here; hiding it clears that state, so the next
        // show is a real one.
        window->windowHandle()->destroy();
        window->hide();
    }
    VantoWindows::bringForward(window);
    // With the flag reset, a restore event that arrives after this finds no change to report.
    m_wasMinimized = false;
    m_viewModel.setStudioWindowVisible(true);
}

void CloneStudioWindowController::applyLanguage()
{
    if (m_window)
        m_window->setWindowTitle(StudioText::windowTitle(m_viewModel.language()));
}

QMainWindow *CloneStudioWindowController::ensureWindow()
{
    if (m_window)
        return m_window;
    auto *window = new QMainWindow;
    window->setObjectName(u"cloneStudioWindow"_s);
    window->setWindowTitle(StudioText::windowTitle(m_viewModel.language()));
    window->setMinimumSize(minimumSize);
    auto *root = new MainCloneStudioView(m_viewModel, VantoProductPalette::deepCobalt);
    window->setCentralWidget(root);
    vantoConfigureUnifiedTitlebar(window, VantoUnifiedTitlebarMode::unifiedHeader);
    vantoUnifiedTitlebarWindow(window, VantoUnifiedTitlebarMode::unifiedHeader, 16, 14);
    window->installEventFilter(this);
    // Must be set before placeWindow(), which works through m_window, and before the filter can
    // recognise the window's events.
    m_window = window;
    placeWindow();
    return window;
}

void CloneStudioWindowController::placeWindow()
{
    const QRect frame = Platform::WindowFrames::placement(frameAutosaveName, contentSize, minimumSize);
    // A screen smaller than the minimum gets a window as large as the screen's free area.
    m_window->setMinimumSize(minimumSize.boundedTo(Platform::WindowFrames::availableAreaFor(frame).size()));
    // Set after the minimum is lowered, because Qt enlarges a geometry that is below the minimum.
    // A free area of 1024 × 700 turns the minimum of 1040 × 680 into 1024 × 680.
    m_window->setGeometry(frame);
    if (Platform::WindowFrames::savedMaximized(frameAutosaveName))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void CloneStudioWindowController::saveFrame()
{
    m_frameSave.stop();
    if (!m_window || m_window->isMinimized())
        return;
    Platform::WindowFrames::saveMaximized(frameAutosaveName, m_window->isMaximized());
    // A maximised or full-screen geometry must not replace the stored normal frame, which the
    // window returns to when it is unmaximised.
    if (m_window->isMaximized() || m_window->isFullScreen())
        return;
    Platform::WindowFrames::save(frameAutosaveName, m_window->geometry());
}

void CloneStudioWindowController::windowHidden()
{
    m_viewModel.setStudioWindowVisible(false);
}

bool CloneStudioWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // Placing the window while it is still hidden must not schedule a save of the frame just
        // restored.
        if (m_window->isVisible())
            m_frameSave.start();
        break;
    case QEvent::Close:
        // Saved at once rather than through the timer, while the window still has its state from
        // before closing; saveFrame() also cancels any pending save.
        saveFrame();
        windowHidden();
        break;
    case QEvent::WindowStateChange:
        if (m_window->isVisible())
            m_frameSave.start();
        // Maximising raises this event too, so only a flip of the minimised state is reported, and
        // only once.
        if (m_window->isMinimized() != m_wasMinimized) {
            m_wasMinimized = m_window->isMinimized();
            if (m_wasMinimized)
                windowHidden();
            else
                m_viewModel.setStudioWindowVisible(true);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
