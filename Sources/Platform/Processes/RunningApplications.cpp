#include "Platform/Processes/RunningApplications.h"

#include "Platform/System/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <mutex>
#include <cstdio>

#include <fcntl.h>

#include <unistd.h>

namespace Platform::RunningApplications {
namespace {

// "X.app" for a file directly inside "X.app/Contents/MacOS/".
std::optional<QString> bundleHolding(const QString &file)
{
    static const QString executables = QStringLiteral("/Contents/MacOS");
    if (!file.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')));
    if (!folder.endsWith(executables))
        return std::nullopt;
    const QString bundle = folder.chopped(executables.size());
    if (!bundle.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) || bundle.contains(QLatin1String("/../")))
        return std::nullopt;
    return bundle;
}

// Paths of /proc entries built without allocating: the scan looks at every process.
struct ProcPath {
    ProcPath(qint32 pid, const char *entry) { std::snprintf(text, sizeof text, "/proc/%d/%s", int(pid), entry); }
    char text[48];
};

std::optional<QString> executableOf(qint32 pid)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(ProcPath(pid, "exe").text, target, sizeof target - 1);
    if (length <= 0)
        return std::nullopt;
    const QString path = QFile::decodeName(QByteArray(target, length));
    if (path.endsWith(QLatin1String(" (deleted)")))
        return std::nullopt;
    return path;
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

// The script an interpreter runs: the kernel puts its path right after the interpreter and
// the interpreter's one optional option.
std::optional<QString> scriptOf(qint32 pid, const QString &executable)
{
    const int fd = ::open(ProcPath(pid, "cmdline").text, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[8192];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (length <= 0)
        return std::nullopt;
    const QList<QByteArray> argv = QByteArray(buffer, length).split('\0');
    const qsizetype at = argv.size() > 1 && argv.at(1).startsWith('-') ? 2 : 1;
    if (at >= argv.size())
        return std::nullopt;
    const QString candidate = QFile::decodeName(argv.at(at));
    if (!bundleHolding(candidate) || !isScriptRunBy(candidate, executable))
        return std::nullopt;
    return candidate;
}

// Whether the executable is a script interpreter: only then does the process's command line
// say more about it (which script it runs). Versioned names count ("python3.11", "perl5.36").
bool isInterpreter(const QString &executable)
{
    static const QLatin1String names[] = {
        QLatin1String("sh"),   QLatin1String("bash"),    QLatin1String("dash"), QLatin1String("zsh"),
        QLatin1String("ksh"),  QLatin1String("mksh"),    QLatin1String("fish"), QLatin1String("csh"),
        QLatin1String("tcsh"), QLatin1String("busybox"), QLatin1String("python"), QLatin1String("perl"),
        QLatin1String("ruby"), QLatin1String("node"),    QLatin1String("nodejs"), QLatin1String("php"),
        QLatin1String("lua"),  QLatin1String("tclsh"),   QLatin1String("wish"),   QLatin1String("osascript"),
    };
    const QStringView name = QStringView(executable).mid(executable.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QLatin1String interpreter : names) {
        if (!name.startsWith(interpreter))
            continue;
        const QStringView version = name.mid(interpreter.size());
        if (std::all_of(version.begin(), version.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); }))
            return true;
    }
    return false;
}

// What the scan learnt of interpreter processes, kept between looks: a process's script does
// not change while it runs the same interpreter, so its command line is read once. A reused
// identifier is told apart by its start time, an exec by its executable.
struct ScriptMemo {
    std::optional<QDateTime> startTime;
    QString executable;
    std::optional<QString> script;
};

class ScriptMemory {
public:
    std::optional<QString> script(qint32 pid, const QString &executable)
    {
        const std::optional<QDateTime> started = processStartTime(pid);
        {
            const std::lock_guard locker(m_lock);
            const auto found = m_memos.constFind(pid);
            if (found != m_memos.cend() && found->startTime && found->startTime == started && found->executable == executable)
                return found->script;
        }
        std::optional<QString> script = scriptOf(pid, executable);
        const std::lock_guard locker(m_lock);
        m_memos.insert(pid, {started, executable, script});
        return script;
    }
    // Forgets the processes that are gone.
    void keepOnly(const QList<qint32> &pids)
    {
        const std::lock_guard locker(m_lock);
        if (m_memos.size() <= pids.size() / 2)
            return;
        const QSet<qint32> alive(pids.cbegin(), pids.cend());
        m_memos.removeIf([&alive](const auto &entry) { return !alive.contains(entry.key()); });
    }

private:
    std::mutex m_lock;
    QHash<qint32, ScriptMemo> m_memos;
};

ScriptMemory &scriptMemory()
{
    static ScriptMemory memory;
    return memory;
}

std::optional<QString> bundleOfProcess(qint32 pid)
{
    const std::optional<QString> executable = executableOf(pid);
    if (!executable)
        return std::nullopt;
    std::optional<QString> bundle = bundleHolding(*executable);
    if (!bundle && isInterpreter(*executable))
        if (const std::optional<QString> script = scriptMemory().script(pid, *executable))
            bundle = bundleHolding(*script);
    if (!bundle || !isOwnProcess(pid))
        return std::nullopt;
    return bundle;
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

// The applications among the processes, each bundle opened once.
template <class StartTime>
QList<RunningApplication> applicationsAmong(const QList<qint32> &pids, StartTime startTime)
{
    QList<RunningApplication> applications;
    QHash<QString, BundleNames> names;
    for (const qint32 pid : pids) {
        const std::optional<QString> bundle = bundleOfProcess(pid);
        if (!bundle)
            continue;
        auto found = names.constFind(*bundle);
        if (found == names.cend())
            found = names.insert(*bundle, namesOfBundle(*bundle));
        applications.append({pid, *bundle, found->identifier, found->name, startTime(pid)});
    }
    return applications;
}

} // namespace

QList<RunningApplication> all(const ProcessTable &table)
{
    QList<qint32> pids;
    pids.reserve(table.processes().size());
    for (const ProcessInfo &process : table.processes())
        pids.append(process.pid);
    return applicationsAmong(pids, [&table](qint32 pid) { return std::optional(table.find(pid)->startTime); });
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
    const QList<qint32> pids = processIdentifiers();
    QList<RunningApplication> applications = applicationsAmong(pids, [](qint32 pid) { return processStartTime(pid); });
    scriptMemory().keepOnly(pids);
    if (sharedList)
        *sharedList = applications;
    return applications;
}

} // namespace Platform::RunningApplications
