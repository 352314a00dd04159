/*
 * Grows the output block by block: beginBlock sizes the buffer for the whole block, so the writes
 * need no reallocation, and take hands over the bytes written and resets the object.
 */
#include "Platform/Lzfse/LzfseOutput.h"

#include <algorithm>

namespace Platform::Lzfse {

bool LzfseOutput::beginBlock(size_t rawSize)
{
    if (rawSize > m_limit - m_position)
        return false;
    m_blockEnd = m_position + rawSize;
    const size_t capacity = size_t(m_bytes.capacity());
    if (m_blockEnd > capacity) // grow geometrically: streams may hold many small blocks
        m_bytes.reserve(qsizetype(std::min(m_limit, std::max(m_blockEnd, 2 * capacity))));
    m_bytes.resize(qsizetype(m_blockEnd));
    // Resizing may move the buffer, so the write pointer is fetched again.
    m_data = reinterpret_cast<uint8_t *>(m_bytes.data());
    return true;
}

QByteArray LzfseOutput::take()
{
    m_bytes.resize(qsizetype(m_position));
    m_data = nullptr;
    m_position = m_blockEnd = 0;
    return std::move(m_bytes);
}

} // namespace Platform::Lzfse
