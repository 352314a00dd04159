/*
 * Exchanges live state between the suite's applications through small JSON files in one folder, a
 * status file and a tile file per application. A publisher encodes its record and replaces the
 * file, then may post a notification that carries no data; a reader decodes the file and drops a
 * record that is no longer fresh. A file that cannot be read or decoded looks the same as no file.
 * The bus also passes on which dock target a dragged frame hovers over, and builds a memory
 * summary from one application's live status and the kernel's figures.
 */
#include "VantoKit/Suite/VantoSuiteTelemetryBus.h"

#include "VantoKit/Suite/VantoSuiteLiveness.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"
#include "VantoKit/Suite/VantoSuiteTelemetryFolder.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Files/VolumeCapacity.h"
#include "Platform/Formats/Json.h"
#include "Platform/Messaging/DistributedNotifications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A live-status file or tile is a few kilobytes; anything larger is not one.
constexpr qint64 kMaxRecordBytes = 1024 * 1024;
// How far the memory tool's live status may lie from now for the summary to take it.
constexpr double kMemoryToolWindowSeconds = 18;
// The share of the dragged frame's area, not of the target's, that must overlap when the frame's
// centre lies outside the target.
constexpr double kDropTargetShare = 0.22;

// The applications with a status publish method below; clearStatus ignores others, so a new
// publisher needs an entry here.
const VantoSuiteApp::Case kPublishers[] = {VantoSuiteApp::kilnor,  VantoSuiteApp::sorrelin, VantoSuiteApp::dravon,
                                           VantoSuiteApp::corvath, VantoSuiteApp::pellory,  VantoSuiteApp::dunmarrow,
                                           VantoSuiteApp::pondrel};

