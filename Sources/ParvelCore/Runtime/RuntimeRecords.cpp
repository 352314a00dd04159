#include "ParvelCore/Runtime/RuntimeRecords.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchFailureNote.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Files/PrivateFile.h"
#include "Platform/Files/PrivateFolder.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Processes/RunningApplications.h"
#include "Platform/System/Bundle.h"
#include "Platform/System/WarnOnce.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;


namespace CloneProcessCoordinator {
namespace {

constexpr qsizetype kMaximumTreeSize = 128;
constexpr qsizetype kMaximumChildrenRead = 64;
// A record is a few hundred bytes; anything far larger in its place is none.
constexpr qint64 kRecordSizeLimit = 1024 * 1024;
// The shortest profile folder a command line is searched for.
constexpr qsizetype kShortestProfilePath = 5;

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

// The identity each of this user's processes carries in its environment, as it was started: a
// null id where the value names no clone.
QHash<qint32, ProcessIdentity> identitiesOf(const Platform::ProcessTable &table)
{
    QHash<qint32, ProcessIdentity> identities;
    const QHash<qint32, QHash<QByteArray, QByteArray>> values =
        table.environmentValues(QList<QByteArray>{cloneIdentityVariable, cloneKeyVariable});
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!it->contains(cloneIdentityVariable))
            continue;
        const QUuid id = Json::parseUuid(QString::fromLatin1(it->value(cloneIdentityVariable))).value_or(QUuid());
        identities.insert(it.key(), {id, it->value(cloneKeyVariable)});
    }
    return identities;
}

// Beside the clone's record: "<uuid>.key", "<uuid>.lock".
QString besideRecord(const QUuid &cloneID, const QString &runtimeRoot, QStringView extension)
{
    QString path = ParvelPaths::runtimeFile(cloneID, runtimeRoot);
    path.chop(4);
    return path + extension.toString();
}

QString keyFile(const QUuid &cloneID, const QString &runtimeRoot)
{
    return besideRecord(cloneID, runtimeRoot, u"key");
}

// A key is 32 hexadecimal digits; anything else in its place is none.
constexpr qsizetype keyLength = 32;

// Whether one of the process's arguments names the profile folder, whole: as itself, after
// "=", or inside an argument a browser joined with spaces (its process title).
bool namesFolder(const QList<QByteArray> &arguments, const QByteArray &folder)
{
    return std::any_of(arguments.begin(), arguments.end(), [&folder](const QByteArray &argument) {
        for (qsizetype at = argument.indexOf(folder); at >= 0; at = argument.indexOf(folder, at + 1)) {
            const qsizetype end = at + folder.size();
            if ((at == 0 || argument.at(at - 1) == '=' || argument.at(at - 1) == ' ') &&
                (end == argument.size() || argument.at(end) == '/' || argument.at(end) == ' '))
                return true;
        }
        return false;
    });
}

// How far up the tree a process is followed to see whether another clone's launch started it.
constexpr int kMaximumAncestry = 64;

// Records carry whole seconds, and the boot time that dates processes may be a second off.
constexpr qint64 startTimeToleranceSeconds = 2;

