/*
 * Lists the entries of a zip archive through libzip, unpacks them into a folder or reads a single
 * one into memory. The constructor opens the archive and copies what libzip tells of each entry
 * into a list; extraction and reading work from that list and fetch contents by entry index.
 * Unpacking first checks the whole list and the free space, then walks each name folder by folder
 * through directory descriptors, starting at the target. Declared sizes tie the steps together:
 * they are summed for the space check, limit what is written and are compared with what was read.
 */
#include "Platform/Formats/ZipArchiveReader.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/HeapTuning.h"
#include "Platform/Formats/ZipArchiveError.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <QFile>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Platform {
namespace {

// 256 KiB, one buffer shared by all entries of an unpack. It is also the largest step between two
// calls of the byte progress.
constexpr size_t chunkSize = 256 * 1024;
constexpr zip_uint32_t dosDirectoryAttribute = 0x10;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// For messages only: bytes that are not valid UTF-8 turn into replacement characters here, while
// file system calls get the stored bytes.
QString entryText(const QByteArray &name) { return QString::fromUtf8(name); }

// The components of a safe name, without empty and "." ones.
QList<QByteArray> componentsOf(const QByteArray &name)
{
    // "./a//b/" gives "a" and "b". A name such as "./" gives an empty list, which the caller must
    // handle.
    QList<QByteArray> result;
    for (const QByteArray &part : name.split('/'))
        if (!part.isEmpty() && part != ".")
            result.append(part);
    return result;
}

// Opens the folder `name` inside `parent`, creating it when it is missing. A link or a file
// of that name is refused, so nothing is ever written through a link.
FileDescriptor openChildFolder(int parent, const QByteArray &name, const QByteArray &entry)
{
    // EEXIST is normal: several entries share a folder, or the archive lists it itself. Whether
    // the thing found there really is a folder is left to the open below.
    if (::mkdirat(parent, name.constData(), 0755) != 0 && errno != EEXIST)
        throw ZipArchiveError(QStringLiteral("Could not create a folder for %1: %2").arg(entryText(entry), systemError(errno)));
    FileDescriptor folder = openFolderAt(parent, name);
    if (!folder.isValid())
        throw ZipArchiveError(QStringLiteral("Could not open the folder for %1: %2").arg(entryText(entry), systemError(errno)));
    return folder;
}

void writeEntryData(int fd, const char *data, size_t length, const QByteArray &entry)
{
    // write() may take only part of the data. If 100000 of 262144 bytes are taken, the next round
    // starts 100000 bytes further on with 162144 left. A result of 0 counts as failure, as it
    // would otherwise loop forever.
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw ZipArchiveError(QStringLiteral("Could not write %1: %2").arg(entryText(entry), systemError(errno)));
        data += written;
        length -= size_t(written);
    }
}

// Works out the kind from the attributes of the system that made the entry. Permissions are set
// only for Unix entries; for others the caller's value stays as it was.
ZipEntry::Kind entryKindOf(const QByteArray &name, zip_uint8_t system, zip_uint32_t attributes, unsigned *permissions)
{
    const bool folderName = name.endsWith('/');
    if (system == ZIP_OPSYS_UNIX) {
        // Unix tools keep the file mode in the upper 16 bits: 0x81A40000 gives 0100644, a regular
        // file with permissions 0644. A recorded type wins over a trailing "/" in the name.
        const mode_t mode = mode_t(attributes >> 16);
        *permissions = mode & 0777;
        switch (mode & S_IFMT) {
        case 0: break; // no type recorded: the name decides
        case S_IFREG: return ZipEntry::Kind::File;
        case S_IFDIR: return ZipEntry::Kind::Directory;
        case S_IFLNK: return ZipEntry::Kind::SymbolicLink;
        default: return ZipEntry::Kind::Special;
        }
    }
    // Reached by entries without a Unix file type. The attribute bit has this meaning only for DOS
    // entries, so other systems are judged by the trailing "/" alone.
    if (folderName || (system == ZIP_OPSYS_DOS && (attributes & dosDirectoryAttribute)))
        return ZipEntry::Kind::Directory;
    return ZipEntry::Kind::File;
}

} // namespace

