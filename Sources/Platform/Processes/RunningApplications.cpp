#include "Platform/Processes/RunningApplications.h"

#include "Platform/System/Bundle.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Platform::RunningApplications {
namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() &&
           QByteArrayView(text.substr(text.size() - tail.size())).compare(QByteArrayView(tail), Qt::CaseInsensitive) == 0;
}

// "X.app" for a file directly inside "X.app/Contents/MacOS/". On the path's bytes: the scan asks
// it of every process, and decodes only what it keeps.
std::optional<std::string_view> bundleHolding(std::string_view file)
{
    constexpr std::string_view executables = "/Contents/MacOS";
    if (!file.starts_with('/'))
        return std::nullopt;
    const std::string_view folder = file.substr(0, file.rfind('/'));
    if (!folder.ends_with(executables))
        return std::nullopt;
    const std::string_view bundle = folder.substr(0, folder.size() - executables.size());
    if (!endsWithIgnoringCase(bundle, ".app") || bundle.find("/../") != std::string_view::npos)
        return std::nullopt;
    return bundle;
}

QString decoded(std::string_view bytes) { return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))); }

// The executable a process runs, read through the /proc folder `proc`; empty when the process
// is gone, not ours to inspect, or runs a file that was deleted.
std::string_view executableOf(int proc, qint32 pid, char (&buffer)[PATH_MAX])
{
    char entry[32];
    std::snprintf(entry, sizeof entry, "%d/exe", int(pid));
    const ssize_t length = ::readlinkat(proc, entry, buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return {};
    const std::string_view path(buffer, size_t(length));
    return path.ends_with(" (deleted)") ? std::string_view() : path;
}

// A process's arguments as the kernel keeps them, each ended by a NUL.
QByteArray commandLineOf(int proc, qint32 pid)
{
    char entry[32];
    std::snprintf(entry, sizeof entry, "%d/cmdline", int(pid));
    const int fd = ::openat(proc, entry, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[8192];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return length > 0 ? QByteArray(buffer, length) : QByteArray();
}

// True when the file is a script whose "#!" line names the interpreter `executable`, directly
// or through env.
bool isScriptRunBy(const QString &path, const QString &executable)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readLine(512);
    if (!line.startsWith("#!"))
        return false;
    const QStringList words = QString::fromLocal8Bit(line.mid(2)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const QString interpreter = words.first().trimmed();
    if (QFileInfo(interpreter).fileName() == QLatin1String("env")) {
        // "#!/usr/bin/env python3" runs /usr/bin/python3.11, say.
        const QString name = words.value(1).trimmed();
        if (name.isEmpty())
            return false;
        return QFileInfo(QStandardPaths::findExecutable(name)).canonicalFilePath() == executable ||
               QFileInfo(executable).fileName().startsWith(name);
    }
    return QFileInfo(interpreter).canonicalFilePath() == executable;
}

// The bundle of the script an interpreter runs: the kernel puts the script's path right after
// the interpreter and the interpreter's one optional option.
std::optional<QString> scriptBundle(const QByteArray &commandLine, std::string_view executable)
{
    const QList<QByteArray> argv = commandLine.split('\0');
    const qsizetype at = argv.size() > 1 && argv.at(1).startsWith('-') ? 2 : 1;
    if (at >= argv.size())
        return std::nullopt;
    const std::string_view script(argv.at(at).constData(), size_t(argv.at(at).size()));
    const std::optional<std::string_view> bundle = bundleHolding(script);
    if (!bundle || !isScriptRunBy(decoded(script), decoded(executable)))
        return std::nullopt;
    return decoded(*bundle);
}

// Whether the executable is a script interpreter: only then does the process's command line
// say more about it (which script it runs). Versioned names count ("python3.11", "perl5.36").
bool isInterpreter(std::string_view executable)
{
    static constexpr std::string_view names[] = {
        "sh",   "bash",    "dash",   "zsh",  "ksh",    "mksh", "fish", "csh",   "tcsh",  "busybox",
        "python", "perl", "ruby", "node", "nodejs", "php",  "lua",  "tclsh", "wish", "osascript",
    };
    const std::string_view name = executable.substr(executable.rfind('/') + 1);
    for (const std::string_view interpreter : names) {
        if (!name.starts_with(interpreter))
            continue;
        const std::string_view version = name.substr(interpreter.size());
        if (std::all_of(version.begin(), version.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return true;
    }
    return false;
}

// What the scan learnt of a process that may be an application, kept while it runs the same
// program: a bundle's names are read once per process, an interpreter's script once per command
// line. An exec is told by the executable or (an interpreter that runs another script) the
// command line, a reused identifier by the start time. `entry` is the inode number of the
// process's /proc folder: the kernel makes a new one with every new process, so while it stays
// the same the start time need not be read again.
struct Memo {
    quint64 entry = 0;
    QDateTime startTime;
    QByteArray executable;
    QByteArray commandLine;
    std::optional<RunningApplication> application;
};

class Memory {
public:
    std::optional<Memo> find(qint32 pid) const
    {
        const std::lock_guard locker(m_lock);
        return m_memos.contains(pid) ? std::optional(m_memos.value(pid)) : std::nullopt;
    }
    void keep(qint32 pid, const Memo &memo)
    {
        const std::lock_guard locker(m_lock);
        m_memos.insert(pid, memo);
    }
    // Forgets the processes a whole look did not find among the candidates.
    void keepOnly(const QSet<qint32> &pids)
    {
        const std::lock_guard locker(m_lock);
        m_memos.removeIf([&pids](const auto &entry) { return !pids.contains(entry.key()); });
    }

private:
    mutable std::mutex m_lock;
    QHash<qint32, Memo> m_memos;
};

Memory &memory()
{
    static Memory kept;
    return kept;
}

struct BundleNames {
    QString identifier;
    QString name;
};

BundleNames namesOfBundle(const QString &bundlePath)
{
    const std::optional<Bundle> bundle = Bundle::open(bundlePath);
    return bundle ? BundleNames{bundle->identifier(), bundle->displayName()} : BundleNames{};
}

// One pass over the processes. Every process costs one read of its executable link (the only
// sign of an exec); an interpreter costs its command line too; only a process not seen before
// costs its stat file and opens its bundle.
class Look {
public:
    Look() : m_proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Look()
    {
        if (m_proc >= 0)
            ::close(m_proc);
    }
    Look(const Look &) = delete;
    Look &operator=(const Look &) = delete;

    int proc() const { return m_proc; }

    // `entry` is the inode number of the process's /proc folder (0 when unknown); `info` reads
    // what its stat file says, when asked.
    template <class Info>
    void consider(qint32 pid, quint64 entry, Info info)
    {
        char buffer[PATH_MAX];
        const std::string_view executable = executableOf(m_proc, pid, buffer);
        const bool inBundle = bundleHolding(executable).has_value();
        if (executable.empty() || (!inBundle && !isInterpreter(executable)))
            return;
        const QByteArray commandLine = inBundle ? QByteArray() : commandLineOf(m_proc, pid);
        std::optional<Memo> memo = memory().find(pid);
        const bool sameProgram = memo && QByteArrayView(memo->executable) == QByteArrayView(executable) &&
                                 memo->commandLine == commandLine;
        if (!sameProgram || entry == 0 || memo->entry != entry) {
            const std::optional<ProcessInfo> process = info();
            if (!process)
                return;
            if (!sameProgram || memo->startTime != process->startTime) {
                const bool own = process->userID == currentUserID();
                memo = Memo{0, process->startTime, QByteArray(executable.data(), qsizetype(executable.size())), commandLine,
                            own ? application(pid, executable, commandLine, process->startTime) : std::nullopt};
            }
            memo->entry = entry;
            memory().keep(pid, *memo);
        }
        m_candidates.insert(pid);
        if (memo->application)
            m_found.append(*memo->application);
    }

    // The applications found, in ascending process identifier order; forgets what it learnt of
    // processes that are gone.
    QList<RunningApplication> finish()
    {
        memory().keepOnly(m_candidates);
        std::sort(m_found.begin(), m_found.end(), [](const auto &a, const auto &b) { return a.pid < b.pid; });
        return std::move(m_found);
    }

private:
    static std::optional<RunningApplication> application(qint32 pid, std::string_view executable,
                                                         const QByteArray &commandLine, const QDateTime &started)
    {
        std::optional<QString> bundle;
        if (const std::optional<std::string_view> holder = bundleHolding(executable))
            bundle = decoded(*holder);
        else
            bundle = scriptBundle(commandLine, executable);
        if (!bundle)
            return std::nullopt;
        const BundleNames names = namesOfBundle(*bundle);
        return RunningApplication{pid, *bundle, names.identifier, names.name, started};
    }

    int m_proc;
    QList<RunningApplication> m_found;
    QSet<qint32> m_candidates;
};

} // namespace

QList<RunningApplication> all(const ProcessTable &table)
{
    Look look;
    for (const ProcessInfo &process : table.processes())
        look.consider(process.pid, 0, [&process] { return std::optional(process); });
    return look.finish();
}

namespace {
// The list of the innermost SharedLook of this thread, once taken.
thread_local std::optional<QList<RunningApplication>> *sharedList = nullptr;
} // namespace

SharedLook::SharedLook() : m_outer(sharedList) { sharedList = &m_list; }

SharedLook::~SharedLook() { sharedList = m_outer; }

QList<RunningApplication> all()
{
    if (sharedList && *sharedList)
        return **sharedList;
    Look look;
    if (DIR *folder = ::fdopendir(::dup(look.proc()))) {
        while (const dirent *entry = ::readdir(folder)) {
            const std::string_view name(entry->d_name);
            qint32 pid = 0;
            const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
            if (error == std::errc() && end == name.data() + name.size() && pid > 0)
                look.consider(pid, entry->d_ino, [pid] { return processInfo(pid); });
        }
        ::closedir(folder);
    }
    QList<RunningApplication> applications = look.finish();
    if (sharedList)
        *sharedList = applications;
    return applications;
}

std::optional<QString> bundleOf(qint32 pid)
{
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0)
        return std::nullopt;
    char buffer[PATH_MAX];
    const std::string_view executable = executableOf(proc, pid, buffer);
    std::optional<QString> bundle;
    if (const std::optional<std::string_view> holder = bundleHolding(executable))
        bundle = decoded(*holder);
    else if (!executable.empty() && isInterpreter(executable))
        bundle = scriptBundle(commandLineOf(proc, pid), executable);
    ::close(proc);
    return bundle;
}

} // namespace Platform::RunningApplications
