/*
 * Reads a file through a single descriptor, so the type, size, owner and mode that are judged
 * belong to the same file whose bytes are returned. Writing goes two ways: one function hands the
 * work to writeFileAtomically and turns its FileError into a false result, the other fills a
 * temporary file and links it to the path. Reading also returns the content of a regular file that
 * is not private, so a caller has to look at isPrivate as well as the status.
 */
#include "Platform/Files/PrivateFile.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

NoFollowRead readFileNoFollow(const QString &path, qint64 maxBytes)
{
    NoFollowRead result;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. O_NOFOLLOW covers the
    // last part of the path only: it fails with ELOOP there, while links among the parent folders
    // are still followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            result.status = NoFollowRead::Status::missing;
        } else if (error == ELOOP) {
            result.status = NoFollowRead::Status::notRegularFile;
            result.problem = QStringLiteral("is a symbolic link");
        } else {
            result.status = NoFollowRead::Status::unreadable;
            result.problem = QStringLiteral("cannot be opened: ") + systemReason(error);
        }
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = NoFollowRead::Status::unreadable;
        result.problem = QStringLiteral("cannot be examined: ") + systemReason(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = NoFollowRead::Status::notRegularFile;
        result.problem = QStringLiteral("is not a regular file");
    } else if (info.st_size > maxBytes) {
        result.status = NoFollowRead::Status::tooLarge;
        result.problem = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    } else {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype filled = 0;
        int readError = 0;
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                readError = errno;
            if (n <= 0)
                break;
            filled += n;
        }
        if (readError != 0) {
            result.status = NoFollowRead::Status::unreadable;
            result.problem = QStringLiteral("cannot be read: ") + systemReason(readError);
        } else {
            result.status = NoFollowRead::Status::regularFile;
            // A file that shrank after fstat ends the loop early, and left() drops the tail that
            // was never filled. Bytes added after fstat are not read.
            result.content = bytes.left(filled);
            // Mode 0640 leaves 040 under the mask and is reported as 0640, while 0400 and 0700
            // both pass, since the owner's bits do not count.
            if (info.st_uid != ::geteuid())
                result.problem = QStringLiteral("belongs to user %1, not to user %2").arg(info.st_uid).arg(::geteuid());
            else if ((info.st_mode & 077) != 0)
                result.problem = QStringLiteral("is open to group or others (permissions %1)")
                                     .arg(QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
            result.isPrivate = result.problem.isEmpty();
        }
    }
    ::close(fd);
    return result;
}

bool writePrivateFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    try {
        writeFileAtomically(path, data, Access::ownerOnly);
        return true;
    } catch (const FileError &failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return false;
    }
}

bool writePrivateFileExclusively(const QString &path, const QByteArray &data)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0;
    for (qsizetype at = 0; written && at < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + at, size_t(data.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as failure, otherwise the loop would never advance. Empty
        // data skips the loop and makes an empty file.
        written = n > 0;
        at += n > 0 ? n : 0;
    }
    // close() comes first in the expression so that it runs even after a failed write; its own
    // error also stops the link.
    written = ::close(fd) == 0 && written;
    // link() fails when the name is taken, where rename() would replace what is there. The
    // temporary name is then removed in either case, and the linked file keeps its data.
    const bool linked = written && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(temporary.constData());
    return linked;
}

} // namespace Platform
