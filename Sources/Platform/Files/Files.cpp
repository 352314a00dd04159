#include "Platform/Files/Files.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

} // namespace

std::optional<FileStatus> fileStatus(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    return fileStatusAt(AT_FDCWD, encoded(path));
}

bool existsAt(const QString &path) { return fileStatus(path).has_value(); }

std::optional<QString> linkTarget(const QString &path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(encoded(path).constData(), target, sizeof target);
    if (length < 0)
        return std::nullopt;
    return QFile::decodeName(QByteArray(target, length));
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw FileError(path, QFileDevice::WriteError, u"Could not create the folder %1"_s.arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw FileError(path, QFileDevice::WriteError, file.errorString());
}

QString moveAsideCorrupt(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString target = path + u".corrupt-"_s + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + u".corrupt-"_s + stamp + u"-%1"_s.arg(n);
    QFile file(path);
    if (!file.rename(target))
        throw FileError::of(file, path);
    return target;
}

void createFolders(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
    if (error)
        throw FileError::fromErrno(path, error.value(), QFileDevice::WriteError);
}

void createFolder(const QString &path, unsigned permissions)
{
    if (::mkdir(encoded(path).constData(), permissions) != 0)
        throw FileError::fromErrno(path, errno, QFileDevice::WriteError);
}

void removeFolderIfEmpty(const QString &path)
{
    // rmdir removes only an empty folder, and never through a link.
    ::rmdir(encoded(path).constData());
}

void copyFile(const QString &source, const QString &destination)
{
    FileTree::remove(destination);
    QFile file(source);
    if (!file.copy(destination))
        throw FileError(destination, file.error(), file.errorString());
}

void moveReplacing(const QString &source, const QString &destination)
{
    if (::rename(encoded(source).constData(), encoded(destination).constData()) != 0)
        throw FileError::fromErrno(destination, errno, QFileDevice::RenameError);
}

void setPermissions(const QString &path, unsigned permissions)
{
    if (::chmod(encoded(path).constData(), permissions) != 0)
        throw FileError::fromErrno(path, errno, QFileDevice::PermissionsError);
}

std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes)
{
    // Non-blocking, so that opening a pipe that nobody writes to returns at once.
    const FileDescriptor fd(::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += n;
    }
    if (filled != bytes.size())
        return std::nullopt;
    return bytes;
}

} // namespace Platform
