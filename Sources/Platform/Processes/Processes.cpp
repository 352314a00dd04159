/*
 * Answers questions about processes from /proc and through signals. Start time, owner, memory and
 * table entries come from readProcessInfo, which parses /proc/PID/stat; ProcessTable::snapshot
 * runs it over the listed numbers and indexes the results by process and by parent. A process can
 * end between any two steps, so a failed read counts as an absent process and not as an error. The
 * searches through environments cover only processes of the calling user and leave out the caller
 * itself.
 */
#include "Platform/Processes/Processes.h"

#include "Platform/System/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Reads a small /proc file with plain system calls: the table reads hundreds of them. A /proc
// file that fits the buffer comes whole in one read. `owner`, when given, receives the user
// the process runs as (who owns its /proc files).
std::string_view readProcFile(const char *path, char *buffer, size_t capacity, quint32 *owner = nullptr)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    ssize_t n;
    do {
        n = ::read(fd, buffer, capacity);
    } while (n < 0 && errno == EINTR);
    struct stat status {};
    // Asked of the open descriptor, not of the path, so text and owner belong to the same process
    // even if the number is reused meanwhile.
    if (owner && ::fstat(fd, &status) == 0)
        *owner = status.st_uid;
    ::close(fd);
    // The view points into the caller's buffer. A failed read gives an empty view, as a file that
    // cannot be opened does.
    return {buffer, size_t(std::max<ssize_t>(n, 0))};
}

// A whole /proc file of up to `limit` bytes, read in pieces: the kernel gives an environment
// one page at a time.
QByteArray readWholeProcFile(const char *path, qsizetype limit)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray content;
    char chunk[16384];
    // The limit stops further reads but does not trim, so the content can pass it by less than one
    // chunk.
    while (content.size() < limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        content.append(chunk, n);
    }
    ::close(fd);
    return content;
}

// Environments larger than this are not an application's.
constexpr qsizetype environmentLimit = 1024 * 1024;

// Accepts only text that is a number from end to end: "", "12a", "-1" and values too large for 64
// bits give nothing. This is also what separates process folders from other names in /proc.
std::optional<quint64> parseNumber(std::string_view text)
{
    quint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Seconds since the epoch at which the machine booted ("btime" of /proc/stat).
qint64 bootTime()
{
    // Read once and kept for the life of this process; 0 when the file gives no answer.
    static const qint64 seconds = [] {
        QFile file(QStringLiteral("/proc/stat"));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(0);
        // /proc files report no size: read to the end.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("btime "))
                return line.mid(6).trimmed().toLongLong();
        return qint64(0);
    }();
    return seconds;
}

qint64 clockTicksPerSecond()
{
    // sysconf returns -1 on failure; the lower bound of 1 keeps the value usable as a divisor.
    static const qint64 ticks = std::max<long>(1, sysconf(_SC_CLK_TCK));
    return ticks;
}

qint64 pageSize()
{
    static const qint64 size = std::max<long>(1, sysconf(_SC_PAGESIZE));
    return size;
}

// /proc/PID/stat: "pid (comm) state ppid ... starttime(22) vsize(23) rss(24) ...". The name
// may hold spaces and parentheses, so the fields are counted from the last ')'.
std::optional<ProcessInfo> readProcessInfo(qint32 pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    char buffer[1024];
    quint32 owner = 0;
    const std::string_view text = readProcFile(path, buffer, sizeof buffer, &owner);
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos || close + 2 > text.size())
        return std::nullopt;
    // Skips the parenthesis and the space after it, so the rest begins with the state letter.
    std::string_view rest = text.substr(close + 2);
    // Fields 3 to 24 are 22 entries: the resident pages, field 24, land in the last one, index 21.
    std::string_view fields[22];
    int count = 0;
    while (count < 22 && !rest.empty()) {
        const size_t space = rest.find_first_of(" \n");
        fields[count++] = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    if (count < 22)
        return std::nullopt;
    // fields[0] is field 3 of the file.
    const auto parent = parseNumber(fields[4 - 3]);
    const auto session = parseNumber(fields[6 - 3]);
    const auto terminal = parseNumber(fields[7 - 3]);
    const auto startTicks = parseNumber(fields[22 - 3]);
    const auto residentPages = parseNumber(fields[24 - 3]);
    if (!parent || !session || !startTicks || !residentPages)
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.parentPID = qint32(*parent);
    info.sessionID = qint32(*session);
    // The terminal is the one number that may fail to parse without dropping the whole process; it
    // becomes 0.
    info.terminal = terminal ? qint32(*terminal) : 0;
    // Start ticks count from boot. With a boot time of 1000 s and 250 ticks at 100 per second this
    // is 1000000 + 2500 = 1002500 ms; multiplying before dividing keeps the part below a second.
    info.startTime = QDateTime::fromMSecsSinceEpoch(bootTime() * 1000 + qint64(*startTicks) * 1000 / clockTicksPerSecond(),
                                                    Qt::UTC);
    info.startTicks = quint64(*startTicks);
    info.residentBytes = *residentPages * quint64(pageSize());
    info.userID = owner;
    return info;
}

} // namespace

