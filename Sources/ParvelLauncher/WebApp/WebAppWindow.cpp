/*
 * Builds a clone's window around the web view it is handed and keeps it in step with the runner.
 * Clicks and Return go to the runner; its signals come back to switch the bars, the spinner, the
 * history buttons and the address. The frame has its own path: it is restored during construction,
 * fitted once more after the first show, and saved after moves, resizes and on closing. The runner
 * is held by reference and asked from many handlers, so it has to outlive the window.
 */
#include "ParvelLauncher/WebApp/WebAppWindow.h"

#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"
#include "Platform/Desktop/WindowFrames.h"
#include "VantoKit/Chrome/VantoSpinner.h"
#include "VantoKit/Foundation/Design/VantoHexColor.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

QToolButton *makeButton(const QString &symbol, const QString &description, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(VantoSymbolImage::icon(symbol, button->palette().color(QPalette::ButtonText)));
    button->setAutoRaise(true);
    button->setAccessibleName(description);
    button->setToolTip(description);
    return button;
}

QLineEdit *makeField(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    QFont font = field->font();
    font.setPixelSize(12);
    field->setFont(font);
    return field;
}

} // namespace

WebAppWindow::WebAppWindow(IsolatedWebAppRunner &runner, QWebEngineView *view)
    : m_runner(runner), m_view(view)
{
    setWindowTitle(runner.config().displayName);
    setMinimumSize(IsolatedWebAppRunner::mainWindowMinimumSize);
    // Closing only hides the window, so the same object can be shown again later.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *content = new QWidget(this);
    QVBoxLayout *stack = VantoBoxLayout::column(content, 0);
    m_toolbar = makeNavigationBar();
    m_findBar = makeFindBar();
    // Hidden explicitly, so that showing the window does not bring it up; findBarRequested does.
    m_findBar->hide();
    stack->addWidget(m_toolbar);
    stack->addWidget(m_findBar);
    // The layout makes the view a child of the contents, so it goes with the window unless it is
    // deleted earlier. Stretch 1 gives it the height the bars leave.
    stack->addWidget(view, 1);
    setCentralWidget(content);

    connect(&runner, &IsolatedWebAppRunner::toolbarVisibleChanged, m_toolbar, &QWidget::setVisible);
    connect(&runner, &IsolatedWebAppRunner::loadingChanged, m_statusIndicator, &QWidget::setVisible);
    connect(&runner, &IsolatedWebAppRunner::navigationSynced, this, &WebAppWindow::syncNavigation);
    connect(&runner, &IsolatedWebAppRunner::addressFocusRequested, this, &WebAppWindow::focusAddress);
    connect(&runner, &IsolatedWebAppRunner::findBarRequested, this, &WebAppWindow::showFindBar);

    restoreFrame();
    m_frameSaveTimer = new QTimer(this);
    // Every move or resize starts the 300 ms again, so a drag is written once, after it pauses,
    // and not at each step.
    m_frameSaveTimer->setSingleShot(true);
    m_frameSaveTimer->setInterval(300);
    connect(m_frameSaveTimer, &QTimer::timeout, this, &WebAppWindow::saveFrame);
}

