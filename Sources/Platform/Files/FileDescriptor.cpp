/*
 * Walks into folders one component at a time, holding each open folder by descriptor, so that the
 * next step is taken relative to it and a link found below the root makes the open fail.
 */
#include "Platform/Files/FileDescriptor.h"

#include "Platform/Files/FileError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The member is set to -1 before the call, so the destructor cannot close the same number a second
// time. On an invalid object this returns false.
bool FileDescriptor::close() { return ::close(std::exchange(m_fd, -1)) == 0; }

FileDescriptor openFolderAt(int parent, const QByteArray &name)
{
    return FileDescriptor(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::optional<FileStatus> fileStatusAt(int folder, const QByteArray &name)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    FileStatus result;
    result.kind = S_ISDIR(status.st_mode)   ? EntryKind::folder
                  : S_ISREG(status.st_mode) ? EntryKind::regularFile
                  : S_ISLNK(status.st_mode) ? EntryKind::symlink
                                            : EntryKind::other;
    result.size = quint64(std::max<off_t>(status.st_size, 0));
    // Keeps the set-user-ID, set-group-ID and sticky bits beside the nine permission bits.
    result.permissions = status.st_mode & 07777;
    result.modified = status.st_mtime;
    result.device = status.st_dev;
    result.inode = status.st_ino;
    // Widened before multiplying; 5 s and 7 ns give 5,000,000,007.
    result.modifiedNanoseconds = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    result.changedNanoseconds = qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return result;
}

FileDescriptor openFolderNoFollow(const QString &root, const QString &relative)
{
    FileDescriptor folder(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QString &component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!folder.isValid())
            break;
        // The next folder is opened relative to the old one before the assignment swaps them; the
        // temporary then closes the old descriptor.
        folder = openFolderAt(folder.get(), QFile::encodeName(component));
    }
    if (!folder.isValid())
        throw FileError::fromErrno(relative.isEmpty() ? root : root + QLatin1Char('/') + relative, errno,
                                   QFileDevice::OpenError);
    return folder;
}

} // namespace Platform
