#pragma once

#include "VantoKit/Suite/KilnorOffloadLiveProgress.h"
#include "VantoKit/Suite/KilnorVirtualExpansion.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The memory tool's live status ("kilnor-live.json"): the machine's memory and the expansion
// the tool adds. Every key but offloadProgress is required in JSON; nothing is clamped.
struct KilnorLiveStatus : KilnorVirtualExpansion {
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
    std::optional<KilnorOffloadLiveProgress> offloadProgress;

    // Pools and sparse disks (RAM disks not included); the sums saturate.
    qint64 totalVirtualPoolCapacityBytes() const;
    qint64 totalVirtualDiskActualBytes() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static KilnorLiveStatus fromJson(const QJsonValue &value);

    friend bool operator==(const KilnorLiveStatus &, const KilnorLiveStatus &) = default;
};
