#pragma once

#include <QString>

// SHA-256 of files, as 64 lower-case hexadecimal digits. Throws Platform::FileError when the
// file cannot be examined, opened, read or positioned.
namespace VantoChecksum {

constexpr qint64 defaultChunkSize = 64 * 1024;

// Reads the file in chunks of `chunkSize` bytes (at most 16 MiB), so files of any size can
// be hashed. A chunk size of 0 or less uses defaultChunkSize.
QString sha256(const QString &path, qint64 chunkSize = defaultChunkSize);

// A cheap fingerprint of a large file: SHA-256 of its size (8 bytes, little-endian), its
// first `sampleBytes` bytes and, when the file is longer, its last `sampleBytes` bytes. The
// bytes in between are never read. A sample size of 0 or less samples no bytes: the
// fingerprint then depends on the size alone.
QString partialFingerprint(const QString &path, qint64 sampleBytes);

} // namespace VantoChecksum
