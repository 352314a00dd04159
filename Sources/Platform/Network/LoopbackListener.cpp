#include "Platform/Network/LoopbackListener.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {
namespace {

// Poll takes whole milliseconds: at least 100 (so a deadline a moment away does not spin),
// at most a minute.
int pollMilliseconds(LoopbackListener::Deadline deadline, int minimum)
{
    // Rounding up keeps the last 0.3 ms from becoming a poll of 0, which would return at once. The
    // clamp also lifts a deadline already past to the minimum, so a wait may overrun by that much.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return int(std::clamp<decltype(remaining)>(remaining, minimum, 60000));
}

// Errors that concern one connection only: Linux hands a peer's early failure to accept().
bool isConnectionError(int error)
{
    // For these accept() goes back to polling; anything else, such as running out of descriptors
    // (EMFILE), is thrown.
    switch (error) {
    case EINTR:
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

} // namespace

LoopbackListener::Error::Error(Step step, int errorNumber)
    : std::runtime_error("loopback listener failed")
    , step(step)
    , errorNumber(errorNumber)
{
}

LoopbackListener::LoopbackListener()
{
    m_socket = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!m_socket.isValid())
        throw Error(Step::socket, errno);
    const int on = 1;
    ::setsockopt(m_socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw Error(Step::bind, errno);
    if (::listen(m_socket.get(), 8) != 0)
        throw Error(Step::listen, errno);
    // Port 0 left the choice to the kernel, so the number is read back from the bound socket.
    socklen_t length = sizeof address;
    if (::getsockname(m_socket.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw Error(Step::port, errno);
    m_port = ntohs(address.sin_port);
    if (m_port == 0)
        throw Error(Step::port, 0);

    // Without a pipe a wake-up is seen when the current poll ends.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = FileDescriptor(ends[0]);
        m_wakeWrite = FileDescriptor(ends[1]);
    }
}

void LoopbackListener::wake()
{
    // Set before the byte is written, so a thread roused by the pipe already finds the flag true.
    m_woken.store(true);
    // The byte stays in the pipe: every later poll sees it too.
    if (m_wakeWrite.isValid()) {
        const char byte = 1;
        // A full pipe makes this fail without blocking, which is harmless: its unread bytes
        // already keep it readable.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite.get(), &byte, 1);
    }
}

std::optional<LoopbackConnection> LoopbackListener::accept(Deadline deadline)
{
    while (!isWoken() && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{m_socket.get(), POLLIN, 0}, {m_wakeRead.get(), POLLIN, 0}};
        const int ready = ::poll(fds, m_wakeRead.isValid() ? 2 : 1, pollMilliseconds(deadline, 100));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw Error(Step::poll, errno);
        }
        if (isWoken() || (m_wakeRead.isValid() && fds[1].revents != 0))
            return std::nullopt;
        if (!(fds[0].revents & POLLIN))
            continue;
        // The accepted socket does not inherit the listener's non-blocking mode on Linux, so
        // send() can block while receive() asks for MSG_DONTWAIT itself.
        FileDescriptor connection(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.isValid()) {
            if (isConnectionError(errno))
                continue;
            throw Error(Step::accept, errno);
        }
        const timeval sendLimit{5, 0};
        ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        return LoopbackConnection(std::move(connection), m_wakeRead.get());
    }
    return std::nullopt;
}

QByteArray LoopbackConnection::receive(qsizetype maxBytes, LoopbackListener::Deadline deadline)
{
    while (maxBytes > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{m_socket.get(), POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, m_wakeRead >= 0 ? 2 : 1, pollMilliseconds(deadline, 1));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (m_wakeRead >= 0 && fds[1].revents != 0))
            return {};
        // A hang-up or error counts too: recv() then tells which it was.
        if (fds[0].revents == 0)
            continue;
        QByteArray bytes(maxBytes, Qt::Uninitialized);
        const ssize_t received = ::recv(m_socket.get(), bytes.data(), size_t(maxBytes), MSG_DONTWAIT);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A failure's -1 becomes 0, so errors and the end of the stream both come back empty.
        bytes.resize(std::max<ssize_t>(received, 0));
        return bytes;
    }
    return {};
}

void LoopbackConnection::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(m_socket.get(), bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        // The kernel may take only part: after 600 of 1000 bytes the next call starts at offset
        // 600.
        sent += written;
    }
}

} // namespace Platform
