/*
 * Carries text from a producer thread to a reader through a bounded queue under one lock. New
 * pieces, the end and cancellation wake the reader through m_changed; freed room and cancellation
 * wake the producer through m_taken. Queued pieces are delivered before the end or an error is
 * reported.
 */
#include "VantoKit/AI/VantoAIStream.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

// Runs once, on the main thread, from whichever comes first: its queued call or the consumer.
class VantoAIStream::MainThreadStep {
public:
    explicit MainThreadStep(std::function<void()> work) : m_work(std::move(work)) {}

    void run()
    {
        std::function<void()> work;
        {
            const std::lock_guard locker(m_lock);
            // Taking the work out under the lock leaves nothing for a second caller, and the work
            // itself then runs unlocked.
            work = std::exchange(m_work, nullptr);
        }
        if (!work)
            return;
        work();
        {
            const std::lock_guard locker(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
    }
    void await()
    {
        std::unique_lock locker(m_lock);
        m_changed.wait(locker, [this] { return m_done; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_work;
    bool m_done = false;
};

namespace {

bool isOnMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

} // namespace

void VantoAIStream::Feed::yield(QString piece)
{
    VantoAIStream &stream = m_stream;
    {
        std::unique_lock locker(stream.m_lock);
        // The limits are tested before the piece is added, so one piece may overshoot: with
        // 262,143 characters queued, a piece of 1,000 still goes in. A piece longer than the whole
        // limit therefore cannot wait forever.
        stream.m_taken.wait(locker, [&stream] {
            return stream.m_cancelled ||
                   (stream.m_pieces.size() < maxQueuedPieces && stream.m_queuedCharacters < maxQueuedCharacters);
        });
        if (stream.m_cancelled)
            return;
        stream.m_queuedCharacters += piece.size();
        stream.m_pieces.push_back(std::move(piece));
    }
    stream.m_changed.notify_all();
}

void VantoAIStream::Feed::beforeEndOnMainThread(std::function<void()> work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        work();
        return;
    }
    auto step = std::make_shared<MainThreadStep>(std::move(work));
    {
        const std::lock_guard locker(m_stream.m_lock);
        // Stored while the producer still runs, so next finds the step once m_finished is set.
        m_stream.m_beforeEnd = step;
    }
    // The queued call shares ownership of the step, which stays valid if the stream is gone by
    // then.
    QMetaObject::invokeMethod(application, [step] { step->run(); }, Qt::QueuedConnection);
}

std::stop_token VantoAIStream::Feed::stopToken() const { return m_stream.m_stop.get_token(); }

VantoAIStream::VantoAIStream(Producer producer)
{
    // m_thread is declared last, so the lock, queue and flags exist before the thread can touch
    // them.
    m_thread = std::thread([this, producer = std::move(producer)] {
        Feed feed(*this);
        try {
            producer(feed);
            finish(nullptr);
        } catch (...) {
            finish(std::current_exception());
        }
    });
}

VantoAIStream::~VantoAIStream()
{
    cancel();
    m_thread.join();
}

void VantoAIStream::finish(std::exception_ptr error)
{
    {
        const std::lock_guard locker(m_lock);
        m_finished = true;
        // A cancelled stream ends quietly, whatever its transfer failed with.
        if (!m_cancelled)
            m_error = error;
    }
    m_changed.notify_all();
}

std::optional<QString> VantoAIStream::next()
{
    std::unique_lock locker(m_lock);
    m_changed.wait(locker, [this] { return m_cancelled || !m_pieces.empty() || m_finished; });
    if (m_cancelled)
        return std::nullopt;
    if (!m_pieces.empty()) {
        QString piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_queuedCharacters -= piece.size();
        locker.unlock();
        m_taken.notify_all();
        return piece;
    }
    // The exchange hands the step to a single reader. The lock is released meanwhile, so cancel
    // can still get through.
    if (const std::shared_ptr<MainThreadStep> step = std::exchange(m_beforeEnd, nullptr)) {
        locker.unlock();
        if (isOnMainThread())
            step->run();
        else
            step->await();
        locker.lock();
    }
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::nullopt;
}

void VantoAIStream::cancel()
{
    {
        const std::lock_guard locker(m_lock);
        if (m_cancelled)
            return;
        m_cancelled = true;
        m_pieces.clear();
        m_queuedCharacters = 0;
        m_error = nullptr;
    }
    // Requested outside the lock because stop callbacks run inside this call; one that needed
    // m_lock would deadlock.
    m_stop.request_stop();
    m_changed.notify_all();
    m_taken.notify_all();
}
