#pragma once

#include <QList>
#include <QStringList>

// The virtual memory the memory tool adds to the machine: disk pools, sparse-bundle disks and
// RAM disks, and the applications it froze. Its live status reports it and the memory summary
// shows it as reported.
struct KilnorVirtualExpansion {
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

    // A pool, a sparse disk or a RAM disk is there.
    bool hasVirtualDiskExpansion() const
    {
        return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
    }

    friend bool operator==(const KilnorVirtualExpansion &, const KilnorVirtualExpansion &) = default;
};
