/*
 * Decodes a whole stream by reading a four-byte magic, handing the block behind it to the matching
 * decoder and stepping over it, until the end marker turns up. The block kinds share one cursor
 * and one output, which also enforces the size limit. Any failure drops what was decoded so far
 * and returns nothing.
 */
#include "Platform/Lzfse/Lzfse.h"

#include "Platform/Lzfse/LzfseBlockDecoder.h"
#include "Platform/Lzfse/LzfseFormat.h"
#include "Platform/Lzfse/LzfseOutput.h"
#include "Platform/Lzfse/LzvnDecoder.h"

#include <algorithm>

namespace Platform::Lzfse {

namespace {

// Walks the blocks of a stream; every block checks its header and payload against the bytes
// left before it reads them.
class StreamDecoder {
public:
    // Only points into `stream`, which must outlive the decoder. `limit` caps the output of all
    // blocks together.
    StreamDecoder(const QByteArray &stream, size_t limit)
        : m_cursor(reinterpret_cast<const uint8_t *>(stream.constData()))
        , m_left(size_t(stream.size()))
        , m_output(limit)
    {
    }

    std::optional<QByteArray> run()
    {
        while (m_left >= 4) {
            const uint32_t magic = load32(m_cursor);
            if (magic == endOfStreamMagic)
                return m_output.take();
            if (!decodeBlock(magic) || !m_output.blockComplete())
                return std::nullopt;
        }
        // Running out of input before the end marker is a failure, even if every block so far
        // decoded; an empty stream ends here too.
        return std::nullopt;
    }

private:
    bool decodeBlock(uint32_t magic)
    {
        switch (magic) {
        case rawMagic:
            return decodeRawBlock();
        case lzvnMagic:
            return decodeLzvnBlock();
        case lzfseV1Magic:
            return decodeLzfseBlock(readV1Header(m_cursor, m_left));
        case lzfseV2Magic:
            return decodeLzfseBlock(readV2Header(m_cursor, m_left));
        default:
            return false;
        }
    }

    // magic, raw size, the bytes
    bool decodeRawBlock()
    {
        if (m_left < 8)
            return false;
        const uint32_t rawSize = load32(m_cursor + 4);
        // Subtracting from m_left cannot wrap after the check above, while adding 8 to rawSize
        // could. With 20 bytes left, rawSize may be at most 12.
        if (rawSize > m_left - 8 || !m_output.beginBlock(rawSize))
            return false;
        m_output.appendLiterals(m_cursor + 8, rawSize);
        advance(8 + size_t(rawSize));
        return true;
    }

    // magic, raw size, payload size, the opcodes
    bool decodeLzvnBlock()
    {
        if (m_left < 12)
            return false;
        const uint32_t rawSize = load32(m_cursor + 4);
        const uint32_t payloadSize = load32(m_cursor + 8);
        if (payloadSize > m_left - 12 || !m_output.beginBlock(rawSize)
            || !decodeLzvn(m_cursor + 12, payloadSize, m_output))
            return false;
        advance(12 + size_t(payloadSize));
        return true;
    }

    bool decodeLzfseBlock(const std::optional<ParsedBlockHeader> &parsed)
    {
        if (!parsed)
            return false;
        const LzfseBlockHeader &header = parsed->header;
        // Summed in 64 bits, since two 32-bit payload sizes from a "bvx1" header could wrap and
        // pass the check below.
        const uint64_t blockSize = parsed->size + uint64_t(header.literalPayloadBytes) + header.lmdPayloadBytes;
        if (blockSize > m_left || !m_output.beginBlock(header.rawBytes)
            || !m_lzfse.decode(header, m_cursor + parsed->size, m_output))
            return false;
        advance(size_t(blockSize));
        return true;
    }

    // `count` must not exceed m_left, which is unsigned and would wrap; callers compare the block
    // size first.
    void advance(size_t count)
    {
        m_cursor += count;
        m_left -= count;
    }

    const uint8_t *m_cursor;
    size_t m_left;
    LzfseOutput m_output;
    LzfseBlockDecoder m_lzfse;
};

} // namespace

std::optional<QByteArray> decompress(const QByteArray &stream, qsizetype maxOutputSize)
{
    // A negative limit becomes 0; cast directly, it would turn into a huge one.
    return StreamDecoder(stream, size_t(std::max<qsizetype>(maxOutputSize, 0))).run();
}

} // namespace Platform::Lzfse
