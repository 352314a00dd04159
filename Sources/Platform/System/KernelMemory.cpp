/*
 * Builds one snapshot of memory use, swap and memory pressure from the kernel's text files. The
 * figures come from meminfo, and pressure is graded from the stall averages, or from available
 * memory when those cannot be read. For swap, each area is resolved to a block device name, which
 * is then followed down through sysfs in search of a dm-crypt mapping. Unreadable files count as
 * empty text, so they lead to default values rather than errors. Both roots are parameters, but
 * swap areas themselves are looked up at the paths the swaps file gives.
 */
#include "Platform/System/KernelMemory.h"

#include "Platform/Files/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <limits>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

constexpr qint64 kMaxProcFileBytes = 1024 * 1024;

// Pressure stall information: the share of the last ten seconds in which some, or all,
// runnable tasks waited for memory, in percent.
constexpr double kCriticalFullStall = 20;
constexpr double kSevereFullStall = 5;
constexpr double kSevereSomeStall = 40;
constexpr double kElevatedSomeStall = 10;
// Without it: the share of memory still available, in percent.
constexpr double kCriticalAvailable = 5;
constexpr double kSevereAvailable = 10;
constexpr double kElevatedAvailable = 20;

QString readText(const QString &path)
{
    return QString::fromUtf8(readSmallRegularFile(path, kMaxProcFileBytes).value_or(QByteArray()));
}

// "Name:   123 kB" lines, in bytes; lines of another form, and figures no byte count can hold,
// are left out.
QHash<QString, qint64> meminfo(const QString &text)
{
    QHash<QString, qint64> values;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.simplified().split(u' ');
        // Lines without a unit, such as "HugePages_Total: 0", have two words and drop out here.
        if (words.size() != 3 || !words[0].endsWith(u':') || words[2] != u"kB"_s)
            continue;
        bool ok = false;
        const qint64 kilobytes = words[1].toLongLong(&ok);
        // The bound is checked before multiplying by 1024, so the product cannot overflow; "Zswap:
        // 12 kB" is stored as 12288 under "Zswap".
        if (ok && kilobytes >= 0 && kilobytes <= std::numeric_limits<qint64>::max() / 1024)
            values.insert(words[0].chopped(1), kilobytes * 1024);
    }
    return values;
}

// "some avg10=1.00 avg60=..." and "full avg10=..." of /proc/pressure/memory.
struct Stall {
    double some = 0;
    double full = 0;
};

std::optional<Stall> pressureStall(const QString &text)
{
    std::optional<double> some, full;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.simplified().split(u' ');
        if (words.size() < 2 || !words[1].startsWith(u"avg10="_s))
            continue;
        bool ok = false;
        const double value = words[1].mid(6).toDouble(&ok);
        // Written as a negated range so that a NaN, for which every comparison is false, is
        // rejected too.
        if (!ok || !(value >= 0 && value <= 100))
            continue;
        if (words[0] == u"some"_s)
            some = value;
        else if (words[0] == u"full"_s)
            full = value;
    }
    // The "some" figure is required, while a missing "full" counts as 0.
    if (!some)
        return std::nullopt;
    return Stall{*some, full.value_or(0)};
}

// Grades from the worst level down, and a value equal to a threshold reaches that level: some 45
// with full 3 gives 3, and some 12 with full 0 gives 2.
int levelFromStall(const Stall &stall)
{
    if (stall.full >= kCriticalFullStall)
        return 4;
    if (stall.full >= kSevereFullStall || stall.some >= kSevereSomeStall)
        return 3;
    if (stall.some >= kElevatedSomeStall)
        return 2;
    return 1;
}

int levelFromAvailable(qint64 total, qint64 available)
{
    // Unusable figures count as normal pressure, and this also keeps the division below from
    // dividing by zero.
    if (total <= 0 || available < 0)
        return 1;
    // With 16000 in total and 1200 available the share is 7.5 percent, which is level 3. Here a
    // value equal to a threshold stays in the milder level.
    const double percent = double(available) / double(total) * 100;
    if (percent < kCriticalAvailable)
        return 4;
    if (percent < kSevereAvailable)
        return 3;
    if (percent < kElevatedAvailable)
        return 2;
    return 1;
}

