#include "Platform/Files/FileTree.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::FileTree {
namespace {

// An open file descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        return ::close(std::exchange(m_fd, -1)) == 0;
    }

private:
    int m_fd;
};

struct Entry {
    std::string name;
    unsigned char type;
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString joined(const QString &folder, const std::string &name)
{
    return folder + QLatin1Char('/') + QFile::decodeName(name.c_str());
}

Descriptor openFolderAt(int folder, const char *name, bool followLink)
{
    return Descriptor(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

// The entries of an open folder except "." and ".."; false (errno set) when it cannot be listed.
bool listEntries(int folder, std::vector<Entry> &entries)
{
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR *stream = ::fdopendir(copy);
    if (!stream) {
        const int error = errno;
        ::close(copy);
        errno = error;
        return false;
    }
    ::rewinddir(stream);
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(stream);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        entries.push_back({name, entry->d_type});
    }
    const int error = errno;
    ::closedir(stream);
    errno = error;
    return error == 0;
}

// The kind of an entry when the listing did not say, examined without following links.
unsigned char typeOf(int folder, const char *name)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    return DT_FIFO; // any other kind
}

QStringList componentsOf(const QString &relative)
{
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Opens `root` as named and each component of `relative` without following links.
// Invalid (errno set) when a step fails.
Descriptor openBeneath(const QString &root, const QString &relative)
{
    Descriptor folder(::open(encoded(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QString &component : componentsOf(relative)) {
        if (!folder.isValid())
            break;
        folder = openFolderAt(folder.get(), encoded(component).constData(), false);
    }
    return folder;
}

void measureFolder(int folder, Stats &stats)
{
    std::vector<Entry> entries;
    if (!listEntries(folder, entries))
        return;
    for (const Entry &entry : entries) {
        const unsigned char type = entry.type == DT_UNKNOWN ? typeOf(folder, entry.name.c_str()) : entry.type;
        if (type == DT_DIR) {
            const Descriptor child = openFolderAt(folder, entry.name.c_str(), false);
            if (child.isValid())
                measureFolder(child.get(), stats);
        } else if (type == DT_REG) {
            struct stat status {};
            if (::fstatat(folder, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
                continue;
            ++stats.files;
            if (status.st_size > 0)
                stats.bytes += quint64(status.st_size);
        }
    }
}

void removeContentsOf(int folder, const QString &path, const QSet<QString> &keep)
{
    std::vector<Entry> entries;
    if (!listEntries(folder, entries))
        throw FileError::fromErrno(path, errno, QFileDevice::ReadError);
    for (const Entry &entry : entries) {
        const char *name = entry.name.c_str();
        if (!keep.isEmpty() && keep.contains(QFile::decodeName(name)))
            continue;
        const unsigned char type = entry.type == DT_UNKNOWN ? typeOf(folder, name) : entry.type;
        if (type == DT_DIR) {
            Descriptor child = openFolderAt(folder, name, false);
            if (!child.isValid()) {
                // Replaced by a link or a file since it was listed: remove that instead.
                if (errno == ELOOP || errno == ENOTDIR) {
                    ::unlinkat(folder, name, 0);
                    continue;
                }
                throw FileError::fromErrno(joined(path, entry.name), errno, QFileDevice::ReadError);
            }
            removeContentsOf(child.get(), joined(path, entry.name), {});
            child.close();
            ::unlinkat(folder, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name, 0);
        }
    }
}

// Removes whatever is at the name (a folder with everything in it); failures are ignored.
void removeEntry(int folder, const char *name, const QString &path)
{
    if (typeOf(folder, name) == DT_DIR) {
        const Descriptor child = openFolderAt(folder, name, false);
        if (child.isValid()) {
            try {
                removeContentsOf(child.get(), path, {});
            } catch (const FileError &) {
                // What could not be emptied stays, and so does the folder.
            }
        }
        ::unlinkat(folder, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(folder, name, 0);
    }
}

bool exists(int folder, const char *name)
{
    struct stat status {};
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void keepTimes(int fd, const struct stat &source)
{
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

class Copier {
public:
    Copier(const CopyOptions &options, const struct stat &destinationRoot)
        : m_options(options)
        , m_destinationRoot(destinationRoot)
    {
        for (const QString &name : options.excludedNames)
            m_excluded.insert(encoded(name).toStdString());
    }

    CopyResult result;

    void copyFolder(int source, const QString &sourcePath, int destination, const QString &destinationPath)
    {
        std::vector<Entry> entries;
        if (!listEntries(source, entries))
            throw FileError::fromErrno(sourcePath, errno, QFileDevice::ReadError);
        for (const Entry &entry : entries) {
            if (m_excluded.count(entry.name))
                continue;
            struct stat status {};
            if (::fstatat(source, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISLNK(status.st_mode))
                copyLink(source, entry.name, destination, sourcePath, destinationPath);
            else if (S_ISDIR(status.st_mode))
                copySubfolder(source, entry.name, status, destination, sourcePath, destinationPath);
            else if (S_ISREG(status.st_mode))
                copyFile(source, entry.name, destination, sourcePath, destinationPath);
        }
    }

private:
    void copyLink(int source, const std::string &name, int destination, const QString &sourcePath,
                  const QString &destinationPath)
    {
        ++result.symlinks;
        if (m_options.symlinks == SymlinkPolicy::skip)
            return;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(source, name.c_str(), target.data(), target.size());
        if (length < 0)
            throw FileError::fromErrno(joined(sourcePath, name), errno, QFileDevice::ReadError);
        target.resize(size_t(length));
        if (exists(destination, name.c_str()))
            removeEntry(destination, name.c_str(), joined(destinationPath, name));
        if (::symlinkat(target.c_str(), destination, name.c_str()) != 0)
            throw FileError::fromErrno(joined(destinationPath, name), errno, QFileDevice::CopyError);
    }

    void copySubfolder(int source, const std::string &name, const struct stat &status, int destination,
                       const QString &sourcePath, const QString &destinationPath)
    {
        const QString childSourcePath = joined(sourcePath, name);
        const QString childDestinationPath = joined(destinationPath, name);
        // A destination inside the source is not copied into itself.
        if (status.st_dev == m_destinationRoot.st_dev && status.st_ino == m_destinationRoot.st_ino)
            return;
        const Descriptor childSource = openFolderAt(source, name.c_str(), false);
        if (!childSource.isValid())
            throw FileError::fromErrno(childSourcePath, errno, QFileDevice::ReadError);
        const unsigned char existing = typeOf(destination, name.c_str()); // DT_UNKNOWN: nothing there
        const bool created = existing != DT_DIR;
        if (created) {
            // A link or file in the way is replaced, so nothing is ever written through a link.
            if (existing != DT_UNKNOWN)
                removeEntry(destination, name.c_str(), childDestinationPath);
            if (::mkdirat(destination, name.c_str(), 0700) != 0)
                throw FileError::fromErrno(childDestinationPath, errno, QFileDevice::WriteError);
        }
        const Descriptor childDestination = openFolderAt(destination, name.c_str(), false);
        if (!childDestination.isValid())
            throw FileError::fromErrno(childDestinationPath, errno, QFileDevice::OpenError);
        copyFolder(childSource.get(), childSourcePath, childDestination.get(), childDestinationPath);
        if (created) {
            ::fchmod(childDestination.get(), status.st_mode & 0777);
            keepTimes(childDestination.get(), status);
        }
    }

    void copyFile(int source, const std::string &name, int destination, const QString &sourcePath,
                  const QString &destinationPath)
    {
        const char *cname = name.c_str();
        Descriptor input(::openat(source, cname, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!input.isValid())
            throw FileError::fromErrno(joined(sourcePath, name), errno, QFileDevice::OpenError);
        struct stat status {};
        if (::fstat(input.get(), &status) != 0 || !S_ISREG(status.st_mode))
            return; // no longer a regular file
        if (exists(destination, cname))
            removeEntry(destination, cname, joined(destinationPath, name));
        Descriptor output(::openat(destination, cname, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!output.isValid())
            throw FileError::fromErrno(joined(destinationPath, name), errno, QFileDevice::OpenError);
        const int error = transfer(input.get(), output.get(), status.st_size);
        if (error == 0) {
            ::fchmod(output.get(), status.st_mode & 0777);
            keepTimes(output.get(), status);
        }
        if (!output.close() && error == 0) {
            ::unlinkat(destination, cname, 0);
            throw FileError::fromErrno(joined(destinationPath, name), errno, QFileDevice::WriteError);
        }
        if (error != 0) {
            // A half-written file is worse than none.
            ::unlinkat(destination, cname, 0);
            throw FileError::fromErrno(joined(destinationPath, name), error, QFileDevice::CopyError);
        }
        ++result.files;
    }

    // Copies the whole content; 0 or the failing call's errno.
    int transfer(int input, int output, off_t size)
    {
        if (size == 0)
            return 0;
        if (m_tryClone) {
            if (::ioctl(output, FICLONE, input) == 0)
                return 0;
            // Not offered by this file system, or not between these two: stop asking.
            if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EXDEV || errno == EINVAL || errno == ENOSYS)
                m_tryClone = false;
        }
        if (m_tryCopyRange) {
            bool copiedSome = false;
            for (;;) {
                const ssize_t n = ::copy_file_range(input, nullptr, output, nullptr, size_t(1) << 30, 0);
                if (n > 0) {
                    copiedSome = true;
                    continue;
                }
                if (n == 0 && copiedSome)
                    return 0;
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && copiedSome)
                    return errno;
                // Refused before any byte moved (or a file whose size lies): copy by hand.
                if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EOPNOTSUPP))
                    m_tryCopyRange = false;
                break;
            }
        }
        return copyByReading(input, output);
    }

    static int copyByReading(int input, int output)
    {
        std::vector<char> buffer(size_t(1) << 17);
        for (;;) {
            const ssize_t n = ::read(input, buffer.data(), buffer.size());
            if (n == 0)
                return 0;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            for (ssize_t written = 0; written < n;) {
                const ssize_t w = ::write(output, buffer.data() + written, size_t(n - written));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                written += w;
            }
        }
    }

    const CopyOptions &m_options;
    const struct stat m_destinationRoot;
    std::unordered_set<std::string> m_excluded;
    bool m_tryClone = true;
    bool m_tryCopyRange = true;
};

} // namespace

Stats measure(const QString &root, const QString &relative)
{
    Stats stats;
    const Descriptor folder = openBeneath(root, relative);
    if (folder.isValid())
        measureFolder(folder.get(), stats);
    return stats;
}

EntryKind entryKind(const QString &root, const QString &relative)
{
    struct stat status {};
    const QStringList components = componentsOf(relative);
    if (components.isEmpty()) {
        if (::stat(encoded(root).constData(), &status) != 0)
            return EntryKind::missing;
    } else {
        Descriptor folder(::open(encoded(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isValid())
            return errno == ENOENT || errno == ENOTDIR ? EntryKind::missing : EntryKind::other;
        for (qsizetype i = 0;; ++i) {
            const QByteArray name = encoded(components.at(i));
            if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return EntryKind::missing;
            if (i == components.size() - 1)
                break;
            // A link on the way hides what lies past it.
            if (S_ISLNK(status.st_mode))
                return EntryKind::symlink;
            if (!S_ISDIR(status.st_mode))
                return EntryKind::missing;
            folder = openFolderAt(folder.get(), name.constData(), false);
            if (!folder.isValid())
                return EntryKind::other;
        }
    }
    if (S_ISDIR(status.st_mode))
        return EntryKind::folder;
    if (S_ISREG(status.st_mode))
        return EntryKind::regularFile;
    if (S_ISLNK(status.st_mode))
        return EntryKind::symlink;
    return EntryKind::other;
}

void removeContents(const QString &root, const QString &relative, const QSet<QString> &keep)
{
    const QString path = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    const Descriptor folder = openBeneath(root, relative);
    if (!folder.isValid())
        throw FileError::fromErrno(path, errno, QFileDevice::ReadError);
    removeContentsOf(folder.get(), path, keep);
}

CopyResult copy(const QString &source, const QString &destination, const CopyOptions &options)
{
    createFolders(destination);
    const Descriptor sourceFolder(::open(encoded(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceFolder.isValid())
        throw FileError::fromErrno(source, errno, QFileDevice::ReadError);
    const Descriptor destinationFolder(::open(encoded(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!destinationFolder.isValid())
        throw FileError::fromErrno(destination, errno, QFileDevice::OpenError);
    struct stat sourceStatus {}, destinationStatus {};
    ::fstat(sourceFolder.get(), &sourceStatus);
    ::fstat(destinationFolder.get(), &destinationStatus);
    // Replacing each file by itself would first delete it.
    if (sourceStatus.st_dev == destinationStatus.st_dev && sourceStatus.st_ino == destinationStatus.st_ino)
        throw FileError::fromErrno(destination, EINVAL, QFileDevice::CopyError);
    Copier copier(options, destinationStatus);
    copier.copyFolder(sourceFolder.get(), source, destinationFolder.get(), destination);
    return copier.result;
}

} // namespace Platform::FileTree
