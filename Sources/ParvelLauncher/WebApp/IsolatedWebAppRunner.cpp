#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/WebApp/WebAppPage.h"
#include "Platform/Files/Folders.h"
#include "Platform/System/UserDefaults.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>

namespace {

QToolButton *makeButton(const char *symbol, const QString &description, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(VantoSymbolImage::icon(QLatin1String(symbol), button->palette().color(QPalette::ButtonText)));
    button->setAutoRaise(true);
    button->setAccessibleName(description);
    button->setToolTip(description);
    return button;
}

// The page's own title; the engine shows the address of a page without one, which is no title.
QString pageTitle(const QWebEngineView *view)
{
    if (!view)
        return {};
    const QString title = view->title();
    const QUrl url = view->url();
    if (title == url.toString() || title == url.toString(QUrl::RemoveScheme).mid(2) ||
        title == url.toDisplayString(QUrl::RemoveScheme).mid(2))
        return {};
    return title;
}

void logLine(const QString &text)
{
    std::fprintf(stderr, "parvel-launcher: %s\n", text.toLocal8Bit().constData());
}

} // namespace

IsolatedWebAppRunner::IsolatedWebAppRunner(CloneLaunchConfig config, DockTile *tile, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_tile(tile)
{
}

IsolatedWebAppRunner::~IsolatedWebAppRunner()
{
    // Pages must go before the profile they use.
    for (const QPointer<QWidget> &popup : std::as_const(m_popupWindows))
        delete popup.data();
    delete m_mainWindow;
    delete m_dataStore;
}

QList<QWidget *> IsolatedWebAppRunner::popupWindows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &popup : m_popupWindows)
        if (popup)
            windows.append(popup.data());
    return windows;
}

void IsolatedWebAppRunner::start()
{
    Q_ASSERT(!m_mainWindow);
    m_dataStore = makeDataStore();
    m_webView = new QWebEngineView;
    auto *page = new WebAppPage(this, m_dataStore, m_webView);
    m_webView->setPage(page);
    attachNavigationSignals(page);
    m_titleObservation = connect(page, &QWebEnginePage::titleChanged, this, &IsolatedWebAppRunner::syncTitleAndDockBadge);
    connect(m_dataStore, &QWebEngineProfile::downloadRequested, this, &IsolatedWebAppRunner::decideDownloadDestination);

    m_mainWindow = buildMainWindow(m_webView);
    restoreMainWindowFrame();
    m_frameSaveTimer = new QTimer(this);
    m_frameSaveTimer->setSingleShot(true);
    m_frameSaveTimer->setInterval(300);
    connect(m_frameSaveTimer, &QTimer::timeout, this, &IsolatedWebAppRunner::saveMainWindowFrame);
    m_mainWindow->installEventFilter(this);
    m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();

    if (m_config.webURL) {
        const QUrl url(*m_config.webURL, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            loadAddress(url);
            m_urlField->setText(*m_config.webURL);
        }
    }
    writeRuntimeRecord();
}

QWebEngineProfile *IsolatedWebAppRunner::makeDataStore()
{
    if (m_config.eraseDataOnExit)
        return new QWebEngineProfile; // off the record: memory only
    const QString storageName = QStringLiteral("parvel-") + m_config.cloneID.toString(QUuid::WithoutBraces).toLower();
    auto *profile = new QWebEngineProfile(storageName);
    if (!m_config.profileDirectoryPath.isEmpty()) {
        const QString userData = QDir(m_config.profileDirectoryPath).filePath(QStringLiteral("user-data"));
        profile->setPersistentStoragePath(userData);
        profile->setCachePath(userData + QStringLiteral("/Cache"));
    }
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    const std::optional<QString> &agent = m_config.webUserAgent;
    if (agent && !agent->trimmed().isEmpty())
        profile->setHttpUserAgent(*agent);
    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    return profile;
}

QMainWindow *IsolatedWebAppRunner::buildMainWindow(QWebEngineView *view)
{
    auto *window = new QMainWindow;
    window->setWindowTitle(m_config.displayName);
    window->setMinimumSize(mainWindowMinimumSize);
    window->setAttribute(Qt::WA_DeleteOnClose, false);

    auto *content = new QWidget(window);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_toolbarContainer = makeNavigationBar();
    m_findBarContainer = makeFindBar();
    m_findBarContainer->hide();
    stack->addWidget(m_toolbarContainer);
    stack->addWidget(m_findBarContainer);
    stack->addWidget(view, 1);
    window->setCentralWidget(content);

    return window;
}

