#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class AppProxyRunner;
struct ParvelLauncherUIInterface;
namespace Platform {
class InstanceChannel;
class QuitRequestListener;
} // namespace Platform

// The launcher's application side for an application clone: it hands the clone to the app
// proxy runner, routes files and addresses opened with the shortcut later (a second start)
// and reopens to it, plays the tile animation, and quits through the runner when asked to
// (the runner's own request, or a termination signal).
class LauncherAppDelegate : public QObject {
    Q_OBJECT
public:
    // `ui` is the loaded UI module, or null when the launcher runs without widgets.
    LauncherAppDelegate(CloneLaunchConfig config, const ParvelLauncherUIInterface *ui, QObject *parent = nullptr);
    ~LauncherAppDelegate() override;

    // Owns the clone's instance channel when the launcher stays (true without one when it does
    // not); false when another resident launcher of the clone runs and took `openedItems` (or a
    // reopen) instead.
    bool claimInstance(const QStringList &openedItems);
    // Starts the runner with the items opened with this start.
    void start(const QStringList &openedItems);

    void openURLs(const QStringList &items);
    void reopen();
    // The way out: the runner decides whether the launcher quits now or after the child.
    void terminate();

    // The launch error to show once the event loop has ended.
    std::optional<std::pair<QString, QString>> pendingAlert() const { return m_pendingAlert; }

private:
    // Whether the launcher stays beside the application (AppProxyRunner's resident runner).
    bool staysResident() const;
    void finish();

    const CloneLaunchConfig m_config;
    const ParvelLauncherUIInterface *m_ui;
    std::unique_ptr<AppProxyRunner> m_appProxyRunner;
    std::unique_ptr<Platform::InstanceChannel> m_channel;
    std::unique_ptr<Platform::QuitRequestListener> m_quitRequests;
    QStringList m_pendingOpenURLs;
    std::optional<std::pair<QString, QString>> m_pendingAlert;
    bool m_dockAnimatorStarted = false;
    bool m_terminating = false;
};