QWidget *WebAppWindow::makeNavigationBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"toolbarContainer"_s);
    bar->setFixedHeight(38);
    QHBoxLayout *row = VantoBoxLayout::row(bar, 6, {10, 5, 10, 5});

    // Back points to where reading starts: to the right in a right-to-left window.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_backButton = makeButton(rightToLeft ? u"chevron.right"_s : u"chevron.left"_s, vantoText(u"Back"_s, u"Geri"_s), bar);
    m_backButton->setObjectName(u"backButton"_s);
    // Stays disabled until syncNavigation finds a page to go back to.
    m_backButton->setEnabled(false);
    connect(m_backButton, &QToolButton::clicked, &m_runner, &IsolatedWebAppRunner::goBack);
    m_forwardButton = makeButton(rightToLeft ? u"chevron.left"_s : u"chevron.right"_s, vantoText(u"Forward"_s, u"İleri"_s), bar);
    m_forwardButton->setObjectName(u"forwardButton"_s);
    m_forwardButton->setEnabled(false);
    connect(m_forwardButton, &QToolButton::clicked, &m_runner, &IsolatedWebAppRunner::goForward);
    QToolButton *reload = makeButton(u"arrow.clockwise"_s, vantoText(u"Reload"_s, u"Yeniden Yükle"_s), bar);
    reload->setObjectName(u"reloadButton"_s);
    connect(reload, &QToolButton::clicked, &m_runner, &IsolatedWebAppRunner::reloadAction);
    QToolButton *home = makeButton(u"house"_s, vantoText(u"Home"_s, u"Ana Sayfa"_s), bar);
    connect(home, &QToolButton::clicked, &m_runner, &IsolatedWebAppRunner::goHomeAction);

    auto *dot = new QWidget(bar);
    dot->setObjectName(u"colorDot"_s);
    dot->setFixedSize(10, 10);
    // A radius of half the 10-pixel side turns the square into a circle. name() gives the colour
    // as #rrggbb, a form style sheets read.
    dot->setStyleSheet(u"background-color: %1; border-radius: 5px;"_s
                           .arg(VantoHexColor::parseHexColor(m_runner.config().badgeColorHex).name()));

    m_urlField = makeField(u"urlField"_s, u"https://…"_s, bar);
    m_urlField->setClearButtonEnabled(false);
    // Shows the configured address before anything has loaded. The dereference relies on a start
    // address implying that webURL is set.
    if (m_runner.startAddress())
        m_urlField->setText(*m_runner.config().webURL);
    // The text goes to the runner as typed, neither trimmed nor checked here.
    connect(m_urlField, &QLineEdit::returnPressed, this, [this] { m_runner.navigateTo(m_urlField->text()); });

    m_statusIndicator = new VantoSpinner(VantoSpinner::small, bar);
    m_statusIndicator->setObjectName(u"statusIndicator"_s);
    // Drawn as the buttons' symbols beside it are: the kit's own shade is for its glass.
    m_statusIndicator->setColor(bar->palette().color(QPalette::ButtonText));
    m_statusIndicator->hide();

    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addWidget(reload);
    row->addWidget(home);
    row->addWidget(dot);
    row->addWidget(m_urlField, 1);
    row->addWidget(m_statusIndicator);
    if (const std::optional<QString> proxy = m_runner.config().proxy.proxyURLString()) {
        auto *label = new QLabel(vantoText(u"PROXY"_s, u"PROXY"_s), bar);
        label->setObjectName(u"proxyLabel"_s);
        label->setFont(vantoMonospaced(vantoSystemFont(10, QFont::Bold)));
        label->setStyleSheet(u"color: #32ADE6;"_s);
        label->setToolTip(*proxy);
        row->addWidget(label);
    }
    QToolButton *browser = makeButton(u"safari"_s, vantoText(u"Open in Default Browser"_s, u"Varsayılan Tarayıcıda Aç"_s), bar);
    // Replaces the tooltip makeButton took from the description; the accessible name keeps the
    // shorter wording.
    browser->setToolTip(vantoText(u"Open the current address in the default browser"_s, u"Geçerli adresi varsayılan tarayıcıda aç"_s));
    connect(browser, &QToolButton::clicked, &m_runner, &IsolatedWebAppRunner::openInBrowser);
    row->addWidget(browser);
    return bar;
}

QWidget *WebAppWindow::makeFindBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"findBarContainer"_s);
    bar->setFixedHeight(34);
    QHBoxLayout *row = VantoBoxLayout::row(bar, 6, {10, 4, 10, 4});
    // An empty widget that takes all spare width, pushing the find controls to the end of the row.
    row->addWidget(new QWidget(bar), 1);
    m_findField = makeField(u"findField"_s, vantoText(u"Find in page…"_s, u"Sayfada bul…"_s), bar);
    m_findField->setFixedWidth(240);
    // Captures only this and is copied into each connection, so it stays valid after this function
    // returns. The field is read when a search runs, so the text is the current one.
    const auto find = [this](bool backwards) { m_runner.find(m_findField->text(), backwards); };
    connect(m_findField, &QLineEdit::returnPressed, this, [find] { find(false); });
    QToolButton *previous = makeButton(u"chevron.up"_s, vantoText(u"Previous"_s, u"Önceki"_s), bar);
    connect(previous, &QToolButton::clicked, this, [find] { find(true); });
    QToolButton *next = makeButton(u"chevron.down"_s, vantoText(u"Next"_s, u"Sonraki"_s), bar);
    connect(next, &QToolButton::clicked, this, [find] { find(false); });
    QToolButton *close = makeButton(u"xmark"_s, vantoText(u"Close Find"_s, u"Bulmayı Kapat"_s), bar);
    connect(close, &QToolButton::clicked, &m_runner, &IsolatedWebAppRunner::hideFindBar);
    row->addWidget(m_findField);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(close);
    return bar;
}

void WebAppWindow::syncNavigation()
{
    m_backButton->setEnabled(m_runner.canGoBack());
    m_forwardButton->setEnabled(m_runner.canGoForward());
    // An empty address leaves the field alone, so the start address set at construction is not
    // wiped before a page has one.
    if (const QString address = m_runner.currentAddress(); !address.isEmpty())
        m_urlField->setText(address);
}

