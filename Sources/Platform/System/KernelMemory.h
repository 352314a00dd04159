#pragma once

#include <QString>

// The machine's memory as the kernel reports it under a proc root (and, for the swap
// devices, a sys root): /proc/meminfo, /proc/swaps and /proc/pressure/memory.
namespace Platform {

inline constexpr const char *defaultProcRoot = "/proc";
inline constexpr const char *defaultSysRoot = "/sys";

struct KernelMemory {
    // MemTotal.
    qint64 installedBytes = 0;
    // MemTotal minus MemAvailable, at most MemTotal; 0 when either is unknown.
    qint64 usedBytes = 0;
    // Zswap (the compressed pool) when the kernel reports it, else 0.
    qint64 compressedBytes = 0;
    // SwapTotal, and SwapTotal minus SwapFree; both 0 when either is unknown.
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    // No swap area keeps its pages on a disk in the clear: every area is a zram device or
    // lies on a dm-crypt mapping (directly or beneath other mappings). True when there is no
    // swap area, or nothing can be read.
    bool swapEncrypted = true;
    // 1 (normal) to 4 (critical): from the memory pressure stall information when the kernel
    // has it, else from the share of memory still available.
    int pressureLevel = 1;

    friend bool operator==(const KernelMemory &, const KernelMemory &) = default;
};

KernelMemory readKernelMemory(const QString &procRoot = QString::fromLatin1(defaultProcRoot),
                              const QString &sysRoot = QString::fromLatin1(defaultSysRoot));

} // namespace Platform
