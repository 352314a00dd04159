#pragma once

#include "VantoKit/Suite/CorvathLiveStatus.h"
#include "VantoKit/Suite/DravonLiveStatus.h"
#include "VantoKit/Suite/DunmarrowLiveStatus.h"
#include "VantoKit/Suite/KilnorLiveStatus.h"
#include "VantoKit/Suite/PelloryLiveStatus.h"
#include "VantoKit/Suite/PondrelLiveStatus.h"
#include "VantoKit/Suite/SorrelinLiveStatus.h"
#include "VantoKit/Suite/VantoLiveActivityTile.h"
#include "VantoKit/Suite/VantoSuiteApp.h"
#include "VantoKit/Suite/VantoSuiteObservation.h"
#include "VantoKit/Suite/VantoVirtualMemorySummary.h"

#include "Platform/System/KernelMemory.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// The suite's live telemetry: the seven siblings' live-status files and every application's
// live tile in one per-user folder, the notifications that announce them, and the machine's
// memory picture. Publishers write whole files atomically (the last writer wins); readers take
// a record only while it is fresh and its sender runs. Nothing is cached, nothing is thrown,
// nothing is logged; files larger than 1 MiB count as absent.
class VantoSuiteTelemetryBus {
public:
    // The kernel's memory figures (tests: a fake proc root, or figures of their own).
    using KernelMemorySource = std::function<Platform::KernelMemory()>;

    // No base folder: $XDG_DATA_HOME/Tavenmoor/SuiteTelemetry; a base folder is used as it is.
    // No kernel source: /proc and /sys. The memory tool's sparse-bundle disks are looked for
    // as volumes under volumesRoot.
    explicit VantoSuiteTelemetryBus(const std::optional<QString> &baseDirectory = std::nullopt,
                                    KernelMemorySource kernelMemory = {},
                                    const QString &volumesRoot = QStringLiteral("/Volumes"));

    static VantoSuiteTelemetryBus &shared();
    // "com.tavenmoor.suite.telemetryUpdated", no object.
    static QString telemetryUpdatedNotification();
    // "com.tavenmoor.suite.focusDockHover", object "mini", "studio" or "none".
    static QString focusDockHoverNotification();

    const QString &baseDirectory() const { return m_baseDirectory; }

    // Each writes its file when the record can be encoded (a number that is not finite: no
    // file, the previous one stays) and, when asked, announces it all the same.
    void publishRAMStatus(const KilnorLiveStatus &status, bool notifyPeers) const;
    void publishPulseStatus(const SorrelinLiveStatus &status) const;
    void publishKillStatus(const DravonLiveStatus &status) const;
    void publishMixerStatus(const CorvathLiveStatus &status, bool notifyPeers) const;
    void publishMusicStatus(const PelloryLiveStatus &status, bool notifyPeers) const;
    void publishFocusStatus(const DunmarrowLiveStatus &status, bool notifyPeers) const;
    void publishTaskStatus(const PondrelLiveStatus &status, bool notifyPeers) const;
    // A tile that cannot be encoded is neither written nor announced.
    void publishLiveTile(const VantoLiveActivityTile &tile, bool notifyPeers) const;

    std::optional<KilnorLiveStatus> readRAMStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<SorrelinLiveStatus> readPulseStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<DravonLiveStatus> readKillStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<CorvathLiveStatus> readMixerStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelloryLiveStatus> readMusicStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<DunmarrowLiveStatus> readFocusStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PondrelLiveStatus> readTaskStatus(const QDateTime &now, double maxAgeSeconds) const;
    // The fresh tiles of the visible ".json" files (any letter case), highest priority first,
    // then newest first; a file that does not decode is passed over alone.
    QList<VantoLiveActivityTile> readLiveTiles(const QDateTime &now, double maxAgeSeconds) const;

    // Removes the application's live-status file; nothing for an application that keeps none.
    void clearStatus(VantoSuiteApp app) const;
    void clearLiveTile(VantoSuiteApp app) const;

    // Call on the main thread; the handlers run there.
    static VantoSuiteObserverToken observeTelemetryUpdates(std::function<void()> handler);
    // The hover target: "mini", "studio", or none for any other word.
    static VantoSuiteObserverToken observeFocusDockHover(std::function<void(const std::optional<QString> &)> handler);
    // No target: "none".
    static void postFocusDockHoverTarget(const std::optional<QString> &target);

    // "mini" or "studio" for the first frame (the mini panel first) that the dragged frame's
    // centre lies in, or that covers at least 22 % of the dragged frame; frames 1 point or less
    // wide or high never qualify.
    static std::optional<QString> detectDockDropTarget(const QRectF &draggedFrame, const std::optional<QRectF> &miniTarget,
                                                       const std::optional<QRectF> &studioTarget);

    // False for 0 and below; a process of another user counts as alive.
    static bool isPIDAlive(qint32 pid);

    // The kernel's figures merged with the memory tool's live status when that is at most 18
    // seconds from now and its sender runs; otherwise the kit's own scan of the tool's mounted
    // sparse-bundle disks.
    VantoVirtualMemorySummary readVirtualMemorySummary(const QDateTime &now) const;

private:
    struct SparseDisks {
        qint64 count = 0;
        qint64 totalBytes = 0;
        qint64 usedBytes = 0;
        QStringList names;
    };
    SparseDisks detectMountedKilnorSparseDisks() const;
    QString statusPath(VantoSuiteApp app) const;
    QString tilePath(VantoSuiteApp app) const;
    template <class Record>
    void publish(VantoSuiteApp app, const Record &record, bool notifyPeers) const;
    template <class Record>
    std::optional<Record> read(VantoSuiteApp app, const QDateTime &now, double maxAgeSeconds) const;

    QString m_baseDirectory;
    KernelMemorySource m_kernelMemory;
    QString m_volumesRoot;
};
