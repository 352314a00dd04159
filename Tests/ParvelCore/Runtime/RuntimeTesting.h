#pragma once

#include "ParvelCore/Model/CloneRuntimeRecord.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/Files.h"
#include "Support/Programs.h"
#include "Support/TestProcess.h"

#include <QDateTime>
#include <QProcess>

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

// A shell running `script` that carries the clone's identity, as what its launcher starts does.
inline std::unique_ptr<TestProcess> cloneShell(const QUuid &cloneID, const QString &script)
{
    return std::make_unique<TestProcess>(QStringLiteral("env"),
                                         QStringList{QStringLiteral("PARVEL_ID=") + Json::formatUuid(cloneID),
                                                     QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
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
