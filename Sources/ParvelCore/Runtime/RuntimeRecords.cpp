#include "ParvelCore/Runtime/RuntimeRecords.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/RunningApplications.h"
#include "Platform/System/WarnOnce.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;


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

// This user's processes by the clone they say they belong to.
QHash<QUuid, QList<qint32>> markedProcesses(const Platform::ProcessTable &table)
{
    QHash<QUuid, QList<qint32>> marked;
    const QHash<qint32, QByteArray> values = table.environmentValues(cloneIdentityVariable);
    for (auto it = values.begin(); it != values.end(); ++it)
        if (const std::optional<QUuid> id = Json::parseUuid(QString::fromLatin1(it.value())))
            marked[*id].append(it.key());
    return marked;
}

// Records carry whole seconds, and the boot time that dates processes may be a second off.
constexpr qint64 startTimeToleranceSeconds = 2;

// Computes statuses and finds processes against one runtime folder, sharing the process table,
// the clones' marked processes and the running applications between clones; each is read only
// when first needed.
class StatusProbe {
public:
    explicit StatusProbe(const QString &runtimeRoot, ProcessLook processes = {})
        : m_runtimeRoot(runtimeRoot)
        , m_recordsUsable(isPrivate(Platform::checkPrivateFolder(runtimeRoot)))
        , m_look(std::move(processes))
    {
    }

    CloneRuntimeStatus status(const CloneInstance &clone)
    {
        if (const std::optional<LiveRecord> live = liveRecord(clone.id)) {
            CloneRuntimeStatus status;
            status.isRunning = true;
            status.launcherPID = live->launcherPID;
            status.childPID = live->childPID;
            status.startedAt = live->record.startedAt;
            status.restartCount = live->record.restartCount;
            addTreeFigures(status, live->childPID.value_or(live->record.launcherPID));
            return status;
        }
        if (const std::optional<qint32> root = markedRoot(clone.id))
            return foundRunning(*root);
        if (const std::optional<Platform::RunningApplication> application = applicationOf(clone))
            return foundRunning(application->pid);
        return CloneRuntimeStatus::stopped();
    }

    CloneProcesses processes(const CloneInstance &clone)
    {
        CloneProcesses found;
        QList<qint32> application;
        if (std::optional<LiveRecord> live = liveRecord(clone.id)) {
            // A record is only a file in the user's folder: what it names is signalled only
            // when it runs this clone's program.
            for (std::optional<qint32> *pid : {&live->launcherPID, &live->childPID})
                if (*pid && !runsProgramOf(clone, **pid))
                    pid->reset();
            if (live->childPID)
                application.append(*live->childPID);
            if (live->launcherPID && live->childPID && *live->launcherPID != *live->childPID)
                found.launcherPID = live->launcherPID;
            else if (live->launcherPID)
                application.append(*live->launcherPID);
        }
        application += marked().value(clone.id);
        if (!clone.shortcutBundleIdentifier.isEmpty())
            for (const Platform::RunningApplication &running : applications())
                if (running.bundleIdentifier == clone.shortcutBundleIdentifier && isProcessAlive(running.pid))
                    application.append(running.pid);
        const qint32 self = qint32(QCoreApplication::applicationPid());
        for (const qint32 pid : std::as_const(application))
            if (pid != self && pid != found.launcherPID && !found.applicationPIDs.contains(pid))
                found.applicationPIDs.append(pid);
        return found;
    }

    // For many clones at once: one look at the folder instead of a failed open for each clone
    // without a record. The folder holds launch logs too: only the records' names are decoded.
    void listRecords()
    {
        if (!m_recordsUsable)
            return;
        const QStringList names = Platform::FileTree::namesEndingWith(m_runtimeRoot, ".json");
        // Kept as identifiers: a long list then asks a set, not a path built for every clone.
        m_recordIDs.emplace();
        for (const QString &name : names)
            if (const QUuid id = QUuid::fromString(QStringView(name).chopped(5)); !id.isNull())
                m_recordIDs->insert(id);
    }

    std::optional<CloneRuntimeRecord> readRecord(const QUuid &cloneID) const
    {
        if (!m_recordsUsable)
            return std::nullopt;
        if (m_recordIDs && !m_recordIDs->contains(cloneID))
            return std::nullopt;
        const QString path = ParvelPaths::runtimeFile(cloneID, m_runtimeRoot);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        try {
            return CloneRuntimeRecord::fromJson(Json::Reader::of(Json::parse(file.readAll())));
        } catch (const Json::DecodeError &) {
            return std::nullopt;
        }
    }

private:
    // The clone's record with those of its processes that still are the recorded ones.
    struct LiveRecord {
        CloneRuntimeRecord record;
        std::optional<qint32> launcherPID;
        std::optional<qint32> childPID;
    };

