#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <memory>

#include <unistd.h>

// Waits for something another process does; a test fails only when it never happens.
template <class Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 1500; ++i) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return condition();
}

// A program the test starts in a process group of its own; at the end it is killed with
// everything it started, and reaped.
class TestProcess {
public:
    TestProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(program, arguments);
        m_process.waitForStarted();
        m_pid = qint32(m_process.processId());
        // Returns once it runs its own program, no longer the forked copy of the test; for
        // `env NAME=value program`, once env has handed over, so the variables are in the
        // process's own environment (a stop looks for them there).
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString env = program == QStringLiteral("env")
                                ? QFileInfo(QStandardPaths::findExecutable(program)).canonicalFilePath()
                                : QString();
        const QString exe = QStringLiteral("/proc/%1/exe").arg(m_pid);
        eventually([&] {
            const QString running = QFileInfo(exe).canonicalFilePath();
            return running != self && running != env;
        });
    }
    // A shell running `script`.
    static std::unique_ptr<TestProcess> shell(const QString &script)
    {
        return std::make_unique<TestProcess>(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script});
    }
    static std::unique_ptr<TestProcess> sleeper()
    {
        return std::make_unique<TestProcess>(QStringLiteral("sleep"), QStringList{QStringLiteral("600")});
    }
    ~TestProcess()
    {
        ::kill(-m_pid, SIGKILL);
        m_process.waitForFinished();
    }
    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    qint32 pid() const { return m_pid; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    qint32 m_pid = 0;
};

// A session a test began (setsid), as a launcher begins one for the application it starts;
// dropped, every process still in its process group is killed.
class TestSession {
public:
    explicit TestSession(qint32 leader) : m_leader(leader) {}
    ~TestSession()
    {
        if (m_leader > 1)
            ::kill(-m_leader, SIGKILL);
    }
    TestSession(const TestSession &) = delete;
    TestSession &operator=(const TestSession &) = delete;

    qint32 pid() const { return m_leader; }

private:
    qint32 m_leader = 0;
};

// The identifier of a process that has ended and been reaped.
inline qint32 reapedPID()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForStarted();
    const qint32 pid = qint32(process.processId());
    process.waitForFinished();
    return pid;
}
