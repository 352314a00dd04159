/*
 * Computes SHA-256 digests of files, over the whole content or over the size and a sample from
 * each end. Both public functions open the file through one helper and pass a running hash to
 * addBytes, which reads from wherever the file stands, so a seek between two calls decides what
 * goes in. A failed open, read or seek ends in an exception, so no digest of a partly read file is
 * returned.
 */
#include "VantoKit/Foundation/Formatting/VantoChecksum.h"

#include "Platform/Files/FileError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace VantoChecksum {
namespace {

void openForReading(QFile &file, const QString &path)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Platform::FileError::of(file, path);
}

// Bigger chunks only cost memory: the digest is the same.
constexpr qint64 kLargestChunk = 16 * 1024 * 1024;

// Adds up to `count` bytes from the file's current position, `chunkSize` at a time; stops
// early at the end of the file.
void addBytes(QCryptographicHash &hash, QFile &file, const QString &path, qint64 count, qint64 chunkSize)
{
    QByteArray chunk;
    while (count > 0) {
        // The last request shrinks to what is left: 100000 bytes in chunks of 65536 are read as
        // 65536 and then 34464.
        chunk.resize(qsizetype(std::min({count, chunkSize, kLargestChunk})));
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            throw Platform::FileError::of(file, path);
        if (read == 0)
            return;
        // A read may return less than asked for, so only the bytes it delivered are hashed, not
        // the rest of the buffer.
        hash.addData(QByteArrayView(chunk.constData(), read));
        count -= read;
    }
}

} // namespace

QString sha256(const QString &path, qint64 chunkSize)
{
    QFile file(path);
    openForReading(file, path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The count is out of reach on purpose: the end of the file stops the loop.
    addBytes(hash, file, path, std::numeric_limits<qint64>::max(), chunkSize > 0 ? chunkSize : defaultChunkSize);
    return QString::fromLatin1(hash.result().toHex());
}

QString partialFingerprint(const QString &path, qint64 sampleBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Platform::FileError(path, QFileDevice::OpenError, QStringLiteral("No such file or directory"));
    const qint64 size = info.size();
    const qint64 n = std::max<qint64>(sampleBytes, 0);

    QFile file(path);
    openForReading(file, path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A fixed byte order gives the same fingerprint on every machine.
    const quint64 sizeLittleEndian = qToLittleEndian(quint64(size));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&sizeLittleEndian), sizeof sizeLittleEndian));
    addBytes(hash, file, path, n, defaultChunkSize);
    // The two samples may overlap: with 4 bytes sampled from a file of 6, bytes 0-3 and then 2-5
    // are hashed.
    if (n < size) {
        if (!file.seek(size - n))
            throw Platform::FileError::of(file, path);
        addBytes(hash, file, path, n, defaultChunkSize);
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace VantoChecksum