quint32 currentUserID() { return ::getuid(); }

qint32 currentProcessID() { return qint32(::getpid()); }

qint32 parentProcessID() { return qint32(::getppid()); }

// Returns only when the program could not be started, since success replaces this process. `argv`
// must end with a null pointer.
void executeInPlace(const QString &program, char *const argv[])
{
    ::execv(QFile::encodeName(program).constData(), argv);
}

// The kernel sends SIGTERM when the thread that created this process ends. The setting is not
// passed on to forked children, and a parent that ended before the call triggers nothing.
void endWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Builds an override for a child's environment and leaves this process's own unchanged.
// "glibc.malloc.check=1" becomes "glibc.malloc.check=1:glibc.malloc.hugetlb=1", while a value that
// already holds a hugetlb entry keeps it.
QMap<QString, QString> largePagesEnvironment()
{
    const QString key = QStringLiteral("glibc.malloc.hugetlb=");
    QStringList tunables = qEnvironmentVariable("GLIBC_TUNABLES").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // A choice of the user's own stands.
    if (std::none_of(tunables.begin(), tunables.end(), [&key](const QString &tunable) { return tunable.startsWith(key); }))
        tunables.append(key + QLatin1Char('1'));
    return {{QStringLiteral("GLIBC_TUNABLES"), tunables.join(QLatin1Char(':'))}};
}