// Gives nothing when the bytes cannot be read or do not decode into the record, so callers meet
// one kind of absence. Freshness is left to them.
template <class Record>
std::optional<Record> decode(const QString &path)
{
    const std::optional<QByteArray> bytes = Platform::readSmallRegularFile(path, kMaxRecordBytes);
    if (!bytes)
        return std::nullopt;
    try {
        return Record::fromJson(Json::parse(*bytes));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

// Written when the record encodes; a write that fails changes nothing.
template <class Record>
bool write(const QString &path, const Record &record)
{
    const std::optional<QByteArray> bytes = VantoSuiteRecordCoding::encode(record.toJson());
    if (!bytes)
        return false;
    try {
        Platform::writeFileAtomically(path, *bytes);
    } catch (const Platform::FileError &) {
        // The publisher is not told; readers keep the previous state until it goes stale.
    }
    // True means that the record could be encoded, not that it reached the disk; publishLiveTile
    // posts its notification on this answer.
    return true;
}

void postTelemetryUpdated()
{
    // Posted without an object: it says only that something changed, and an observer must read the
    // files to learn what.
    Platform::DistributedNotificationCenter::post(VantoSuiteTelemetryBus::telemetryUpdatedNotification());
}

// Level 1 to 4 of the kernel's memory pressure as the suite's word.
QString pressureWord(int level)
{
    // Levels 2 and 3 both read as warning and 4 as critical; 0 or a negative level falls through
    // to normal.
    if (level > 3)
        return u"critical"_s;
    if (level >= 2)
        return u"warning"_s;
    return u"normal"_s;
}

bool qualifiesAsDropTarget(const QRectF &dragged, const std::optional<QRectF> &target)
{
    if (!target)
        return false;
    const QRectF frame = dragged.normalized();
    const QRectF area = target->normalized();
    // Negated as a whole so that a side that is not a number is refused too; it also keeps the
    // division at the end away from zero.
    if (!(frame.width() > 1 && frame.height() > 1 && area.width() > 1 && area.height() > 1))
        return false;
    // Minimum edges inside, maximum edges outside.
    const QPointF centre = frame.center();
    if (centre.x() >= area.left() && centre.x() < area.right() && centre.y() >= area.top() && centre.y() < area.bottom())
        return true;
    const QRectF shared = frame.intersected(area);
    if (shared.isEmpty())
        return false;
    // A dragged frame of 200 by 100 that shares 50 by 100 with the target gives 5000 / 20000 =
    // 0.25 and qualifies; sharing 40 by 100 gives 0.2 and does not.
    return shared.width() * shared.height() / (frame.width() * frame.height()) >= kDropTargetShare;
}

// The folder path the memory tool's configuration names for its pools, when it names one.
std::optional<QString> customPoolDirectory()
{
    const std::optional<QByteArray> bytes =
        Platform::readSmallRegularFile(Platform::applicationSupportDirectory() + u"/Kilnor/config.json"_s, kMaxRecordBytes);
    if (!bytes)
        return std::nullopt;
    try {
        const QJsonValue config = Json::parse(*bytes);
        const QJsonValue folder = config.toObject().value(u"customPoolDirectory"_s);
        if (config.isObject() && folder.isString() && !folder.toString().trimmed().isEmpty())
            return folder.toString().trimmed();
    } catch (const Json::DecodeError &) {
    }
    return std::nullopt;
}

} // namespace

VantoSuiteTelemetryBus::VantoSuiteTelemetryBus(const std::optional<QString> &baseDirectory,
                                               KernelMemorySource kernelMemory, const QString &volumesRoot)
    : m_baseDirectory(baseDirectory.value_or(vantoSuiteTelemetryDirectory()))
    , m_kernelMemory(std::move(kernelMemory))
    , m_volumesRoot(volumesRoot)
{
}

VantoSuiteTelemetryBus &VantoSuiteTelemetryBus::shared()
{
    static VantoSuiteTelemetryBus bus;
    return bus;
}

QString VantoSuiteTelemetryBus::telemetryUpdatedNotification() { return u"com.tavenmoor.suite.telemetryUpdated"_s; }

QString VantoSuiteTelemetryBus::focusDockHoverNotification() { return u"com.tavenmoor.suite.focusDockHover"_s; }

QString VantoSuiteTelemetryBus::statusPath(VantoSuiteApp app) const
{
    return m_baseDirectory + u'/' + app.lowercaseIdentifier() + u"-live.json"_s;
}

// Tiles have a folder of their own, apart from the status files, so readLiveTiles can try each
// JSON file it finds there.
QString VantoSuiteTelemetryBus::tilePath(VantoSuiteApp app) const
{
    return m_baseDirectory + u"/LiveTiles/"_s + app.lowercaseIdentifier() + u".json"_s;
}

template <class Record>
void VantoSuiteTelemetryBus::publish(VantoSuiteApp app, const Record &record, bool notifyPeers) const
{
    write(statusPath(app), record);
    if (notifyPeers)
        postTelemetryUpdated();
}

// A stale file stays in place and only the answer is empty; the publisher's next write makes it
// readable again.
template <class Record>
std::optional<Record> VantoSuiteTelemetryBus::read(VantoSuiteApp app, const QDateTime &now, double maxAgeSeconds) const
{
    std::optional<Record> record = decode<Record>(statusPath(app));
    if (record && !record->isFresh(now, maxAgeSeconds))
        return std::nullopt;
    return record;
}

// The application picks the file and the template argument picks its format, so each application
// must be paired with the same record type here and in its read method.
void VantoSuiteTelemetryBus::publishRAMStatus(const KilnorLiveStatus &status, bool notifyPeers) const
{
    publish(VantoSuiteApp::kilnor, status, notifyPeers);
}

// This method and publishKillStatus post no notification, so readers learn of a change only by
// reading again.
void VantoSuiteTelemetryBus::publishPulseStatus(const SorrelinLiveStatus &status) const
{
    publish(VantoSuiteApp::sorrelin, status, false);
}

void VantoSuiteTelemetryBus::publishKillStatus(const DravonLiveStatus &status) const
{
    publish(VantoSuiteApp::dravon, status, false);
}

void VantoSuiteTelemetryBus::publishMixerStatus(const CorvathLiveStatus &status, bool notifyPeers) const
{
    publish(VantoSuiteApp::corvath, status, notifyPeers);
}

void VantoSuiteTelemetryBus::publishMusicStatus(const PelloryLiveStatus &status, bool notifyPeers) const
{
    publish(VantoSuiteApp::pellory, status, notifyPeers);
}

void VantoSuiteTelemetryBus::publishFocusStatus(const DunmarrowLiveStatus &status, bool notifyPeers) const
{
    publish(VantoSuiteApp::dunmarrow, status, notifyPeers);
}

void VantoSuiteTelemetryBus::publishTaskStatus(const PondrelLiveStatus &status, bool notifyPeers) const
{
    publish(VantoSuiteApp::pondrel, status, notifyPeers);
}

void VantoSuiteTelemetryBus::publishLiveTile(const VantoLiveActivityTile &tile, bool notifyPeers) const
{
    if (write(tilePath(tile.app), tile) && notifyPeers)
        postTelemetryUpdated();
}

std::optional<KilnorLiveStatus> VantoSuiteTelemetryBus::readRAMStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<KilnorLiveStatus>(VantoSuiteApp::kilnor, now, maxAgeSeconds);
}

