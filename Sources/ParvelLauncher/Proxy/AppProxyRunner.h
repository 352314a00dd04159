#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"
#include "ParvelCore/Runtime/LaunchPlan.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace CloneProcessCoordinator {
class LaunchGate;
}
namespace Platform {
class ProcessExitWatcher;
}

// Starts an application clone's target as a new, separate instance with the clone's launch
// plan and records it as running. A resident runner keeps the launcher alive as the
// application's proxy: it forwards opened files and addresses, brings the application
// forward on a reopen, restarts it when it ends by itself (at most four times within 20
// seconds), erases the profile's data after the end when asked to, and ends the application
// when the launcher quits. A runner that is not resident lets the launcher quit a moment after
// the start and leaves the application running.
class AppProxyRunner : public QObject {
    Q_OBJECT
public:
    enum class TerminateReply { terminateNow, terminateLater };

    static constexpr int restartLimit = 4;
    static constexpr std::chrono::seconds restartWindow{20};
    static constexpr std::chrono::milliseconds restartDelay{1200};
    static constexpr std::chrono::milliseconds workspaceQuitDelay{250};
    static constexpr std::chrono::milliseconds directQuitDelay{350};
    static constexpr std::chrono::milliseconds quitPollInterval{100};
    static constexpr int quitPolls = 25;
    static constexpr std::chrono::milliseconds backgroundPollInterval{250};

    AppProxyRunner(CloneLaunchConfig config, bool stayResident, QObject *parent = nullptr);
    ~AppProxyRunner() override;

    // Prepares the profile and starts the application from the event loop, with the items
    // opened before the runner existed as extra arguments.
    void start(const QStringList &initialOpenURLs);
    // Hands the items to the running application, else to a new start of it.
    void forwardOpenedURLs(const QStringList &urls);
    void focusOrRelaunchChild();
    // terminateLater: quitReplied() follows once the child has ended or been asked twice.
    TerminateReply prepareForQuit();

    bool stayResident() const { return m_stayResident; }
    qint64 restartCount() const { return m_restartCount; }
    // The application's process, however it was started; nothing while none runs.
    std::optional<qint32> liveChild() const;

signals:
    // The runner is done: the launcher should quit (through prepareForQuit()).
    void terminationRequested();
    // The pending quit may complete now.
    void quitReplied();
    // The application could not be started; the launcher shows this and quits.
    void launchFailed(const QString &title, const QString &message);

private:
    struct Child {
        qint32 pid = 0;
        QPointer<Platform::ProcessExitWatcher> watcher;
    };

    void presentLaunchError(const QString &description);
    // The launch plan, its program on the clone's own bus when it has one (started or joined
    // here); nothing, with the reason, when either cannot be had.
    std::optional<CloneProcessCoordinator::LaunchPlan> planOnClonesBus(QString *failure);
    void launchTargetInstance(const QStringList &extraOpenURLs);
    void openWithApplication(const QStringList &urls);
    void spawnViaDirectProcess(const CloneProcessCoordinator::LaunchPlan &plan);
    void watch(std::optional<Child> &slot, qint32 pid);
    void handleChildTermination();
    void performEphemeralCleanupIfNeeded();
    // Whether a process of the clone other than this launcher still runs.
    bool backgroundRemains() const;
    // Runs `then` at once, or, for a clone whose data is erased on exit, once the last of its
    // processes has ended.
    void afterBackgroundEnds(std::function<void()> then);
    void writeRecord(qint32 launcherPID, std::optional<qint32> childPID);
    void removeRecord();
    static bool isRunning(const std::optional<Child> &child);

    const CloneLaunchConfig m_config;
    const bool m_stayResident;
    std::optional<Child> m_childRunningApp;
    std::optional<Child> m_fallbackChildProcess;
    bool m_isQuitting = false;
    qint64 m_restartCount = 0;
    // This launcher wrote the clone's runtime record; a second start of a running clone does
    // not, and leaves the first one's record alone.
    bool m_ownsRecord = false;
    // The clone's own bus, once its program was started on it.
    QString m_sessionBusAddress;
    QList<std::chrono::steady_clock::time_point> m_recentExitTimestamps;
    // Held from the start until what it started is recorded (CloneProcessCoordinator::LaunchGate).
    std::unique_ptr<CloneProcessCoordinator::LaunchGate> m_gate;
    // The clone already ran when this launch began: it opens the documents and nothing else.
    bool m_documentsOnly = false;
    // Waiting for the clone's last process before erasing its data.
    bool m_waitingForBackground = false;
    // Starts made to open items while no running application took them; ended on quit.
    QList<QPointer<Platform::ProcessExitWatcher>> m_openingStarts;
};