// The open archive and its entry list. The constructor fills both, and the list stays unchanged
// afterwards, so positions in it match libzip's indexes.
struct ZipArchiveReader::Impl {
    QString path;
    zip_t *archive = nullptr;
    QList<ZipEntry> entries;

    // Takes the reason from the archive's own error state, so it must directly follow the failed
    // libzip call and needs an open archive.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ZipArchiveError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(zip_strerror(archive))));
    }

    // Compares what the entries declare with what the file system behind the descriptor can still
    // take. Space held by files that would be replaced is not credited.
    void checkRoom(int folder) const
    {
        struct statvfs room {};
        // Without figures from the file system there is nothing to compare, so unpacking goes on
        // and a full disk shows up as a write error.
        if (::fstatvfs(folder, &room) != 0)
            return;
        quint64 needed = 0;
        // The sizes come from the archive and could add up past 64 bits; a wrapped sum would look
        // small and pass the comparison below.
        for (const ZipEntry &entry : entries)
            if (entry.kind == ZipEntry::Kind::File && __builtin_add_overflow(needed, entry.size, &needed))
                throw ZipArchiveError(QStringLiteral("the archive declares more bytes than any disk holds"));
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks
        // of 4096 bytes are 4096000 bytes.
        const quint64 available = quint64(room.f_bavail) * quint64(room.f_frsize);
        if (needed > available)
            throw ZipArchiveError(QStringLiteral("the archive unpacks to %1 but only %2 are free")
                                      .arg(Platform::formatByteCount(qint64(std::min<quint64>(needed, INT64_MAX))),
                                           Platform::formatByteCount(qint64(std::min<quint64>(available, INT64_MAX)))));
        // Some file systems have no fixed number of inodes and report 0 in total; the check is
        // skipped for them.
        if (room.f_files != 0 && quint64(entries.size()) > quint64(room.f_favail))
            throw ZipArchiveError(QStringLiteral("the archive holds %1 entries but the disk has room for only %2 more files")
                                      .arg(entries.size())
                                      .arg(quint64(room.f_favail)));
    }

    // `written` counts the bytes of the whole unpack, `declared` is what all entries declare.
    void extractFile(int folder, const QByteArray &leaf, const ZipEntry &entry, std::vector<char> &buffer,
                     quint64 &written, quint64 declared, const ByteProgress &onBytes) const
    {
        zip_file_t *file = zip_fopen_index(archive, entry.index, 0);
        if (!file)
            fail(QStringLiteral("Could not read %1").arg(entryText(entry.name)));
        // Created readable by the owner alone; the recorded permissions follow once the contents
        // are complete. An existing regular file is emptied and rewritten, while O_NOFOLLOW makes
        // a link at the last component fail.
        FileDescriptor out(::openat(folder, leaf.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.isValid()) {
            // Kept before zip_fclose, which may change errno.
            const int error = errno;
            zip_fclose(file);
            throw ZipArchiveError(QStringLiteral("Could not create %1: %2").arg(entryText(entry.name), systemError(error)));
        }
        quint64 total = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
            if (got < 0) {
                const QString reason = QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file)));
                zip_fclose(file);
                throw ZipArchiveError(QStringLiteral("Could not read %1: %2").arg(entryText(entry.name), reason));
            }
            if (got == 0)
                break;
            // Counted and checked before the chunk is written. With 300000 bytes declared, a first
            // chunk of 262144 passes; a second of the same size makes 524288 and is refused
            // without reaching the disk.
            total += quint64(got);
            // An entry that holds more than it declares is cut off: the free space was checked
            // against the declared sizes.
            if (total > entry.size) {
                zip_fclose(file);
                throw ZipArchiveError(QStringLiteral("%1 is damaged: it holds more than the %2 bytes it declares")
                                          .arg(entryText(entry.name))
                                          .arg(entry.size));
            }
            try {
                writeEntryData(out.get(), buffer.data(), size_t(got), entry.name);
            } catch (...) {
                // writeEntryData throws, and the libzip handle has no owner that would close it on
                // the way out.
                zip_fclose(file);
                throw;
            }
            written += quint64(got);
            if (onBytes)
                onBytes(written, declared);
        }
        zip_fclose(file);
        // Catches the opposite case, an entry that ended early. The short file stays on disk.
        if (total != entry.size)
            throw ZipArchiveError(QStringLiteral("%1 is damaged: it holds %2 bytes instead of %3")
                                      .arg(entryText(entry.name))
                                      .arg(total)
                                      .arg(entry.size));
        // Only the nine permission bits are applied, so set-user-ID and similar bits are dropped.
        // The owner can always read and write: 0444 becomes 0644. Zero means none were recorded
        // and leaves 0600 in place.
        if (entry.permissions)
            ::fchmod(out.get(), (entry.permissions & 0777) | 0600);
        // Set after the last write, which would itself renew the modification time. The access
        // time is left alone.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(entry.modified), 0}};
        ::futimens(out.get(), times);
    }
};

