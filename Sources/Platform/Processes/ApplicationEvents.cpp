#include "Platform/Processes/ApplicationEvents.h"

#include "Platform/Processes/RunningApplications.h"

#include <utility>

namespace Platform {

PolledApplicationEvents::PolledApplicationEvents(std::chrono::milliseconds interval, QObject *parent)
    : ApplicationEvents(parent)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &PolledApplicationEvents::look);
}

void PolledApplicationEvents::start()
{
    if (m_started)
        return;
    m_started = true;
    look();
    m_timer.start();
}

void PolledApplicationEvents::look()
{
    QSet<qint32> running;
    for (const RunningApplication &application : RunningApplications::all())
        running.insert(application.pid);
    const std::optional<QSet<qint32>> before = std::exchange(m_running, running);
    if (!before)
        return;
    for (const qint32 pid : std::as_const(running))
        if (!before->contains(pid))
            emit applicationLaunched(pid);
    for (const qint32 pid : *before)
        if (!running.contains(pid))
            emit applicationTerminated(pid);
}

} // namespace Platform
