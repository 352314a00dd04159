#include "Platform/Processes/RunningApplications.h"

#include "Platform/System/Bundle.h"
#include "Platform/X11/WindowFocus.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <climits>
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

std::optional<QString> bundleOfProcess(qint32 pid)
{
    const std::optional<QString> executable = executableOf(pid);
    if (!executable)
        return std::nullopt;
    std::optional<QString> bundle = bundleHolding(*executable);
    if (!bundle)
        if (const std::optional<QString> script = scriptOf(pid, *executable))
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

QList<RunningApplication> all()
{
    return applicationsAmong(processIdentifiers(), [](qint32 pid) { return processStartTime(pid); });
}

bool activate(const RunningApplication &application)
{
    return WindowFocus::activateWindowsOf(application.pid) > 0;
}

} // namespace Platform::RunningApplications
