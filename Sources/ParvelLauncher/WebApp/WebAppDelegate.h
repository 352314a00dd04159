#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QObject>

#include <memory>

class DockTile;
class DockTileEffectAnimator;
class IsolatedWebAppRunner;
class QMenuBar;

// The launcher's application side for a web-app clone: the main menu and its View actions,
// the tile and its animation, reopening (a second start of the shortcut, a click on the tray
// icon) and the clean-up before quitting.
class WebAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit WebAppDelegate(CloneLaunchConfig config, QObject *parent = nullptr);
    ~WebAppDelegate() override;

    // Starts the runner, installs the menu, starts the tile animation when effects are on.
    void start();
    // Brings the main window back and to the front.
    void reopen();
    // Before the application quits; once.
    void prepareForQuit();
    // Once the event loop has ended: deletes the web view and its data store and waits, for a
    // few seconds at most, until the cookies changed since the engine last wrote them are on
    // disk. The engine's shutdown drops a data store's last write still under way.
    void releaseWebEngine();

    IsolatedWebAppRunner *webAppRunner() const { return m_webAppRunner.get(); }
    DockTile *tile() const { return m_tile; }

    static constexpr double zoomStep = 0.1;
    static constexpr double minimumZoom = 0.5;
    static constexpr double maximumZoom = 2.5;

    // The View menu's actions; each does nothing without a runner or a web view.
    void reloadWebAction();
    void focusLocationAction();
    void findInPageAction();
    void zoomInAction();
    void zoomOutAction();
    void zoomResetAction();
    void toggleToolbarAction();

private:
    void installMinimalMenu(QMenuBar *menuBar, const QString &appName);
    void setZoom(double zoom);

    const CloneLaunchConfig m_config;
    DockTile *m_tile = nullptr;
    std::unique_ptr<IsolatedWebAppRunner> m_webAppRunner;
    DockTileEffectAnimator *m_dockAnimator = nullptr;
    bool m_quitting = false;
};
