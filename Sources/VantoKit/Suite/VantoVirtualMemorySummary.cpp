/*
 * Derives totals, percentages and short display texts from the raw byte counts of one memory
 * summary. The totals build on each other: expansion capacity feeds the allocated total, which
 * feeds the overall capacity, and the used side climbs in the same way. The percentages and texts
 * read those totals afresh on each call, so no derived value can go stale when a field changes.
 */
#include "VantoKit/Suite/VantoVirtualMemorySummary.h"

#include "VantoKit/Foundation/Formatting/VantoByteFormatter.h"
#include "VantoKit/Suite/VantoSuiteRecordCoding.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using VantoSuiteRecordCoding::saturatingSum;

namespace {

// Converts to double before dividing, since an integer quotient would drop the fraction: 3 of 4
// gives 75, not 0. A whole of zero or less gives 0 instead of a division by zero.
double percentOf(qint64 part, qint64 whole)
{
    return whole <= 0 ? 0 : VantoSuiteRecordCoding::clamp(double(part) / double(whole) * 100, 0, 100);
}

} // namespace

qint64 VantoVirtualMemorySummary::totalKilnorVirtualCapacityBytes() const
{
    return saturatingSum({diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes});
}

// Taking the larger swap figure keeps the used swap within the allocation even when the two
// disagree: 1 GB total with 2 GB used counts as 2 GB.
qint64 VantoVirtualMemorySummary::totalVirtualAllocatedBytes() const
{
    return saturatingSum({totalKilnorVirtualCapacityBytes(), std::max(swapTotalBytes, swapUsedBytes)});
}

// RAM disks enter with the same figure as in the capacity, so they add equally to both sides of
// the percentage.
qint64 VantoVirtualMemorySummary::totalVirtualUsedBytes() const
{
    return saturatingSum({swapUsedBytes, diskPoolActualDiskBytes, sparseDiskActualBytes, ramDiskTotalBytes});
}

qint64 VantoVirtualMemorySummary::totalEffectiveUsedBytes() const
{
    return saturatingSum({totalVirtualUsedBytes(), physicalUsedBytes});
}

qint64 VantoVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const
{
    return saturatingSum({totalVirtualAllocatedBytes(), physicalTotalBytes});
}

double VantoVirtualMemorySummary::physicalUsedPercent() const { return percentOf(physicalUsedBytes, physicalTotalBytes); }

double VantoVirtualMemorySummary::swapUsedPercent() const { return percentOf(swapUsedBytes, swapTotalBytes); }

double VantoVirtualMemorySummary::virtualUsedPercent() const
{
    return percentOf(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

QString VantoVirtualMemorySummary::virtualSpaceUsageText() const
{
    const qint64 allocated = totalVirtualAllocatedBytes();
    if (allocated < 1)
        return u"0 B"_s;
    return VantoByteFormatter::format(totalVirtualUsedBytes()) + u" / "_s + VantoByteFormatter::format(allocated);
}

QString VantoVirtualMemorySummary::compactVirtualUsedToken() const
{
    // Units are decimal, and the tiers run from large to small: 150e9 gives "150G", 1.5e9 gives
    // "1.5G", 500e6 gives "500M". The tier is chosen before rounding, so 999.9e6 still prints as
    // "1000M".
    if (const qint64 used = totalVirtualUsedBytes(); used > 0) {
        const double gigabytes = double(used) / 1e9;
        if (gigabytes >= 100)
            return QString::asprintf("%.0fG", gigabytes);
        if (gigabytes >= 1)
            return QString::asprintf("%.1fG", gigabytes);
        return QString::asprintf("%.0fM", double(used) / 1e6);
    }
    const qint64 allocated = totalVirtualAllocatedBytes();
    if (allocated <= 0)
        return u"0G"_s;
    const double gigabytes = double(allocated) / 1e9;
    // One decimal only below 10 GB: 69e9 gives "69G", 2.1e9 gives "2.1G".
    return QString::asprintf(gigabytes >= 10 ? "%.0fG" : "%.1fG", gigabytes);
}

QString VantoVirtualMemorySummary::compactBadgeText() const
{
    QStringList parts;
    if (activeDiskPoolCount >= 1)
        parts << u"Pool "_s + VantoByteFormatter::format(diskPoolVirtualBytes);
    if (mountedSparseDiskCount >= 1)
        parts << u"vDisk "_s + VantoByteFormatter::format(sparseDiskVirtualBytes);
    if (mountedRAMDiskCount >= 1)
        parts << u"RAMDisk "_s + VantoByteFormatter::format(ramDiskTotalBytes);
    // Used swap is always named; swap that is merely allocated appears only when no other part has
    // been added.
    if (swapUsedBytes >= 1)
        parts << u"Swap "_s + VantoByteFormatter::format(swapUsedBytes);
    else if (swapTotalBytes >= 1 && parts.isEmpty())
        parts << u"Swap 0 B / "_s + VantoByteFormatter::format(swapTotalBytes);
    return parts.join(u" + "_s);
}
