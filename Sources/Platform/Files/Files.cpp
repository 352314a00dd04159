/*
 * Wraps the system's calls for single files and folders; most failed operations throw FileError,
 * while questions such as linkTarget and folderAccess answer with a value. An atomic write has two
 * halves joined by a PendingWrite: beginAtomicWrite fills a temporary file beside the target,
 * finishAtomicWrite renames it over the target, and failWrite drops it when a step between them
 * fails. writeFileAtomically runs the halves back to back; writeFilesAtomically runs the first
 * half for the whole batch, waits for the data, and only then renames. The reason for a failure
 * travels in errno, so it has to be read before another call can overwrite it.
 */
#include "Platform/Files/Files.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/HeapTuning.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {
namespace {

// Shared by the generator, the check and the wildcard of the cleanup; with another length,
// temporary files already left behind would no longer be recognised.
constexpr int temporarySuffixLength = 6;

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Random but not guaranteed unique: beginAtomicWrite opens the name with O_EXCL and draws again
// when it is taken.
QByteArray temporarySuffix()
{
    static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(temporarySuffixLength, '\0');
    // sizeof counts the closing zero byte too, 63 for 62 characters, so one is taken off;
    // bounded() then gives 0 to 61.
    for (char &c : suffix)
        c = characters[QRandomGenerator::global()->bounded(int(sizeof characters - 1))];
    return suffix;
}

bool isTemporarySuffix(QStringView suffix)
{
    if (suffix.size() != temporarySuffixLength)
        return false;
    // The ASCII limit is needed because isLetterOrNumber also accepts letters and digits of other
    // scripts. "aB3xY9" passes, "a-3xY9" fails at the hyphen.
    for (const QChar c : suffix)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

// Writes everything, retrying interrupted and partial writes.
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    // If the first write of 10000 bytes takes 4096, the next starts at offset 4096 with 5904 left.
    // Empty data succeeds without a call.
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, since trying again might never end.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Worded to follow "it is" in readRegularFile's message, which asks only after ruling out a
// regular file.
QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return u"a named pipe"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"a device"_s;
    if (S_ISDIR(mode))
        return u"a folder"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    return u"a special file"_s;
}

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
    // readlink adds no closing zero byte, so the length it returned must go along with the buffer.
    return QFile::decodeName(QByteArray(target, length));
}

FolderAccess folderAccess(const QString &path)
{
    if (path.isEmpty())
        return FolderAccess::missing;
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Other errors already show that something is in the way or access is refused. ENOENT
        // alone is ambiguous: the system gives it for an absent path and for a dangling link
        // alike.
        if (errno != ENOENT)
            return FolderAccess::unlistable;
        // Nothing there: missing, unless the nearest thing that is there is a link that leads
        // nowhere, as a mount point's link does once its mount is gone.
        for (QString way = QDir::cleanPath(path); !way.isEmpty() && way != u"/"_s && way != u"."_s;
             way = QFileInfo(way).path()) {
            const QByteArray step = encoded(way);
            struct stat status {};
            if (::lstat(step.constData(), &status) == 0) {
                // For "/mnt/disk/a" with "/mnt/disk" a dangling link, lstat fails on the full path
                // and succeeds on "/mnt/disk", where stat then fails: unlistable. The link test
                // must come first, because stat writes into the same struct.
                const bool leadsNowhere = S_ISLNK(status.st_mode) && ::stat(step.constData(), &status) != 0;
                return leadsNowhere ? FolderAccess::unlistable : FolderAccess::missing;
            }
        }
        // The climb ended at "/" or "." without meeting anything, as for a relative "a/b" when
        // neither exists.
        return FolderAccess::missing;
    }
    // On success the stream owns the descriptor and closedir closes it; on failure it still has to
    // be closed here.
    DIR *folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return FolderAccess::unlistable;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared first and read before closedir can change it.
    errno = 0;
    const bool listed = ::readdir(folder) != nullptr || errno == 0;
    ::closedir(folder);
    return listed ? FolderAccess::listable : FolderAccess::unlistable;
}

