#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <optional>

class DockTile;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

// One web site in a window of its own. Its cookies, storage and caches live in a web profile
// of its own inside the clone's profile folder ("user-data"), so no browser and no other clone
// shares them; a clone that erases its data on exit keeps them in memory only. The runner
// owns the main window with its navigation bar, find bar and web view, the pop-up windows
// that pages open, downloads, the window title and the tile's badge, and the clone's runtime
// record while it runs.
class IsolatedWebAppRunner : public QObject {
    Q_OBJECT
public:
    // `tile` carries the badge; it may be null.
    explicit IsolatedWebAppRunner(CloneLaunchConfig config, DockTile *tile = nullptr, QObject *parent = nullptr);
    ~IsolatedWebAppRunner() override;

    // Builds the profile, the web view and the main window, shows it, loads the address and
    // writes the runtime record. Once.
    void start();
    void focusAddressBar();
    void showFindBar();
    void hideFindBar();
    // Clears the badge, removes the runtime record, and wipes the web data of a clone that
    // erases it on exit. Once; later calls do nothing.
    void cleanupBeforeQuit();

    const CloneLaunchConfig &config() const { return m_config; }
    QMainWindow *mainWindow() const { return m_mainWindow; }
    QWebEngineView *webView() const { return m_webView; }
    QWebEngineProfile *dataStore() const { return m_dataStore; }
    QList<QWidget *> popupWindows() const;
    QWidget *toolbarContainer() const { return m_toolbarContainer; }
    QWidget *findBarContainer() const { return m_findBarContainer; }
    QLineEdit *urlField() const { return m_urlField; }
    QLineEdit *findField() const { return m_findField; }
    QToolButton *backButton() const { return m_backButton; }
    QToolButton *forwardButton() const { return m_forwardButton; }
    QProgressBar *statusIndicator() const { return m_statusIndicator; }
    bool isToolbarVisible() const { return m_isToolbarVisible; }
    // Shows or hides the navigation bar.
    void setToolbarVisible(bool visible);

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

    // The controls' actions.
    void goBack();
    void goForward();
    void reloadAction();
    void goHomeAction();
    void navigateFromField();
    void openInBrowser();
    void findNextAction();
    void findPrevAction();

    // Called by the page when a script or link asks for a new window.
    QWebEnginePage *createPopupPage();

signals:
    // The clone's own address could not be loaded at start (no page has loaded yet); the
    // text says which address and why.
    void startPageFailed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWebEngineProfile *makeDataStore();
    QMainWindow *buildMainWindow(QWebEngineView *view);
    QWidget *makeNavigationBar();
    QWidget *makeFindBar();
    void attachNavigationSignals(QWebEnginePage *page);
    void reportFailedLoad(QWebEnginePage *page, const class QWebEngineLoadingInfo &info);
    void restoreMainWindowFrame();
    void saveMainWindowFrame();
    void runFind(bool backwards);
    void loadAddress(const QUrl &url);
    void syncNavControls();
    void syncTitleAndDockBadge();
    void setDockBadge(const std::optional<QString> &label);
    void decideDownloadDestination(class QWebEngineDownloadRequest *download);
    void writeRuntimeRecord();

    const CloneLaunchConfig m_config;
    QPointer<DockTile> m_tile;
    QMainWindow *m_mainWindow = nullptr;
    QWebEngineView *m_webView = nullptr;
    QList<QPointer<QWidget>> m_popupWindows;
    QWebEngineProfile *m_dataStore = nullptr;
    QWidget *m_toolbarContainer = nullptr;
    QWidget *m_findBarContainer = nullptr;
    QLineEdit *m_findField = nullptr;
    QLineEdit *m_urlField = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    QProgressBar *m_statusIndicator = nullptr;
    QMetaObject::Connection m_titleObservation;
    bool m_isToolbarVisible = true;
    bool m_cleanedUp = false;
    bool m_anyPageLoaded = false;
    class QTimer *m_frameSaveTimer = nullptr;
};