QWidget *IsolatedWebAppRunner::makeNavigationBar()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(38);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);

    m_backButton = makeButton("chevron.left", QStringLiteral("Back"), bar);
    m_backButton->setEnabled(false);
    connect(m_backButton, &QToolButton::clicked, this, &IsolatedWebAppRunner::goBack);
    m_forwardButton = makeButton("chevron.right", QStringLiteral("Forward"), bar);
    m_forwardButton->setEnabled(false);
    connect(m_forwardButton, &QToolButton::clicked, this, &IsolatedWebAppRunner::goForward);
    QToolButton *reload = makeButton("arrow.clockwise", QStringLiteral("Reload"), bar);
    connect(reload, &QToolButton::clicked, this, &IsolatedWebAppRunner::reloadAction);
    QToolButton *home = makeButton("house", QStringLiteral("Home"), bar);
    connect(home, &QToolButton::clicked, this, &IsolatedWebAppRunner::goHomeAction);

    auto *dot = new QWidget(bar);
    dot->setObjectName(QStringLiteral("colorDot"));
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px;")
                           .arg(CloneIconComposer::parseHexColor(m_config.badgeColorHex).name()));

    m_urlField = new QLineEdit(bar);
    m_urlField->setPlaceholderText(QStringLiteral("https://…"));
    QFont fieldFont = m_urlField->font();
    fieldFont.setPixelSize(12);
    m_urlField->setFont(fieldFont);
    m_urlField->setClearButtonEnabled(false);
    connect(m_urlField, &QLineEdit::returnPressed, this, &IsolatedWebAppRunner::navigateFromField);

    m_statusIndicator = new QProgressBar(bar);
    m_statusIndicator->setRange(0, 0);
    m_statusIndicator->setTextVisible(false);
    m_statusIndicator->setFixedSize(36, 8);
    m_statusIndicator->hide();

    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addWidget(reload);
    row->addWidget(home);
    row->addWidget(dot);
    row->addWidget(m_urlField, 1);
    row->addWidget(m_statusIndicator);
    if (const std::optional<QString> proxy = m_config.proxy.proxyURLString()) {
        auto *label = new QLabel(QStringLiteral("PROXY"), bar);
        label->setObjectName(QStringLiteral("proxyLabel"));
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(10);
        font.setBold(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: #32ADE6;"));
        label->setToolTip(*proxy);
        row->addWidget(label);
    }
    QToolButton *browser = makeButton("safari", QStringLiteral("Open in Default Browser"), bar);
    browser->setToolTip(QStringLiteral("Open current URL in default browser"));
    connect(browser, &QToolButton::clicked, this, &IsolatedWebAppRunner::openInBrowser);
    row->addWidget(browser);
    return bar;
}

QWidget *IsolatedWebAppRunner::makeFindBar()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(34);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(new QWidget(bar), 1);
    m_findField = new QLineEdit(bar);
    m_findField->setPlaceholderText(QStringLiteral("Find in page…"));
    QFont font = m_findField->font();
    font.setPixelSize(12);
    m_findField->setFont(font);
    m_findField->setFixedWidth(240);
    connect(m_findField, &QLineEdit::returnPressed, this, &IsolatedWebAppRunner::findNextAction);
    QToolButton *previous = makeButton("chevron.up", QStringLiteral("Previous"), bar);
    connect(previous, &QToolButton::clicked, this, &IsolatedWebAppRunner::findPrevAction);
    QToolButton *next = makeButton("chevron.down", QStringLiteral("Next"), bar);
    connect(next, &QToolButton::clicked, this, &IsolatedWebAppRunner::findNextAction);
    QToolButton *close = makeButton("xmark", QStringLiteral("Close Find"), bar);
    connect(close, &QToolButton::clicked, this, &IsolatedWebAppRunner::hideFindBar);
    row->addWidget(m_findField);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(close);
    return bar;
}

void IsolatedWebAppRunner::attachNavigationSignals(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (m_statusIndicator)
                m_statusIndicator->show();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            if (m_statusIndicator)
                m_statusIndicator->hide();
            if (page == m_webView->page())
                m_anyPageLoaded = true;
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (m_statusIndicator)
                m_statusIndicator->hide();
            reportFailedLoad(page, info);
            break;
        }
        syncNavControls();
    });
}

void IsolatedWebAppRunner::reportFailedLoad(QWebEnginePage *page, const QWebEngineLoadingInfo &info)
{
    // A load that another navigation replaced is no failure.
    constexpr int abortedCode = -3;
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == abortedCode)
        return;
    const QString message = QStringLiteral("The web address %1 could not be loaded: %2")
                                .arg(info.url().toString(), info.errorString());
    logLine(m_config.displayName + QStringLiteral(": ") + message);
    if (page == m_webView->page() && !m_anyPageLoaded)
        emit startPageFailed(message);
}

