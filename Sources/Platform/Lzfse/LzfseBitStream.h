#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The entropy-coded payloads of an LZFSE block are written from their first bit on and read
// back from their end: the decoder takes the values in the reverse order of writing.
namespace Platform::Lzfse {

class BackwardBitReader {
public:
    // Starts at the end of `begin .. end`, whose last byte leaves its `unusedBits` (0..7) high
    // bits clear. False when those bits are set or missing.
    bool open(const uint8_t *begin, const uint8_t *end, int unusedBits)
    {
        m_begin = begin;
        m_cursor = end;
        m_bits = 0;
        m_count = 0;
        m_failed = false;
        if (unusedBits < 0 || unusedBits > 7)
            return false;
        if (unusedBits > 0) {
            if (m_cursor == m_begin)
                return false;
            const uint8_t last = *--m_cursor;
            m_count = 8 - unusedBits;
            if (last >> m_count)
                return false;
            m_bits = last;
        }
        refill();
        return true;
    }

    // Holds at least 56 bits afterwards, unless the payload has fewer left.
    void refill()
    {
        while (m_count <= 55 && m_cursor != m_begin) {
            m_bits = (m_bits << 8) | *--m_cursor;
            m_count += 8;
        }
    }

    // The next `count` bits, most recently written first. Reading past the start of the
    // payload yields zeros and marks the reader failed.
    uint64_t pull(int count)
    {
        if (count > m_count) {
            m_failed = true;
            return 0;
        }
        m_count -= count;
        const uint64_t value = m_bits >> m_count;
        m_bits &= (uint64_t(1) << m_count) - 1;
        return value;
    }

    bool failed() const { return m_failed; }

private:
    const uint8_t *m_begin = nullptr;
    const uint8_t *m_cursor = nullptr;
    uint64_t m_bits = 0; // the low m_count bits are unread
    int m_count = 0;
    bool m_failed = false;
};

class BitWriter {
public:
    // Zero bytes ahead of the first bits, so that a decoder which loads whole words from the
    // end of the payload never needs to look before its start.
    explicit BitWriter(int leadingZeroBytes) : m_bytes(size_t(leadingZeroBytes), 0) {}

    // Appends the low `count` bits of `value` (count <= 32; higher bits must be clear).
    void push(uint64_t value, int count)
    {
        m_bits |= value << m_count;
        m_count += count;
        while (m_count >= 8) {
            m_bytes.push_back(uint8_t(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    // Flushes the last, partial byte and returns how many of its high bits are unused.
    int finish()
    {
        if (m_count == 0)
            return 0;
        const int unused = 8 - m_count;
        push(0, unused);
        return unused;
    }

    const std::vector<uint8_t> &bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_bits = 0;
    int m_count = 0;
};

} // namespace Platform::Lzfse
