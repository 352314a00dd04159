#pragma once

#include <QMainWindow>

class IsolatedWebAppRunner;
class QLineEdit;
class QTimer;
class QToolButton;
class QWebEngineView;
class VantoSpinner;

// The main window of a web-app clone: the navigation bar ("toolbarContainer"), the find bar
// ("findBarContainer") and the web view, built and bound to the runner that does what their
// controls ask. Its frame is kept under the runner's autosave name.
class WebAppWindow : public QMainWindow {
    Q_OBJECT
public:
    WebAppWindow(IsolatedWebAppRunner &runner, QWebEngineView *view);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeNavigationBar();
    QWidget *makeFindBar();
    void syncNavigation();
    void focusAddress();
    void showFindBar(bool shown);
    void restoreFrame();
    void fitFrameIntoScreen();
    void saveFrame();

    IsolatedWebAppRunner &m_runner;
    QWebEngineView *m_view;
    QWidget *m_toolbar = nullptr;
    QWidget *m_findBar = nullptr;
    QLineEdit *m_urlField = nullptr;
    QLineEdit *m_findField = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    VantoSpinner *m_statusIndicator = nullptr;
    QTimer *m_frameSaveTimer = nullptr;
    bool m_frameFitted = false;
};