std::optional<SorrelinLiveStatus> VantoSuiteTelemetryBus::readPulseStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<SorrelinLiveStatus>(VantoSuiteApp::sorrelin, now, maxAgeSeconds);
}

std::optional<DravonLiveStatus> VantoSuiteTelemetryBus::readKillStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<DravonLiveStatus>(VantoSuiteApp::dravon, now, maxAgeSeconds);
}

std::optional<CorvathLiveStatus> VantoSuiteTelemetryBus::readMixerStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<CorvathLiveStatus>(VantoSuiteApp::corvath, now, maxAgeSeconds);
}

std::optional<PelloryLiveStatus> VantoSuiteTelemetryBus::readMusicStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelloryLiveStatus>(VantoSuiteApp::pellory, now, maxAgeSeconds);
}

std::optional<DunmarrowLiveStatus> VantoSuiteTelemetryBus::readFocusStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<DunmarrowLiveStatus>(VantoSuiteApp::dunmarrow, now, maxAgeSeconds);
}

std::optional<PondrelLiveStatus> VantoSuiteTelemetryBus::readTaskStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PondrelLiveStatus>(VantoSuiteApp::pondrel, now, maxAgeSeconds);
}

QList<VantoLiveActivityTile> VantoSuiteTelemetryBus::readLiveTiles(const QDateTime &now, double maxAgeSeconds) const
{
    QList<VantoLiveActivityTile> tiles;
    // Listed by name so that tiles equal in both priority and time keep a fixed order through the
    // stable sort.
    const QFileInfoList entries =
        QDir(m_baseDirectory + u"/LiveTiles"_s).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix().toLower() != u"json"_s)
            continue;
        if (std::optional<VantoLiveActivityTile> tile = decode<VantoLiveActivityTile>(entry.filePath());
            tile && tile->isFresh(now, maxAgeSeconds))
            tiles.append(*tile);
    }
    std::stable_sort(tiles.begin(), tiles.end(), [](const VantoLiveActivityTile &a, const VantoLiveActivityTile &b) {
        // Higher priority first, then the newer tile: priorities 5, 9 and 5 written at 10:00,
        // 09:00 and 10:05 come out as 9, the 10:05 tile, the 10:00 tile.
        return a.priority != b.priority ? a.priority > b.priority : a.timestamp > b.timestamp;
    });
    return tiles;
}

void VantoSuiteTelemetryBus::clearStatus(VantoSuiteApp app) const
{
    if (std::find(std::begin(kPublishers), std::end(kPublishers), app.value()) != std::end(kPublishers))
        QFile::remove(statusPath(app));
}

void VantoSuiteTelemetryBus::clearLiveTile(VantoSuiteApp app) const { QFile::remove(tilePath(app)); }

VantoSuiteObserverToken VantoSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler)
{
    return vantoSuiteObserve(telemetryUpdatedNotification(), [handler = std::move(handler)](const QString &) { handler(); });
}

VantoSuiteObserverToken VantoSuiteTelemetryBus::observeFocusDockHover(
    std::function<void(const std::optional<QString> &)> handler)
{
    return vantoSuiteObserve(focusDockHoverNotification(), [handler = std::move(handler)](const QString &object) {
        // Other words, the "none" that postFocusDockHoverTarget sends for an absent target
        // included, reach the handler as no target.
        handler(object == u"mini"_s || object == u"studio"_s ? std::optional(object) : std::nullopt);
    });
}

void VantoSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<QString> &target)
{
    Platform::DistributedNotificationCenter::post(focusDockHoverNotification(), target.value_or(u"none"_s));
}

std::optional<QString> VantoSuiteTelemetryBus::detectDockDropTarget(const QRectF &draggedFrame,
                                                                    const std::optional<QRectF> &miniTarget,
                                                                    const std::optional<QRectF> &studioTarget)
{
    // The mini target is tested first and wins when both qualify, even where the studio target
    // shares more of the frame.
    if (qualifiesAsDropTarget(draggedFrame, miniTarget))
        return u"mini"_s;
    if (qualifiesAsDropTarget(draggedFrame, studioTarget))
        return u"studio"_s;
    return std::nullopt;
}

bool VantoSuiteTelemetryBus::isPIDAlive(qint32 pid) { return VantoSuiteLiveness::isPIDAlive(pid); }

