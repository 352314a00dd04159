#include "Platform/Processes/ApplicationLauncher.h"

#include "Platform/Processes/BackgroundThreads.h"
#include "Platform/System/Bundle.h"

#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {
namespace {

// What the forked processes report through the pipe: the application's process identifier,
// the error that kept it from starting (or from entering its working folder), or the process
// that keeps its standard error.
struct Report {
    enum Kind : int { started, failed, logging, folderFailed } kind;
    int value;
};

class CStringList {
public:
    void append(const QByteArray &text) { m_storage.push_back(text); }
    // Null-terminated, valid while the list lives unchanged.
    char **data()
    {
        m_pointers.clear();
        for (QByteArray &text : m_storage)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

// A fork for a child that calls only async-signal-safe functions until it execs or ends:
// without the fork handlers, and so without glibc taking every thread's heap lock while the
// kernel copies the caller's address space, which for a studio of tens of megabytes held
// the window's thread in its next allocation for 5 to 10 ms.
pid_t forkProcess()
{
    return ::_Fork();
}

void sendReport(int fd, Report::Kind kind, int value)
{
    const Report report{kind, value};
    [[maybe_unused]] const ssize_t written = ::write(fd, &report, sizeof report);
}

void redirect(int from, int to)
{
    if (from >= 0 && from != to)
        ::dup2(from, to);
}

double secondsSince(const timespec &start)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Whether a run that ended so went wrong: anything but a clean exit or an end asked for.
bool endedInError(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status) != 0;
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return signal != SIGTERM && signal != SIGINT && signal != SIGHUP;
}

// Removes the log unless another start has put a file of its own in its place meanwhile.
void removeOwnLog(int log, const char *logPath)
{
    struct stat own {};
    struct stat named {};
    if (::fstat(log, &own) == 0 && ::lstat(logPath, &named) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino)
        ::unlink(logPath);
}

// A number in /proc/self/maps at `at`, in `base` (16 or 10); `at` moves past it.
std::uintptr_t readNumber(const char *&at, int base)
{
    std::uintptr_t value = 0;
    for (;; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return value;
        value = value * std::uintptr_t(base) + std::uintptr_t(digit);
    }
}

void skip(const char *&at, char c)
{
    while (*at == c)
        ++at;
}

// One line of /proc/self/maps: whether it is a private, writable, anonymous mapping (the main
// heap among them) of at least `least` bytes, and where.
bool isLargeAnonymousMapping(const char *line, std::size_t least, std::uintptr_t &start, std::uintptr_t &end)
{
    const char *at = line;
    start = readNumber(at, 16);
    if (*at++ != '-')
        return false;
    end = readNumber(at, 16);
    if (std::strncmp(at, " rw-p ", 6) != 0 || end - start < least)
        return false;
    at += 6;
    readNumber(at, 16); // offset
    skip(at, ' ');
    while (*at && *at != ' ') // device
        ++at;
    skip(at, ' ');
    if (readNumber(at, 10) != 0) // a file's inode
        return false;
    skip(at, ' ');
    return *at == '\0' || std::strcmp(at, "[heap]") == 0;
}

// Runs in a forked process that outlives the fork by far: unmaps what it took over of the
// caller's heaps, large buffers and other threads' stacks, none of which it uses. Shared
// with the caller since the fork, each page the caller writes while this process still
// holds it is copied first: the window's thread of a studio that launched a clone paid for
// that at every paint for as long as the clone ran. Keeps its own stack and thread storage;
// only async-signal-safe calls, no allocation.
void letGoOfInheritedMemory()
{
    constexpr std::size_t least = 1 << 20;
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    struct Range {
        std::uintptr_t start, end;
    };
    Range ranges[256];
    std::size_t count = 0;
    const auto own = reinterpret_cast<std::uintptr_t>(&count);
    const auto storage = reinterpret_cast<std::uintptr_t>(&errno);
    char chunk[4096];
    char line[512];
    std::size_t length = 0;
    for (ssize_t n; (n = ::read(maps, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR);) {
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] != '\n') {
                if (length + 1 < sizeof line)
                    line[length++] = chunk[i];
                continue;
            }
            line[length] = '\0';
            length = 0;
            std::uintptr_t start = 0;
            std::uintptr_t end = 0;
            if (count < std::size(ranges) && isLargeAnonymousMapping(line, least, start, end) &&
                !(own >= start && own < end) && !(storage >= start && storage < end))
                ranges[count++] = {start, end};
        }
    }
    ::close(maps);
    for (std::size_t i = 0; i < count; ++i)
        ::munmap(reinterpret_cast<void *>(ranges[i].start), ranges[i].end - ranges[i].start);
}

