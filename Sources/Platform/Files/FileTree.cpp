/*
 * Measures, lists, removes, copies and moves whole folder trees through open folder descriptors.
 * The public functions open the folders they are given, following a link at the starting path
 * itself, and hand the descriptors to recursive helpers that address each entry relative to its
 * folder and do not follow links further down. These helpers list a level completely before
 * handling its entries, so entries may be removed or renamed meanwhile. Copier holds what the
 * files of one copy or move share: progress counts, excluded names and which fast copying calls
 * are still worth trying.
 */
#include "Platform/Files/FileTree.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::FileTree {
namespace {

// The name is an own copy, because the text readdir returns does not outlast the listing. The type
// is a d_type value and may be DT_UNKNOWN, which typeOf then settles.
struct Entry {
    QByteArray name;
    unsigned char type;
};

QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

QString joined(const QString &folder, const QByteArray &name)
{
    return folder + QLatin1Char('/') + QFile::decodeName(name);
}

// The folder as named: a link at the path itself is followed.
FileDescriptor openNamed(const QString &path)
{
    return FileDescriptor(::open(encodedPath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Each entry of an open folder except "." and ".." handed to `visit` (its name, valid only
// during the call, and its type as listed); false (errno set) when it cannot be listed.
template <class Visit>
bool forEachEntry(int folder, Visit visit)
{
    // closedir also closes the descriptor under the stream, so the stream gets a duplicate and the
    // caller's folder stays open. The duplicate shares its read position with the original, hence
    // the rewind: without it, a second listing of the same folder would start where the first one
    // ended.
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
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared before each call because `visit` may have changed it too.
        errno = 0;
        const dirent *entry = ::readdir(stream);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        visit(QByteArrayView(name), entry->d_type);
    }
    // Kept across closedir, which may set errno itself.
    const int error = errno;
    ::closedir(stream);
    errno = error;
    return error == 0;
}

// The entries of an open folder except "." and ".."; false (errno set) when it cannot be listed.
bool listEntries(int folder, std::vector<Entry> &entries)
{
    return forEachEntry(folder, [&entries](QByteArrayView name, unsigned char type) { entries.push_back({name.toByteArray(), type}); });
}

// The kind of an entry when the listing did not say, examined without following links.
unsigned char typeOf(int folder, const QByteArray &name)
{
    struct stat status {};
    // An entry that is not there also gives DT_UNKNOWN; copySubfolder relies on this to recognise
    // a free place.
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    return DT_FIFO; // any other kind
}

unsigned char typeOf(int folder, const Entry &entry)
{
    return entry.type == DT_UNKNOWN ? typeOf(folder, entry.name) : entry.type;
}

QStringList componentsOf(const QString &relative)
{
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Adds up the sizes of the regular files below the folder, descending into subfolders. A folder
// that cannot be opened or listed counts as nothing, and a file with two hard links in the tree
// counts twice.
void measureFolder(int folder, Stats &stats)
{
    std::vector<Entry> entries;
    if (!listEntries(folder, entries))
        return;
    for (const Entry &entry : entries) {
        const unsigned char type = typeOf(folder, entry);
        if (type == DT_DIR) {
            const FileDescriptor child = openFolderAt(folder, entry.name);
            if (child.isValid())
                measureFolder(child.get(), stats);
        } else if (type == DT_REG) {
            // The listing carries no sizes, so the file is examined here. Its type is checked
            // again because another item may have taken its place since.
            struct stat status {};
            if (::fstatat(folder, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
                continue;
            ++stats.files;
            if (status.st_size > 0)
                stats.bytes += quint64(status.st_size);
        }
    }
}

// Works depth first, since a folder can be removed only once it is empty. `path` serves the error
// messages alone. A folder that cannot be listed or opened throws, while a failed unlink is passed
// over, and then removing the folder around it fails as well.
void removeContentsOf(int folder, const QString &path, const QSet<QString> &keep)
{
    std::vector<Entry> entries;
    if (!listEntries(folder, entries))
        throw FileError::fromErrno(path, errno, QFileDevice::ReadError);
    for (const Entry &entry : entries) {
        const char *name = entry.name.constData();
        // `keep` holds for this level alone: the recursion passes an empty set, so an item of the
        // same name deeper down is removed with its folder.
        if (!keep.isEmpty() && keep.contains(QFile::decodeName(entry.name)))
            continue;
        if (typeOf(folder, entry) == DT_DIR) {
            FileDescriptor child = openFolderAt(folder, entry.name);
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
void removeEntry(int folder, const QByteArray &name, const QString &path)
{
    // unlinkat needs AT_REMOVEDIR for a folder and refuses it for other items, so the kind is
    // asked first. A link to a folder is DT_LNK here, and only the link itself goes.
    if (typeOf(folder, name) == DT_DIR) {
        const FileDescriptor child = openFolderAt(folder, name);
        if (child.isValid()) {
            try {
                removeContentsOf(child.get(), path, {});
            } catch (const FileError &) {
                // What could not be emptied stays, and so does the folder.
            }
        }
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    } else {
        ::unlinkat(folder, name.constData(), 0);
    }
}

bool exists(int folder, const QByteArray &name)
{
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Must come after the last write to the item, since writing sets the modification time anew.
void keepTimes(int fd, const struct stat &source)
{
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

class Copier {
public:
    // Keeps a reference to `options`, so the caller's object must outlive the copier; the folder
    // status is copied. The excluded names are encoded once, to match the raw bytes of listed
    // names.
    Copier(const CopyOptions &options, const struct stat &destinationRoot, quint64 totalBytes = 0)
        : m_options(options)
        , m_destinationRoot(destinationRoot)
        , m_totalBytes(totalBytes)
    {
        for (const QString &name : options.excludedNames)
            m_excluded.insert(encodedPath(name));
    }

    CopyResult result;

    // Counts bytes that reached the copy; the total grows when the source did meanwhile.
    void advance(quint64 bytes)
    {
        if (!m_options.onBytes || bytes == 0)
            return;
        // With 90 of 100 bytes done, 20 more make 110, and the total is raised to 110 too, so the
        // part done does not exceed the whole.
        m_doneBytes += bytes;
        m_totalBytes = std::max(m_totalBytes, m_doneBytes);
        m_options.onBytes(m_doneBytes, m_totalBytes);
    }

    // Merges into the destination: items that exist only there stay. An excluded name is skipped
    // at every depth, because copySubfolder comes back here, and pipes, sockets and devices are
    // passed over.
    void copyFolder(int source, const QString &sourcePath, int destination, const QString &destinationPath)
    {
        std::vector<Entry> entries;
        if (!listEntries(source, entries))
            throw FileError::fromErrno(sourcePath, errno, QFileDevice::ReadError);
        for (const Entry &entry : entries) {
            if (m_excluded.contains(entry.name))
                continue;
            struct stat status {};
            // An entry that vanished after the listing, or cannot be examined, is left out without
            // an error.
            if (::fstatat(source, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISLNK(status.st_mode))
                copyLink(source, entry.name, destination, sourcePath, destinationPath);
            else if (S_ISDIR(status.st_mode))
                copySubfolder(source, entry.name, status, destination, sourcePath, destinationPath);
            else if (S_ISREG(status.st_mode))
                copyFile(source, entry.name, destination, sourcePath, destinationPath);
        }
    }

    // Also serves moveFolderContents for files that cannot be renamed. The old item at the name is
    // removed before the new one is written, so after a failed transfer nothing is left there.
    void copyFile(int source, const QByteArray &name, int destination, const QString &sourcePath,
                  const QString &destinationPath)
    {
        const char *cname = name.constData();
        // O_NONBLOCK keeps the open from hanging if a pipe has taken the file's place; the fstat
        // below then turns such an item away.
        FileDescriptor input(::openat(source, cname, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!input.isValid())
            throw FileError::fromErrno(joined(sourcePath, name), errno, QFileDevice::OpenError);
        struct stat status {};
        if (::fstat(input.get(), &status) != 0 || !S_ISREG(status.st_mode))
            return; // no longer a regular file
        if (exists(destination, name))
            removeEntry(destination, name, joined(destinationPath, name));
        // O_EXCL demands a new file, so an item that appears at the name after the removal makes
        // this fail instead of being written to. Mode 0600 keeps the content to the owner until
        // the copy is whole.
        FileDescriptor output(::openat(destination, cname, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!output.isValid())
            throw FileError::fromErrno(joined(destinationPath, name), errno, QFileDevice::OpenError);
        const int error = transfer(input.get(), output.get(), status.st_size);
        // The times go on after the last write, which would change them. The mask drops the
        // set-user-ID, set-group-ID and sticky bits, so 04755 becomes 0755.
        if (error == 0) {
            ::fchmod(output.get(), status.st_mode & 0777);
            keepTimes(output.get(), status);
        }
        // A delayed write error can surface at the close, so the copy counts as whole only once
        // that has succeeded. An error from the transfer takes precedence.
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

private:
    void copyLink(int source, const QByteArray &name, int destination, const QString &sourcePath,
                  const QString &destinationPath)
    {
        // Counted even when the policy skips it, so the caller can tell that there were links.
        ++result.symlinks;
        if (m_options.symlinks == SymlinkPolicy::skip)
            return;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(source, name.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            throw FileError::fromErrno(joined(sourcePath, name), errno, QFileDevice::ReadError);
        // readlinkat adds no terminating null, so the returned length marks where the target ends.
        // The text is taken over unchanged, and a relative link may lead elsewhere from its new
        // place.
        target.truncate(length);
        if (exists(destination, name))
            removeEntry(destination, name, joined(destinationPath, name));
        if (::symlinkat(target.constData(), destination, name.constData()) != 0)
            throw FileError::fromErrno(joined(destinationPath, name), errno, QFileDevice::CopyError);
    }

    // Recognises the destination root by device and inode and returns without copying it: copying
    // /a into /a/b stops at b, however the two paths are spelled.
    void copySubfolder(int source, const QByteArray &name, const struct stat &status, int destination,
                       const QString &sourcePath, const QString &destinationPath)
    {
        const QString childSourcePath = joined(sourcePath, name);
        const QString childDestinationPath = joined(destinationPath, name);
        // A destination inside the source is not copied into itself.
        if (status.st_dev == m_destinationRoot.st_dev && status.st_ino == m_destinationRoot.st_ino)
            return;
        const FileDescriptor childSource = openFolderAt(source, name);
        if (!childSource.isValid())
            throw FileError::fromErrno(childSourcePath, errno, QFileDevice::ReadError);
        const unsigned char existing = typeOf(destination, name); // DT_UNKNOWN: nothing there
        const bool created = existing != DT_DIR;
        if (created) {
            // A link or file in the way is replaced, so nothing is ever written through a link.
            if (existing != DT_UNKNOWN)
                removeEntry(destination, name, childDestinationPath);
            // Owner-only but writable while it is being filled, since a read-only source mode
            // could block its own content; the source's mode follows at the end.
            if (::mkdirat(destination, name.constData(), 0700) != 0)
                throw FileError::fromErrno(childDestinationPath, errno, QFileDevice::WriteError);
        }
        const FileDescriptor childDestination = openFolderAt(destination, name);
        if (!childDestination.isValid())
            throw FileError::fromErrno(childDestinationPath, errno, QFileDevice::OpenError);
        copyFolder(childSource.get(), childSourcePath, childDestination.get(), childDestinationPath);
        // Done after the content, because each new entry changes the folder's modification time. A
        // folder that was there before is merged into and keeps its own mode.
        if (created) {
            ::fchmod(childDestination.get(), status.st_mode & 0777);
            keepTimes(childDestination.get(), status);
        }
    }

    // Copies the whole content; 0 or the failing call's errno.
    int transfer(int input, int output, off_t size)
    {
        if (size == 0)
            return 0;
        // Three ways are tried in turn: a clone that shares the blocks, a copy inside the kernel,
        // then reading and writing. The flags outlive the file, so a refusal listed below is met
        // once per Copier and not again for each file. Other clone failures fall through for this
        // file alone.
        if (m_tryClone) {
            if (::ioctl(output, FICLONE, input) == 0) {
                advance(quint64(size));
                return 0;
            }
            // Not offered by this file system, or not between these two: stop asking.
            if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EXDEV || errno == EINVAL || errno == ENOSYS)
                m_tryClone = false;
        }
        if (m_tryCopyRange) {
            bool copiedSome = false;
            // Null offsets make the call use and advance the descriptors' own positions. Each
            // round therefore goes on where the last one ended, and after a refusal before the
            // first byte, reading by hand starts at the beginning.
            for (;;) {
                // Smaller pieces while someone watches, so a large file shows as it goes.
                const size_t piece = m_options.onBytes ? size_t(1) << 25 : size_t(1) << 30;
                const ssize_t n = ::copy_file_range(input, nullptr, output, nullptr, piece, 0);
                if (n > 0) {
                    copiedSome = true;
                    advance(quint64(n));
                    continue;
                }
                // Zero after some bytes is the end of the file. Zero at once, although the size
                // was not zero, falls through to reading.
                if (n == 0 && copiedSome)
                    return 0;
                if (n < 0 && errno == EINTR)
                    continue;
                // Part of the content is written and both positions have moved, so the error is
                // reported instead of changing the method midway.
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

    int copyByReading(int input, int output)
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
            // write may take less than it was offered: if n is 1000 and 600 are taken, the next
            // round offers the remaining 400 from offset 600.
            for (ssize_t written = 0; written < n;) {
                const ssize_t w = ::write(output, buffer.data() + written, size_t(n - written));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                written += w;
            }
            advance(quint64(n));
        }
    }

    const CopyOptions &m_options;
    const struct stat m_destinationRoot;
    quint64 m_totalBytes = 0;
    quint64 m_doneBytes = 0;
    QSet<QByteArray> m_excluded;
    bool m_tryClone = true;
    bool m_tryCopyRange = true;
};

// The folder holding the path and the path's last component.
std::pair<QString, QByteArray> splitLast(QString path)
{
    // "/a/b/" becomes "/a/b" and yields "/a" and "b"; with the slash left on, fileName() would be
    // empty. The size check keeps "/" itself from being shortened to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    return {info.absolutePath(), encodedPath(info.fileName())};
}

// Merges by renaming file by file. Source folders are emptied but not removed, and links and
// special items stay in them, as do excluded names at every depth. An error throws at once,
// leaving the files moved so far in the destination.
void moveFolderContents(int source, int destination, const QString &destinationPath, const QSet<QByteArray> &excluded,
                        Copier &copier)
{
    std::vector<Entry> entries;
    if (!listEntries(source, entries))
        throw FileError::fromErrno(destinationPath, errno, QFileDevice::ReadError);
    for (const Entry &entry : entries) {
        if (excluded.contains(entry.name))
            continue;
        const QByteArray &name = entry.name;
        const QString path = joined(destinationPath, name);
        struct stat from {}, to {};
        if (::fstatat(source, name.constData(), &from, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool present = ::fstatat(destination, name.constData(), &to, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISDIR(from.st_mode)) {
            // A file or link in the folder's place is removed so that mkdirat can succeed; a
            // folder already there is kept and merged into.
            if (present && !S_ISDIR(to.st_mode))
                ::unlinkat(destination, name.constData(), 0);
            if ((!present || !S_ISDIR(to.st_mode)) && ::mkdirat(destination, name.constData(), from.st_mode & 0777) != 0)
                throw FileError::fromErrno(path, errno, QFileDevice::WriteError);
            const FileDescriptor inner = openFolderAt(source, name);
            const FileDescriptor target = openFolderAt(destination, name);
            if (!inner.isValid() || !target.isValid())
                throw FileError::fromErrno(path, errno, QFileDevice::OpenError);
            moveFolderContents(inner.get(), target.get(), path, excluded, copier);
        } else if (S_ISREG(from.st_mode)) {
            // A rename cannot put a file over a folder, so the folder goes first with everything
            // in it.
            if (present && S_ISDIR(to.st_mode))
                removeEntry(destination, name, path);
            // A rename replaces a file or a link in its place, never what a link points at.
            if (::renameat(source, name.constData(), destination, name.constData()) == 0)
                continue;
            // Only EXDEV leads on to copying. When copyFile throws, the unlink after it is not
            // reached and the original stays.
            if (errno != EXDEV)
                throw FileError::fromErrno(path, errno, QFileDevice::RenameError);
            // Across file systems: copied (replacing what is there), then removed.
            copier.copyFile(source, name, destination, destinationPath, destinationPath);
            ::unlinkat(source, name.constData(), 0);
        }
    }
}

// Calls `visit` for a folder before its content, and reports links without entering them. In a
// folder with the relative path "a", the entry "b" becomes "a/b". An excluded name hides its whole
// subtree.
void walkFolder(int folder, const QByteArray &path, const QByteArray &relative, const QSet<QByteArray> &excluded,
                const std::function<void(const WalkEntry &)> &visit)
{
    std::vector<Entry> entries;
    if (!listEntries(folder, entries))
        throw FileError::fromErrno(QFile::decodeName(path), errno, QFileDevice::ReadError);
    for (const Entry &entry : entries) {
        if (excluded.contains(entry.name))
            continue;
        const std::optional<FileStatus> status = fileStatusAt(folder, entry.name);
        if (!status)
            continue;
        const WalkEntry visited{relative.isEmpty() ? entry.name : relative + '/' + entry.name, path + '/' + entry.name,
                                *status};
        visit(visited);
        if (status->kind != EntryKind::folder)
            continue;
        const FileDescriptor child = openFolderAt(folder, entry.name);
        if (!child.isValid())
            throw FileError::fromErrno(QFile::decodeName(visited.path), errno, QFileDevice::ReadError);
        walkFolder(child.get(), visited.path, visited.relativePath, excluded, visit);
    }
}

// Encoding the set once spares decoding every listed name for the comparison.
QSet<QByteArray> encodedNames(const QSet<QString> &names)
{
    QSet<QByteArray> result;
    for (const QString &name : names)
        result.insert(encodedPath(name));
    return result;
}

} // namespace

// Takes matching entries of any kind, folders included. An empty list means no match, or a folder
// that could not be opened or listed to its end; a partial result is dropped.
QStringList namesEndingWith(const QString &folder, QByteArrayView suffix)
{
    const FileDescriptor opened = openNamed(folder);
    if (!opened.isValid())
        return {};
    // Compared as listed: a folder of thousands of other entries is not copied first.
    QStringList names;
    if (!forEachEntry(opened.get(), [&names, suffix](QByteArrayView name, unsigned char) {
            if (name.endsWith(suffix))
                names.append(QFile::decodeName(name.toByteArray()));
        }))
        return {};
    return names;
}

namespace {

// The folder and the name of a path that is written plainly (absolute, a name at its end); an
// empty folder for any other, which is then asked about as it is.
std::pair<QString, QByteArray> folderAndName(const QString &path)
{
    // "/a/b" gives "/a" and "b", and "/b" gives "/" and "b". "a/b", "/a/" and "/a/.." give an
    // empty folder.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (!path.startsWith(u'/') || slash == path.size() - 1 || path.contains(QChar(0)))
        return {};
    const QByteArray name = encodedPath(path.mid(slash + 1));
    if (name == "." || name == "..")
        return {};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), name};
}

} // namespace

// Takes one listing of each folder that holds at least eight of the paths, repeated ones counted
// each time, and existsAt answers from it. The listings are not renewed: an item created later in
// a listed folder is still reported as missing by this object.
Presence::Presence(const QStringList &paths)
{
    // A listing pays only where it saves several calls.
    constexpr int listedFrom = 8;
    QHash<QString, int> counts;
    for (const QString &path : paths)
        if (const QString folder = folderAndName(path).first; !folder.isEmpty())
            ++counts[folder];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() < listedFrom)
            continue;
        const FileDescriptor opened = openNamed(it.key());
        if (!opened.isValid()) {
            // Nothing can be inside a folder that is not there, or a file; any other refusal
            // leaves the paths to be asked one by one.
            if (errno == ENOENT || errno == ENOTDIR)
                m_listed.insert(it.key(), std::nullopt);
            continue;
        }
        std::vector<Entry> entries;
        // A listing that breaks off is not stored, because a name absent from it would prove
        // nothing.
        if (!listEntries(opened.get(), entries))
            continue;
        QSet<QByteArray> names;
        names.reserve(qsizetype(entries.size()));
        for (Entry &entry : entries)
            names.insert(std::move(entry.name));
        m_listed.insert(it.key(), std::move(names));
    }
}

// A folder noted as absent (nullopt), or a name not in its listing, settles the answer at once. A
// name that was listed is still passed to Platform::existsAt, as is a path whose folder was not
// listed.
bool Presence::existsAt(const QString &path) const
{
    const auto [folder, name] = folderAndName(path);
    if (const auto listed = m_listed.constFind(folder); !folder.isEmpty() && listed != m_listed.cend())
        if (!*listed || !(*listed)->contains(name))
            return false;
    return Platform::existsAt(path);
}

Stats measure(const QString &root, const QString &relative)
{
    Stats stats;
    try {
        const FileDescriptor folder = openFolderNoFollow(root, relative);
        measureFolder(folder.get(), stats);
    } catch (const FileError &) {
        // Nothing reachable there: nothing to count.
    }
    return stats;
}

// Follows a link at the root but none below it. For "a/b/c" the answer is missing if a is a file,
// symlink if b is a link, and the kind of c itself if both are folders. A folder on the way that
// exists but cannot be opened gives other.
EntryKind entryKind(const QString &root, const QString &relative)
{
    struct stat status {};
    const QStringList components = componentsOf(relative);
    if (components.isEmpty()) {
        if (::stat(encodedPath(root).constData(), &status) != 0)
            return EntryKind::missing;
    } else {
        FileDescriptor folder = openNamed(root);
        if (!folder.isValid())
            return errno == ENOENT || errno == ENOTDIR ? EntryKind::missing : EntryKind::other;
        for (qsizetype i = 0;; ++i) {
            const QByteArray name = encodedPath(components.at(i));
            if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return EntryKind::missing;
            if (i == components.size() - 1)
                break;
            // A link on the way hides what lies past it.
            if (S_ISLNK(status.st_mode))
                return EntryKind::symlink;
            if (!S_ISDIR(status.st_mode))
                return EntryKind::missing;
            folder = openFolderAt(folder.get(), name);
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

// The folder itself stays, and `keep` applies to its direct entries only.
void removeContents(const QString &root, const QString &relative, const QSet<QString> &keep)
{
    const FileDescriptor folder = openFolderNoFollow(root, relative);
    removeContentsOf(folder.get(), relative.isEmpty() ? root : root + QLatin1Char('/') + relative, keep);
}

void remove(const QString &path)
{
    if (!existsAt(path))
        return;
    const auto [parentPath, name] = splitLast(path);
    if (const FileDescriptor parent = openNamed(parentPath); parent.isValid())
        removeEntry(parent.get(), name, path);
    // removeEntry ignores its failures, so looking again is what reveals them, including a parent
    // folder that could not be opened.
    if (existsAt(path))
        throw FileError(path, QFileDevice::RemoveError, QStringLiteral("Could not remove the existing item"));
}

CopyResult copy(const QString &source, const QString &destination, const CopyOptions &options)
{
    // Must exist before it can be opened and compared with the source below.
    createFolders(destination);
    const FileDescriptor sourceFolder = openNamed(source);
    if (!sourceFolder.isValid())
        throw FileError::fromErrno(source, errno, QFileDevice::ReadError);
    const FileDescriptor destinationFolder = openNamed(destination);
    if (!destinationFolder.isValid())
        throw FileError::fromErrno(destination, errno, QFileDevice::OpenError);
    // Device and inode also recognise the same folder when it is reached by another name or
    // through a link.
    struct stat sourceStatus {}, destinationStatus {};
    ::fstat(sourceFolder.get(), &sourceStatus);
    ::fstat(destinationFolder.get(), &destinationStatus);
    // Replacing each file by itself would first delete it.
    if (sourceStatus.st_dev == destinationStatus.st_dev && sourceStatus.st_ino == destinationStatus.st_ino)
        throw FileError::fromErrno(destination, EINVAL, QFileDevice::CopyError);
    // Measuring walks the whole source once more, so it is done only when progress is wanted.
    Copier copier(options, destinationStatus, options.onBytes ? measure(source).bytes : 0);
    copier.copyFolder(sourceFolder.get(), source, destinationFolder.get(), destination);
    return copier.result;
}

// Tries a single rename first. Only when source and destination lie on different file systems
// (EXDEV) is the item copied and the source then removed.
void move(const QString &source, const QString &destination, const ByteProgress &onBytes)
{
    // RENAME_NOREPLACE makes the rename fail instead of replacing an item at the destination.
    if (::renameat2(AT_FDCWD, encodedPath(source).constData(), AT_FDCWD, encodedPath(destination).constData(),
                    RENAME_NOREPLACE) == 0)
        return;
    // Saved before fileStatus, whose own calls may change errno.
    const int error = errno;
    const std::optional<FileStatus> status = fileStatus(source);
    if (error != EXDEV || !status || status->kind == EntryKind::other)
        throw FileError::fromErrno(source, error, QFileDevice::RenameError);
    try {
        switch (status->kind) {
        case EntryKind::folder:
            createFolder(destination, status->permissions & 0777);
            // Links are recreated because the source tree is removed afterwards, and skipped ones
            // would be lost with it.
            copy(source, destination, {SymlinkPolicy::recreate, {}, onBytes});
            break;
        case EntryKind::symlink:
            if (const std::optional<QString> target = linkTarget(source);
                !target || ::symlink(encodedPath(*target).constData(), encodedPath(destination).constData()) != 0)
                throw FileError::fromErrno(destination, errno, QFileDevice::WriteError);
            break;
        default:
            copyFile(source, destination);
            break;
        }
    } catch (const FileError &) {
        // The clean-up has its own try, so a failure in it cannot take the place of the error
        // being handled; the bare throw then passes that first error on.
        try {
            remove(destination);
        } catch (const FileError &) {
        }
        throw;
    }
    try {
        remove(source);
    } catch (const FileError &) {
        // Copied whole; what could not be removed stays behind as well.
    }
}

void moveInto(const QString &source, const QString &destination, const QSet<QString> &excludedNames,
              const ByteProgress &onBytes)
{
    const FileDescriptor sourceFolder = openNamed(source);
    if (!sourceFolder.isValid())
        throw FileError::fromErrno(source, errno, QFileDevice::OpenError);
    const FileDescriptor destinationFolder = openNamed(destination);
    if (!destinationFolder.isValid())
        throw FileError::fromErrno(destination, errno, QFileDevice::OpenError);
    struct stat from {}, to {};
    ::fstat(sourceFolder.get(), &from);
    ::fstat(destinationFolder.get(), &to);
    // Renames are done at once; only a move onto another file system copies, and counts.
    const bool copies = onBytes && from.st_dev != to.st_dev;
    quint64 total = 0;
    // Walks with the same exclusions as the move, so the total leaves out what stays behind.
    if (copies)
        walk(source, excludedNames, [&total](const WalkEntry &entry) {
            if (entry.status.kind == EntryKind::regularFile)
                total += entry.status.size;
        });
    // The copier refers to this object, so it must live as long as the copier does. The link
    // policy has no effect here, since moveFolderContents calls copyFile alone, and an empty
    // callback makes advance() do nothing.
    const CopyOptions options{SymlinkPolicy::skip, {}, copies ? onBytes : ByteProgress()};
    Copier copier(options, to, total);
    moveFolderContents(sourceFolder.get(), destinationFolder.get(), destination, encodedNames(excludedNames), copier);
}

void walk(const QString &root, const QSet<QString> &excludedNames, const std::function<void(const WalkEntry &)> &visit)
{
    const FileDescriptor folder = openNamed(root);
    if (!folder.isValid())
        throw FileError::fromErrno(root, errno, QFileDevice::ReadError);
    // The empty relative path marks the top level, so direct entries get their bare name without a
    // leading slash.
    walkFolder(folder.get(), encodedPath(root), QByteArray(), encodedNames(excludedNames), visit);
}

} // namespace Platform::FileTree
