#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include "Platform/Processes/ChildProcess.h"

#include <cerrno>
#include <chrono>

// ---- cancellation ----------------------------------------------------------------------

bool VantoProcessCancellation::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

void VantoProcessCancellation::cancel()
{
    std::lock_guard lock(m_lock);
    m_cancelled = true;
    if (m_processGroup > 0)
        Platform::ChildProcess::terminateProcessGroup(m_processGroup);
}

void VantoProcessCancellation::attach(qint32 processGroup)
{
    std::lock_guard lock(m_lock);
    m_processGroup = processGroup;
    if (m_cancelled)
        Platform::ChildProcess::terminateProcessGroup(m_processGroup);
}

void VantoProcessCancellation::detach()
{
    std::lock_guard lock(m_lock);
    m_processGroup = 0;
}

// ---- running ---------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;
// How long a cancelled child may take to honour SIGTERM before its group is killed.
constexpr auto kTerminationGrace = std::chrono::milliseconds(1000);
// After the child exits, how long to wait for descendants that still hold the pipes.
constexpr auto kDrainAfterExit = std::chrono::milliseconds(500);

// Keeps UTF-8 sequences that a read split in two until their remaining bytes arrive.
class Utf8Carry {
public:
    std::optional<QString> take(const QByteArray &chunk)
    {
        QByteArray data = m_pending + chunk;
        const qsizetype tail = incompleteTail(data);
        m_pending = data.right(tail);
        data.chop(tail);
        if (data.isEmpty() || !QByteArrayView(data).isValidUtf8())
            return std::nullopt;
        return QString::fromUtf8(data);
    }

private:
    static qsizetype incompleteTail(const QByteArray &data)
    {
        for (qsizetype back = 1; back <= 3 && back <= data.size(); ++back) {
            const auto byte = uchar(data.at(data.size() - back));
            if ((byte & 0xC0) == 0x80)
                continue; // continuation byte: keep looking for the lead
            // Only a lead byte can begin a sequence worth waiting for; anything else held
            // back would spoil the next, valid chunk.
            if (byte < 0xC2 || byte > 0xF4)
                return 0;
            const int needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return needed > back ? back : 0;
        }
        return 0;
    }

    QByteArray m_pending;
};

struct Stream {
    QByteArray buffer;
    bool trimmed = true;
    Utf8Carry carry;
};

void appendTrimmed(Stream &stream, QByteArrayView bytes)
{
    stream.buffer.append(bytes);
    if (stream.trimmed && stream.buffer.size() > VantoProcessRunner::tailLimit)
        stream.buffer.remove(0, stream.buffer.size() - VantoProcessRunner::tailLimit);
}

} // namespace

VantoProcessResult VantoProcessRunner::run(const QString &executable, const QStringList &arguments,
                                           const VantoProcessOptions &options)
{
    const auto &token = options.cancellation;
    if (token && token->isCancelled())
        throw VantoProcessError::cancelled();
    if (executable.isEmpty())
        throw VantoProcessLaunchError(executable, ENOENT);

    std::optional<Platform::ChildProcess> child;
    try {
        child.emplace(executable, arguments, Platform::ChildProcess::Options{options.workingDirectory, options.environment});
    } catch (const Platform::ChildStartError &error) {
        throw VantoProcessLaunchError(error.subject(), error.errorNumber());
    }
    if (token)
        token->attach(child->pid());

    Stream streams[2];
    streams[0].trimmed = !options.captureFullStdout;
    const auto receive = [&](Platform::ChildProcess::Stream which, QByteArrayView chunk) {
        Stream &stream = streams[which == Platform::ChildProcess::Stream::output ? 0 : 1];
        appendTrimmed(stream, chunk);
        if (options.onOutput)
            if (auto text = stream.carry.take(chunk.toByteArray()))
                options.onOutput(*text);
    };

    bool exited = false;
    std::optional<Clock::time_point> exitedAt, terminatedAt;
    bool killed = false;

    for (;;) {
        if (child->outputClosed() && exited)
            break;
        if (child->outputClosed() && !token)
            child->waitForExit(); // both streams are closed; nothing is left but to wait for the exit
        else
            child->readOutput(50, receive);

        const auto now = Clock::now();
        if (!exited && child->hasExited()) {
            exited = true;
            exitedAt = now;
        }
        const bool cancelled = token && token->isCancelled();
        if (cancelled) {
            if (!terminatedAt)
                terminatedAt = now;
            else if (!killed && now - *terminatedAt > kTerminationGrace) {
                // Whatever still runs in the group (the child, or descendants that outlived it
                // holding the pipes) ignored the polite request.
                child->killGroup();
                killed = true;
            }
        }
        // Descendants may keep the pipes open long after the child is gone; don't wait on them.
        if (exited && (killed || (!cancelled && now - *exitedAt > kDrainAfterExit)))
            break;
    }
    if (token)
        token->detach();
    const int status = child->reap();

    if (token && token->isCancelled())
        throw VantoProcessError::cancelled();
    return {status, streams[0].buffer, streams[1].buffer};
}
