/*
 * Checks the memory summary at two levels: the texts, percentages and sums it derives from plain
 * numbers, and the way the telemetry bus fills it. The bus starts from kernel figures supplied by
 * a callback, lays a published live status over them while that status is fresh and its sender
 * runs, and otherwise scans pool folders for sparse bundles with a matching volume. MemoryMachine
 * gives a test its own home, telemetry folder and volumes root, so folders and statuses must be in
 * place before the summary is read. Reads take their time from kNow, not from the clock.
 */
#include "Support/SuiteTesting.h"

#include "VantoKit/Suite/VantoSuiteTelemetryBus.h"

#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The product is worked out in int, where 2^30 still fits. Larger amounts are written n * kGiB,
// which multiplies in 64 bits.
constexpr qint64 kGiB = 1024 * 1024 * 1024;
using SuiteTesting::kNow;

// Total comes before used. A positive poolVirtual also sets the pool count to 1, so that count and
// size agree.
VantoVirtualMemorySummary summary(qint64 swapTotal, qint64 swapUsed, qint64 poolVirtual = 0)
{
    VantoVirtualMemorySummary value;
    value.swapTotalBytes = swapTotal;
    value.swapUsedBytes = swapUsed;
    value.activeDiskPoolCount = poolVirtual > 0 ? 1 : 0;
    value.diskPoolVirtualBytes = poolVirtual;
    return value;
}

// The memory figures differ from those of MemoryMachine's kernel, so a merged summary shows which
// source won.
KilnorLiveStatus liveStatus(const QDateTime &at)
{
    KilnorLiveStatus status;
    status.timestamp = at;
    // The test's own process is certainly running, so only the timestamp decides whether this
    // status counts.
    status.senderPID = qint32(::getpid());
    status.physicalTotalBytes = 0;                  // keeps the kernel's
    status.physicalUsedBytes = 9 * kGiB;
    status.compressedBytes = 2 * kGiB;
    status.swapTotalBytes = 1 * kGiB;               // smaller than the kernel's
    status.swapUsedBytes = 3 * kGiB;                // larger
    status.swapFileCount = 3;
    status.swapEncrypted = false;
    status.pressureLevel = u"elevated"_s;
    status.activeDiskPoolCount = 1;
    status.diskPoolVirtualBytes = 64'000'000'000;
    status.diskPoolNames = {u"Pool"_s};
    status.mountedRAMDiskCount = 1;
    status.ramDiskTotalBytes = 2'000'000'000;
    status.ramDiskNames = {u"RAM"_s};
    status.frozenAppCount = 1;
    status.frozenPIDs = {4242};
    status.reclaimedFromFrozenBytes = 500'000'000;
    return status;
}

// A home with the memory tool's pool folders and a volumes root of its own.
struct MemoryMachine {
    LanguageEnvironment environment{"en"};
    QTemporaryDir telemetry;
    // Members are initialised in the order written: this path needs environment, and bus needs
    // telemetry and volumes, so they must stay above it.
    QString volumes = environment.home().filePath(u"Volumes"_s);
    Platform::KernelMemory kernel{16 * kGiB, 10 * kGiB, 0, 2 * kGiB, 1 * kGiB, true, 1};
    // The callback goes through this at each call, so a test can change kernel after construction
    // and see it in the next read.
    VantoSuiteTelemetryBus bus{telemetry.path(), [this] { return kernel; }, volumes};

    // Serves for bundles and volumes alike, as both are plain folders here; mkpath creates missing
    // parents too.
    void bundle(const QString &folder, const QString &name) const { QDir().mkpath(folder + u'/' + name); }
    QString pools() const { return environment.home().cacheHome() + u"/Kilnor/Pools"_s; }
    void config(const QByteArray &json) const
    {
        Platform::writeFileAtomically(environment.home().dataHome() + u"/Kilnor/config.json"_s, json);
    }
};

} // namespace

