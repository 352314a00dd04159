#pragma once

#include <QByteArray>

#include <optional>

// LZFSE streams (the platform's compression format for language packs): a sequence of
// blocks "bvx-" (raw), "bvxn" (LZVN), "bvx1" / "bvx2" (LZFSE) ended by "bvx$".
namespace Platform::Lzfse {

// The decompressed bytes, or nothing when the stream is truncated or corrupt, or would
// decompress to more than `maxOutputSize` bytes. Bytes after the end-of-stream block are
// ignored.
std::optional<QByteArray> decompress(const QByteArray &stream, qsizetype maxOutputSize = 64 * 1024 * 1024);

enum class BlockKind {
    Raw,     // "bvx-"
    Lzvn,    // "bvxn"
    LzfseV1, // "bvx1"
    LzfseV2, // "bvx2"
};

// A complete stream holding `data` in blocks of one kind (none for empty data). A plain
// greedy encoder for fixtures and pack tooling: the streams are standard, not the smallest.
QByteArray compress(const QByteArray &data, BlockKind kind);

} // namespace Platform::Lzfse
