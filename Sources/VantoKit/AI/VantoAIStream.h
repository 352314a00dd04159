#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

// The text pieces of one streamed completion, in the order they arrived. A thread of its own
// produces them from the moment the stream is made; they wait here until read, a bounded
// number at a time: a producer ahead of its reader waits, so a slow reader slows the transfer
// instead of holding the whole reply in memory. The stream ends once: normally, with one
// error, or on cancellation. Cancelling, or letting the stream go, stops the producer and its
// transfer.
class VantoAIStream {
public:
    // What the producer hands its pieces to.
    class Feed {
    public:
        // Waits while the reader is a full queue behind; returns at once once cancelled.
        void yield(QString piece);
        // Work for the main thread that must be done before the end is reported, handed over
        // as the producer's last act. It is queued there, so the stream's thread never waits
        // on the main thread: a consumer that reads the end on the main thread runs it
        // itself when it has not run yet, one on another thread waits until it has.
        void beforeEndOnMainThread(std::function<void()> work);
        // Requested when the consumer cancels or lets the stream go.
        std::stop_token stopToken() const;

    private:
        friend class VantoAIStream;
        explicit Feed(VantoAIStream &stream) : m_stream(stream) {}
        VantoAIStream &m_stream;
    };
    // Runs on the stream's thread. Returning ends the stream normally; an exception ends it
    // with that error, unless the stream was cancelled.
    using Producer = std::function<void(Feed &)>;

    // How far the producer may run ahead of the reader: whichever limit is reached first.
    static constexpr std::size_t maxQueuedPieces = 64;
    static constexpr qsizetype maxQueuedCharacters = 256 * 1024;

    explicit VantoAIStream(Producer producer);
    // Cancels and waits for the producer to stop.
    ~VantoAIStream();
    VantoAIStream(const VantoAIStream &) = delete;
    VantoAIStream &operator=(const VantoAIStream &) = delete;

    // Waits for the next piece. Nothing at the end, once cancelled, and after the error;
    // the error itself is thrown once.
    std::optional<QString> next();
    // Stops the transfer; pieces not yet read are dropped. From any thread.
    void cancel();

private:
    class MainThreadStep;
    void finish(std::exception_ptr error);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::condition_variable m_taken;
    std::deque<QString> m_pieces;
    qsizetype m_queuedCharacters = 0;
    bool m_finished = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
    std::shared_ptr<MainThreadStep> m_beforeEnd;
    std::stop_source m_stop;
    std::thread m_thread;
};
