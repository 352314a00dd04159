#include "Parvel/ViewModel/CloneProgressPublisher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <mutex>

namespace {

// activeProgress changes at most this often.
constexpr std::chrono::milliseconds progressInterval{100};

} // namespace

// Made on the main thread; the worker reports through callback(). Each report is kept as the
// latest, and the first one after a publication asks the main thread to publish.
class CloneProgressPublisher::ProgressRelay : public std::enable_shared_from_this<ProgressRelay> {
public:
    explicit ProgressRelay(CloneProgressPublisher *publisher)
        : m_publisher(publisher)
    {
    }

    CloneStudioEngine::Progress callback()
    {
        return {[relay = shared_from_this()](int step, int count, const QString &label) {
                    relay->post([&](CloneStudioProgress &latest) {
                        latest.step = step;
                        latest.count = count;
                        latest.label = label;
                    });
                },
                [relay = shared_from_this()](quint64 done, quint64 total) {
                    relay->post([&](CloneStudioProgress &latest) {
                        latest.bytesDone = done;
                        latest.bytesTotal = total;
                    });
                }};
    }

    // The latest report; the next one asks for a publication again.
    CloneStudioProgress take()
    {
        const std::lock_guard lock(m_lock);
        m_scheduled = false;
        return m_latest;
    }

private:
    // Steps and bytes arrive apart; each report changes its part of the latest.
    void post(const std::function<void(CloneStudioProgress &)> &change)
    {
        {
            const std::lock_guard lock(m_lock);
            change(m_latest);
            if (std::exchange(m_scheduled, true))
                return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relay = shared_from_this()] {
                if (relay->m_publisher)
                    relay->m_publisher->publishProgress(relay, false);
            },
            Qt::QueuedConnection);
    }

    // Read on the main thread only.
    const QPointer<CloneProgressPublisher> m_publisher;
    std::mutex m_lock;
    CloneStudioProgress m_latest;
    bool m_scheduled = false;
};

CloneProgressPublisher::ProgressHandle CloneProgressPublisher::beginProgress()
{
    m_progressRelay = std::make_shared<ProgressRelay>(this);
    return {m_progressRelay, m_progressRelay->callback()};
}

void CloneProgressPublisher::publishProgress(const std::shared_ptr<ProgressRelay> &relay, bool waited)
{
    if (relay != m_progressRelay)
        return; // a call that is over, or one that a newer call replaced
    const auto since = m_services.clock->steadyNow() - m_lastProgressAt;
    if (!waited && since < progressInterval) {
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(progressInterval - since) + std::chrono::milliseconds(1), this,
                           [this, relay] { publishProgress(relay, true); });
        return;
    }
    m_lastProgressAt = m_services.clock->steadyNow();
    m_publish(relay->take());
}

void CloneProgressPublisher::endProgress(const std::shared_ptr<ProgressRelay> &relay)
{
    if (relay != m_progressRelay)
        return;
    m_progressRelay.reset();
    m_publish(std::nullopt);
}
