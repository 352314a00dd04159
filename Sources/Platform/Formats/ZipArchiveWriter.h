#pragma once

#include "Platform/Files/ByteProgress.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace Platform {

struct FileStatus;

// Writes one zip archive. Entries are only noted until commit(), which compresses them in
// order: file contents are read from disk in chunks at that moment, one file open at a time,
// so neither a file nor the archive is ever held in memory.
class ZipArchiveWriter {
public:
    // Called before each file's contents are read: its number (from 1), the number of files
    // and its entry name.
    using FileProgress = std::function<void(int number, int count, const QByteArray &name)>;

    // Replaces what is at the path when the archive is committed. Throws ZipArchiveError.
    explicit ZipArchiveWriter(const QString &path);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter &) = delete;
    ZipArchiveWriter &operator=(const ZipArchiveWriter &) = delete;

    // Names are relative, "/"-separated bytes; a folder's name ends with "/".
    void addDirectory(const QByteArray &name, unsigned permissions = 0755);
    void addData(const QByteArray &name, const QByteArray &data, unsigned permissions = 0644);
    // A regular file as examined now (without following links). When the archive is written
    // the file is opened without following links and must still be that same file, with
    // that size; otherwise commit() fails.
    void addFile(const QByteArray &name, const QByteArray &path, const FileStatus &examined);

    // Writes the archive; throws ZipArchiveError and leaves nothing at the path then.
    // `onBytes` is told the bytes of the added files read so far, of all they hold.
    void commit(const FileProgress &progress = {}, const ByteProgress &onBytes = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