TEST(VirtualMemorySummary, DerivedValuesAndTexts)
{
    // With totals of zero the percentages must come out as 0 instead of dividing by zero.
    const VantoVirtualMemorySummary empty;
    EXPECT_EQ(empty.compactBadgeText(), QString());
    EXPECT_EQ(empty.compactVirtualUsedToken(), u"0G"_s);
    EXPECT_EQ(empty.virtualSpaceUsageText(), u"0 B"_s);
    EXPECT_EQ(empty.physicalUsedPercent() + empty.swapUsedPercent() + empty.virtualUsedPercent(), 0);
    EXPECT_FALSE(empty.isSwapActive() || empty.isKilnorVirtualExpansionActive() || empty.isAnyVirtualMemoryActive());

    // Sizes are shown in decimal units: 2 GiB is 2.147 GB, hence 2.15 in the texts and 2.1 in the
    // one-decimal token. Nothing is used, so the token shows the allocated amount instead.
    const VantoVirtualMemorySummary swapOnly = summary(2'147'483'648, 0);
    EXPECT_EQ(swapOnly.compactBadgeText(), u"Swap 0 B / 2.15 GB"_s);
    EXPECT_EQ(swapOnly.compactVirtualUsedToken(), u"2.1G"_s);
    EXPECT_EQ(swapOnly.virtualSpaceUsageText(), u"0 B / 2.15 GB"_s);
    EXPECT_EQ(swapOnly.virtualUsedPercent(), 0);
    // Allocated swap is enough to make swap active, but virtual memory as a whole counts as active
    // only once some is in use.
    EXPECT_TRUE(swapOnly.isSwapActive());
    EXPECT_FALSE(swapOnly.isAnyVirtualMemoryActive());

    // Unused swap drops out of the badge when a pool is there to show; with 1 GiB used it returns
    // as the used amount alone, without the total.
    EXPECT_EQ(summary(2 * kGiB, 0, 64'000'000'000).compactBadgeText(), u"Pool 64.00 GB"_s);
    EXPECT_EQ(summary(2 * kGiB, kGiB, 64'000'000'000).compactBadgeText(), u"Pool 64.00 GB + Swap 1.07 GB"_s);
    VantoVirtualMemorySummary all = summary(0, 0, 1'000'000);
    all.mountedSparseDiskCount = 1;
    all.sparseDiskVirtualBytes = 2'000'000;
    all.mountedRAMDiskCount = 1;
    all.ramDiskTotalBytes = 3'000'000;
    EXPECT_EQ(all.compactBadgeText(), u"Pool 1.0 MB + vDisk 2.0 MB + RAMDisk 3.0 MB"_s);
    EXPECT_EQ(all.totalKilnorVirtualCapacityBytes(), 6'000'000);

    // Swap used beyond swap allocated (figures from two sources).
    const VantoVirtualMemorySummary over = summary(kGiB, 2 * kGiB);
    // Allocated is raised to the used amount, max(1 GiB, 2 GiB), so the percentage is 2 of 2 and
    // not 200.
    EXPECT_EQ(over.totalVirtualAllocatedBytes(), 2 * kGiB);
    EXPECT_EQ(over.virtualUsedPercent(), 100);
    EXPECT_EQ(over.swapUsedPercent(), 100);

    // The unit is chosen before rounding: 999,999,999 is still below a billion, so it reads 1000M
    // and not 1.0G. Small gigabyte values keep one decimal (9.0G), large ones none (68.7 becomes
    // 69G).
    const struct {
        qint64 used, allocated;
        const char *token;
    } tokens[] = {{150'000'000'000, 0, "150G"}, {1'500'000'000, 0, "1.5G"}, {500'000'000, 0, "500M"},
                  {999'999'999, 0, "1000M"},     {0, 68'719'476'736, "69G"}, {0, 9'000'000'000, "9.0G"}};
    // The table lists used first, while summary() takes the total first, hence the swapped
    // arguments.
    for (const auto &t : tokens)
        EXPECT_EQ(summary(t.allocated, t.used).compactVirtualUsedToken(), QLatin1String(t.token)) << t.token;

    // Corrupt figures: negative reads as 0 B, a negative denominator as 0 %, sums saturate.
    VantoVirtualMemorySummary corrupt;
    corrupt.physicalTotalBytes = -5;
    corrupt.physicalUsedBytes = 3;
    corrupt.mountedRAMDiskCount = 1;
    corrupt.ramDiskTotalBytes = -7;
    EXPECT_EQ(corrupt.physicalUsedPercent(), 0);
    EXPECT_EQ(corrupt.compactBadgeText(), u"RAMDisk 0 B"_s);
    // Two maximal amounts would overflow a plain qint64 addition, which is undefined behaviour;
    // the sums must stop at the maximum.
    corrupt.swapUsedBytes = corrupt.diskPoolActualDiskBytes = std::numeric_limits<qint64>::max();
    corrupt.ramDiskTotalBytes = std::numeric_limits<qint64>::max();
    EXPECT_EQ(corrupt.totalVirtualUsedBytes(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(corrupt.totalEffectiveUsedBytes(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(corrupt.virtualUsedPercent(), 100);
}

// From the kernel of a fake proc root, with no memory tool about.
TEST(VirtualMemorySummary, KernelFiguresAloneWithoutTheMemoryTool)
{
    const LanguageEnvironment environment("en");
    QTemporaryDir proc;
    // Used is total minus available: 16777216 - 6291456 = 10485760 kB, which is 10 GiB or
    // 10,737,418,240 bytes.
    Platform::writeFileAtomically(proc.filePath(u"meminfo"_s), "MemTotal: 16777216 kB\nMemAvailable: 6291456 kB\n");
    // The telemetry, sys and Volumes paths are not created, so the read also has to cope with
    // missing folders.
    const VantoSuiteTelemetryBus bus(proc.filePath(u"telemetry"_s),
                                     [&] { return Platform::readKernelMemory(proc.path(), proc.filePath(u"sys"_s)); },
                                     proc.filePath(u"Volumes"_s));
    const VantoVirtualMemorySummary read = bus.readVirtualMemorySummary(kNow);
    EXPECT_EQ(read.physicalTotalBytes, 17'179'869'184);
    EXPECT_EQ(read.physicalUsedBytes, 10'737'418'240);
    EXPECT_FALSE(read.isKilnorRunning);
    EXPECT_EQ(read.swapFileCount, 0);
    EXPECT_EQ(read.activeDiskPoolCount, 0);
    EXPECT_TRUE(read.diskPoolNames.isEmpty());
    EXPECT_EQ(read.mountedSparseDiskCount, 0);
    // The fake meminfo lists no swap, and the encrypted flag is expected to be true in that case.
    EXPECT_TRUE(read.swapEncrypted);
    EXPECT_EQ(read.pressureLevel, u"normal"_s);
}

TEST(VirtualMemorySummary, PressureWordsOfTheKernelLevels)
{
    MemoryMachine machine;
    // One entry has to spell out std::pair, because the list's element type cannot be deduced from
    // bare braces. Levels between the named steps take the lower word: 3 is still a warning.
    for (const auto &[level, word] : {std::pair{0, "normal"}, {1, "normal"}, {2, "warning"}, {3, "warning"},
                                      {4, "critical"}, {5, "critical"}}) {
        machine.kernel.pressureLevel = level;
        EXPECT_EQ(machine.bus.readVirtualMemorySummary(kNow).pressureLevel, QLatin1String(word)) << level;
    }
}

TEST(VirtualMemorySummary, TheMemoryToolsFiguresWhileItsStatusIsFresh)
{
    MemoryMachine machine;
    // A scan would find this pair and count one disk, so the count of 0 below proves that a fresh
    // status suppresses the scan.
    machine.bundle(machine.pools(), u"Work.sparsebundle"_s);
    machine.bundle(machine.volumes, u"Work"_s);
    machine.bus.publishRAMStatus(liveStatus(kNow.addSecs(-18)), false);

    const VantoVirtualMemorySummary merged = machine.bus.readVirtualMemorySummary(kNow);
    EXPECT_TRUE(merged.isKilnorRunning);
    EXPECT_EQ(merged.physicalTotalBytes, 16 * kGiB) << "the tool's 0 keeps the kernel's";
    EXPECT_EQ(merged.physicalUsedBytes, 9 * kGiB);
    EXPECT_EQ(merged.compressedBytes, 2 * kGiB);
    // For swap the larger figure wins: the kernel's 2 GiB over the status's 1 GiB here, and the
    // status's 3 GiB over the kernel's 1 GiB for the used amount.
    EXPECT_EQ(merged.swapTotalBytes, 2 * kGiB);
    EXPECT_EQ(merged.swapUsedBytes, 3 * kGiB);
    EXPECT_EQ(merged.swapFileCount, 3);
    EXPECT_FALSE(merged.swapEncrypted);
    EXPECT_EQ(merged.pressureLevel, u"elevated"_s);
    EXPECT_EQ(merged.diskPoolNames, QStringList{u"Pool"_s});
    EXPECT_EQ(merged.ramDiskTotalBytes, 2'000'000'000);
    EXPECT_EQ(merged.frozenPIDs, QList<qint32>{4242});
    EXPECT_EQ(merged.mountedSparseDiskCount, 0) << "the tool's own count, no scan";

    // Freshness is measured in both directions, so a status slightly in the future still counts.
    machine.bus.publishRAMStatus(liveStatus(kNow.addSecs(18)), false);
    EXPECT_TRUE(machine.bus.readVirtualMemorySummary(kNow).isKilnorRunning) << "18 s ahead";
    // This has to replace the status dated 18 s ahead, which at the later read would be only 17.5
    // s off and still fresh.
    machine.bus.publishRAMStatus(liveStatus(kNow.addSecs(-18)), false);
    const VantoVirtualMemorySummary stale = machine.bus.readVirtualMemorySummary(kNow.addMSecs(500));    // 18.5 s
    EXPECT_FALSE(stale.isKilnorRunning);
    // The whole overlay is dropped, not just the running flag: physical use returns to the
    // kernel's 10 GiB and the status's file count, pressure word and pool names vanish.
    EXPECT_EQ(stale.physicalUsedBytes, 10 * kGiB);
    EXPECT_EQ(stale.swapTotalBytes, 2 * kGiB);
    EXPECT_EQ(stale.swapFileCount, 0);
    EXPECT_EQ(stale.pressureLevel, u"normal"_s);
    EXPECT_TRUE(stale.diskPoolNames.isEmpty());
    EXPECT_EQ(stale.sparseDiskNames, QStringList{u"Work"_s}) << "the scan ran";

    KilnorLiveStatus gone = liveStatus(kNow);
    // A fresh timestamp is not enough; the sending process must exist as well.
    gone.senderPID = reapedPID();
    machine.bus.publishRAMStatus(gone, false);
    EXPECT_FALSE(machine.bus.readVirtualMemorySummary(kNow).isKilnorRunning);
}

// The sparse bundles of the default pool folder and of the configured one, each name once,
// counted when a volume of that name is there.
TEST(VirtualMemorySummary, MountedSparseBundlesAreCountedOnce)
{
    MemoryMachine machine;
    const QString custom = machine.environment.home().filePath(u"custom pools"_s);
    // The mixed-case suffix must match too, and the reported name is the folder's without it.
    machine.bundle(machine.pools(), u"Work.SparseBundle"_s);
    machine.bundle(machine.pools(), u"Idle.sparsebundle"_s);        // no volume of its name
    machine.bundle(machine.pools(), u"Notes.dmg"_s);
    machine.bundle(machine.volumes, u"Work"_s);
    // This volume has no bundle in the default folder, so Media is counted only while the
    // configuration names the custom one.
    machine.bundle(machine.volumes, u"Media"_s);
    machine.bundle(custom, u"Work.sparsebundle"_s);
    machine.bundle(custom, u"Media.sparsebundle"_s);

    // No status is published in this test, so each read goes through the scan. The name list and
    // the count must agree whatever is found.
    const auto scanned = [&] {
        const VantoVirtualMemorySummary read = machine.bus.readVirtualMemorySummary(kNow);
        EXPECT_EQ(read.mountedSparseDiskCount, read.sparseDiskNames.size());
        if (read.mountedSparseDiskCount > 0) {
            EXPECT_GE(read.sparseDiskVirtualBytes, read.sparseDiskActualBytes);
            EXPECT_GT(read.sparseDiskVirtualBytes, 0) << "the file system of the volume folder";
        }
        return read.sparseDiskNames;
    };
    EXPECT_EQ(scanned(), QStringList{u"Work"_s});
    // The path is padded with blanks that must be trimmed, while the blank inside "custom pools"
    // has to survive.
    machine.config(R"({"customPoolDirectory": "  )" + custom.toUtf8() + R"(  "})");
    // The default folder comes first, so Work is taken from there, its twin in the custom folder
    // is skipped and Media follows.
    EXPECT_EQ(scanned(), (QStringList{u"Work"_s, u"Media"_s}));
    // A blank, mistyped or unparsable setting falls back to the default folder alone. The same bus
    // sees each change, so the configuration is not kept from an earlier read.
    for (const QByteArray &config : {QByteArray(R"({"customPoolDirectory": "   "})"),
                                     QByteArray(R"({"customPoolDirectory": 7})"), QByteArray(R"(["not an object"])"),
                                     QByteArray("not JSON")}) {
        machine.config(config);
        EXPECT_EQ(scanned(), QStringList{u"Work"_s}) << config.toStdString();
    }
}
