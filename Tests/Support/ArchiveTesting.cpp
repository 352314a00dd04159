/*
 * Takes a folder tree apart into a map of file contents, and builds zip archives from raw entries
 * through libzip. Names, modes and passwords reach the archive as the caller gives them.
 */
#include "Support/ArchiveTesting.h"

#include "Support/FileTesting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace ArchiveTesting {

QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The iterator also lists links to files, and reading one would return its target's
        // content.
        if (!it.fileInfo().isSymLink())
            files.insert(QDir(folder).relativeFilePath(path), FileTesting::readFile(path));
    }
    return files;
}

bool writeRawZip(const QString &path, const QList<RawEntry> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const RawEntry &entry : entries) {
        // libzip takes ownership of the copy (the final 1 below) and frees it, so it must come
        // from malloc. The extra byte keeps the request above zero for an empty entry.
        void *copy = std::malloc(size_t(entry.data.size()) + 1);
        std::memcpy(copy, entry.data.constData(), size_t(entry.data.size()));
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(entry.data.size()), 1);
        const zip_int64_t index = S_ISDIR(entry.mode) ? zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_RAW)
                                                      : zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        // A folder entry takes no source, so it is released here; after a successful zip_file_add
        // it belongs to the archive.
        if (S_ISDIR(entry.mode))
            zip_source_free(source);
        // The Unix mode sits in the upper 16 bits of the attributes: 0100644 is 0x81A4 and is
        // stored as 0x81A40000.
        if (index < 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(entry.mode) << 16) != 0 ||
            (entry.password && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, entry.password) != 0)) {
            zip_discard(archive);
            return false;
        }
    }
    // Content is written at closing, so errors in writing it show up here.
    return zip_close(archive) == 0;
}

} // namespace ArchiveTesting