// Computes statuses and finds processes against one runtime folder, sharing the process table,
// the identities processes carry and the running applications between clones; each is read only
// when first needed.
// The ids of the clones with a record in the runtime folder, by the records' names alone (the
// folder holds launch logs too).
QSet<QUuid> recordIDsIn(const QString &runtimeRoot)
{
    QSet<QUuid> ids;
    for (const QString &name : Platform::FileTree::namesEndingWith(runtimeRoot, ".json"))
        if (const QUuid id = QUuid::fromString(QStringView(name).chopped(5)); !id.isNull())
            ids.insert(id);
    return ids;
}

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
        const Membership found = membership(clone);
        if (found.all.isEmpty())
            return CloneRuntimeStatus::stopped();
        CloneRuntimeStatus status;
        status.isRunning = true;
        if (found.live) {
            status.launcherPID = found.live->launcherPID;
            status.childPID = found.live->childPID;
            status.startedAt = found.live->record.startedAt;
            status.restartCount = found.live->record.restartCount;
        }
        if (!status.launcherPID && !status.childPID) {
            const qint32 first = found.anchors.value(0, found.all.first());
            status.launcherPID = first;
            if (const Platform::ProcessInfo *info = table().find(first))
                status.startedAt = info->startTime;
        }
        addTreeFigures(status, status.childPID.value_or(status.launcherPID.value_or(0)));
        return status;
    }

    CloneProcesses processes(const CloneInstance &clone)
    {
        const Membership found = membership(clone);
        CloneProcesses processes;
        if (found.live && found.live->launcherPID && found.live->childPID && *found.live->launcherPID != *found.live->childPID)
            processes.launcherPID = found.live->launcherPID;
        const QSet<qint32> members(found.all.cbegin(), found.all.cend());
        for (const qint32 pid : found.all) {
            if (pid == processes.launcherPID)
                continue;
            const Platform::ProcessInfo *info = table().find(pid);
            if (!info || !members.contains(info->parentPID) || info->parentPID == processes.launcherPID)
                processes.applicationPIDs.append(pid);
            else
                processes.descendantPIDs.append(pid);
        }
        return processes;
    }

    // For many clones at once: one look at the folder instead of a failed open for each clone
    // without a record. The folder holds launch logs too: only the records' names are decoded.
    void listRecords()
    {
        if (!m_recordsUsable)
            return;
        // Kept as identifiers: a long list then asks a set, not a path built for every clone.
        m_recordIDs = recordIDsIn(m_runtimeRoot);
    }

    std::optional<CloneRuntimeRecord> readRecord(const QUuid &cloneID) const
    {
        if (!m_recordsUsable)
            return std::nullopt;
        if (m_recordIDs && !m_recordIDs->contains(cloneID))
            return std::nullopt;
        // With plain system calls: an in-place launcher reads it just before it becomes its
        // application, and a QFile would be its first Qt object, which costs more than the read.
        const std::optional<QByteArray> bytes =
            Platform::readSmallRegularFile(ParvelPaths::runtimeFile(cloneID, m_runtimeRoot), kRecordSizeLimit);
        if (!bytes)
            return std::nullopt;
        try {
            return CloneRuntimeRecord::fromJson(Json::Reader::of(Json::parse(*bytes)));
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

    // The clone's processes: those it is known by (`anchors`, its record's first), the
    // sessions they began, then everything they started.
    struct Membership {
        std::optional<LiveRecord> live;
        QList<qint32> anchors;
        QSet<qint32> sessions;
        QList<qint32> all;
    };

    // Nothing without a record, or when none of its processes is still the recorded one (they
    // ended, and their identifiers may name other processes now); such a record is deleted.
    // What the clone left running is found by its key, not by the sessions the recorded
    // processes began: a new process may begin a session under an identifier given up.
    std::optional<LiveRecord> liveRecord(const CloneInstance &clone)
    {
        const std::optional<CloneRuntimeRecord> record = readRecord(clone.id);
        if (!record)
            return std::nullopt;
        LiveRecord live{*record, std::nullopt, std::nullopt};
        if (isRecordedProcess(record->launcherPID, record->startedAt, record->launcherStart))
            live.launcherPID = record->launcherPID;
        // A record that names one process twice keeps one mark for it.
        const std::optional<QString> childStart =
            record->childStart ? record->childStart
                               : (record->childPID == record->launcherPID ? record->launcherStart : std::nullopt);
        if (record->childPID && isRecordedProcess(*record->childPID, record->startedAt, childStart))
            live.childPID = record->childPID;
        if (live.launcherPID || live.childPID)
            return live;
        QFile::remove(ParvelPaths::runtimeFile(clone.id, m_runtimeRoot));
        return std::nullopt;
    }

    Membership membership(const CloneInstance &clone)
    {
        Membership found;
        if (std::optional<LiveRecord> live = liveRecord(clone)) {
            // A record is only a file in the user's folder: what it names counts only when it
            // shows it is the clone's.
            for (std::optional<qint32> *pid : {&live->launcherPID, &live->childPID}) {
                if (*pid && !showsItIsOf(clone, **pid))
                    pid->reset();
                if (*pid && !found.anchors.contains(**pid))
                    found.anchors.append(**pid);
            }
            found.live = std::move(live);
        }
        if (!clone.shortcutBundleIdentifier.isEmpty())
            for (const Platform::RunningApplication &running : applications())
                if (running.bundleIdentifier == clone.shortcutBundleIdentifier && !found.anchors.contains(running.pid) &&
                    !carriesOtherIdentity(clone.id, running.pid) && !isAnothersShortcut(clone.id, running.bundlePath) &&
                    isProcessAlive(running.pid))
                    found.anchors.append(running.pid);
        // What the clone's launches started and let go (a server the application handed itself
        // to, a browser's crash handler, a second start with documents) carries the clone's
        // identity and its key, which only its launcher gives: with or without a record.
        if (const std::optional<QByteArray> key = carriedKey(clone.id))
            for (auto it = identities().cbegin(); it != identities().cend(); ++it)
                if (it->id == clone.id && it->key == *key && !found.anchors.contains(it.key()) && isProcessAlive(it.key()))
                    found.anchors.append(it.key());
        found.anchors.removeAll(m_self);
        // A launcher that could not start the clone, still showing why, is not the clone.
        if (!found.anchors.isEmpty())
            if (const std::optional<qint32> failed = failedLauncher(clone.id, m_runtimeRoot))
                found.anchors.removeAll(*failed);
        // The clone's own session bus (its host runs the shortcut's launcher) serves the
        // clone's processes and ends after them: on its own it shows no clone running.
        if (!found.anchors.isEmpty()) {
            const QHash<qint32, QByteArray> bus = table().environmentValues(sessionBusServiceVariable);
            found.anchors.removeIf([&bus](qint32 pid) { return bus.contains(pid); });
        }
        for (const qint32 pid : std::as_const(found.anchors))
            if (const Platform::ProcessInfo *info = table().find(pid); info && info->sessionID == pid)
                found.sessions.insert(pid);
        found.all = startedBy(clone.id, found.anchors, found.sessions);
        found.all.removeAll(m_self);
        return found;
    }

    // The anchors and, breadth first, the members of the sessions they began and their
    // descendants: this user's processes that no other clone's launch started.
    QList<qint32> startedBy(const QUuid &cloneID, const QList<qint32> &anchors, const QSet<qint32> &sessions)
    {
        if (anchors.isEmpty())
            return {};
        QList<qint32> all = anchors;
        QSet<qint32> seen(anchors.cbegin(), anchors.cend());
        QSet<qint32> members = seen;
        const quint32 user = Platform::currentUserID();
        const auto take = [&](const Platform::ProcessInfo &info) {
            if (info.userID != user || seen.contains(info.pid) || !isProcessAlive(info.pid))
                return;
            seen.insert(info.pid);
            if (startedByOtherClone(cloneID, info.pid, members))
                return;
            members.insert(info.pid);
            all.append(info.pid);
        };
        if (!sessions.isEmpty())
            for (const Platform::ProcessInfo &info : table().processes())
                if (sessions.contains(info.sessionID))
                    take(info);
        for (qsizetype next = 0; next < all.size(); ++next)
            for (const qint32 child : table().children(all.at(next)))
                if (const Platform::ProcessInfo *info = table().find(child))
                    take(*info);
        return all;
    }

    // Whether the bundle names another clone as the one it starts: a clone read with a new id
    // still names the shortcut (and the bundle identifier) it shared with that clone.
    bool isAnothersShortcut(const QUuid &cloneID, const QString &bundlePath)
    {
        auto it = m_shortcutOwners.constFind(bundlePath);
        if (it == m_shortcutOwners.cend()) {
            const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(bundlePath);
            const std::optional<QString> instance = bundle ? bundle->infoString(u"ParvelInstanceID"_s) : std::nullopt;
            it = m_shortcutOwners.insert(bundlePath, instance ? Json::parseUuid(*instance) : std::nullopt);
        }
        return it->has_value() && **it != cloneID;
    }

    bool carriesOtherIdentity(const QUuid &cloneID, qint32 pid)
    {
        const auto it = identities().constFind(pid);
        return it != identities().cend() && it->id != cloneID;
    }

    // The clone's key when a process may carry it: nothing when none does. For many clones
    // (their records listed) or once the identities are read, a key is read only when a process
    // carries the clone's identity: a list of thousands of stopped clones opens no file for
    // each. For one clone, the key decides first: without one no process can carry it, and
    // one read of each environment finds whether any does, where the identities take the
    // whole process table too. Every launch asks this of a clone that mostly does not run.
    std::optional<QByteArray> carriedKey(const QUuid &cloneID)
    {
        if (m_look.identities || m_recordIDs)
            return carriedIdentities().contains(cloneID) ? cloneKey(cloneID) : std::nullopt;
        const std::optional<QByteArray> key = cloneKey(cloneID);
        if (!key || Platform::processesCarrying(QByteArray(cloneKeyVariable) + '=' + *key).isEmpty())
            return std::nullopt;
        return key;
    }

    std::optional<QByteArray> cloneKey(const QUuid &cloneID)
    {
        if (!m_recordsUsable)
            return std::nullopt;
        auto it = m_keys.constFind(cloneID);
        if (it == m_keys.cend())
            it = m_keys.insert(cloneID, readCloneKey(cloneID, m_runtimeRoot));
        return *it;
    }

    // Whether the process, or one of its ancestors below the clone's processes already found,
    // carries another identity (another clone's launcher set it, or the value names no clone).
    bool startedByOtherClone(const QUuid &cloneID, qint32 pid, const QSet<qint32> &members)
    {
        for (int step = 0; step < kMaximumAncestry && pid >= 2 && !members.contains(pid); ++step) {
            if (carriesOtherIdentity(cloneID, pid))
                return true;
            const Platform::ProcessInfo *info = table().find(pid);
            if (!info)
                return false;
            pid = info->parentPID;
        }
        return false;
    }

    // Whether the process carries the clone's identity, runs from its shortcut (the launcher,
    // or an in-place copy), or names its profile folder on its command line (a browser told
    // its folder, which may have written over the environment it started with). Running the
    // same source application proves nothing: another clone of it does too.
    bool showsItIsOf(const CloneInstance &clone, qint32 pid)
    {
        if (const auto it = identities().constFind(pid); it != identities().cend())
            return it->id == clone.id;
        if (const std::optional<QString> bundle = Platform::RunningApplications::bundleOf(pid);
            bundle && !clone.shortcutBundlePath.isEmpty() &&
            Platform::resolvedPath(*bundle) == Platform::resolvedPath(clone.shortcutBundlePath))
            return true;
        const QByteArray profile = profileFolder(clone);
        return !profile.isEmpty() && namesFolder(Platform::processArguments(pid), profile);
    }

    // The clone's profile folder as command lines name it; empty when it has none, or one so
    // short that any path would name it.
    static QByteArray profileFolder(const CloneInstance &clone)
    {
        if (clone.profileDirectoryPath.trimmed().isEmpty())
            return {};
        const QString profile = Platform::standardizedPath(clone.profileDirectoryPath);
        return profile.size() >= kShortestProfilePath ? QFile::encodeName(profile) : QByteArray();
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

    const QHash<qint32, ProcessIdentity> &identities()
    {
        if (!m_look.identities)
            m_look.identities = identitiesOf(table());
        return *m_look.identities;
    }

    // The clones whose identity some process carries.
    const QSet<QUuid> &carriedIdentities()
    {
        if (!m_carriedIDs) {
            m_carriedIDs.emplace();
            for (const ProcessIdentity &identity : identities())
                m_carriedIDs->insert(identity.id);
        }
        return *m_carriedIDs;
    }

    const QList<Platform::RunningApplication> &applications()
    {
        if (!m_look.applications)
            m_look.applications = Platform::RunningApplications::all(table());
        return *m_look.applications;
    }

    const QString m_runtimeRoot;
    const bool m_recordsUsable;
    const qint32 m_self = qint32(QCoreApplication::applicationPid());
    ProcessLook m_look;
    std::optional<QSet<QUuid>> m_recordIDs;
    std::optional<QSet<QUuid>> m_carriedIDs;
    QHash<QUuid, std::optional<QByteArray>> m_keys;
    // The clone each running application's bundle names, by bundle path.
    QHash<QString, std::optional<QUuid>> m_shortcutOwners;
};

} // namespace

QList<qint32> CloneProcesses::all() const
{
    QList<qint32> pids = applicationPIDs + descendantPIDs;
    if (launcherPID)
        pids.prepend(*launcherPID);
    return pids;
}

CloneRuntimeRecord withStartMarks(CloneRuntimeRecord record)
{
    if (!record.launcherStart)
        record.launcherStart = Platform::processStartMark(record.launcherPID);
    if (record.childPID && !record.childStart)
        record.childStart = Platform::processStartMark(*record.childPID);
    return record;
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

bool claimRuntimeRecord(const CloneRuntimeRecord &given, const QString &runtimeRoot)
{
    const CloneRuntimeRecord record = withStartMarks(given);
    if (const std::optional<CloneRuntimeRecord> current = StatusProbe(runtimeRoot).readRecord(record.cloneID)) {
        const auto heldByOther = [&](qint32 pid, const std::optional<QString> &mark) {
            return pid != record.launcherPID && pid != record.childPID && isRecordedProcess(pid, current->startedAt, mark);
        };
        if (heldByOther(current->launcherPID, current->launcherStart) ||
            (current->childPID && heldByOther(*current->childPID, current->childStart)))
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

void removeRuntimeFiles(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (isPrivate(Platform::checkPrivateFolder(runtimeRoot)))
        for (const QString &file : {keyFile(cloneID, runtimeRoot), besideRecord(cloneID, runtimeRoot, u"lock"),
                                    ParvelPaths::sessionBusFolder(cloneID, runtimeRoot) + u".lock"_s})
            QFile::remove(file);
    removeRuntimeRecord(cloneID, runtimeRoot);
}

bool isRecordedProcess(qint32 pid, const QDateTime &startedAt, const std::optional<QString> &startMark)
{
    if (startMark)
        return pid >= 2 && isProcessAlive(pid) && Platform::isOwnProcess(pid) && Platform::processStartMark(pid) == startMark;
    if (pid < 2 || !startedAt.isValid() ||
        startedAt > QDateTime::currentDateTimeUtc().addSecs(startTimeToleranceSeconds))
        return false;
    if (!isProcessAlive(pid) || !Platform::isOwnProcess(pid))
        return false;
    const std::optional<QDateTime> started = Platform::processStartTime(pid);
    return started && *started <= startedAt.addSecs(startTimeToleranceSeconds);
}

std::optional<QByteArray> readCloneKey(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (!Platform::checkPrivateFolder(runtimeRoot).isPrivate)
        return std::nullopt;
    const Platform::NoFollowRead read = Platform::readFileNoFollow(keyFile(cloneID, runtimeRoot), keyLength + 1);
    if (read.status != Platform::NoFollowRead::Status::regularFile || !read.isPrivate || read.content.size() != keyLength)
        return std::nullopt;
    return read.content;
}

QByteArray makeCloneKey(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (const std::optional<QByteArray> key = readCloneKey(cloneID, runtimeRoot))
        return *key;
    if (!isPrivate(Platform::makePrivateFolder(runtimeRoot)))
        return {};
    QByteArray random(keyLength / 2, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    // A key in the way that is no key (a link, a foreign file) is replaced; a real one stays.
    const QString file = keyFile(cloneID, runtimeRoot);
    if (!Platform::writePrivateFileExclusively(file, random.toHex())) {
        if (const std::optional<QByteArray> key = readCloneKey(cloneID, runtimeRoot))
            return *key;
        if (!Platform::writePrivateFileAtomically(file, random.toHex()))
            return {};
    }
    return readCloneKey(cloneID, runtimeRoot).value_or(QByteArray());
}

LaunchGate::LaunchGate(const QUuid &cloneID, const QString &runtimeRoot)
{
    if (!isPrivate(Platform::makePrivateFolder(runtimeRoot)))
        return;
    try {
        m_lock = std::make_unique<Platform::FileLock>(besideRecord(cloneID, runtimeRoot, u"lock"));
    } catch (const Platform::FileError &) {
        // Something else in the lock's place: the launch goes on, as where nothing can be locked.
    }
}

LaunchGate::~LaunchGate() = default;

CloneRuntimeStatus runtimeStatus(const CloneInstance &clone, const QString &runtimeRoot)
{
    return StatusProbe(runtimeRoot).status(clone);
}

ProcessLook lookAtProcesses()
{
    ProcessLook look;
    look.table = Platform::ProcessTable::snapshot();
    look.identities = identitiesOf(*look.table);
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

bool MayRun::takes(const CloneInstance &clone) const
{
    return ids.contains(clone.id) ||
           (!clone.shortcutBundleIdentifier.isEmpty() && shortcutBundleIdentifiers.contains(clone.shortcutBundleIdentifier));
}

MayRun whoMayRun(const QString &runtimeRoot, const ProcessLook &processes)
{
    MayRun may;
    if (isPrivate(Platform::checkPrivateFolder(runtimeRoot)))
        may.ids = recordIDsIn(runtimeRoot);
    for (const ProcessIdentity &identity : processes.identities.value_or(QHash<qint32, ProcessIdentity>()))
        may.ids.insert(identity.id);
    for (const Platform::RunningApplication &application : processes.applications.value_or(QList<Platform::RunningApplication>()))
        may.shortcutBundleIdentifiers.insert(application.bundleIdentifier);
    return may;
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
