#pragma once

#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files.h"
#include "Support/Programs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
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
        // Returns once it runs its own program, no longer the forked copy of the test.
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString exe = QStringLiteral("/proc/%1/exe").arg(m_pid);
        eventually([&] { return QFileInfo(exe).canonicalFilePath() != self; });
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

inline QDateTime nowInWholeSeconds()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

inline CloneRuntimeRecord recordOf(const QUuid &cloneID, qint32 launcher, std::optional<qint32> child = std::nullopt,
                                   const QDateTime &startedAt = nowInWholeSeconds(), qint64 restartCount = 0)
{
    return {cloneID, launcher, child, startedAt, restartCount};
}

// Puts bytes where the clone's record goes, bypassing the engine's own checks.
inline QString plantRecord(const QString &runtimeRoot, const QUuid &cloneID, const QByteArray &bytes)
{
    const QString path = ParvelPaths::runtimeFile(cloneID, runtimeRoot);
    Platform::writeFileAtomically(path, bytes);
    return path;
}

// Collects the objects of runtime-changed announcements that reach the session bus.
class RuntimeAnnouncements {
public:
    RuntimeAnnouncements()
    {
        m_observer.start(TestPrograms::path(QStringLiteral("notify-probe")),
                         {QStringLiteral("observe"), QString::fromLatin1(ParvelPaths::distributedRuntimeChangedNotification),
                          QStringLiteral("60000")});
        m_ready = m_observer.waitForReadyRead(10000) && m_observer.readLine().trimmed() == "ready";
    }
    ~RuntimeAnnouncements()
    {
        m_observer.kill();
        m_observer.waitForFinished();
    }
    bool isReady() const { return m_ready; }
    // Waits until `count` announcements for the object have arrived (others' are ignored).
    bool waitFor(const QString &object, int count)
    {
        return eventually([&] {
            m_observer.waitForReadyRead(10);
            while (m_observer.canReadLine())
                m_received.append(QString::fromUtf8(m_observer.readLine().trimmed()));
            return m_received.count(object) >= count;
        });
    }
    qsizetype countOf(const QString &object) const { return m_received.count(object); }

private:
    QProcess m_observer;
    bool m_ready = false;
    QStringList m_received;
};
