#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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
        ::kill(-m_processGroup, SIGTERM);
}

void VantoProcessCancellation::attach(pid_t processGroup)
{
    std::lock_guard lock(m_lock);
    m_processGroup = processGroup;
    if (m_cancelled)
        ::kill(-m_processGroup, SIGTERM);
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

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept { reset(std::exchange(other.m_fd, -1)); return *this; }
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    void reset(int fd = -1) { if (m_fd >= 0) ::close(m_fd); m_fd = fd; }

private:
    int m_fd = -1;
};

struct Pipe {
    Fd read, write;
    static Pipe make()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw VantoProcessLaunchError(QStringLiteral("pipe"), errno);
        return {Fd(fds[0]), Fd(fds[1])};
    }
};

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
    Fd fd;
    QByteArray buffer;
    bool trimmed = true;
    Utf8Carry carry;
};

void appendTrimmed(Stream &stream, const char *bytes, qsizetype size)
{
    stream.buffer.append(bytes, size);
    if (stream.trimmed && stream.buffer.size() > VantoProcessRunner::tailLimit)
        stream.buffer.remove(0, stream.buffer.size() - VantoProcessRunner::tailLimit);
}

std::vector<QByteArray> mergedEnvironment(const QMap<QString, QString> &overrides)
{
    std::vector<QByteArray> result;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        const QString name = QString::fromLocal8Bit(line.left(line.indexOf('=')));
        if (!overrides.contains(name))
            result.push_back(line);
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        result.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    return result;
}

std::vector<char *> pointers(std::vector<QByteArray> &items)
{
    std::vector<char *> result;
    for (QByteArray &item : items)
        result.push_back(item.data());
    result.push_back(nullptr);
    return result;
}

pid_t spawn(const QString &executable, const QStringList &arguments, const VantoProcessOptions &options,
            int stdoutFd, int stderrFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    const QByteArray workingDirectory = options.workingDirectory ? QFile::encodeName(*options.workingDirectory) : QByteArray();
    if (options.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.constData());

    // Its own process group, so a cancellation reaches the child's descendants too; signals
    // the caller ignores or blocks are restored for the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals, defaultSignals;
    sigemptyset(&noSignals);
    sigemptyset(&defaultSignals);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaultSignals, signal);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(executable);
    std::vector<QByteArray> argv{path};
    for (const QString &argument : arguments)
        argv.push_back(argument.toLocal8Bit());
    std::vector<char *> argvPointers = pointers(argv);
    std::vector<QByteArray> environment;
    std::vector<char *> environmentPointers;
    if (options.environment) {
        environment = mergedEnvironment(*options.environment);
        environmentPointers = pointers(environment);
    }

    pid_t pid = 0;
    const int result = posix_spawn(&pid, path.constData(), &actions, &attributes, argvPointers.data(),
                                   options.environment ? environmentPointers.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        throw VantoProcessLaunchError(executable, result);
    return pid;
}

qint32 terminationStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return status;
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

    Pipe out = Pipe::make(), err = Pipe::make();
    const pid_t pid = spawn(executable, arguments, options, out.write.get(), err.write.get());
    out.write.reset();
    err.write.reset();
    if (token)
        token->attach(pid);

    Stream streams[2];
    streams[0].fd = std::move(out.read);
    streams[0].trimmed = !options.captureFullStdout;
    streams[1].fd = std::move(err.read);

    bool exited = false;
    int status = 0;
    std::optional<Clock::time_point> exitedAt, terminatedAt;
    bool killed = false;
    char chunk[65536];

    for (;;) {
        pollfd fds[2];
        int watched = 0;
        Stream *order[2];
        for (Stream &stream : streams) {
            if (stream.fd.get() >= 0) {
                fds[watched] = {stream.fd.get(), POLLIN, 0};
                order[watched++] = &stream;
            }
        }
        if (watched == 0 && exited)
            break;
        if (watched == 0 && !token) {
            // Both streams are closed; nothing is left but to wait for the exit.
            siginfo_t info{};
            ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
        } else {
            ::poll(fds, nfds_t(watched), 50);
        }
        for (int i = 0; i < watched; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                order[i]->fd.reset();
                continue;
            }
            appendTrimmed(*order[i], chunk, n);
            if (options.onOutput)
                if (auto text = order[i]->carry.take(QByteArray(chunk, n)))
                    options.onOutput(*text);
        }

        const auto now = Clock::now();
        if (!exited) {
            // Look without reaping: until the child is reaped its process group id cannot be
            // reused, so signalling the group stays safe for as long as this loop runs.
            siginfo_t info{};
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
                exited = true;
                exitedAt = now;
            }
        }
        const bool cancelled = token && token->isCancelled();
        if (cancelled) {
            if (!terminatedAt)
                terminatedAt = now;
            else if (!killed && now - *terminatedAt > kTerminationGrace) {
                // Whatever still runs in the group (the child, or descendants that outlived it
                // holding the pipes) ignored the polite request.
                ::kill(-pid, SIGKILL);
                killed = true;
            }
        }
        // Descendants may keep the pipes open long after the child is gone; don't wait on them.
        if (exited && (killed || (!cancelled && now - *exitedAt > kDrainAfterExit)))
            break;
    }
    if (token)
        token->detach();
    ::waitpid(pid, &status, 0);

    if (token && token->isCancelled())
        throw VantoProcessError::cancelled();
    return {terminationStatus(status), streams[0].buffer, streams[1].buffer};
}
