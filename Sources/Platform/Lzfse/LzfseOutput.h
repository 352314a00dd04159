#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Platform::Lzfse {

// The bytes decoded so far. Each block announces its size first; every write is checked
// against the end of the current block, and matches may reach back into earlier blocks.
class LzfseOutput {
public:
    explicit LzfseOutput(size_t limit) : m_limit(limit) {}

    // Makes room for a block of `rawSize` bytes. False when the output would pass its limit.
    bool beginBlock(size_t rawSize);
    bool blockComplete() const { return m_position == m_blockEnd; }

    bool appendLiterals(const uint8_t *source, size_t count)
    {
        if (count > m_blockEnd - m_position)
            return false;
        if (count > 0)
            std::memcpy(m_data + m_position, source, count);
        m_position += count;
        return true;
    }

    // Copies `length` bytes from `distance` back; the two ranges overlap when the distance
    // is shorter than the length, which repeats the last `distance` bytes.
    bool copyMatch(size_t distance, size_t length)
    {
        if (distance == 0 || distance > m_position || length > m_blockEnd - m_position)
            return false;
        uint8_t *target = m_data + m_position;
        const uint8_t *source = target - distance;
        if (distance >= length) {
            std::memcpy(target, source, length);
        } else {
            for (size_t i = 0; i < length; ++i)
                target[i] = source[i];
        }
        m_position += length;
        return true;
    }

    QByteArray take();

private:
    QByteArray m_bytes;
    uint8_t *m_data = nullptr;
    size_t m_position = 0;
    size_t m_blockEnd = 0;
    size_t m_limit;
};

} // namespace Platform::Lzfse