QWebEnginePage *IsolatedWebAppRunner::createPopupPage()
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_config.displayName);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new QWebEngineView(window);
    auto *page = new WebAppPage(this, m_dataStore, view);
    view->setPage(page);
    attachNavigationSignals(page);
    connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    layout->addWidget(view);
    window->resize(popupWindowSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    m_popupWindows.append(window);
    connect(window, &QObject::destroyed, this, [this, window] {
        m_popupWindows.removeIf([window](const QPointer<QWidget> &entry) { return !entry || entry.data() == window; });
    });
    window->show();
    window->raise();
    window->activateWindow();
    return page;
}

bool IsolatedWebAppRunner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (m_mainWindow->isVisible())
                m_frameSaveTimer->start();
            break;
        case QEvent::Close:
            saveMainWindowFrame();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString IsolatedWebAppRunner::frameAutosaveName(const QUuid &cloneID)
{
    return QStringLiteral("com.tavenmoor.parvel.web.") + cloneID.toString(QUuid::WithoutBraces).toUpper();
}

void IsolatedWebAppRunner::restoreMainWindowFrame()
{
    const QStringList parts = Platform::UserDefaults::standard()
                                  .value(frameAutosaveName(m_config.cloneID))
                                  .toString()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 4) {
        int values[4];
        bool valid = true;
        for (int i = 0; i < 4 && valid; ++i)
            values[i] = parts.at(i).toInt(&valid);
        if (valid && values[2] > 0 && values[3] > 0) {
            m_mainWindow->setGeometry(values[0], values[1], std::max(values[2], mainWindowMinimumSize.width()),
                                      std::max(values[3], mainWindowMinimumSize.height()));
            return;
        }
    }
    m_mainWindow->resize(mainWindowSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), mainWindowSize);
        frame.moveCenter(screen->availableGeometry().center());
        m_mainWindow->move(frame.topLeft());
    }
}

void IsolatedWebAppRunner::saveMainWindowFrame()
{
    if (!m_mainWindow || m_mainWindow->isMinimized() || m_mainWindow->isMaximized() || m_mainWindow->isFullScreen())
        return;
    const QRect frame = m_mainWindow->geometry();
    const QString text = QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    Platform::UserDefaults defaults = Platform::UserDefaults::standard();
    const QString key = frameAutosaveName(m_config.cloneID);
    if (defaults.value(key).toString() != text)
        defaults.setValue(key, text);
}

void IsolatedWebAppRunner::setToolbarVisible(bool visible)
{
    m_isToolbarVisible = visible;
    if (m_toolbarContainer)
        m_toolbarContainer->setVisible(visible);
}

void IsolatedWebAppRunner::focusAddressBar()
{
    if (!m_isToolbarVisible)
        setToolbarVisible(true);
    if (!m_urlField)
        return;
    m_urlField->setFocus(Qt::ShortcutFocusReason);
    m_urlField->selectAll();
}

void IsolatedWebAppRunner::showFindBar()
{
    if (!m_findBarContainer)
        return;
    m_findBarContainer->show();
    m_findField->setFocus(Qt::ShortcutFocusReason);
    m_findField->selectAll();
}

void IsolatedWebAppRunner::hideFindBar()
{
    if (!m_findBarContainer)
        return;
    m_findBarContainer->hide();
    if (m_webView)
        m_webView->setFocus(Qt::OtherFocusReason);
}

void IsolatedWebAppRunner::goBack()
{
    if (m_webView)
        m_webView->back();
}

void IsolatedWebAppRunner::goForward()
{
    if (m_webView)
        m_webView->forward();
}

void IsolatedWebAppRunner::reloadAction()
{
    if (m_webView)
        m_webView->reload();
}

