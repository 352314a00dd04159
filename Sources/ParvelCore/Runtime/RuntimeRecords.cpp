#include "ParvelCore/Runtime/RuntimeRecords.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/RunningApplications.h"
#include "Platform/System/WarnOnce.h"

#include <QFile>
#include <QSet>


namespace CloneProcessCoordinator {
namespace {

constexpr qsizetype kMaximumTreeSize = 128;
constexpr qsizetype kMaximumChildrenRead = 64;

bool isPrivate(const Platform::PrivateFolderCheck &folder)
{
    if (folder.exists && !folder.isPrivate)
        Platform::warnOnce(QStringLiteral("Not using the runtime folder: %1 (only a folder of this user with permissions 0700 is trusted).")
                               .arg(folder.problem));
    return folder.isPrivate;
}

void announce(const QUuid &cloneID)
{
    Platform::DistributedNotificationCenter::post(QString::fromLatin1(ParvelPaths::distributedRuntimeChangedNotification),
                                                  Json::formatUuid(cloneID));
}

ProcessTreeStats walkTree(const Platform::ProcessTable &table, qint32 rootPID)
{
    if (rootPID < 2)
        return {};
    QSet<qint32> seen{rootPID};
    QList<qint32> queue{rootPID};
    quint64 memory = 0;
    for (qsizetype next = 0; seen.size() < kMaximumTreeSize && next < queue.size(); ++next) {
        const qint32 pid = queue.at(next);
        if (const Platform::ProcessInfo *info = table.find(pid))
            memory += info->residentBytes;
        for (const qint32 child : table.children(pid).mid(0, kMaximumChildrenRead)) {
            if (child >= 2 && !seen.contains(child)) {
                seen.insert(child);
                queue.append(child);
            }
        }
    }
    return {memory, qint64(seen.size())};
}

// Computes statuses against one runtime folder, sharing the process table and the list of
// running applications between clones; both are read only when first needed.
class StatusProbe {
public:
    explicit StatusProbe(const QString &runtimeRoot)
        : m_runtimeRoot(runtimeRoot), m_recordsUsable(isPrivate(Platform::checkPrivateFolder(runtimeRoot)))
    {
    }

    CloneRuntimeStatus status(const CloneInstance &clone)
    {
        if (const std::optional<CloneRuntimeRecord> record = readRecord(clone.id)) {
            const bool launcherAlive = isProcessAlive(record->launcherPID);
            const bool childAlive = record->childPID && isProcessAlive(*record->childPID);
            if (launcherAlive || childAlive) {
                CloneRuntimeStatus status;
                status.isRunning = true;
                if (launcherAlive)
                    status.launcherPID = record->launcherPID;
                if (childAlive)
                    status.childPID = record->childPID;
                status.startedAt = record->startedAt;
                status.restartCount = record->restartCount;
                addTreeFigures(status, childAlive ? *record->childPID : record->launcherPID);
                return status;
            }
            QFile::remove(ParvelPaths::runtimeFile(clone.id, m_runtimeRoot));
        }
        if (!clone.shortcutBundleIdentifier.isEmpty()) {
            for (const Platform::RunningApplication &application : applications()) {
                if (application.bundleIdentifier != clone.shortcutBundleIdentifier || !isProcessAlive(application.pid))
                    continue;
                CloneRuntimeStatus status;
                status.isRunning = true;
                status.launcherPID = application.pid;
                status.startedAt = application.launchDate;
                addTreeFigures(status, application.pid);
                return status;
            }
        }
        return CloneRuntimeStatus::stopped();
    }

private:
    std::optional<CloneRuntimeRecord> readRecord(const QUuid &cloneID) const
    {
        if (!m_recordsUsable)
            return std::nullopt;
        QFile file(ParvelPaths::runtimeFile(cloneID, m_runtimeRoot));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        try {
            return CloneRuntimeRecord::fromJson(Json::Reader::of(Json::parse(file.readAll())));
        } catch (const Json::DecodeError &) {
            return std::nullopt;
        }
    }

    void addTreeFigures(CloneRuntimeStatus &status, qint32 rootPID)
    {
        const ProcessTreeStats stats = walkTree(table(), rootPID);
        status.memoryBytes = stats.memoryBytes;
        status.processCount = std::max<qint64>(stats.processCount, 1);
    }

    const Platform::ProcessTable &table()
    {
        if (!m_table)
            m_table = Platform::ProcessTable::snapshot();
        return *m_table;
    }

    const QList<Platform::RunningApplication> &applications()
    {
        if (!m_applications)
            m_applications = Platform::RunningApplications::all(table());
        return *m_applications;
    }

    const QString m_runtimeRoot;
    const bool m_recordsUsable;
    std::optional<Platform::ProcessTable> m_table;
    std::optional<QList<Platform::RunningApplication>> m_applications;
};

} // namespace

void writeRuntimeRecord(const CloneRuntimeRecord &record, const QString &runtimeRoot)
{
    try {
        if (isPrivate(Platform::makePrivateFolder(runtimeRoot)))
            Platform::writeFileAtomically(ParvelPaths::runtimeFile(record.cloneID, runtimeRoot),
                                          Json::encodeCompact(record.toJson()));
    } catch (const Platform::FileError &) {
        // Without its record the clone reads as stopped; what it runs goes on.
    }
    announce(record.cloneID);
}

void removeRuntimeRecord(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (isPrivate(Platform::checkPrivateFolder(runtimeRoot)))
        QFile::remove(ParvelPaths::runtimeFile(cloneID, runtimeRoot));
    announce(cloneID);
}

CloneRuntimeStatus runtimeStatus(const CloneInstance &clone, const QString &runtimeRoot)
{
    return StatusProbe(runtimeRoot).status(clone);
}

QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot)
{
    StatusProbe probe(runtimeRoot);
    QList<CloneRuntimeStatus> statuses;
    statuses.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        statuses.append(probe.status(clone));
    return statuses;
}

bool isProcessAlive(qint32 pid)
{
    return Platform::isProcessAlive(pid);
}

ProcessTreeStats processTreeStats(qint32 rootPID)
{
    if (rootPID < 2)
        return {};
    return walkTree(Platform::ProcessTable::snapshot(), rootPID);
}

quint64 residentMemoryBytes(qint32 pid)
{
    return Platform::processResidentBytes(pid);
}

} // namespace CloneProcessCoordinator
