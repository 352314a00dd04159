/*
 * Opens or creates the lock file, checks through the descriptor that it is a regular file of this
 * user, and then waits for an exclusive flock. The open descriptor carries the lock, so the
 * destructor's close ends it. A constructor that throws gets no destructor call, so its failure
 * paths close the descriptor themselves.
 */
#include "Platform/Files/FileLock.h"

#include "Platform/Files/FileError.h"

#include "Platform/System/WarnOnce.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw FileError(path, QFileDevice::OpenError, reason + u"; it cannot serve as a lock file"_s);
}

} // namespace

FileLock::FileLock(const QString &path)
{
    // Never through a link, and never a pipe or device that would block or be shared.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (error == ELOOP)
            refuse(path, u"it is a symbolic link"_s);
        if (error == EISDIR)
            refuse(path, u"it is a folder"_s);
        throw FileError::fromErrno(path, error, QFileDevice::OpenError);
    }
    // Asked of the descriptor and not of the path, so the answer is about the very file that gets
    // locked.
    struct stat status {};
    const int examined = ::fstat(m_fd, &status) == 0 ? 0 : errno;
    if (examined != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(m_fd);
        m_fd = -1;
        if (examined != 0)
            throw FileError::fromErrno(path, examined, QFileDevice::OpenError);
        if (!S_ISREG(status.st_mode))
            refuse(path, u"it is not a regular file"_s);
        refuse(path, u"it belongs to user %1"_s.arg(status.st_uid));
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
        const int error = errno;
        // A signal ended the wait before the lock was granted; wait again.
        if (error == EINTR)
            continue;
        if (error == EOPNOTSUPP || error == ENOLCK || error == EINVAL) {
            warnOnce(u"%1: this file system offers no file locks; saving without one."_s.arg(path));
            // The descriptor stays open without a lock, and the destructor closes it.
            return;
        }
        ::close(m_fd);
        m_fd = -1;
        throw FileError::fromErrno(path, error, QFileDevice::OpenError);
    }
}

FileLock::~FileLock()
{
    // Closing releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Platform