void WebAppWindow::focusAddress()
{
    m_urlField->setFocus(Qt::ShortcutFocusReason);
    m_urlField->selectAll();
}

void WebAppWindow::showFindBar(bool shown)
{
    m_findBar->setVisible(shown);
    if (shown) {
        // Asking again while the bar is open also lands here: the earlier search is selected, so
        // typing replaces it.
        m_findField->setFocus(Qt::ShortcutFocusReason);
        m_findField->selectAll();
    } else {
        // Hands the keyboard back to the page once the find field is gone.
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

void WebAppWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The constructor's setGeometry comes before the window is visible and before the timer
    // exists; this check keeps such moves from starting a save or touching a null timer.
    if (isVisible())
        m_frameSaveTimer->start();
}

void WebAppWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        m_frameSaveTimer->start();
}

void WebAppWindow::closeEvent(QCloseEvent *event)
{
    // Saved at once, since the application may end before a pending delayed save is due.
    saveFrame();
    QMainWindow::closeEvent(event);
}

void WebAppWindow::restoreFrame()
{
    // A frame saved on a larger screen, or the default one on a small screen, is fitted into
    // the free area so the title bar can always be reached.
    const QString name = IsolatedWebAppRunner::frameAutosaveName(m_runner.config().cloneID);
    const QSize minimum = IsolatedWebAppRunner::mainWindowMinimumSize;
    const QRect frame = Platform::WindowFrames::placement(name, IsolatedWebAppRunner::mainWindowSize, minimum);
    // The minimum is lowered in each dimension to what the free area offers: 600x500 on an area of
    // 1024x480 becomes 600x480. It comes before setGeometry, which cannot make the window smaller
    // than its minimum.
    setMinimumSize(minimum.boundedTo(Platform::WindowFrames::availableAreaFor(frame).size()));
    setGeometry(frame);
}

void WebAppWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts the watch; hiding and showing the window again leaves its frame
    // as it is.
    if (m_frameFitted)
        return;
    m_frameFitted = true;
    // The desktop adds its title bar and borders around the contents some time after the window
    // is shown: once they are there, the whole frame, title bar included, is fitted into the
    // free area. A desktop that adds none leaves nothing to do.
    auto *watch = new QTimer(this);
    watch->setInterval(100);
    // A frame differing from the contents means the decorations have arrived. Otherwise left
    // counts down from 30 and reaches 0 on the thirtieth tick, about 3 seconds in, and the fit
    // runs with what is there. The timer is removed with deleteLater because this lambda belongs
    // to its connection and is still running.
    connect(watch, &QTimer::timeout, this, [this, watch, left = 30]() mutable {
        if (frameGeometry() != geometry() || --left == 0) {
            watch->deleteLater();
            fitFrameIntoScreen();
        }
    });
    watch->start();
}

void WebAppWindow::fitFrameIntoScreen()
{
    // The desktop decides the frame in these states, so it is not moved.
    if (isMaximized() || isFullScreen())
        return;
    const QRect frame = frameGeometry();
    const QRect contents = geometry();
    const QRect area = Platform::WindowFrames::availableAreaFor(frame);
    if (area.contains(frame))
        return;
    // The width of the decoration on each side. Contents of 800x600 at (100,100) in a frame of
    // 802x631 at (99,70) give 1 left, 30 top, 1 right and 1 bottom.
    const QMargins decoration(contents.left() - frame.left(), contents.top() - frame.top(),
                              frame.right() - contents.right(), frame.bottom() - contents.bottom());
    // The fit is about the whole frame, so the contents' minimum grows by the decoration too: with
    // those margins 400x300 becomes 402x331.
    const QRect fitted = Platform::WindowFrames::fitted(frame, area, minimumSize().grownBy(decoration));
    // setGeometry takes the contents without decoration; passing the whole frame would make the
    // window larger by its title bar and borders.
    setGeometry(fitted.marginsRemoved(decoration));
}

void WebAppWindow::saveFrame()
{
    // Leaves the last ordinary frame stored, so a maximized or full-screen size does not replace
    // it.
    if (isMinimized() || isMaximized() || isFullScreen())
        return;
    // Stores the contents' rectangle, the same kind restoreFrame gives to setGeometry; storing
    // frameGeometry() would shift and enlarge the window at each restart.
    Platform::WindowFrames::save(IsolatedWebAppRunner::frameAutosaveName(m_runner.config().cloneID), geometry());
}
