/*
 * Runs one web site in a window with a web profile of its own. Starting builds the profile first,
 * then the page on it, then the window, and only then loads the address. From there the engine's
 * signals drive the work: load events update the loading flag and the navigation controls, title
 * changes feed the window title and the badge, and cookie changes are timed so that a quit can
 * tell whether the file on disk is behind. Pop-up pages share the profile and the load handling,
 * but only the main page's title is shown. Cleanup comes before deletion, and deletion takes the
 * pages before the profile.
 */
#include "ParvelLauncher/WebApp/IsolatedWebAppRunner.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "ParvelLauncher/LauncherConfig.h"
#include "ParvelLauncher/UI/DockTile.h"
#include "ParvelLauncher/WebApp/WebAppPage.h"
#include "ParvelLauncher/WebApp/WebAppWindow.h"
#include "Platform/Files/Folders.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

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
    // The temporary byte array lives until the end of this statement, so constData() stays valid
    // for the call.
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

QMainWindow *IsolatedWebAppRunner::mainWindow() const { return m_mainWindow; }

QList<QWidget *> IsolatedWebAppRunner::popupWindows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &popup : m_popupWindows)
        if (popup)
            windows.append(popup.data());
    return windows;
}

std::optional<QUrl> IsolatedWebAppRunner::startAddress() const
{
    if (!m_config.webURL)
        return std::nullopt;
    // Strict parsing refuses malformed text instead of repairing it. A bare "host/a" still parses
    // as a relative path, so the scheme test is what turns it away.
    const QUrl url(*m_config.webURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void IsolatedWebAppRunner::start()
{
    // A second start would overwrite the pointers below and lose the first profile, view and
    // window.
    Q_ASSERT(!m_mainWindow);
    m_dataStore = makeDataStore();
    m_webView = new QWebEngineView;
    // The page is created explicitly to tie it to the clone's profile; a page the view made for
    // itself would use the engine's default profile and its storage.
    auto *page = new WebAppPage(this, m_dataStore, m_webView);
    m_webView->setPage(page);
    attachNavigationSignals(page);
    // The connection is kept so that cleanupBeforeQuit() can cut this one link while the page
    // still lives.
    m_titleObservation = connect(page, &QWebEnginePage::titleChanged, this, &IsolatedWebAppRunner::syncTitleAndDockBadge);
    connect(m_dataStore, &QWebEngineProfile::downloadRequested, this, &IsolatedWebAppRunner::decideDownloadDestination);
    // An off-the-record profile has no cookie file to wait for. Leaving m_lastCookieChange invalid
    // there makes unsavedCookies() return nothing.
    if (!m_dataStore->isOffTheRecord()) {
        const auto noteChange = [this] { m_lastCookieChange = QDateTime::currentDateTimeUtc(); };
        connect(m_dataStore->cookieStore(), &QWebEngineCookieStore::cookieAdded, this, noteChange);
        connect(m_dataStore->cookieStore(), &QWebEngineCookieStore::cookieRemoved, this, noteChange);
    }

    m_mainWindow = new WebAppWindow(*this, m_webView);
    writeRuntimeRecord();

    // The page is asked for before the window shows: the engine fetches and lays it out while
    // the window is mapped and its drawing set up, not after. Without a usable address the
    // window stays open, empty, for one to be typed.
    if (const std::optional<QUrl> url = startAddress())
        loadAddress(*url);
    else
        logLine(u"%1: the stored web address \"%2\" is not usable."_s.arg(m_config.displayName, m_config.webURL.value_or(QString())));
    m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

QWebEngineProfile *IsolatedWebAppRunner::makeDataStore()
{
    if (m_config.eraseDataOnExit)
        return new QWebEngineProfile; // off the record: memory only
    // A profile with a storage name is kept on disk, and the clone's ID makes that name its own.
    // Another spelling of it would open a different, empty store wherever the path is not set
    // below.
    const QString storageName = u"parvel-"_s + m_config.cloneID.toString(QUuid::WithoutBraces).toLower();
    auto *profile = new QWebEngineProfile(storageName);
    // Without a profile folder the engine chooses the location itself, from the storage name.
    if (!m_config.profileDirectoryPath.isEmpty()) {
        const QString userData = QDir(m_config.profileDirectoryPath).filePath(u"user-data"_s);
        profile->setPersistentStoragePath(userData);
        profile->setCachePath(userData + u"/Cache"_s);
    }
    // Session cookies go to disk as well, so a login that would end with the session survives a
    // restart of the clone.
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    const std::optional<QString> &agent = m_config.webUserAgent;
    // A blank agent counts as none and leaves the engine's own in place.
    if (agent && !agent->trimmed().isEmpty())
        profile->setHttpUserAgent(*agent);
    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // A page that cannot be loaded leaves the view as it was: no error page of the engine's.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    return profile;
}

void IsolatedWebAppRunner::attachNavigationSignals(QWebEnginePage *page)
{
    // The main page and the pop-ups are both connected here, so the loading flag follows whichever
    // page reported last.
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            setLoading(true);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            setLoading(false);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            setLoading(false);
            reportFailedLoad(info);
            break;
        }
        // This runs after the switch, so listeners to navigationSynced() already see the new
        // loading flag.
        syncNavControls();
    });
}

