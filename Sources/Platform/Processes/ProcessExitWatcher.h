#pragma once

#include <QObject>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// Tells when a process ends, whether or not it is a child of this one: a pidfd that the
// event loop watches, or, where the kernel has none, a liveness probe four times a second.
// It never reaps: the processes it watches are started detached.
namespace Platform {

class ProcessExitWatcher : public QObject {
    Q_OBJECT
public:
    // A process that is already gone is reported from the event loop, never from here.
    explicit ProcessExitWatcher(pid_t pid, QObject *parent = nullptr);
    ~ProcessExitWatcher() override;

    pid_t pid() const { return m_pid; }
    bool hasExited() const { return m_exited; }

signals:
    // Emitted once.
    void exited();

private:
    void finish();

    pid_t m_pid;
    int m_pidfd = -1;
    bool m_exited = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};

} // namespace Platform