namespace {

// A file written beside its target and not yet renamed over it.
struct PendingWrite {
    // As the caller gave it, used in error messages; the system calls use the encoded names below.
    QString path;
    // The target's name plus a dot and the suffix, so both lie in one folder and the rename stays
    // within one file system.
    QByteArray temporary;
    QByteArray target;
    FileDescriptor fd;
};

// The error is passed by value, so callers capture errno before the close and unlink here can
// change it.
[[noreturn]] void failWrite(PendingWrite &write, int error)
{
    write.fd.close();
    ::unlink(write.temporary.constData());
    throw FileError::fromErrno(write.path, error, QFileDevice::WriteError);
}

// The first half of an atomic write: the data in a new temporary file beside the target.
PendingWrite beginAtomicWrite(const QString &path, const QByteArray &data, Access access)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw FileError(path, QFileDevice::WriteError, u"Could not create the folder %1"_s.arg(info.absolutePath()));

    PendingWrite write{path, {}, encoded(info.absoluteFilePath()), FileDescriptor()};
    struct stat replaced {};
    // stat follows a link at the target, so the permissions kept are those of the file it leads
    // to, although the rename replaces the link itself.
    const bool keepPermissions =
        access == Access::shared && ::stat(write.target.constData(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    // Only a name already taken is worth another draw; an error such as a missing permission would
    // come back each time, so it ends the loop at once.
    for (int attempt = 0; attempt < 100 && !write.fd.isValid(); ++attempt) {
        write.temporary = write.target + '.' + temporarySuffix();
        write.fd = FileDescriptor(::open(write.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         access == Access::ownerOnly ? 0600 : 0666));
        if (!write.fd.isValid() && errno != EEXIST)
            break;
    }
    if (!write.fd.isValid())
        throw FileError::fromErrno(path, errno, QFileDevice::WriteError);

    // The umask may take bits away; an owner-only file gets exactly 0600, before a byte is in it.
    const bool moded = access == Access::ownerOnly ? ::fchmod(write.fd.get(), 0600) == 0
                                                   : !keepPermissions || ::fchmod(write.fd.get(), replaced.st_mode & 07777) == 0;
    // The mode is settled before the data is written. With umask 022 a new shared file stays at
    // 0644, while one replacing a 0664 file has been set back to 0664.
    if (!moded || !writeAll(write.fd.get(), data))
        failWrite(write, errno);
    return write;
}

// The second half: waited for on the disk when asked, then renamed over the target.
void finishAtomicWrite(PendingWrite &write, Durability durability)
{
    // The data must reach the disk before the rename; otherwise a power loss could leave the new
    // name on a file without its content.
    if (durability == Durability::synced && ::fdatasync(write.fd.get()) != 0)
        failWrite(write, errno);
    // Closing can report a write error that was held back, so it is checked while the old file is
    // still in place.
    if (!write.fd.close())
        failWrite(write, errno);
    if (::rename(write.temporary.constData(), write.target.constData()) != 0)
        failWrite(write, errno);
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &data, Access access, Durability durability)
{
    PendingWrite write = beginAtomicWrite(path, data, access);
    finishAtomicWrite(write, durability);
}

void writeFilesAtomically(const QList<FileContent> &files, Access access)
{
    std::optional<FileError> failed;
    // Runs one step and reports whether it finished. A FileError is swallowed so the other files
    // go on, and only the first is kept; other exceptions pass through.
    const auto attempt = [&failed](const auto &step) {
        try {
            step();
            return true;
        } catch (const FileError &error) {
            if (!failed)
                failed = error;
            return false;
        }
    };
    // Holds only files whose first half succeeded, so its indexes are not those of `files`: if the
    // second of three fails, index 1 is the third file.
    std::vector<PendingWrite> writes;
    writes.reserve(size_t(files.size()));
    for (const FileContent &file : files) {
        attempt([&] {
            writes.push_back(beginAtomicWrite(file.path, file.data, access));
            // Every file's data goes to the disk at once, its blocks taken in the journal's
            // open transaction.
            ::sync_file_range(writes.back().fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        });
    }
    // A wait on the disk per file would commit the journal and flush the disk's cache once each:
    // the data of all but the last is waited for as written, and the last one's wait commits
    // the journal (every file's size and blocks with it) and flushes the cache once for all.
    // Without that last wait none of them is known to be on the disk.
    std::vector<bool> written(writes.size(), false);
    bool committed = true;
    for (size_t i = 0; i < writes.size(); ++i) {
        PendingWrite &write = writes[i];
        const bool last = i + 1 == writes.size();
        written[i] = attempt([&] {
            const int waited = last ? ::fdatasync(write.fd.get())
                                    : ::sync_file_range(write.fd.get(), 0, 0,
                                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                            SYNC_FILE_RANGE_WAIT_AFTER);
            if (waited != 0)
                failWrite(write, errno);
        });
        // Stays true until the last turn, which sets it to the outcome of the final wait. An
        // earlier file that fails drops out alone.
        committed = !last || written[i];
    }
    for (size_t i = 0; i < writes.size(); ++i) {
        // failWrite has already removed this one's temporary file.
        if (!written[i])
            continue;
        attempt([&write = writes[i], committed] {
            // Without the commit no file may be renamed, so each remaining temporary file is
            // dropped. EIO only fills the argument: the last wait's failure, or an earlier one, is
            // already held in `failed`.
            if (!committed)
                failWrite(write, EIO);
            finishAtomicWrite(write, Durability::unsynced);
        });
    }
    // First means first in time: any failure to begin a write comes before any failure to wait or
    // rename, whatever the order of the files.
    if (failed)
        throw *failed;
}

void removeStaleTemporaryFiles(const QString &path, std::chrono::seconds age)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + u'.';
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-qint64(age.count()));
    // The question marks only fix the length; isTemporarySuffix then checks the characters. Hidden
    // is needed for targets whose own name starts with a dot.
    const QFileInfoList candidates = target.absoluteDir().entryInfoList({prefix + QString(temporarySuffixLength, u'?')},
                                                                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &candidate : candidates) {
        // Links are passed over, as lastModified would give the age of what they point at.
        if (candidate.isSymLink() || !isTemporarySuffix(QStringView(candidate.fileName()).mid(prefix.size())))
            continue;
        if (candidate.lastModified() < limit)
            QFile::remove(candidate.filePath());
    }
}

QString moveAsideCorrupt(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString target = path + u".corrupt-"_s + stamp;
    // A second file moved aside within the same second gets "-2", the next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + u".corrupt-"_s + stamp + u"-%1"_s.arg(n);
    QFile file(path);
    // QFile::rename refuses an existing target, so a file that appears after the loop is not
    // overwritten.
    if (!file.rename(target))
        throw FileError::of(file, path);
    return target;
}

void createFolders(const QString &path, Access access)
{
    if (path.isEmpty())
        throw FileError::fromErrno(path, ENOENT, QFileDevice::WriteError);
    // An absolute path without ".." or a trailing slash, so that each step of the climb below
    // removes exactly one folder.
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QStringList missing;
    // For "/a/b/c" with only "/a" present this collects "/a/b/c", then puts "/a/b" before it, so
    // parents are made first. A dangling link counts as present and stops the climb.
    for (QString folder = clean; !existsAt(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == u"/"_s)
            break;
    }
    const mode_t mode = access == Access::ownerOnly ? 0700 : 0777;
    // EEXIST is accepted because another process may have made the folder since the climb.
    for (const QString &folder : std::as_const(missing))
        if (::mkdir(encoded(folder).constData(), mode) != 0 && errno != EEXIST)
            throw FileError::fromErrno(folder, errno, QFileDevice::WriteError);
    // Catches what the steps above let through: something other than a folder already at the path,
    // or put there meanwhile.
    if (!QFileInfo(clean).isDir())
        throw FileError::fromErrno(path, ENOTDIR, QFileDevice::WriteError);
}

void createFolder(const QString &path, unsigned permissions)
{
    if (::mkdir(encoded(path).constData(), permissions) != 0)
        throw FileError::fromErrno(path, errno, QFileDevice::WriteError);
}

bool createFolderExclusively(const QString &path)
{
    if (::mkdir(encoded(path).constData(), 0777) == 0)
        return true;
    // mkdir is both the test and the creation; asking existsAt first would let two processes each
    // believe they made it.
    if (errno == EEXIST)
        return false;
    throw FileError::fromErrno(path, errno, QFileDevice::WriteError);
}

void removeFolderIfEmpty(const QString &path)
{
    // rmdir removes only an empty folder, and never through a link.
    ::rmdir(encoded(path).constData());
}

void createEmptyFile(const QString &path, Access access)
{
    // O_EXCL makes an existing file an error instead of opening it.
    FileDescriptor fd(::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             access == Access::ownerOnly ? 0600 : 0666));
    if (!fd.isValid())
        throw FileError::fromErrno(path, errno, QFileDevice::WriteError);
}