ProcessProbe probeProcess(qint32 pid)
{
    if (pid < 1)
        return ProcessProbe::gone;
    // Signal 0 delivers nothing; it only checks that the process exists and may be signalled.
    const bool permitted = ::kill(pid, 0) == 0;
    if (!permitted && errno != EPERM)
        return ProcessProbe::gone;
    // A zombie answers the probe but has ended; where nothing reaps orphans (a container's
    // init), ended applications stay zombies.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    char buffer[512];
    const std::string_view text = readProcFile(path, buffer, sizeof buffer);
    const size_t close = text.rfind(')');
    // The state letter follows the last ')' and a space. When the file cannot be read, no letter
    // is found and the answer of kill() stands.
    if (close != std::string_view::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X'))
        return ProcessProbe::gone;
    return permitted ? ProcessProbe::alive : ProcessProbe::notPermitted;
}

// A process that exists but may not be signalled counts as alive; number 1 and below count as not
// alive.
bool isProcessAlive(qint32 pid)
{
    return pid >= 2 && probeProcess(pid) != ProcessProbe::gone;
}

bool sendSignal(qint32 pid, int signal, int *errorNumber)
{
    // The bound keeps 0 and negative numbers, which kill() takes as groups, and process 1 from
    // being signalled.
    if (pid >= 2 && ::kill(pid, signal) == 0)
        return true;
    // For a refused number kill() was not called and errno would be stale, so ESRCH is reported
    // instead. On success `errorNumber` is left untouched.
    if (errorNumber)
        *errorNumber = pid >= 2 ? errno : ESRCH;
    return false;
}

bool isOwnProcess(qint32 pid)
{
    const std::optional<ProcessInfo> info = pid >= 1 ? readProcessInfo(pid) : std::nullopt;
    return info && info->userID == ::getuid();
}

std::optional<QDateTime> processStartTime(qint32 pid)
{
    if (pid < 1)
        return std::nullopt;
    if (const auto info = readProcessInfo(pid))
        return info->startTime;
    return std::nullopt;
}

// Tells whether a number still names the same process: a later process that reuses it has another
// start tick, and so another mark. A start at tick 4200 gives the boot identity followed by
// ":4200". Unlike processStartTime, the mark does not rest on the boot time in /proc/stat.
std::optional<QString> processStartMark(qint32 pid)
{
    // The boot's own identity: tick counts begin again at every boot.
    static const QByteArray boot = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    if (pid < 1)
        return std::nullopt;
    if (const auto info = readProcessInfo(pid))
        return QString::fromLatin1(boot) + QLatin1Char(':') + QString::number(info->startTicks);
    return std::nullopt;
}

quint64 processResidentBytes(qint32 pid)
{
    if (pid < 1)
        return 0;
    const auto info = readProcessInfo(pid);
    return info ? info->residentBytes : 0;
}

QString processExecutable(qint32 pid)
{
    if (pid < 1)
        return {};
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // The kernel appends " (deleted)" to the link once the program's file has been removed or
    // replaced; that path no longer leads to the running program, so the result is empty.
    return target.endsWith(QLatin1String(" (deleted)")) ? QString() : target;
}

QList<QByteArray> processArguments(qint32 pid)
{
    if (pid < 1)
        return {};
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Arguments beyond the first 64 KiB are cut off, and the last one returned may then be
    // incomplete.
    QByteArray bytes = file.read(64 * 1024);
    // Every argument ends in a null byte, so exactly one is removed: "a\0\0" still splits into "a"
    // and an empty argument.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes.isEmpty() ? QList<QByteArray>() : bytes.split('\0');
}

std::optional<ProcessInfo> processInfo(qint32 pid)
{
    return pid >= 1 ? readProcessInfo(pid) : std::nullopt;
}

QList<qint32> processIdentifiers()
{
    QList<qint32> pids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent *entry = ::readdir(proc)) {
        const auto pid = parseNumber(std::string_view(entry->d_name));
        // The range check makes the narrowing to qint32 lossless.
        if (pid && *pid > 0 && *pid <= quint64(std::numeric_limits<qint32>::max()))
            pids.append(qint32(*pid));
    }
    ::closedir(proc);
    // The order of readdir is unspecified; sorting gives callers, and the table built from this
    // list, ascending numbers.
    std::sort(pids.begin(), pids.end());
    return pids;
}

// `entry` is a complete "NAME=value" and has to match a whole entry. What is searched is the
// environment a process was started with; variables it sets later for itself do not normally show
// there.
QList<qint32> processesCarrying(QByteArrayView entry)
{
    QList<qint32> carriers;
    if (entry.isEmpty())
        return carriers;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return carriers;
    const int procFolder = ::dirfd(proc);
    const uid_t user = ::getuid();
    const qint32 self = qint32(::getpid());
    const std::string_view wanted(entry.data(), size_t(entry.size()));
    // Most environments fit the first buffer; a larger one goes on in the second, which grows
    // to the largest read, up to the limit.
    char first[16384];
    std::string more;
    while (const dirent *item = ::readdir(proc)) {
        const std::string_view name(item->d_name);
        const auto pid = parseNumber(name);
        if (!pid || *pid < 1 || *pid > quint64(std::numeric_limits<qint32>::max()) || qint32(*pid) == self)
            continue;
        char path[32];
        // At most 10 digits get past the check above, and "/environ" with its null byte takes 9,
        // so 19 of the 32 bytes are used.
        std::memcpy(path, name.data(), name.size());
        std::memcpy(path + name.size(), "/environ", sizeof "/environ");
        // Kernel threads and other users' processes mostly fail here already.
        const int fd = ::openat(procFolder, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Its owner is the user the process runs as: root sees everyone's and takes only its own.
        struct stat status {};
        std::string_view text;
        if (::fstat(fd, &status) == 0 && status.st_uid == user) {
            size_t length = 0;
            char *buffer = first;
            size_t capacity = sizeof first;
            while (length < size_t(environmentLimit)) {
                if (length == capacity) {
                    // The first overflow goes from 16384 to 32768 bytes, and each further one
                    // doubles that up to the limit. If an earlier process already made `more`
                    // larger, its full size is used at once.
                    more.resize(std::min<size_t>(std::max(more.size(), capacity * 2), size_t(environmentLimit)));
                    if (buffer == first)
                        std::memcpy(more.data(), first, length);
                    // Taken anew after each resize, which may have moved the string's storage.
                    buffer = more.data();
                    capacity = more.size();
                }
                const ssize_t n = ::read(fd, buffer + length, capacity - length);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                length += size_t(n);
                // The kernel hands over all it has up to the size asked for: less is the end,
                // which one more read, for every process, would only confirm.
                if (length < capacity)
                    break;
            }
            text = std::string_view(buffer, length);
        }
        ::close(fd);
        // A hit counts only between null bytes or the ends of the text. Searching for "A=1", the
        // hit in "BA=1" fails on its left side and the one in "A=12" on its right, and the search
        // goes on one byte further.
        for (size_t at = text.find(wanted); at != std::string_view::npos; at = text.find(wanted, at + 1)) {
            const size_t end = at + wanted.size();
            if ((at == 0 || text[at - 1] == '\0') && (end == text.size() || text[end] == '\0')) {
                carriers.append(qint32(*pid));
                break;
            }
        }
    }
    ::closedir(proc);
    std::sort(carriers.begin(), carriers.end());
    return carriers;
}

// The kernel's name for a process holds at most 15 characters, so a longer program name comes back
// cut; the file name of the executable is only the fallback.
QString currentProcessName()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QFileInfo(Bundle::executablePathOfProcess()).fileName();
}

