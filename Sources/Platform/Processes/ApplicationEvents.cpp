#include "Platform/Processes/ApplicationEvents.h"

#include "Platform/Processes/RunningApplications.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace Platform {

namespace {

PolledApplicationEvents::Changes changesSince(const std::optional<QSet<qint32>> &before)
{
    PolledApplicationEvents::Changes changes;
    for (const RunningApplication &application : RunningApplications::all())
        changes.running.insert(application.pid);
    if (!before)
        return changes;
    for (const qint32 pid : std::as_const(changes.running))
        if (!before->contains(pid))
            changes.launched.append(pid);
    for (const qint32 pid : *before)
        if (!changes.running.contains(pid))
            changes.terminated.append(pid);
    return changes;
}

} // namespace

PolledApplicationEvents::PolledApplicationEvents(std::chrono::milliseconds interval, QObject *parent)
    : ApplicationEvents(parent)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &PolledApplicationEvents::lookInBackground);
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
    apply(changesSince(m_running));
}

void PolledApplicationEvents::lookInBackground()
{
    // A look that takes longer than the interval is not joined by another.
    if (std::exchange(m_looking, true))
        return;
    auto promise = std::make_shared<QPromise<Changes>>();
    QFuture<Changes> found = promise->future();
    QThreadPool::globalInstance()->start([promise, before = m_running] {
        promise->start();
        promise->addResult(changesSince(before));
        promise->finish();
    });
    // Dropped with this object when it goes first (its watcher goes with it; a continuation
    // would find its object gone on the worker), and when a look on this thread came between
    // (its changes are reported already).
    auto *watcher = new QFutureWatcher<Changes>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, looksBefore = m_looks] {
        watcher->deleteLater();
        m_looking = false;
        if (m_looks == looksBefore)
            apply(watcher->result());
    });
    watcher->setFuture(found);
}

void PolledApplicationEvents::apply(Changes changes)
{
    m_running = std::move(changes.running);
    ++m_looks;
    for (const qint32 pid : std::as_const(changes.launched))
        emit applicationLaunched(pid);
    for (const qint32 pid : std::as_const(changes.terminated))
        emit applicationTerminated(pid);
}

} // namespace Platform