void IsolatedWebAppRunner::goHomeAction()
{
    if (!m_config.webURL)
        return;
    const QUrl url(*m_config.webURL, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        loadAddress(url);
}

void IsolatedWebAppRunner::navigateFromField()
{
    if (!m_urlField)
        return;
    try {
        const QUrl url(CloneBundleBuilder::normalizeWebURL(m_urlField->text()), QUrl::StrictMode);
        if (url.isValid())
            loadAddress(url);
    } catch (const ParvelError &) {
        // A typed address that is no web address is ignored; the field keeps the text.
    }
}

void IsolatedWebAppRunner::openInBrowser()
{
    if (m_webView && !m_webView->url().isEmpty())
        QDesktopServices::openUrl(m_webView->url());
}

void IsolatedWebAppRunner::findNextAction() { runFind(false); }

void IsolatedWebAppRunner::findPrevAction() { runFind(true); }

void IsolatedWebAppRunner::runFind(bool backwards)
{
    if (!m_findField || !m_webView || m_findField->text().isEmpty())
        return;
    m_webView->findText(m_findField->text(), backwards ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void IsolatedWebAppRunner::loadAddress(const QUrl &url)
{
    if (m_webView)
        m_webView->load(url);
}

void IsolatedWebAppRunner::syncNavControls()
{
    if (m_backButton)
        m_backButton->setEnabled(m_webView && m_webView->history()->canGoBack());
    if (m_forwardButton)
        m_forwardButton->setEnabled(m_webView && m_webView->history()->canGoForward());
    if (m_webView && m_urlField && !m_webView->url().isEmpty())
        m_urlField->setText(m_webView->url().toString(QUrl::FullyEncoded));
    syncTitleAndDockBadge();
}

void IsolatedWebAppRunner::syncTitleAndDockBadge()
{
    const QString title = pageTitle(m_webView);
    if (title.isEmpty()) {
        setDockBadge(std::nullopt);
        return;
    }
    if (m_mainWindow)
        m_mainWindow->setWindowTitle(m_config.displayName + QStringLiteral(" — ") + title);
    setDockBadge(extractUnreadBadge(title));
}

void IsolatedWebAppRunner::setDockBadge(const std::optional<QString> &label)
{
    if (m_tile)
        m_tile->setBadgeLabel(label);
}

std::optional<QString> IsolatedWebAppRunner::extractUnreadBadge(const QString &title)
{
    const QString trimmed = title.trimmed();
    // Digits and spaces of every script, as the pattern means them.
    static const QRegularExpression pattern(QStringLiteral("^[\\(\\[]\\s*(\\d+\\+?)\\s*[\\)\\]]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (match.hasMatch()) {
        QString kept;
        for (const QChar c : match.captured(0))
            if (c.isNumber() || c == QLatin1Char('+'))
                kept += c;
        if (!kept.isEmpty() && kept != QLatin1String("0"))
            return kept;
    }
    if (trimmed.startsWith(QStringLiteral("• ")) || trimmed.startsWith(QStringLiteral("* ")))
        return QStringLiteral("•");
    return std::nullopt;
}

QString IsolatedWebAppRunner::downloadsFolder()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    if (!folders.isEmpty() && !folders.first().isEmpty())
        return folders.first();
    return QDir(Platform::homeDirectory()).filePath(QStringLiteral("Downloads"));
}

QString IsolatedWebAppRunner::downloadDestination(const QString &folder, const QString &suggestedFileName)
{
    const QString name = ParvelPaths::sanitizeFileName(suggestedFileName);
    const QDir dir(folder);
    const auto taken = [](const QString &path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    QString candidate = dir.filePath(name);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    for (qint64 n = 2; taken(candidate); ++n) {
        const QString numbered = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        candidate = dir.filePath(hasExtension ? numbered + QLatin1Char('.') + extension : numbered);
    }
    return candidate;
}

void IsolatedWebAppRunner::decideDownloadDestination(QWebEngineDownloadRequest *download)
{
    const QString destination = downloadDestination(downloadsFolder(), download->suggestedFileName());
    const QFileInfo info(destination);
    download->setDownloadDirectory(info.absolutePath());
    download->setDownloadFileName(info.fileName());
    download->accept();
}

void IsolatedWebAppRunner::writeRuntimeRecord()
{
    CloneRuntimeRecord record;
    record.cloneID = m_config.cloneID;
    record.launcherPID = qint32(QCoreApplication::applicationPid());
    record.childPID = record.launcherPID;
    record.startedAt = QDateTime::currentDateTimeUtc();
    CloneProcessCoordinator::writeRuntimeRecord(record, LauncherConfig::runtimeFolder(m_config));
}

void IsolatedWebAppRunner::cleanupBeforeQuit()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    disconnect(m_titleObservation);
    setDockBadge(std::nullopt);
    CloneProcessCoordinator::removeRuntimeRecord(m_config.cloneID, LauncherConfig::runtimeFolder(m_config));
    if (m_config.eraseDataOnExit && m_dataStore) {
        m_dataStore->clearHttpCache();
        m_dataStore->clearAllVisitedLinks();
        m_dataStore->cookieStore()->deleteAllCookies();
    }
}
