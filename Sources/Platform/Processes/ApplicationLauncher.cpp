#include "Platform/Processes/ApplicationLauncher.h"

#include "Platform/System/Bundle.h"

#include <QFile>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {
namespace {

// What the two forked processes report through the pipe: the application's process
// identifier, or the error that kept it from starting.
struct Report {
    enum Kind : int { started, failed } kind;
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

void sendReport(int fd, Report::Kind kind, int value)
{
    const Report report{kind, value};
    [[maybe_unused]] const ssize_t written = ::write(fd, &report, sizeof report);
}

// Runs in the forked process: only async-signal-safe calls from here on.
[[noreturn]] void startApplication(int reportFd, const char *executable, char **argv, char **envp)
{
    // The application is the grandchild, so it is never the caller's child to reap, and it
    // leads a session (and process group) of its own.
    const pid_t application = ::fork();
    if (application != 0) {
        sendReport(reportFd, application > 0 ? Report::started : Report::failed, application > 0 ? application : errno);
        ::_exit(0);
    }
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO)
            ::close(null);
    }
    // Nothing of the caller's open files, signal mask or ignored signals reaches the application.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    [[maybe_unused]] const int changed = ::chdir("/");
    ::execve(executable, argv, envp);
    sendReport(reportFd, Report::failed, errno);
    ::_exit(127);
}

} // namespace

ApplicationLaunchError::ApplicationLaunchError(const QString &bundlePath, const QString &reason)
    : std::runtime_error(QStringLiteral("The application at %1 could not be opened: %2").arg(bundlePath, reason).toStdString()),
      m_bundlePath(bundlePath)
{
}

qint32 ApplicationLauncher::openAsNewInstance(const QString &bundlePath, const QStringList &arguments,
                                              const QMap<QString, QString> &environmentOverrides)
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
    const pid_t middle = ::fork();
    if (middle == 0)
        startApplication(pipe[1], executablePath.constData(), argvData, envpData);
    const int forkError = errno;
    ::close(pipe[1]);
    if (middle < 0) {
        ::close(pipe[0]);
        throw ApplicationLaunchError(bundlePath, QString::fromLocal8Bit(std::strerror(forkError)));
    }

    // The pipe closes when the application has started (close-on-exec) or given up.
    qint32 pid = 0;
    int error = 0;
    Report report{};
    for (;;) {
        const ssize_t n = ::read(pipe[0], &report, sizeof report);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != ssize_t(sizeof report))
            break;
        if (report.kind == Report::started)
            pid = report.value;
        else
            error = report.value;
    }
    ::close(pipe[0]);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (error != 0)
        throw ApplicationLaunchError(bundlePath, QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(error)), executable));
    if (pid <= 0)
        throw ApplicationLaunchError(bundlePath, QStringLiteral("the program did not start"));
    return pid;
}

} // namespace Platform