    // Nothing without a record, or when none of its processes is still the recorded one; such
    // a record is deleted.
    std::optional<LiveRecord> liveRecord(const QUuid &cloneID)
    {
        const std::optional<CloneRuntimeRecord> record = readRecord(cloneID);
        if (!record)
            return std::nullopt;
        LiveRecord live{*record, std::nullopt, std::nullopt};
        if (isRecordedProcess(record->launcherPID, record->startedAt))
            live.launcherPID = record->launcherPID;
        if (record->childPID && isRecordedProcess(*record->childPID, record->startedAt))
            live.childPID = record->childPID;
        if (live.launcherPID || live.childPID)
            return live;
        QFile::remove(ParvelPaths::runtimeFile(cloneID, m_runtimeRoot));
        return std::nullopt;
    }

    // Whether the process carries the clone's identity, runs from its shortcut (the launcher, or
    // an in-place copy) or from its source application, or runs its desktop entry's program on
    // the clone's profile (a browser told its profile folder on its command line, which may
    // since have written over the environment it started with).
    bool runsProgramOf(const CloneInstance &clone, qint32 pid)
    {
        if (marked().value(clone.id).contains(pid))
            return true;
        if (const std::optional<QString> bundle = Platform::RunningApplications::bundleOf(pid)) {
            const QString running = Platform::resolvedPath(*bundle);
            if ((!clone.shortcutBundlePath.isEmpty() && running == Platform::resolvedPath(clone.shortcutBundlePath)) ||
                (!clone.sourceAppPath.isEmpty() &&
                 running == Platform::resolvedPath(ParvelPaths::sourceApplicationBundle(clone.sourceAppPath))))
                return true;
        }
        return runsEntryProgramOnProfile(clone, pid);
    }

    static bool runsEntryProgramOnProfile(const CloneInstance &clone, qint32 pid)
    {
        if (clone.profileDirectoryPath.isEmpty() || !Platform::DesktopApplications::isEntryPath(clone.sourceAppPath))
            return false;
        const std::optional<QString> file = Platform::DesktopApplications::locate(clone.sourceAppPath);
        const auto entry = file ? Platform::DesktopApplications::read(*file) : std::nullopt;
        const QString executable = Platform::processExecutable(pid);
        if (!entry || entry->program.isEmpty() || executable.isEmpty() ||
            Platform::resolvedPath(executable) !=
                Platform::resolvedPath(Platform::DesktopApplications::realProgram(entry->program)))
            return false;
        const QByteArray profile = QFile::encodeName(Platform::standardizedPath(clone.profileDirectoryPath));
        // A browser may have joined its arguments into one, with spaces (its process title).
        const QList<QByteArray> arguments = Platform::processArguments(pid);
        return std::any_of(arguments.begin(), arguments.end(), [&profile](const QByteArray &argument) {
            for (qsizetype at = argument.indexOf(profile); at >= 0; at = argument.indexOf(profile, at + 1)) {
                const qsizetype end = at + profile.size();
                if ((at == 0 || argument.at(at - 1) == '=' || argument.at(at - 1) == ' ') &&
                    (end == argument.size() || argument.at(end) == '/' || argument.at(end) == ' '))
                    return true;
            }
            return false;
        });
    }

    CloneRuntimeStatus foundRunning(qint32 pid)
    {
        CloneRuntimeStatus status;
        status.isRunning = true;
        status.launcherPID = pid;
        if (const Platform::ProcessInfo *info = table().find(pid))
            status.startedAt = info->startTime;
        addTreeFigures(status, pid);
        return status;
    }

    // The first started of the clone's marked processes whose parent is not one of them: the
    // application its descendants came from.
    std::optional<qint32> markedRoot(const QUuid &cloneID)
    {
        const QList<qint32> pids = marked().value(cloneID);
        std::optional<qint32> root;
        QDateTime rootStart;
        for (const qint32 pid : pids) {
            const Platform::ProcessInfo *info = table().find(pid);
            if (!info || pids.contains(info->parentPID) || !isProcessAlive(pid))
                continue;
            if (!root || info->startTime < rootStart) {
                root = pid;
                rootStart = info->startTime;
            }
        }
        return root;
    }

