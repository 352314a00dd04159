#pragma once

#include "VantoKit/Suite/KilnorOffloadLiveProgress.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The memory tool's live status ("kilnor-live.json"). Every key but offloadProgress is
// required in JSON; nothing is clamped.
struct KilnorLiveStatus {
    QDateTime timestamp;
    qint32 senderPID = 0;
    qint64 physicalTotalBytes = 0;
    qint64 physicalUsedBytes = 0;
    qint64 compressedBytes = 0;
    double usedPercent = 0;
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    qint64 swapFileCount = 0;
    bool swapEncrypted = false;
    // A memory-pressure word.
    QString pressureLevel;
    qint64 healthScore = 0;
    qint64 activeDiskPoolCount = 0;
    qint64 diskPoolVirtualBytes = 0;
    qint64 diskPoolActualDiskBytes = 0;
    QStringList diskPoolNames;
    qint64 mountedSparseDiskCount = 0;
    qint64 sparseDiskVirtualBytes = 0;
    qint64 sparseDiskActualBytes = 0;
    QStringList sparseDiskNames;
    qint64 mountedRAMDiskCount = 0;
    qint64 ramDiskTotalBytes = 0;
    QStringList ramDiskNames;
    qint64 frozenAppCount = 0;
    QList<qint32> frozenPIDs;
    qint64 reclaimedFromFrozenBytes = 0;
    std::optional<KilnorOffloadLiveProgress> offloadProgress;

    bool hasVirtualDiskExpansion() const;
    // Pools and sparse disks (RAM disks not included); the sums saturate.
    qint64 totalVirtualPoolCapacityBytes() const;
    qint64 totalVirtualDiskActualBytes() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static KilnorLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const KilnorLiveStatus &, const KilnorLiveStatus &) = default;
};