// Runs in a forked process, only async-signal-safe calls: copies the start of what comes
// through the pipe into the log and reads the rest into nothing, until every writer is gone.
// Deaf to the terminal's signals, so that a program's writes to its standard error never
// fail because the reader went away. The application is its child: once it has ended and
// every writer is gone, the log goes unless the run ended in an error and left words in it.
[[noreturn]] void keepStandardError(int pipeRead, const char *logPath, pid_t application)
{
    // The path lives in the caller's heap, which goes next (a path too long to open keeps it).
    char ownPath[PATH_MAX];
    if (std::strlen(logPath) < sizeof ownPath) {
        logPath = std::strcpy(ownPath, logPath);
        letGoOfInheritedMemory();
    }
    const int null = ::open("/dev/null", O_RDWR);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        redirect(null, stream);
    redirect(pipeRead, 3);
    ::close_range(4, ~0U, 0);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        ::signal(signal, SIG_IGN);
    const int log = ::open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool writing = log >= 0;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    qint64 kept = 0;
    int status = 0;
    // Reaped as soon as it ends, so that it never lingers as a process that looks alive.
    bool reaped = application <= 0;
    char buffer[4096];
    for (;;) {
        pollfd readable{3, POLLIN, 0};
        const int ready = ::poll(&readable, 1, reaped ? -1 : 200);
        if (!reaped && ::waitpid(application, &status, WNOHANG) == application)
            reaped = true;
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(3, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (writing && kept < ApplicationLauncher::standardErrorLogLimit &&
            secondsSince(start) < ApplicationLauncher::standardErrorLogSeconds) {
            const ssize_t length = ssize_t(std::min<qint64>(n, ApplicationLauncher::standardErrorLogLimit - kept));
            if (::write(log, buffer, size_t(length)) == length)
                kept += length;
            else
                writing = false;
        } else {
            writing = false;
        }
    }
    while (!reaped && ::waitpid(application, &status, 0) < 0 && errno == EINTR) {
    }
    if (log >= 0 && (kept == 0 || !endedInError(status)))
        removeOwnLog(log, logPath);
    ::_exit(0);
}

// Runs in a forked process: starts the application in a session of its own with its standard
// error on `errorFd` (the null device when negative). Returns its process identifier, or -1
// with errno set when it could not be forked.
pid_t forkApplication(int reportFd, const char *executable, char **argv, char **envp, const char *folder, int errorFd)
{
    const pid_t application = forkProcess();
    if (application != 0)
        return application;
    ::setsid();
    Platform::restoreUsualScheduling();
    const int null = ::open("/dev/null", O_RDWR);
    redirect(null, STDIN_FILENO);
    redirect(null, STDOUT_FILENO);
    redirect(errorFd >= 0 ? errorFd : null, STDERR_FILENO);
    // Nothing of the caller's open files, signal mask or ignored signals reaches the application.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    if (::chdir(folder) != 0) {
        sendReport(reportFd, Report::folderFailed, errno);
        ::_exit(127);
    }
    ::execve(executable, argv, envp);
    sendReport(reportFd, Report::failed, errno);
    ::_exit(127);
}

void reportStart(int reportFd, pid_t application)
{
    sendReport(reportFd, application > 0 ? Report::started : Report::failed, application > 0 ? application : errno);
}