    std::optional<Platform::RunningApplication> applicationOf(const CloneInstance &clone)
    {
        if (clone.shortcutBundleIdentifier.isEmpty())
            return std::nullopt;
        for (const Platform::RunningApplication &application : applications())
            if (application.bundleIdentifier == clone.shortcutBundleIdentifier && isProcessAlive(application.pid))
                return application;
        return std::nullopt;
    }

    void addTreeFigures(CloneRuntimeStatus &status, qint32 rootPID)
    {
        const ProcessTreeStats stats = walkTree(table(), rootPID);
        status.memoryBytes = stats.memoryBytes;
        status.processCount = std::max<qint64>(stats.processCount, 1);
    }

    const Platform::ProcessTable &table()
    {
        if (!m_look.table)
            m_look.table = Platform::ProcessTable::snapshot();
        return *m_look.table;
    }

    const QHash<QUuid, QList<qint32>> &marked()
    {
        if (!m_look.marked)
            m_look.marked = markedProcesses(table());
        return *m_look.marked;
    }

    const QList<Platform::RunningApplication> &applications()
    {
        if (!m_look.applications)
            m_look.applications = Platform::RunningApplications::all(table());
        return *m_look.applications;
    }

    const QString m_runtimeRoot;
    const bool m_recordsUsable;
    ProcessLook m_look;
    std::optional<QSet<QUuid>> m_recordIDs;
};

} // namespace

QList<qint32> CloneProcesses::all() const
{
    QList<qint32> pids = applicationPIDs;
    if (launcherPID)
        pids.prepend(*launcherPID);
    return pids;
}

void writeRuntimeRecord(const CloneRuntimeRecord &record, const QString &runtimeRoot)
{
    try {
        if (isPrivate(Platform::makePrivateFolder(runtimeRoot)))
            Platform::writeFileAtomically(ParvelPaths::runtimeFile(record.cloneID, runtimeRoot),
                                          Json::encodeCompact(record.toJson()), Platform::Access::shared,
                                          Platform::Durability::unsynced);
    } catch (const Platform::FileError &) {
        // Without its record the clone reads as stopped; what it runs goes on.
    }
    announce(record.cloneID);
}

bool claimRuntimeRecord(const CloneRuntimeRecord &record, const QString &runtimeRoot)
{
    if (const std::optional<CloneRuntimeRecord> current = StatusProbe(runtimeRoot).readRecord(record.cloneID)) {
        const auto heldByOther = [&](qint32 pid) {
            return pid != record.launcherPID && pid != record.childPID && isRecordedProcess(pid, current->startedAt);
        };
        if (heldByOther(current->launcherPID) || (current->childPID && heldByOther(*current->childPID)))
            return false;
    }
    writeRuntimeRecord(record, runtimeRoot);
    return true;
}

void removeRuntimeRecord(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (isPrivate(Platform::checkPrivateFolder(runtimeRoot)))
        QFile::remove(ParvelPaths::runtimeFile(cloneID, runtimeRoot));
    announce(cloneID);
}

bool isRecordedProcess(qint32 pid, const QDateTime &startedAt)
{
    if (pid < 2 || !startedAt.isValid() ||
        startedAt > QDateTime::currentDateTimeUtc().addSecs(startTimeToleranceSeconds))
        return false;
    if (!isProcessAlive(pid) || !Platform::isOwnProcess(pid))
        return false;
    const std::optional<QDateTime> started = Platform::processStartTime(pid);
    return started && *started <= startedAt.addSecs(startTimeToleranceSeconds);
}

CloneRuntimeStatus runtimeStatus(const CloneInstance &clone, const QString &runtimeRoot)
{
    return StatusProbe(runtimeRoot).status(clone);
}

ProcessLook lookAtProcesses()
{
    ProcessLook look;
    look.table = Platform::ProcessTable::snapshot();
    look.marked = markedProcesses(*look.table);
    look.applications = Platform::RunningApplications::all(*look.table);
    return look;
}

QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &runtimeRoot,
                                          ProcessLook processes)
{
    StatusProbe probe(runtimeRoot, std::move(processes));
    if (clones.size() > 1)
        probe.listRecords();
    QList<CloneRuntimeStatus> statuses;
    statuses.reserve(clones.size());
    for (const CloneInstance &clone : clones)
        statuses.append(probe.status(clone));
    return statuses;
}

CloneProcesses cloneProcesses(const CloneInstance &clone, const QString &runtimeRoot)
{
    return StatusProbe(runtimeRoot).processes(clone);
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
