/*
 * Gives Platform::readKernelMemory() made-up proc and sys trees and checks the memory and swap
 * figures, the pressure level and whether swap counts as encrypted. FakeKernel writes the files
 * into a temporary folder and passes its two roots to the reader, so the results do not depend on
 * the machine that runs the tests. A test writes what it needs and then reads; a file it leaves
 * out is absent for the reader, which is how the fallbacks are reached.
 */
#include "Platform/System/KernelMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::KernelMemory;

namespace {

// A proc root and a sys root of a test's own.
class FakeKernel {
public:
    // Creates the folders on the way and replaces a file that is already there, so a test can
    // write the same path twice.
    void write(const QString &relative, const QByteArray &content) const
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    }
    void meminfo(qint64 totalKB, qint64 availableKB, const QByteArray &more = {}) const
    {
        // MemFree and the unitless HugePages_Total are there as lines the reader has to pass over.
        write(u"proc/meminfo"_s, "MemTotal:       " + QByteArray::number(totalKB) + " kB\nMemFree:  12 kB\nMemAvailable:   " +
                                    QByteArray::number(availableKB) + " kB\nHugePages_Total:       0\n" + more);
    }
    void pressure(const char *some, const char *full) const
    {
        // Only the two avg10 values vary.
        write(u"proc/pressure/memory"_s, QByteArray("some avg10=") + some + " avg60=0.00 avg300=0.00 total=1\nfull avg10=" +
                                             full + " avg60=0.00 avg300=0.00 total=1\n");
    }
    KernelMemory read() const { return Platform::readKernelMemory(m_dir.filePath(u"proc"_s), m_dir.filePath(u"sys"_s)); }

private:
    QTemporaryDir m_dir;
};

// The product is computed as int and just fits: 2^30, where the limit is 2^31 - 1.
constexpr qint64 kGiB = 1024 * 1024 * 1024;

} // namespace

TEST(KernelMemory, FiguresComeFromMeminfo)
{
    const FakeKernel kernel;
    kernel.meminfo(16777216, 6291456, "SwapTotal:  4194304 kB\nSwapFree:  3145728 kB\nZswap:  1024 kB\n");
    kernel.write(u"proc/swaps"_s, "Filename\tType\tSize\tUsed\tPriority\n");
    kernel.pressure("0.00", "0.00");
    // In kB: 16777216 is 16 GiB, less 6291456 (6 GiB) available leaves 10 GiB used. Swap used is
    // 4194304 - 3145728 = 1048576 kB, or 1 GiB, and the 1024 kB of Zswap are 1048576 bytes.
    EXPECT_EQ(kernel.read(), (KernelMemory{16 * kGiB, 10 * kGiB, 1048576, 4 * kGiB, kGiB, true, 1}));

    // No compressed pool, no swap lines, no MemAvailable, lines of other forms.
    kernel.write(u"proc/meminfo"_s, "MemTotal: 1024 kB\nMemAvailable 512 kB\nSwapTotal: lots kB\nSwapFree: 1 kB\n"
                                    "Zswap: 99999999999999999999 kB\n");
    // Only the total survives. Used memory is 0 rather than the whole total when the available
    // figure can't be read, the Zswap number is too large for 64 bits, and a SwapFree without a
    // usable SwapTotal does not make swap negative.
    EXPECT_EQ(kernel.read(), (KernelMemory{1048576, 0, 0, 0, 0, true, 1}));

    // Nothing to read: the fallbacks.
    EXPECT_EQ(FakeKernel().read(), (KernelMemory{0, 0, 0, 0, 0, true, 1}));
}

TEST(KernelMemory, PressureLevelFromStallsElseFromWhatIsAvailable)
{
    // The rows sit on both sides of each limit. "some" reaches level 2 at 10 and 3 at 40; "full"
    // reaches 3 at 5 and 4 at 20. Without stalls to go by, less than 20 % available gives 2, less
    // than 10 % gives 3 and less than 5 % gives 4. The first row has only 1 % available and still
    // expects 1, because a readable pressure file decides alone.
    const struct {
        const char *some;    // avg10 of "some", or nullptr: no pressure file
        const char *full;
        qint64 availableKB;  // of 1,000,000 kB
        int level;
    } cases[] = {
        {"9.99", "4.99", 10000, 1},   {"10.00", "0.00", 900000, 2}, {"39.99", "4.99", 900000, 2},
        {"40.00", "0.00", 900000, 3}, {"0.00", "5.00", 900000, 3},  {"0.00", "19.99", 900000, 3},
        {"90.00", "20.00", 900000, 4},
        {nullptr, nullptr, 200000, 1}, {nullptr, nullptr, 199999, 2}, {nullptr, nullptr, 100000, 2},
        {nullptr, nullptr, 99999, 3},  {nullptr, nullptr, 50000, 3},  {nullptr, nullptr, 49999, 4},
        // A pressure file of another form counts as none.
        {"x", "y", 49999, 4},
    };
    for (const auto &c : cases) {
        // A new tree for each row; otherwise the pressure file of an earlier row would still be
        // there for the rows that want none.
        const FakeKernel kernel;
        kernel.meminfo(1000000, c.availableKB);
        if (c.some)
            kernel.pressure(c.some, c.full);
        EXPECT_EQ(kernel.read().pressureLevel, c.level) << (c.some ? c.some : "none") << " " << c.availableKB;
    }
}

TEST(KernelMemory, SwapIsEncryptedWhenNoAreaKeepsPagesInTheClear)
{
    // One area in the clear decides for the whole: zram0 alone is true, zram0 with sda2 is false.
    // An area that can't be traced to an encrypted device, such as the swap file, counts as in the
    // clear.
    const struct {
        QByteArray areas;
        bool encrypted;
    } cases[] = {
        {"/dev/zram0 partition 100 0 100\n", true},
        {"/dev/dm-1 partition 100 0 -2\n", true},                          // a dm-crypt mapping
        {"/dev/dm-2 partition 100 0 -2\n", true},                          // a volume on one
        {"/dev/dm-3 partition 100 0 -2\n", false},                         // a plain volume
        {"/dev/sda2 partition 100 0 -2\n", false},
        {"/dev/zram0 partition 100 0 100\n/dev/sda2 partition 100 0 -2\n", false},
        {"/nowhere/swapfile file 100 0 -2\n", false},
    };
    for (const auto &c : cases) {
        const FakeKernel kernel;
        kernel.meminfo(1000, 500, "SwapTotal: 100 kB\nSwapFree: 100 kB\n");
        // The CRYPT- prefix marks dm-1 as encrypted. dm-2 has no such prefix but lies on dm-1, so
        // the answer has to come through its slaves folder; dm-3 lies on sda3 and finds nothing
        // there.
        kernel.write(u"sys/block/dm-1/dm/uuid"_s, "CRYPT-LUKS2-0123-swap\n");
        kernel.write(u"sys/block/dm-2/dm/uuid"_s, "LVM-abc\n");
        kernel.write(u"sys/block/dm-2/slaves/dm-1"_s, "");
        kernel.write(u"sys/block/dm-3/dm/uuid"_s, "LVM-def\n");
        kernel.write(u"sys/block/dm-3/slaves/sda3"_s, "");
        kernel.write(u"proc/swaps"_s, "Filename\tType\tSize\tUsed\tPriority\n" + c.areas);
        EXPECT_EQ(kernel.read().swapEncrypted, c.encrypted) << c.areas.toStdString();
    }
}
