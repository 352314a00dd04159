/*
 * Judges a folder by link, type, owner and mode, in that order, and reports the first test that
 * fails. Tightening ends in making and making ends in checking, so each result describes what is
 * at the path after any change, and a step that failed on the way shows up there.
 */
#include "Platform/Files/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

PrivateFolderCheck checkPrivateFolder(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const QString permissions = QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0'));
    const auto refused = [&](const QString &reason) {
        return PrivateFolderCheck{true, false, QStringLiteral("%1 %2").arg(path, reason), permissions};
    };
    if (S_ISLNK(info.st_mode))
        return refused(QStringLiteral("is a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return refused(QStringLiteral("is not a folder"));
    if (info.st_uid != ::geteuid())
        return refused(QStringLiteral("belongs to user %1, not to user %2").arg(info.st_uid).arg(::geteuid()));
    // The match is exact: 0500 is refused just as 0755 is.
    if ((info.st_mode & 0777) != 0700)
        return refused(QStringLiteral("has permissions %1 instead of 0700").arg(permissions));
    return {true, true, {}, permissions};
}

PrivateFolderCheck makePrivateFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    // Other lstat errors create nothing. If something appears at the path before mkdir, mkdir
    // fails and the chmod is skipped, so a folder made by someone else keeps its mode.
    if (::lstat(encoded.constData(), &info) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The umask may take bits away; set them explicitly on the folder just made.
        if (::mkdir(encoded.constData(), 0700) == 0)
            ::chmod(encoded.constData(), 0700);
    }
    return checkPrivateFolder(path);
}

PrivateFolderCheck tightenPrivateFolder(const QString &path)
{
    // Opened without following a link, so the mode lands on the folder that was checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A missing folder or a link gives no descriptor and falls through to makePrivateFolder, which
    // creates the first and refuses the second.
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid())
            ::fchmod(fd, 0700);
        ::close(fd);
    }
    return makePrivateFolder(path);
}

} // namespace Platform