ZipArchiveReader::ZipArchiveReader(const QString &path)
    : d(std::make_unique<Impl>())
{
    Platform::keepHeapForRepeatedBuffers();
    d->path = path;
    int code = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!d->archive) {
        // A failed zip_open leaves no archive to ask for the reason, only a code, which is turned
        // into text through a temporary error object.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ZipArchiveError(reason);
    }
    const zip_int64_t count = zip_get_num_entries(d->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // Raw names are the stored bytes without conversion, so the name checked by isSafeName is
        // the one used to create files.
        if (zip_stat_index(d->archive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0)
            d->fail(QStringLiteral("Could not read entry %1").arg(i));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(d->archive, zip_uint64_t(i), 0, &system, &attributes) != 0)
            d->fail(QStringLiteral("Could not read entry %1").arg(i));
        ZipEntry entry;
        entry.index = zip_uint64_t(i);
        // A copy, because the text in `st` belongs to libzip and lives no longer than the archive.
        entry.name = QByteArray(st.name);
        entry.kind = entryKindOf(entry.name, system, attributes, &entry.permissions);
        entry.size = st.size;
        entry.modified = st.mtime;
        entry.encrypted = st.encryption_method != ZIP_EM_NONE;
        d->entries.append(entry);
    }
}

ZipArchiveReader::~ZipArchiveReader()
{
    // Closes the archive without writing anything. The pointer is null when opening failed.
    if (d->archive)
        zip_discard(d->archive);
}

const QList<ZipEntry> &ZipArchiveReader::entries() const { return d->entries; }

bool ZipArchiveReader::isSafeName(const QByteArray &name)
{
    if (name.startsWith('/'))
        return false;
    // Whole components are compared: "a/../b" is refused, "a/..b" is accepted.
    for (const QByteArray &part : name.split('/'))
        if (part == "..")
            return false;
    return true;
}

