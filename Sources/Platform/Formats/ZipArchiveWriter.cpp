/*
 * Collects folders, byte arrays and files as entries of a libzip archive and lets libzip write
 * them all in commit(). Adding a file stores only its path, identity and size in a FileSource;
 * during zip_close libzip drives that object through its callback to open, read and close the
 * file. The sources point into the writer's shared state for the file count, byte count and
 * progress functions, which are therefore complete by the time the first file is read. A writer
 * destroyed without a successful commit discards its entries.
 */
#include "Platform/Formats/ZipArchiveWriter.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/HeapTuning.h"
#include "Platform/Formats/ZipArchiveError.h"

#include <QFile>
#include <QList>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// The bytes of all files read so far, of all they hold, told to whoever watches.
struct Bytes {
    quint64 done = 0;
    quint64 total = 0;
    ByteProgress onBytes;

    // The reported total never falls below the bytes done: with 100 expected and 120 read, the
    // watcher is told 120 of 120.
    void advance(quint64 count)
    {
        done += count;
        if (onBytes)
            onBytes(done, std::max(total, done));
    }
};

// The contents of one file, read while the archive is written.
struct FileSource {
    QByteArray path;
    QByteArray name;
    // Device and inode together identify the file that was examined; open() compares them with
    // what it finds at the path.
    quint64 device = 0;
    quint64 inode = 0;
    zip_uint64_t size = 0;
    time_t modified = 0;
    int number = 0;
    const ZipArchiveWriter::FileProgress *progress = nullptr;
    // A pointer, as files added later still raise the count. The number above is fixed when the
    // file is added.
    int *count = nullptr;
    // The archive's byte count, shared by its files.
    struct Bytes *bytes = nullptr;

    FileDescriptor fd;
    zip_uint64_t offset = 0;
    zip_error_t error{};

    FileSource() { zip_error_init(&error); }
    ~FileSource()
    {
        close();
        zip_error_fini(&error);
    }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    // libzip expects -1 from a failing callback and then asks for the details with
    // ZIP_SOURCE_ERROR, so they are kept in `error`.
    zip_int64_t fail(int zipError, int systemError = 0)
    {
        zip_error_set(&error, zipError, systemError);
        return -1;
    }

    zip_int64_t open()
    {
        if (progress && *progress)
            (*progress)(number, *count, name);
        fd = FileDescriptor(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.isValid())
            return fail(ZIP_ER_OPEN, errno);
        struct stat info {};
        // The opened descriptor is examined, not the path, so the file checked is the one that
        // gets read. Another file put at the same path has a different inode and fails here.
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != device || info.st_ino != inode) {
            close();
            return fail(ZIP_ER_CHANGED);
        }
        // Lets libzip open the source again and read it from the start.
        offset = 0;
        return 0;
    }

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        // Reading stops at the size noted when the file was added: with size 10 and offset 8, a
        // request for 4096 bytes is cut to 2. The offset grows by no more than this, so the
        // subtraction cannot wrap.
        const zip_uint64_t wanted = std::min(length, size - offset);
        if (wanted == 0)
            return 0;
        ssize_t got;
        do
            got = ::read(fd.get(), data, wanted);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return fail(ZIP_ER_READ, errno);
        if (got == 0) // the file shrank while it was archived
            return fail(ZIP_ER_CHANGED);
        offset += zip_uint64_t(got);
        bytes->advance(quint64(got));
        return got;
    }

    void close() { fd = FileDescriptor(); }

    // The single entry point libzip uses for a file; `state` is the FileSource given to
    // zip_source_function.
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *source = static_cast<FileSource *>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return source->open();
        case ZIP_SOURCE_READ:
            return source->read(data, length);
        case ZIP_SOURCE_CLOSE:
            source->close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
            if (!st)
                return -1;
            zip_stat_init(st);
            // Only these two fields are vouched for. They come from the earlier examination, so
            // the answer needs no open file.
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            st->size = source->size;
            st->mtime = source->modified;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->error, data, length);
        // Gives up the descriptor but not the object, which belongs to the writer's list.
        case ZIP_SOURCE_FREE:
            source->close();
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Plain reading from start to end; seeking and writing are not offered.
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return source->fail(ZIP_ER_OPNOTSUPP);
        }
    }
};

QString describe(zip_error_t *error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

} // namespace

// State shared by all entries. FileSource objects hold pointers to its members, so it must stay at
// one address while the archive is open.
struct ZipArchiveWriter::Impl {
    QString path;
    zip_t *archive = nullptr;
    // Sources stay alive until the archive is written; the archive frees them, not us.
    QList<std::shared_ptr<FileSource>> files;
    int fileCount = 0;
    FileProgress progress;
    Bytes bytes;

    [[noreturn]] void failWith(const QString &what)
    {
        throw ZipArchiveError(QStringLiteral("%1: %2").arg(what, describe(zip_get_error(archive))));
    }