void IsolatedWebAppRunner::reportFailedLoad(const QWebEngineLoadingInfo &info)
{
    // A load that another navigation replaced is no failure.
    constexpr int abortedCode = -3;
    // Stopped loads arrive here by the same case as failed ones, and the status test drops them
    // without a log line.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == abortedCode)
        return;
    logLine(u"%1: the web address %2 could not be loaded: %3"_s.arg(m_config.displayName, info.url().toString(), info.errorString()));
}

void IsolatedWebAppRunner::setLoading(bool loading)
{
    vantoAssign(m_isLoading, loading, this, &IsolatedWebAppRunner::loadingChanged);
}

// Returns the page into which the engine loads the requested address; nothing is loaded here. The
// window belongs to itself: closing it deletes it together with its view, and the runner keeps
// only a guarded pointer.
QWebEnginePage *IsolatedWebAppRunner::createPopupPage()
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_config.displayName);
    QVBoxLayout *layout = VantoBoxLayout::column(window, 0);
    auto *view = new QWebEngineView(window);
    // Sharing the main page's profile keeps a login made in a pop-up, and its cookies, visible to
    // the page that opened it.
    auto *page = new WebAppPage(this, m_dataStore, view);
    view->setPage(page);
    attachNavigationSignals(page);
    // A script that closes its own window closes the widget too, which then deletes itself.
    connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    layout->addWidget(view);
    window->resize(popupWindowSize);
    // Subtracting the centres gives the top-left corner. On a free area of 1920 by 1040 at the
    // origin the centre is (959, 519), the window's own is (459, 349), and the window lands at
    // (500, 170).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    m_popupWindows.append(window);
    // The guarded pointer is already null when destroyed() fires, so the entry is found by being
    // empty. The captured address is only compared, not followed.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_popupWindows.removeIf([window](const QPointer<QWidget> &entry) { return !entry || entry.data() == window; });
    });
    window->show();
    window->raise();
    window->activateWindow();
    return page;
}

QString IsolatedWebAppRunner::frameAutosaveName(const QUuid &cloneID)
{
    // Upper case here, lower case in the profile's storage name: the two are separate keys. A
    // change of spelling would leave frames stored under the old key unread.
    return u"com.tavenmoor.parvel.web."_s + cloneID.toString(QUuid::WithoutBraces).toUpper();
}

void IsolatedWebAppRunner::setToolbarVisible(bool visible)
{
    vantoAssign(m_isToolbarVisible, visible, this, &IsolatedWebAppRunner::toolbarVisibleChanged);
}

void IsolatedWebAppRunner::focusAddressBar()
{
    // The bar is shown first, since a hidden field cannot take the keyboard focus.
    setToolbarVisible(true);
    emit addressFocusRequested();
}

