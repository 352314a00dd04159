/*
 * Runs a program through posix_spawn and reads its two output streams over pipes. The constructor
 * makes both pipes, spawns the child and keeps the read ends, which readOutput polls and closes at
 * end of file. hasExited and waitForExit look at the child without collecting it, so it stays a
 * zombie that holds its process group number until reap takes its status. Signals to the group
 * therefore belong before reap.
 */
#include "Platform/Processes/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Platform {
namespace {

// Copies the entries whose names are not overridden, then appends the overrides, so an overridden
// name is not listed twice: "A=1" with an override of A to 2 leaves only "A=2".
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

// The pointers borrow the bytes of `items`, which must outlive them unchanged. The closing null is
// how exec finds the end of the array.
std::vector<char *> pointers(std::vector<QByteArray> &items)
{
    std::vector<char *> result;
    for (QByteArray &item : items)
        result.push_back(item.data());
    result.push_back(nullptr);
    return result;
}

// A pipe whose ends are not inherited by other children.
std::pair<int, int> makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ChildStartError(QStringLiteral("pipe"), errno);
    return {fds[0], fds[1]};
}

// Setting the descriptor to -1 makes a second call harmless and is what outputClosed() tests.
void closeIfOpen(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

pid_t spawn(const QString &executable, const QStringList &arguments, const ChildProcess::Options &options,
            int stdoutFd, int stderrFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pipe ends are close-on-exec, but the copies made by dup2 are not: the program starts
    // with the pipes on 1 and 2 only.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    const QByteArray workingDirectory = options.workingDirectory ? QFile::encodeName(*options.workingDirectory) : QByteArray();
    if (options.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.constData());

    // Its own process group, so a termination request reaches the child's descendants too;
    // signals the caller ignores or blocks are restored for the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals, defaultSignals;
    sigemptyset(&noSignals);
    sigemptyset(&defaultSignals);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaultSignals, signal);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    // Group 0 means a new group numbered like the child's own pid, which is why the group can
    // later be signalled through m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // An attribute set above counts only when its flag is given here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // posix_spawn does not search PATH. A relative path is resolved after the file actions, so
    // from the new working folder if one is set.
    const QByteArray path = QFile::encodeName(executable);
    std::vector<QByteArray> argv{path};
    for (const QString &argument : arguments)
        argv.push_back(argument.toLocal8Bit());
    std::vector<char *> argvPointers = pointers(argv);
    // Declared outside the branch because the pointers refer to these strings until posix_spawn
    // has returned.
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
    // posix_spawn returns the error number instead of setting errno.
    if (result != 0)
        throw ChildStartError(executable, result);
    return pid;
}

// An exit with status 3 gives 3, and death by SIGKILL gives 9; the number alone does not tell
// which of the two kinds it was.
int terminationStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return status;
}

} // namespace

ChildStartError::ChildStartError(const QString &subject, int errorNumber)
    : std::runtime_error(QStringLiteral("%1: %2").arg(subject, QString::fromLocal8Bit(std::strerror(errorNumber))).toStdString())
    , m_subject(subject)
    , m_errorNumber(errorNumber)
{
}

ChildProcess::ChildProcess(const QString &executable, const QStringList &arguments, const Options &options)
{
    auto [outputRead, outputWrite] = makePipe();
    // Starts at -1 so that the handler below can tell a second pipe that was never made.
    std::pair<int, int> error{-1, -1};
    try {
        error = makePipe();
        m_pid = spawn(executable, arguments, options, outputWrite, error.second);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the descriptors have to be
        // closed here.
        for (int fd : {outputRead, outputWrite, error.first, error.second})
            closeIfOpen(fd);
        throw;
    }
    ::close(outputWrite);
    ::close(error.second);
    // With the parent's write ends closed, a read reports end of file once the child and its
    // descendants let go of theirs. A write end kept here would prevent that forever.
    m_output = outputRead;
    m_error = error.first;
}

ChildProcess::~ChildProcess()
{
    closeIfOpen(m_output);
    closeIfOpen(m_error);
    if (!m_status) {
        int status = 0;
        ::waitpid(m_pid, &status, WNOHANG);
    }
}

// Reads at most one chunk of 65536 bytes per stream and call; what is left makes the next poll
// return at once. The view given to `receive` points into a local buffer and is valid only during
// that call.
void ChildProcess::readOutput(int timeoutMs, const std::function<void(Stream, QByteArrayView)> &receive)
{
    pollfd fds[2];
    int *open[2];
    Stream streams[2];
    nfds_t watched = 0;
    // Open streams are packed to the front: when only the error stream is left, `watched` is 1 and
    // streams[0] is Stream::error.
    for (auto [fd, stream] : {std::pair{&m_output, Stream::output}, std::pair{&m_error, Stream::error}}) {
        if (*fd < 0)
            continue;
        fds[watched] = {*fd, POLLIN, 0};
        open[watched] = fd;
        streams[watched++] = stream;
    }
    // With both streams closed this only waits.
    ::poll(fds, watched, timeoutMs);
    char chunk[65536];
    for (nfds_t i = 0; i < watched; ++i) {
        // A pipe that is empty and has no writers may report POLLHUP without POLLIN; ignoring that
        // would leave the stream open for good.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            closeIfOpen(*open[i]);
        else
            receive(streams[i], QByteArrayView(chunk, n));
    }
}

bool ChildProcess::hasExited() const
{
    // Looked at without reaping: until the child is reaped its process group identifier cannot
    // be reused, so signalling the group stays safe.
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when the child still runs. Only si_pid, zeroed
    // beforehand, tells the two cases apart.
    return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
}

// A child that still writes needs its pipes read first: it blocks once one is full and then does
// not end.
void ChildProcess::waitForExit() const
{
    siginfo_t info{};
    ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
}

void ChildProcess::killGroup() const { ::kill(-m_pid, SIGKILL); }

// The first call blocks and stores the status; later calls return the stored one, since a child
// can be collected only once.
int ChildProcess::reap()
{
    if (!m_status) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = terminationStatus(status);
    }
    return *m_status;
}

// `group` must be greater than 1: kill() takes 0 as the caller's own group and -1 as every process
// the caller may signal.
void ChildProcess::terminateProcessGroup(qint32 group) { ::kill(-group, SIGTERM); }

} // namespace Platform