// A block device ("dm-3", "sda2") set up by dm-crypt, or resting on one.
bool restsOnCrypt(const QString &sysRoot, const QString &device, int depth = 0)
{
    // The name becomes part of a path, so separators and leading dots are refused. The depth limit
    // ends the recursion, and an empty name, meaning an unresolved device, counts as not
    // encrypted.
    if (depth > 8 || device.isEmpty() || device.contains(u'/') || device.startsWith(u'.'))
        return false;
    const QString folder = sysRoot + u"/block/"_s + device;
    if (readText(folder + u"/dm/uuid"_s).startsWith(u"CRYPT-"_s))
        return true;
    // The slaves folder names the devices directly beneath this one, so a volume "dm-3" on top of
    // an encrypted "dm-0" is recognised one level down.
    for (const QString &below : QDir(folder + u"/slaves"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (restsOnCrypt(sysRoot, below, depth + 1))
            return true;
    return false;
}

// The block device that holds one swap area: the device itself, or for a file the device
// of the file system it lies on.
QString deviceOfSwapArea(const QString &sysRoot, const QString &area, const QString &type)
{
    if (type == u"file"_s) {
        struct stat status {};
        if (::stat(QFile::encodeName(area).constData(), &status) != 0)
            return {};
        // sysfs links each "major:minor" pair to its device's folder, whose last path component is
        // the device name. Without such a link the result is empty.
        const QString link = u"%1/dev/block/%2:%3"_s.arg(sysRoot).arg(major(status.st_dev)).arg(minor(status.st_dev));
        return QFileInfo(QFileInfo(link).symLinkTarget()).fileName();
    }
    QString path = area;
    // Names under /dev/mapper are usually links to the "dm-N" node, and sysfs knows the device by
    // that name: a target of "/dev/dm-0" yields "dm-0".
    if (path.startsWith(u"/dev/mapper/"_s))
        path = QFileInfo(path).symLinkTarget();
    return path.startsWith(u"/dev/"_s) ? path.mid(5) : QString();
}

bool swapIsEncrypted(const QString &procRoot, const QString &sysRoot)
{
    const QStringList lines = readText(procRoot + u"/swaps"_s).split(u'\n', Qt::SkipEmptyParts);
    // The first line holds the column headings. An empty or unreadable file leaves no lines, and
    // the answer is then true.
    for (const QString &line : lines.mid(1)) {
        const QStringList words = line.simplified().split(u' ');
        if (words.size() < 2)
            continue;
        // Names with blanks come escaped ("\040").
        const QString area = QString(words[0]).replace(u"\\040"_s, u" "_s);
        if (area.startsWith(u"/dev/zram"_s))
            continue;    // kept in memory, never written out
        // One area that cannot be traced to dm-crypt settles the answer for the whole machine.
        if (!restsOnCrypt(sysRoot, deviceOfSwapArea(sysRoot, area, words[1])))
            return false;
    }
    return true;
}

} // namespace

KernelMemory readKernelMemory(const QString &procRoot, const QString &sysRoot)
{
    KernelMemory memory;
    const QHash<QString, qint64> info = meminfo(readText(procRoot + u"/meminfo"_s));
    const std::optional<qint64> total = info.contains(u"MemTotal"_s) ? std::optional(info[u"MemTotal"_s]) : std::nullopt;
    const std::optional<qint64> available =
        info.contains(u"MemAvailable"_s) ? std::optional(info[u"MemAvailable"_s]) : std::nullopt;
    memory.installedBytes = total.value_or(0);
    // The clamp gives 0 if more memory is reported available than installed.
    if (total && available)
        memory.usedBytes = std::clamp(*total - *available, qint64(0), *total);
    memory.compressedBytes = info.value(u"Zswap"_s, 0);
    // Unless both figures are present, the swap fields keep their defaults, including
    // swapEncrypted as true.
    if (info.contains(u"SwapTotal"_s) && info.contains(u"SwapFree"_s)) {
        memory.swapTotalBytes = info[u"SwapTotal"_s];
        memory.swapUsedBytes = std::max(qint64(0), memory.swapTotalBytes - info[u"SwapFree"_s]);
        memory.swapEncrypted = swapIsEncrypted(procRoot, sysRoot);
    }
    if (const std::optional<Stall> stall = pressureStall(readText(procRoot + u"/pressure/memory"_s)))
        memory.pressureLevel = levelFromStall(*stall);
    else if (total && available)
        memory.pressureLevel = levelFromAvailable(*total, *available);
    return memory;
}

} // namespace Platform