ProcessTable ProcessTable::snapshot()
{
    ProcessTable table;
    for (const qint32 pid : processIdentifiers())
        if (auto info = readProcessInfo(pid))
            table.m_processes.append(*info);
    // Positions are taken once the list is complete. Children are filed under their parent's
    // number even when the parent itself is not in the table, and each list of them is ascending
    // because the processes are.
    for (qsizetype i = 0; i < table.m_processes.size(); ++i) {
        const ProcessInfo &info = table.m_processes.at(i);
        table.m_indexByPID.insert(info.pid, i);
        table.m_children[info.parentPID].append(info.pid);
    }
    return table;
}

// The pointer leads into this table's own list, so it must not be used after the table is gone or
// changed.
const ProcessInfo *ProcessTable::find(qint32 pid) const
{
    const auto it = m_indexByPID.constFind(pid);
    return it == m_indexByPID.cend() ? nullptr : &m_processes.at(*it);
}

QList<qint32> ProcessTable::children(qint32 pid) const
{
    return m_children.value(pid);
}

// A process that has the variable with an empty value is in the result; one without the variable
// is not.
QHash<qint32, QByteArray> ProcessTable::environmentValues(const QByteArray &name) const
{
    QHash<qint32, QByteArray> values;
    const QHash<qint32, QHash<QByteArray, QByteArray>> all = environmentValues(QList<QByteArray>{name});
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        values.insert(it.key(), it->value(name));
    return values;
}

QHash<qint32, QHash<QByteArray, QByteArray>> ProcessTable::environmentValues(const QList<QByteArray> &names) const
{
    const quint32 user = ::getuid();
    const qint32 self = qint32(::getpid());
    QHash<qint32, QHash<QByteArray, QByteArray>> values;
    for (const ProcessInfo &info : m_processes) {
        if (info.userID != user || info.pid == self)
            continue;
        char path[40];
        std::snprintf(path, sizeof path, "/proc/%d/environ", int(info.pid));
        const QByteArray environment = readWholeProcFile(path, environmentLimit);
        QHash<QByteArray, QByteArray> found;
        // Stops as soon as all names are found, so the rest of a long environment is not parsed.
        for (qsizetype at = 0; at < environment.size() && found.size() < names.size();) {
            qsizetype end = environment.indexOf('\0', at);
            if (end < 0)
                end = environment.size();
            const QByteArrayView entry = QByteArrayView(environment).sliced(at, end - at);
            const qsizetype equals = entry.indexOf('=');
            // Entries without '=' or with nothing before it are passed over. For "PATH=/bin" the
            // sign is at 4: the name is the first 4 bytes and the value starts at 5.
            if (equals > 0) {
                const QByteArray name = entry.first(equals).toByteArray();
                // The first of several entries of one name is the one getenv gives.
                if (names.contains(name) && !found.contains(name))
                    found.insert(name, entry.sliced(equals + 1).toByteArray());
            }
            at = end + 1;
        }
        if (!found.isEmpty())
            values.insert(info.pid, found);
    }
    return values;
}

} // namespace Platform
