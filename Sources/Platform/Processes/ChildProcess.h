#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace Platform {

// A child that could not be started: what failed (the program, or the pipe for its output)
// and the system's error number.
class ChildStartError : public std::runtime_error {
public:
    ChildStartError(const QString &subject, int errorNumber);
    QString subject() const { return m_subject; }
    int errorNumber() const { return m_errorNumber; }

private:
    QString m_subject;
    int m_errorNumber;
};

// A program run as a child of this process with its output and error streams piped back, for
// a runner that reads them and waits for the end. The child runs in a process group of its
// own, so what it starts in turn is signalled with it.
class ChildProcess {
public:
    enum class Stream { output, error };

    struct Options {
        // None: the caller's working folder.
        std::optional<QString> workingDirectory;
        // Variables laid over the caller's environment. None: the environment unchanged.
        std::optional<QMap<QString, QString>> environment;
    };

    // Starts the program with standard input on the null device and the signals that the
    // caller ignores or blocks restored. Throws ChildStartError.
    ChildProcess(const QString &executable, const QStringList &arguments, const Options &options);
    // Closes the pipes. A child that reap() did not reap is reaped only when it has ended.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    qint32 pid() const { return m_pid; }

    // Waits up to the time for output on the streams still open (just waits when none is)
    // and hands over what arrived, in chunks; a stream whose writers have all gone is closed.
    void readOutput(int timeoutMs, const std::function<void(Stream, QByteArrayView)> &receive);
    // Both streams have closed: the child and everything it started let go of them.
    bool outputClosed() const { return m_output < 0 && m_error < 0; }

    // Whether the child has ended. It is not reaped, so its process group identifier cannot
    // be taken by another process while the caller may still signal the group.
    bool hasExited() const;
    // Blocks until the child has ended, without reaping it.
    void waitForExit() const;
    // Asks the child's process group to terminate, or kills it.
    void terminateGroup() const { terminateProcessGroup(m_pid); }
    void killGroup() const;
    // Waits for the end and reaps the child: its exit status, or the number of the signal
    // that ended it.
    int reap();

    // Asks the process group to terminate (a termination signal to each of its members).
    static void terminateProcessGroup(qint32 group);

private:
    qint32 m_pid = 0;
    int m_output = -1;
    int m_error = -1;
    std::optional<int> m_status;
};

} // namespace Platform