// Runs in the forked process: only async-signal-safe calls from here on. The application is
// never the caller's child to reap: without a log it is this process's, which ends at once;
// with one it is the child of the process that keeps the log, which leads a session of its
// own out of reach of the caller's terminal and so learns how the run ended.
[[noreturn]] void startApplication(int reportFd, const char *executable, char **argv, char **envp, const char *folder,
                                   const char *logPath)
{
    int logPipe[2] = {-1, -1};
    if (!logPath || ::pipe2(logPipe, O_CLOEXEC) != 0) {
        reportStart(reportFd, forkApplication(reportFd, executable, argv, envp, folder, -1));
        ::_exit(0);
    }
    const pid_t writer = forkProcess();
    if (writer == 0) {
        ::setsid();
        const pid_t application = forkApplication(reportFd, executable, argv, envp, folder, logPipe[1]);
        reportStart(reportFd, application);
        // The caller reads reports until the writer closes its end.
        sendReport(reportFd, Report::logging, ::getpid());
        ::close(reportFd);
        ::close(logPipe[1]);
        keepStandardError(logPipe[0], logPath, application);
    }
    if (writer < 0)
        sendReport(reportFd, Report::failed, errno);
    ::_exit(0);
}

} // namespace

ApplicationLaunchError::ApplicationLaunchError(const QString &bundlePath, const QString &reason)
    : std::runtime_error(QStringLiteral("The application at %1 could not be opened: %2").arg(bundlePath, reason).toStdString()),
      m_bundlePath(bundlePath)
{
}

ApplicationLauncher::OpenedInstance ApplicationLauncher::openAsNewInstance(const QString &bundlePath,
                                                                          const QStringList &arguments,
                                                                          const QMap<QString, QString> &environmentOverrides,
                                                                          const QString &standardErrorLog,
                                                                          const QString &workingDirectory)
{
    const std::optional<Bundle> bundle = Bundle::open(bundlePath);
    if (!bundle)
        throw ApplicationLaunchError(bundlePath, QStringLiteral("there is no such bundle"));
    if (bundle->infoError())
        throw ApplicationLaunchError(bundlePath, QString::fromUtf8(bundle->infoError()->what()));
    const QString executable = bundle->executablePath();
    if (executable.isEmpty())
        throw ApplicationLaunchError(bundlePath, QStringLiteral("its Info.plist names no executable (CFBundleExecutable)"));

    // Everything the forked processes need is prepared before the fork.
    const QByteArray executablePath = QFile::encodeName(executable);
    CStringList argv;
    argv.append(executablePath);
    for (const QString &argument : arguments)
        argv.append(argument.toLocal8Bit());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = environmentOverrides.begin(); it != environmentOverrides.end(); ++it)
        environment.insert(it.key(), it.value());
    CStringList envp;
    for (const QString &entry : environment.toStringList())
        envp.append(entry.toLocal8Bit());

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw ApplicationLaunchError(bundlePath, QString::fromLocal8Bit(std::strerror(errno)));
    char **argvData = argv.data();
    char **envpData = envp.data();
    const QByteArray logPath = QFile::encodeName(standardErrorLog);
    const QByteArray folder = workingDirectory.isEmpty() ? QByteArray("/") : QFile::encodeName(workingDirectory);
    const pid_t middle = forkProcess();
    if (middle == 0)
        startApplication(pipe[1], executablePath.constData(), argvData, envpData, folder.constData(),
                         logPath.isEmpty() ? nullptr : logPath.constData());
    const int forkError = errno;
    ::close(pipe[1]);
    if (middle < 0) {
        ::close(pipe[0]);
        throw ApplicationLaunchError(bundlePath, QString::fromLocal8Bit(std::strerror(forkError)));
    }

    // The pipe closes when the application has started (close-on-exec) or given up.
    OpenedInstance opened;
    int error = 0;
    int folderError = 0;
    Report report{};
    for (;;) {
        const ssize_t n = ::read(pipe[0], &report, sizeof report);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != ssize_t(sizeof report))
            break;
        if (report.kind == Report::started)
            opened.pid = report.value;
        else if (report.kind == Report::logging)
            opened.logWriterPID = report.value;
        else if (report.kind == Report::folderFailed)
            folderError = report.value;
        else
            error = report.value;
    }
    ::close(pipe[0]);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (folderError != 0)
        throw ApplicationLaunchError(bundlePath, QStringLiteral("Failed to change to directory “%1” (%2)")
                                                     .arg(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(std::strerror(folderError))));
    if (error != 0)
        throw ApplicationLaunchError(bundlePath, QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(error)), executable));
    if (opened.pid <= 0)
        throw ApplicationLaunchError(bundlePath, QStringLiteral("the program did not start"));
    return opened;
}

} // namespace Platform
