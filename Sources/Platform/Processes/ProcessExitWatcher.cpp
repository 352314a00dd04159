/*
 * Reports the end of one process through the Qt event loop. The constructor picks one of three
 * ways: a notifier on a pidfd, a probe every 250 ms, or a zero-delay timer for a process already
 * gone. Each leads to finish(), which emits the signal only the first time.
 */
#include "Platform/Processes/ProcessExitWatcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {
namespace {

bool isAlive(pid_t pid)
{
    // EPERM means that the process exists but may not be signalled.
    return pid > 1 && (::kill(pid, 0) == 0 || errno == EPERM);
}

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

ProcessExitWatcher::ProcessExitWatcher(pid_t pid, QObject *parent)
    : QObject(parent), m_pid(pid)
{
    m_pidfd = pid > 1 ? openPidfd(pid) : -1;
    if (m_pidfd >= 0) {
        m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ProcessExitWatcher::finish);
        return;
    }
    // errno still comes from openPidfd here: ESRCH says the process is gone, while other failures
    // such as ENOSYS leave polling.
    if (pid > 1 && errno != ESRCH && isAlive(pid)) {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, [this] {
            if (!isAlive(m_pid))
                finish();
        });
        m_poll->start(250);
        return;
    }
    QTimer::singleShot(0, this, &ProcessExitWatcher::finish);
}

ProcessExitWatcher::~ProcessExitWatcher()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

void ProcessExitWatcher::finish()
{
    if (m_exited)
        return;
    m_exited = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    emit exited();
}

} // namespace Platform