// Lists the sparse bundles in the default pool folder and in the configured one, and counts those
// whose volume is mounted. The match is by name alone: "Alpha.sparsebundle" counts when the
// volumes root holds an "Alpha" that reports a capacity.
VantoSuiteTelemetryBus::SparseDisks VantoSuiteTelemetryBus::detectMountedKilnorSparseDisks() const
{
    QStringList folders{Platform::cachesDirectory() + u"/Kilnor/Pools"_s};
    if (const std::optional<QString> custom = customPoolDirectory())
        folders << *custom;
    SparseDisks disks;
    QSet<QString> seen;
    for (const QString &folder : std::as_const(folders)) {
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            if (entry.suffix().toLower() != u"sparsebundle"_s)
                continue;
            // Cuts only the last suffix: "Pool.2.sparsebundle" looks for the volume "Pool.2".
            const QString name = entry.completeBaseName();
            // Never a name that would look up the volumes root itself or its parent.
            if (name.isEmpty() || name == u"."_s || name == u".."_s || seen.contains(name))
                continue;
            // Marked before the volume is looked up, so a bundle name present in both folders is
            // tried and counted once.
            seen.insert(name);
            const QString volume = m_volumesRoot + u'/' + name;
            const std::optional<Platform::VolumeCapacity> capacity =
                QFileInfo::exists(volume) ? Platform::volumeCapacity(volume) : std::nullopt;
            if (!capacity || capacity->totalBytes < 1)
                continue;
            ++disks.count;
            disks.totalBytes = VantoSuiteRecordCoding::saturatingSum({disks.totalBytes, capacity->totalBytes});
            // Used is total less available, held at 0 when a volume reports more available than
            // total: 100 total with 120 available adds 0.
            disks.usedBytes = VantoSuiteRecordCoding::saturatingSum(
                {disks.usedBytes, std::max<qint64>(0, capacity->totalBytes - capacity->availableBytes)});
            disks.names << name;
        }
    }
    return disks;
}

// The kernel is read in either case: its figures fill the summary when there is no fresh live
// status, and otherwise stand in for live figures that are missing. The folders of sparse disks
// are searched only in the first case.
VantoVirtualMemorySummary VantoSuiteTelemetryBus::readVirtualMemorySummary(const QDateTime &now) const
{
    const Platform::KernelMemory kernel = m_kernelMemory ? m_kernelMemory() : Platform::readKernelMemory();
    std::optional<KilnorLiveStatus> live = decode<KilnorLiveStatus>(statusPath(VantoSuiteApp::kilnor));
    if (live && !live->isFresh(now, kMemoryToolWindowSeconds))
        live.reset();

    VantoVirtualMemorySummary summary;
    if (!live) {
        const SparseDisks disks = detectMountedKilnorSparseDisks();
        summary.physicalTotalBytes = kernel.installedBytes;
        summary.physicalUsedBytes = kernel.usedBytes;
        summary.compressedBytes = kernel.compressedBytes;
        summary.swapTotalBytes = kernel.swapTotalBytes;
        summary.swapUsedBytes = kernel.swapUsedBytes;
        summary.swapEncrypted = kernel.swapEncrypted;
        summary.pressureLevel = pressureWord(kernel.pressureLevel);
        summary.mountedSparseDiskCount = disks.count;
        summary.sparseDiskVirtualBytes = disks.totalBytes;
        summary.sparseDiskActualBytes = disks.usedBytes;
        summary.sparseDiskNames = disks.names;
        return summary;
    }
    // A live figure of 0 or below counts as not reported: 0 with a kernel figure of 512 gives 512.
    const auto positiveOr = [](qint64 value, qint64 fallback) { return value > 0 ? value : fallback; };
    summary.physicalTotalBytes = positiveOr(live->physicalTotalBytes, kernel.installedBytes);
    summary.physicalUsedBytes = positiveOr(live->physicalUsedBytes, kernel.usedBytes);
    summary.compressedBytes = positiveOr(live->compressedBytes, kernel.compressedBytes);
    // Swap takes the larger figure, so a live 0 cannot hide what the kernel reports; 2 GB live and
    // 3 GB from the kernel give 3 GB. Total and used are chosen separately and may come from
    // different sources.
    summary.swapTotalBytes = std::max(live->swapTotalBytes, kernel.swapTotalBytes);
    summary.swapUsedBytes = std::max(live->swapUsedBytes, kernel.swapUsedBytes);
    summary.swapFileCount = live->swapFileCount;
    summary.swapEncrypted = live->swapEncrypted;
    summary.pressureLevel = live->pressureLevel;
    summary.isKilnorRunning = true;
    // Assigns only the KilnorVirtualExpansion part of the live status to the same part of the
    // summary; a field added to that type comes along without a change here.
    static_cast<KilnorVirtualExpansion &>(summary) = *live;
    return summary;
}