void copyFile(const QString &source, const QString &destination)
{
    // The name has to be free, since the output is opened with O_EXCL.
    FileTree::remove(destination);
    const FileDescriptor input(::open(encoded(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!input.isValid() || ::fstat(input.get(), &status) != 0)
        throw FileError::fromErrno(source, errno, QFileDevice::OpenError);
    // Judged from the open descriptor, not the path, so what is examined is what gets copied.
    if (!S_ISREG(status.st_mode))
        throw FileError::fromErrno(source, EINVAL, QFileDevice::CopyError);
    FileDescriptor output(::open(encoded(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 status.st_mode & 0777));
    if (!output.isValid())
        throw FileError::fromErrno(destination, errno, QFileDevice::OpenError);
    // Copied in the kernel and not waited for on the disk (what is copied here, a program
    // or an icon into a bundle, is copied again by a rebuild); by hand where the file
    // systems refuse.
    ssize_t n = 0;
    // With null offsets both descriptors advance their own positions, so each call of at most 1
    // GiB continues where the last one stopped. Zero means the end of the source.
    while ((n = ::copy_file_range(input.get(), nullptr, output.get(), nullptr, size_t(1) << 30, 0)) > 0 ||
           (n < 0 && errno == EINTR)) {
    }
    // Reading and writing by hand resumes from those same positions, so nothing is copied twice.
    // Other errors, such as a full disk, are not tried again.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
        char buffer[65536];
        while ((n = ::read(input.get(), buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0 && !writeAll(output.get(), QByteArray::fromRawData(buffer, qsizetype(n))))
                break;
    }
    // Only n == 0 means the source was read to its end. A failed write leaves the loop with n
    // above zero, and EIO stands in when errno holds nothing.
    int error = n == 0 ? 0 : errno != 0 ? errno : EIO;
    // Gives back bits the umask took at creation: 0775 under umask 022 was made as 0755. The mask
    // 0777 leaves set-id bits out.
    if (error == 0 && ::fchmod(output.get(), status.st_mode & 0777) != 0)
        error = errno;
    if (!output.close() && error == 0)
        error = errno;
    // Removes the partial copy, so a failure does not leave a shortened file under the final name.
    if (error != 0) {
        ::unlink(encoded(destination).constData());
        throw FileError::fromErrno(destination, error, QFileDevice::CopyError);
    }
}

void moveReplacing(const QString &source, const QString &destination)
{
    // Works only within one file system; there is no fallback to copying.
    if (::rename(encoded(source).constData(), encoded(destination).constData()) != 0)
        throw FileError::fromErrno(destination, errno, QFileDevice::RenameError);
}

void swapIntoPlace(const QString &built, const QString &target)
{
    const QByteArray from = encoded(built);
    const QByteArray to = encoded(target);
    // A free name is taken by a plain move. Only EEXIST leads on to the exchange, which needs both
    // names to exist; if the target vanishes in between, the exchange fails and that error is
    // thrown.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return;
    throw FileError::fromErrno(target, errno, QFileDevice::RenameError);
}

void setPermissions(const QString &path, unsigned permissions)
{
    if (::chmod(encoded(path).constData(), permissions) != 0)
        throw FileError::fromErrno(path, errno, QFileDevice::PermissionsError);
}

QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    // Non-blocking, so that opening a pipe that nobody writes to returns at once.
    const FileDescriptor fd(::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        throw FileError::fromErrno(path, errno, QFileDevice::OpenError);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw FileError::fromErrno(path, errno, QFileDevice::ReadError);
    if (!S_ISREG(status.st_mode))
        throw FileError(path, QFileDevice::OpenError,
                        u"it is %1, not a regular file, so it is not read"_s.arg(kindOf(status.st_mode)));
    // A file of exactly maxBytes is accepted: with a cap of 1024, 1024 bytes are read and 1025
    // refused.
    if (status.st_size > maxBytes)
        throw FileError(path, QFileDevice::OpenError,
                        u"it is larger than %1, so it is not read"_s.arg(formatByteCount(maxBytes, ByteCountStyle::Memory)));
    // Sized from the examined length, so a file that grows during the read cannot push the result
    // past the cap.
    QByteArray bytes = hugePageBuffer(qsizetype(status.st_size));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::fromErrno(path, errno, QFileDevice::ReadError);
        // The end came before the buffer was full.
        if (n == 0)
            break;
        filled += n;
    }
    // A file that shrank while it was read is read as it now is.
    bytes.truncate(filled);
    return bytes;
}

std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxBytes)
{
    // Mostly asked of optional files: a missing one is answered without an error thrown and
    // caught, which costs a short-lived program far more than this look.
    struct stat status {};
    if (::stat(encoded(path).constData(), &status) != 0)
        return std::nullopt;
    // Still needed after the look above: the file may vanish in between, be over the cap or be
    // something other than a regular file.
    try {
        return readRegularFile(path, maxBytes);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

} // namespace Platform
