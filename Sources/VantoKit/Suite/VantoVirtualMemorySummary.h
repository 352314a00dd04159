#pragma once

#include "VantoKit/Suite/KilnorVirtualExpansion.h"

#include <QString>

// The machine's memory picture the suite widgets draw: physical memory, the compressor, swap,
// and the virtual expansion the memory tool adds (disk pools, sparse-bundle disks, RAM disks)
// with the applications it froze. In memory only. The figures may come from a file any
// process of the user can write: sums saturate, percentages stay within 0 to 100.
struct VantoVirtualMemorySummary : KilnorVirtualExpansion {
    qint64 physicalTotalBytes = 0;
    qint64 physicalUsedBytes = 0;
    qint64 compressedBytes = 0;
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    // Known only while the memory tool runs.
    qint64 swapFileCount = 0;
    bool swapEncrypted = false;
    // "normal", "warning" or "critical" from the kernel; the memory tool's own word from it.
    QString pressureLevel;
    bool isKilnorRunning = false;

    bool isSwapActive() const { return swapUsedBytes > 0 || swapTotalBytes > 0; }
    bool isKilnorVirtualExpansionActive() const { return hasVirtualDiskExpansion(); }
    // Swap allocated but not used does not count here.
    bool isAnyVirtualMemoryActive() const { return isKilnorVirtualExpansionActive() || swapUsedBytes > 0; }
    // Pools, sparse disks and RAM disks.
    qint64 totalKilnorVirtualCapacityBytes() const;
    // The expansion plus the larger of swap allocated and swap used.
    qint64 totalVirtualAllocatedBytes() const;
    // Swap used, what pools and sparse disks take on disk, and RAM disks counted full.
    qint64 totalVirtualUsedBytes() const;
    qint64 totalEffectiveUsedBytes() const;
    qint64 totalEffectiveMemoryCapacityBytes() const;
    double physicalUsedPercent() const;
    double swapUsedPercent() const;
    double virtualUsedPercent() const;

    // "<used> / <allocated>" in the kit's byte texts, or "0 B" with nothing allocated.
    QString virtualSpaceUsageText() const;
    // "150G", "1.5G", "500M"; with nothing used the allocated space ("69G", "2.1G", "0G").
    QString compactVirtualUsedToken() const;
    // "Pool 64.00 GB + Swap 1.07 GB" and the like; empty with nothing to show.
    QString compactBadgeText() const;

    friend bool operator==(const VantoVirtualMemorySummary &, const VantoVirtualMemorySummary &) = default;
};