void IsolatedWebAppRunner::showFindBar() { emit findBarRequested(true); }

void IsolatedWebAppRunner::hideFindBar() { emit findBarRequested(false); }

// The view is null until start(), which the first half of the test covers; the controls may
// therefore ask early and get false.
bool IsolatedWebAppRunner::canGoBack() const { return m_webView && m_webView->history()->canGoBack(); }

bool IsolatedWebAppRunner::canGoForward() const { return m_webView && m_webView->history()->canGoForward(); }

QString IsolatedWebAppRunner::currentAddress() const
{
    if (!m_webView || m_webView->url().isEmpty())
        return {};
    return m_webView->url().toString(QUrl::FullyEncoded);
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
    // A clone whose stored address is unusable stays on the page it has.
    if (const std::optional<QUrl> url = startAddress())
        loadAddress(*url);
}

void IsolatedWebAppRunner::navigateTo(const QString &typedAddress)
{
    // The normalizer refuses by throwing, while a result that strict parsing rejects is dropped by
    // the validity test. Either way the current page stays.
    try {
        const QUrl url(CloneBundleBuilder::normalizeWebURL(typedAddress), QUrl::StrictMode);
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

void IsolatedWebAppRunner::find(const QString &text, bool backwards)
{
    if (!m_webView || text.isEmpty())
        return;
    m_webView->findText(text, backwards ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void IsolatedWebAppRunner::loadAddress(const QUrl &url)
{
    if (m_webView)
        m_webView->load(url);
}

void IsolatedWebAppRunner::syncNavControls()
{
    // Listeners refresh the history buttons and the address first; the title and the badge follow
    // even when titleChanged does not fire for this navigation.
    emit navigationSynced();
    syncTitleAndDockBadge();
}

void IsolatedWebAppRunner::syncTitleAndDockBadge()
{
    const QString title = pageTitle(m_webView);
    // A page without a title of its own clears the badge, but the window title stays as it was
    // last set.
    if (title.isEmpty()) {
        setDockBadge(std::nullopt);
        return;
    }
    if (m_mainWindow)
        m_mainWindow->setWindowTitle(m_config.displayName + u" — "_s + title);
    setDockBadge(extractUnreadBadge(title));
}

void IsolatedWebAppRunner::setDockBadge(const std::optional<QString> &label)
{
    // The tile is a guarded pointer: none given, or one already deleted, makes this a no-op.
    if (m_tile)
        m_tile->setBadgeLabel(label);
}

// "(12+) Chat" matches "(12+)", and keeping digits and plus signs gives "12+"; "[ 3 ] Inbox" gives
// "3". "(0) Inbox" matches but is left out as zero, then fails the bullet test and gives nothing.
// "(1,234) Inbox" does not match at all because of the comma. The count must open the title, so
// "Inbox (3)" gives nothing either.
std::optional<QString> IsolatedWebAppRunner::extractUnreadBadge(const QString &title)
{
    const QString trimmed = title.trimmed();
    // Digits and spaces of every script, as the pattern means them.
    static const QRegularExpression pattern(u"^[\\(\\[]\\s*(\\d+\\+?)\\s*[\\)\\]]"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (match.hasMatch()) {
        QString kept;
        for (const QChar c : match.captured(0))
            if (c.isNumber() || c == u'+')
                kept += c;
        if (!kept.isEmpty() && kept != u"0"_s)
            return kept;
    }
    // The marker needs a space and text after it. The title was trimmed, so a lone bullet has no
    // space left and gives no badge; "* Draft" gives a bullet.
    if (trimmed.startsWith(u"• "_s) || trimmed.startsWith(u"* "_s))
        return u"•"_s;
    return std::nullopt;
}

QString IsolatedWebAppRunner::downloadsFolder()
{
    // The first entry is the one Qt prefers for writing; the home folder's "Downloads" serves when
    // the platform names none.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    if (!folders.isEmpty() && !folders.first().isEmpty())
        return folders.first();
    return QDir(Platform::homeDirectory()).filePath(u"Downloads"_s);
}

QString IsolatedWebAppRunner::downloadDestination(const QString &folder, const QString &suggestedFileName)
{
    const QString name = ParvelPaths::sanitizeFileName(suggestedFileName);
    const QDir dir(folder);
    // exists() follows links, so a link to a missing target would look free. The second test
    // counts it as taken, and the download is not written through it.
    const auto taken = [](const QString &path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    QString candidate = dir.filePath(name);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot must have text on both sides. ".profile" and "name." count as having no extension,
    // so their numbers go at the very end: ".profile (2)". "archive.tar.gz" splits at the last dot
    // and becomes "archive.tar (2).gz".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    // With "report.pdf" and "report (2).pdf" present, n = 2 is found taken and n = 3 returns
    // "report (3).pdf". The file is not created here, so the name is free only at the time of the
    // check.
    for (qint64 n = 2; taken(candidate); ++n) {
        const QString numbered = base + u" ("_s + QString::number(n) + u')';
        candidate = dir.filePath(hasExtension ? numbered + u'.' + extension : numbered);
    }
    return candidate;
}

void IsolatedWebAppRunner::decideDownloadDestination(QWebEngineDownloadRequest *download)
{
    const QString destination = downloadDestination(downloadsFolder(), download->suggestedFileName());
    const QFileInfo info(destination);
    // Folder and name can be changed only before accept(), so it comes last. A request that no
    // handler of the signal accepts is not downloaded.
    download->setDownloadDirectory(info.absolutePath());
    download->setDownloadFileName(info.fileName());
    download->accept();
}

void IsolatedWebAppRunner::writeRuntimeRecord()
{
    CloneRuntimeRecord record;
    record.cloneID = m_config.cloneID;
    record.launcherPID = qint32(QCoreApplication::applicationPid());
    // The site runs in the launcher's own process, with no child program started, so both fields
    // hold the same ID.
    record.childPID = record.launcherPID;
    record.startedAt = QDateTime::currentDateTimeUtc();
    CloneProcessCoordinator::writeRuntimeRecord(CloneProcessCoordinator::withStartMarks(record), LauncherConfig::runtimeFolder(m_config));
}

std::optional<IsolatedWebAppRunner::UnsavedCookies> IsolatedWebAppRunner::unsavedCookies() const
{
    // An invalid time means that no cookie change was noted, or that the profile is off the
    // record.
    if (!m_dataStore || !m_lastCookieChange.isValid())
        return std::nullopt;
    // Where the engine keeps them differs between its versions.
    for (const QString &name : {u"Cookies"_s, u"Network/Cookies"_s}) {
        // The first file that exists decides. With a change at 12:00:05, a file written at
        // 12:00:02 is behind and is returned with that time; one written at 12:00:07 already holds
        // the change, and nothing is returned.
        const QFileInfo file(QDir(m_dataStore->persistentStoragePath()).filePath(name));
        if (!file.exists())
            continue;
        const QDateTime writtenAt = file.lastModified();
        if (writtenAt >= m_lastCookieChange)
            return std::nullopt;
        return UnsavedCookies{file.filePath(), writtenAt};
    }
    return std::nullopt;
}

void IsolatedWebAppRunner::cleanupBeforeQuit()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    // Cut before the badge is cleared, or the next titleChanged signal would set it again.
    disconnect(m_titleObservation);
    setDockBadge(std::nullopt);
    CloneProcessCoordinator::removeRuntimeRecord(m_config.cloneID, LauncherConfig::runtimeFolder(m_config));
    // The profile is null when the runner was never started. Clones that keep their data skip this
    // block and stay logged in.
    if (m_config.eraseDataOnExit && m_dataStore) {
        m_dataStore->clearHttpCache();
        m_dataStore->clearAllVisitedLinks();
        m_dataStore->cookieStore()->deleteAllCookies();
    }
}
