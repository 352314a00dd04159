#include "Platform/Desktop/Dock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Like "killall Dock" run by this user: every own process named "Dock" gets SIGTERM.
class SystemDock final : public Dock {
public:
    void restart() override
    {
        const uid_t me = getuid();
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            bool isPid = false;
            const pid_t pid = pid_t(entry.toInt(&isPid));
            if (!isPid || pid == getpid())
                continue;
            const QString folder = QStringLiteral("/proc/") + entry;
            struct stat info {};
            if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != me)
                continue;
            if (readProcFile(folder + QStringLiteral("/comm")).trimmed() == "Dock")
                ::kill(pid, SIGTERM);
        }
    }
};

SystemDock systemDock;
std::atomic<Dock *> installed{nullptr};

} // namespace

Dock &Dock::current()
{
    Dock *dock = installed.load();
    return dock ? *dock : systemDock;
}

void Dock::setCurrent(Dock *dock) { installed.store(dock); }

} // namespace Platform
