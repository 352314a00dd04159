#include "Platform/Files/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>

#include <climits>
#include <cstdlib>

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
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString resolvedPath(const QString &path)
{
    const QString standardized = standardizedPath(path);
    if (standardized.isEmpty())
        return standardized;
    QString existing = standardized;
    QString rest;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(QFile::encodeName(existing).constData(), resolved)) {
            const QString head = QFile::decodeName(resolved);
            if (rest.isEmpty())
                return head;
            return head == QLatin1String("/") ? head + rest : head + QLatin1Char('/') + rest;
        }
        if (existing == QLatin1String("/"))
            return standardized;
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        const QString name = existing.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

} // namespace Platform