    // zlib's default level, as zip tools use it; libzip would otherwise take the slowest.
    void useDefaultDeflate(zip_int64_t index)
    {
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
            failWith(QStringLiteral("Could not choose the compression"));
    }

    void setPermissions(zip_int64_t index, unsigned type, unsigned permissions)
    {
        // The Unix mode belongs in the upper 16 bits: a regular file with 0644 is 0100644, or
        // 0x81A4, and is stored as 0x81A40000. Without the type bits a reader would have to go by
        // the name.
        if (zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(type | (permissions & 07777)) << 16) != 0)
            failWith(QStringLiteral("Could not record an entry's permissions"));
    }
};

ZipArchiveWriter::ZipArchiveWriter(const QString &path)
    : d(std::make_unique<Impl>())
{
    Platform::keepHeapForRepeatedBuffers();
    d->path = path;
    int code = 0;
    // An existing archive's entries are ignored rather than extended. The file itself is written
    // by zip_close.
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!d->archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = describe(&error);
        zip_error_fini(&error);
        throw ZipArchiveError(QStringLiteral("Could not create %1: %2").arg(path, message));
    }
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    // Runs before the members of `d` are destroyed, so the FileSource objects still exist when
    // libzip sends them ZIP_SOURCE_FREE.
    if (d->archive)
        zip_discard(d->archive);
}

void ZipArchiveWriter::addDirectory(const QByteArray &name, unsigned permissions)
{
    // Without an overwrite flag a folder name that was already added is an error, whereas addData
    // and addFile replace the earlier entry.
    const zip_int64_t index = zip_dir_add(d->archive, name.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        d->failWith(QStringLiteral("Could not add the folder %1").arg(QString::fromUtf8(name)));
    d->setPermissions(index, S_IFDIR, permissions);
}

void ZipArchiveWriter::addData(const QByteArray &name, const QByteArray &data, unsigned permissions)
{
    // The archive frees its own copy of the bytes once it is written or discarded.
    void *copy = std::malloc(size_t(std::max<qsizetype>(data.size(), 1)));
    // At least one byte was requested, so null means lack of memory even for empty data.
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, data.constData(), size_t(data.size()));
    // The final 1 hands the copy to libzip, but only on success; until then it must be freed here.
    zip_source_t *buffer = zip_source_buffer(d->archive, copy, zip_uint64_t(data.size()), 1);
    if (!buffer) {
        std::free(copy);
        d->failWith(QStringLiteral("Could not add %1").arg(QString::fromUtf8(name)));
    }
    // Success passes the source to the archive. After a failure it is still ours, and freeing it
    // releases the copied bytes as well.
    const zip_int64_t index = zip_file_add(d->archive, name.constData(), buffer, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(buffer);
        d->failWith(QStringLiteral("Could not add %1").arg(QString::fromUtf8(name)));
    }
    d->setPermissions(index, S_IFREG, permissions);
    d->useDefaultDeflate(index);
}

void ZipArchiveWriter::addFile(const QByteArray &name, const QByteArray &path, const FileStatus &examined)
{
    auto file = std::make_shared<FileSource>();
    file->path = path;
    file->name = name;
    file->device = examined.device;
    file->inode = examined.inode;
    file->size = zip_uint64_t(examined.size);
    file->modified = time_t(examined.modified);
    file->number = ++d->fileCount;
    file->progress = &d->progress;
    file->count = &d->fileCount;
    file->bytes = &d->bytes;
    // Summed while adding, so the first progress call in commit() already knows the whole amount.
    d->bytes.total += file->size;

    // libzip gets a bare pointer that does not keep the object alive.
    zip_source_t *source = zip_source_function(d->archive, FileSource::callback, file.get());
    if (!source)
        d->failWith(QStringLiteral("Could not add %1").arg(QFile::decodeName(path)));
    const zip_int64_t index = zip_file_add(d->archive, name.constData(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        d->failWith(QStringLiteral("Could not add %1").arg(QFile::decodeName(path)));
    }
    // Must come before the calls below, which may throw: the archive already refers to the object,
    // and discarding it later would reach a destroyed FileSource.
    d->files.append(file);
    d->setPermissions(index, S_IFREG, examined.permissions);
    d->useDefaultDeflate(index);
}

void ZipArchiveWriter::commit(const FileProgress &progress, const ByteProgress &onBytes)
{
    // Stored first, because the files are read and both functions called from within zip_close.
    d->progress = progress;
    d->bytes.onBytes = onBytes;
    // A failed zip_close leaves the archive open, so its error can still be read here and the
    // destructor discards it.
    if (zip_close(d->archive) != 0)
        d->failWith(QStringLiteral("Could not write %1").arg(d->path));
    // zip_close has released the archive; null keeps the destructor from discarding it again. The
    // writer takes no further entries after this.
    d->archive = nullptr;
}

} // namespace Platform
