#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>

// A one-shot local web listener: a TCP socket on 127.0.0.1 at a port the system picks, and a
// wake-up pipe through which any thread ends its waits at once. One thread waits, accepts,
// reads and writes; wake() may come from any thread while the listener lives. Every
// descriptor is closed exactly once, when its owner goes.
namespace Platform {

class LoopbackConnection;

class LoopbackListener {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    enum class Step { socket, bind, listen, port, poll, accept };
    class Error : public std::runtime_error {
    public:
        Error(Step step, int errorNumber);
        Step step;
        int errorNumber;
    };

    // Listens with a backlog of 8. Throws Error naming the step that failed.
    LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    quint16 port() const { return m_port; }

    // Ends the wait under way and every later one; never undone.
    void wake();
    bool isWoken() const { return m_woken.load(); }

    // The next connection; nothing once woken or when the deadline passed first. Sleeps in
    // one poll at a time (at most a minute each), never spins. Throws Error (poll, accept)
    // when the system fails; a connection the peer dropped before it was taken is skipped.
    std::optional<LoopbackConnection> accept(Deadline deadline);

private:
    FileDescriptor m_socket;
    FileDescriptor m_wakeRead;
    FileDescriptor m_wakeWrite;
    std::atomic<bool> m_woken = false;
    quint16 m_port = 0;
};

// One accepted connection, closed when it goes.
class LoopbackConnection {
public:
    LoopbackConnection(LoopbackConnection &&) = default;
    LoopbackConnection &operator=(LoopbackConnection &&) = default;

    // What the peer sends next, at most `maxBytes`; empty at the end of the stream, on an
    // error, when the deadline passes or when the listener is woken.
    QByteArray receive(qsizetype maxBytes, LoopbackListener::Deadline deadline);
    // Writes every byte, a write waiting at most 5 seconds; stops silently at the first
    // write that fails. A peer that went away raises no signal.
    void send(const QByteArray &bytes);

private:
    friend class LoopbackListener;
    LoopbackConnection(FileDescriptor socket, int wakeRead) : m_socket(std::move(socket)), m_wakeRead(wakeRead) {}

    FileDescriptor m_socket;
    int m_wakeRead;    // the listener's, which outlives its connections
};

} // namespace Platform