void ZipArchiveReader::extractAll(const QString &folder, const EntryProgress &progress, const ByteProgress &onBytes) const
{
    // This descriptor anchors the whole unpack: everything below is opened relative to it, so
    // renaming the folder meanwhile does not redirect the output. The target itself may not be a
    // link.
    const FileDescriptor root(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.isValid())
        throw ZipArchiveError(QStringLiteral("Could not open %1: %2").arg(folder, systemError(errno)));
    // A separate pass over all entries, so that one unacceptable entry stops the unpack before
    // anything is created.
    for (const ZipEntry &entry : d->entries) {
        if (!isSafeName(entry.name) || entry.kind == ZipEntry::Kind::SymbolicLink || entry.kind == ZipEntry::Kind::Special)
            throw ZipArchiveError(QStringLiteral("%1 is not a plain file or folder inside the archive").arg(entryText(entry.name)));
        if (entry.encrypted)
            throw ZipArchiveError(QStringLiteral("%1 is password-protected").arg(entryText(entry.name)));
    }
    d->checkRoom(root.get());

    std::vector<char> buffer(chunkSize);
    const int count = int(d->entries.size());
    int number = 0;
    quint64 declared = 0;
    for (const ZipEntry &entry : d->entries)
        if (entry.kind == ZipEntry::Kind::File)
            declared += entry.size;
    quint64 written = 0;
    for (const ZipEntry &entry : d->entries) {
        if (progress)
            progress(++number, count, entry.name);
        QList<QByteArray> components = componentsOf(entry.name);
        // The name stands for the target folder itself, as "./" does, so there is nothing to
        // create.
        if (components.isEmpty())
            continue;
        // For the file "a/b/c.txt" the leaf is "c.txt" and the folders are "a" and "b"; for a
        // folder entry every component is a folder.
        const QByteArray leaf = entry.kind == ZipEntry::Kind::File ? components.takeLast() : QByteArray();
        FileDescriptor current;
        int parent = root.get();
        for (const QByteArray &component : components) {
            // The child is opened while `current` still holds its parent; only then does the
            // assignment replace it. `parent` must be read again afterwards, and `current` has to
            // outlive its use below.
            current = openChildFolder(parent, component, entry.name);
            parent = current.get();
        }
        // Folders missing from the archive's list are created on the way by the loop above, so
        // files may come before their folder entry.
        if (entry.kind == ZipEntry::Kind::File)
            d->extractFile(parent, leaf, entry, buffer, written, declared, onBytes);
        else if (entry.permissions && parent != root.get())
            ::fchmod(parent, entry.permissions | 0700);
    }
}

// The entry should come from this reader's own list, as its index is used to find the contents.
QByteArray ZipArchiveReader::read(const ZipEntry &entry, qint64 limit) const
{
    if (entry.kind != ZipEntry::Kind::File)
        throw ZipArchiveError(QStringLiteral("%1 is not a plain file inside the archive").arg(entryText(entry.name)));
    if (entry.encrypted)
        throw ZipArchiveError(QStringLiteral("%1 is password-protected").arg(entryText(entry.name)));
    // Checked before the buffer is allocated, so the limit also bounds memory. An entry of exactly
    // `limit` bytes is accepted.
    if (entry.size > quint64(limit))
        throw ZipArchiveError(QStringLiteral("%1 is too large").arg(entryText(entry.name)));
    zip_file_t *file = zip_fopen_index(d->archive, entry.index, 0);
    if (!file)
        d->fail(QStringLiteral("Could not read %1").arg(entryText(entry.name)));
    // One byte more than declared tells a damaged entry from a whole one.
    QByteArray bytes(qsizetype(entry.size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    // zip_fread may return less than asked, so it is repeated until the end or a full buffer. For
    // a whole entry of 10 bytes the buffer has 11, so one more call is made after the tenth; there
    // libzip meets the end of the data and reports a checksum mismatch.
    for (zip_int64_t got; total < bytes.size() && (got = zip_fread(file, bytes.data() + total, zip_uint64_t(bytes.size() - total))) != 0;) {
        if (got < 0) {
            const QString reason = QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            throw ZipArchiveError(QStringLiteral("Could not read %1: %2").arg(entryText(entry.name), reason));
        }
        total += qsizetype(got);
    }
    zip_fclose(file);
    // Fails for both a short entry and one that filled the extra byte.
    if (quint64(total) != entry.size)
        throw ZipArchiveError(QStringLiteral("%1 is damaged: it does not hold the %2 bytes it declares")
                                  .arg(entryText(entry.name))
                                  .arg(entry.size));
    bytes.truncate(total);
    return bytes;
}

} // namespace Platform
