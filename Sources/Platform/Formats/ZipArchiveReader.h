#pragma once

#include "Platform/Files/ByteProgress.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Platform {

// One entry of a zip archive as its central directory describes it.
struct ZipEntry {
    enum class Kind { File, Directory, SymbolicLink, Special };

    quint64 index = 0;
    // The stored bytes, "/"-separated; folders end with "/".
    QByteArray name;
    Kind kind = Kind::File;
    quint64 size = 0;
    // Permission bits recorded by a Unix zip tool; 0 when none are recorded.
    unsigned permissions = 0;
    // Seconds since the epoch.
    qint64 modified = 0;
    bool encrypted = false;
};

// Reads one zip archive: its entry list, and the entries unpacked into a folder.
class ZipArchiveReader {
public:
    // Called before each entry is unpacked: its number (from 1), the number of entries, its name.
    using EntryProgress = std::function<void(int number, int count, const QByteArray &name)>;

    // Throws ZipArchiveError when the file is missing, unreadable, or no consistent zip archive.
    explicit ZipArchiveReader(const QString &path);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader &) = delete;
    ZipArchiveReader &operator=(const ZipArchiveReader &) = delete;

    const QList<ZipEntry> &entries() const;

    // False for a name that begins with "/" or that has a component of exactly "..".
    static bool isSafeName(const QByteArray &name);

    // Unpacks every file and folder into `folder`, which must exist. Contents are streamed in
    // chunks; nothing is written outside the folder and no symbolic link is ever followed or
    // made. Throws ZipArchiveError for an entry that is a link, a special file, unsafe,
    // encrypted or damaged, and when the folder's file system lacks the space or the inodes
    // that the entries declare; an entry is never written past its declared size, so the
    // whole unpack stays within the space checked. What was unpacked before stays.
    // `onBytes` is told the bytes written so far, of all the file entries declare.
    void extractAll(const QString &folder, const EntryProgress &progress = {}, const ByteProgress &onBytes = {}) const;

    // The bytes of one file entry, read without unpacking anything. Throws ZipArchiveError for
    // an entry that is no plain file, is encrypted or damaged, or declares more than `limit` bytes.
    QByteArray read(const ZipEntry &entry, qint64 limit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Platform
