#include "Platform/Files/Folders.h"

#include "Platform/Files/Files.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QHash>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace Platform {
namespace {

QString xdgFolder(const char *variable, const char *fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative values.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeDirectory() + QLatin1Char('/') + QLatin1String(fallback));
}

// What the path names, with every link on the way resolved; nothing when it cannot be
// reached. The kernel's name for a folder opened once costs three calls, where realpath()
// reads each folder on the way to it.
std::optional<QByteArray> canonicalPath(const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link, buffer, sizeof buffer);
    ::close(descriptor);
    const QByteArray named(buffer, length > 0 ? length : 0);
    // Without /proc, or when what it named was removed meanwhile, the C library decides.
    if (named.startsWith('/') && length < ssize_t(sizeof buffer) && !named.endsWith(" (deleted)"))
        return named;
    if (::realpath(path.constData(), buffer))
        return QByteArray(buffer);
    return std::nullopt;
}

} // namespace

QString homeDirectory()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir)
        return QDir::cleanPath(QString::fromLocal8Bit(entry->pw_dir));
    return QStringLiteral("/");
}

QString applicationSupportDirectory() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
QStringList dataDirectories()
{
    QStringList folders;
    const QString value = qEnvironmentVariable("XDG_DATA_DIRS");
    for (const QString &folder : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    return folders.isEmpty() ? QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")} : folders;
}

QString cachesDirectory() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }
QString configDirectory() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

QStringList userDirectories()
{
    const QString home = homeDirectory();
    QStringList folders;
    for (const char *name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
        folders.append(home + QLatin1Char('/') + QLatin1String(name));
    // Lines like XDG_PICTURES_DIR="$HOME/Bilder"; a value is "$HOME/…" or an absolute path.
    const std::optional<QByteArray> content =
        readSmallRegularFile(configDirectory() + QStringLiteral("/user-dirs.dirs"), 64 * 1024);
    if (!content)
        return folders;
    for (const QByteArray &raw : content->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("XDG_")) || !line.contains(QLatin1String("_DIR=")))
            continue;
        QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (value.startsWith(QLatin1String("$HOME")))
            value = home + value.mid(5);
        if (QDir::isAbsolutePath(value))
            folders.append(QDir::cleanPath(value));
    }
    return folders;
}

QString expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return homeDirectory();
    if (path.startsWith(QLatin1String("~/")))
        return homeDirectory() + path.mid(1);
    return path;
}

QString standardizedPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    // An absolute path needs no folder to stand on: its text alone is made clean, without
    // the file information object a list of thousands would build for each.
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString resolvedPath(const QString &path) { return resolvedPaths({path}).value(0); }

QStringList resolvedPaths(QStringList paths)
{
    // What each folder on the way resolves to, or that it cannot be reached: the folders the
    // paths share are looked up once.
    QHash<QString, std::optional<QString>> looked;
    for (QString &path : paths) {
        const QString standardized = standardizedPath(path);
        path = standardized;
        if (standardized.isEmpty())
            continue;
        QString existing = standardized;
        QString rest;
        for (;;) {
            auto it = looked.constFind(existing);
            if (it == looked.cend()) {
                const std::optional<QByteArray> resolved = canonicalPath(QFile::encodeName(existing));
                it = looked.insert(existing, resolved ? std::optional(QFile::decodeName(*resolved)) : std::nullopt);
            }
            if (const std::optional<QString> &head = *it) {
                // Only the root ends in a slash.
                path = rest.isEmpty() ? *head : (head->endsWith(u'/') ? *head : *head + u'/') + rest;
                break;
            }
            if (existing == QLatin1String("/"))
                break;
            const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
            const QString name = existing.mid(slash + 1);
            rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
            existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
        }
    }
    return paths;
}

} // namespace Platform
