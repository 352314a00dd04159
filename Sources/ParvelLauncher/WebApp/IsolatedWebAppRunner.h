#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <optional>

class DockTile;
class QMainWindow;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;
class WebAppWindow;

// One web site in a window of its own. Its cookies, storage and caches live in a web profile
// of its own inside the clone's profile folder ("user-data"), so no browser and no other clone
// shares them; a clone that erases its data on exit keeps them in memory only. The runner
// holds the web profile and the main web view, opens the pop-up windows that pages ask for,
// decides where downloads go, keeps the window title and the tile's badge in step with the
// page, and writes the clone's runtime record while it runs; its main window (WebAppWindow)
// shows the page with the controls that call it.
class IsolatedWebAppRunner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isToolbarVisible READ isToolbarVisible WRITE setToolbarVisible NOTIFY toolbarVisibleChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
public:
    // `tile` carries the badge; it may be null.
    explicit IsolatedWebAppRunner(CloneLaunchConfig config, DockTile *tile = nullptr, QObject *parent = nullptr);
    ~IsolatedWebAppRunner() override;

    // Builds the profile, the web view and the main window, shows it, loads the address and
    // writes the runtime record. Once.
    void start();
    // Shows the navigation bar when it is hidden, then selects the address for typing.
    void focusAddressBar();
    void showFindBar();
    void hideFindBar();
    // Clears the badge, removes the runtime record, and wipes the web data of a clone that
    // erases it on exit. Once; later calls do nothing.
    void cleanupBeforeQuit();

    // The web engine writes the cookies changed since its last write only as the data store
    // goes, on a thread of its own: the file and when it was last written, while a cookie
    // changed after that, so whoever deletes the runner can wait for the write.
    struct UnsavedCookies {
        QString path;
        QDateTime writtenAt;
    };
    std::optional<UnsavedCookies> unsavedCookies() const;

    const CloneLaunchConfig &config() const { return m_config; }
    QMainWindow *mainWindow() const;
    QWebEngineView *webView() const { return m_webView; }
    QList<QWidget *> popupWindows() const;

    bool isToolbarVisible() const { return m_isToolbarVisible; }
    void setToolbarVisible(bool visible);
    // A page of the runner is loading.
    bool isLoading() const { return m_isLoading; }
    // What the navigation bar shows of the main web view.
    bool canGoBack() const;
    bool canGoForward() const;
    // The main web view's address, fully encoded; empty before any.
    QString currentAddress() const;
    // The clone's own address as stored, when it reads as an address with a scheme.
    std::optional<QUrl> startAddress() const;

    // The unread count a page shows at the start of its title: "(3) Inbox" gives 3,
    // "[12+] Chat" gives 12+, a leading bullet gives "•".
    static std::optional<QString> extractUnreadBadge(const QString &title);
    // The first free path for a download: the sanitized name, then "name (2).ext" and up.
    static QString downloadDestination(const QString &folder, const QString &suggestedFileName);
    // The user's Downloads folder; not created.
    static QString downloadsFolder();
    // The user-defaults key of the main window's frame.
    static QString frameAutosaveName(const QUuid &cloneID);

    static constexpr QSize mainWindowSize{1220, 820};
    static constexpr QSize mainWindowMinimumSize{540, 420};
    static constexpr QSize popupWindowSize{920, 700};

    // What the controls ask for.
    void goBack();
    void goForward();
    void reloadAction();
    void goHomeAction();
    // A typed address: normalized and loaded; one that is no web address is ignored.
    void navigateTo(const QString &typedAddress);
    void openInBrowser();
    void find(const QString &text, bool backwards);

    // Called by the page when a script or link asks for a new window.
    QWebEnginePage *createPopupPage();

signals:
    void toolbarVisibleChanged(bool visible);
    void loadingChanged(bool loading);
    // A navigation of any of the runner's pages started, finished or failed: the history and
    // the address may have changed.
    void navigationSynced();
    // The address bar is to be shown with its address selected, or the find bar with its text.
    void addressFocusRequested();
    void findBarRequested(bool shown);

private:
    QWebEngineProfile *makeDataStore();
    void attachNavigationSignals(QWebEnginePage *page);
    void reportFailedLoad(const QWebEngineLoadingInfo &info);
    void setLoading(bool loading);
    void loadAddress(const QUrl &url);
    void syncNavControls();
    void syncTitleAndDockBadge();
    void setDockBadge(const std::optional<QString> &label);
    void decideDownloadDestination(QWebEngineDownloadRequest *download);
    void writeRuntimeRecord();

    const CloneLaunchConfig m_config;
    QPointer<DockTile> m_tile;
    WebAppWindow *m_mainWindow = nullptr;
    QWebEngineView *m_webView = nullptr;
    QList<QPointer<QWidget>> m_popupWindows;
    QWebEngineProfile *m_dataStore = nullptr;
    QMetaObject::Connection m_titleObservation;
    QDateTime m_lastCookieChange;
    bool m_isToolbarVisible = true;
    bool m_isLoading = false;
    bool m_cleanedUp = false;
};
