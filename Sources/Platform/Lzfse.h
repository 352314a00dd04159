#pragma once

#include <QByteArray>

#include <optional>

// LZFSE streams (the platform's compression format for language packs): a sequence of
// blocks "bvx-" (raw), "bvxn" (LZVN), "bvx1" / "bvx2" (LZFSE) ended by "bvx$".
namespace Platform::Lzfse {

// The decompressed bytes, or nothing when the stream is truncated or corrupt, or would
// decompress to more than `maxOutputSize` bytes.
std::optional<QByteArray> decompress(const QByteArray &stream, qsizetype maxOutputSize = 64 * 1024 * 1024);

} // namespace Platform::Lzfse
