#pragma once

#include "Platform/Lzfse/LzfseBitStream.h"
#include "Platform/Lzfse/LzfseFormat.h"

#include <cstdint>
#include <span>

// Decoding tables of the finite-state entropy coder (tANS). Each state of a table stands for
// one symbol; after emitting it the decoder reads a few bits and adds them to the entry's
// delta to find its next state.
namespace Platform::Lzfse {

struct LiteralDecodeEntry {
    uint8_t bits;
    uint8_t symbol;
    int16_t delta;
};

// For L, M and D the state bits and the value's extra bits are read in one go, state bits
// first (high), extra bits last (low).
struct ValueDecodeEntry {
    uint8_t totalBits;
    uint8_t extraBits;
    int16_t delta;
    uint32_t base;
};

// Fill `table` (one entry per state) from the symbol frequencies. False when the frequencies
// add up to more than the table's states; states left over decode as symbol 0.
bool buildLiteralDecodeTable(std::span<const uint16_t> frequencies, std::span<LiteralDecodeEntry> table);
bool buildValueDecodeTable(std::span<const uint16_t> frequencies, std::span<const ValueCode> codes,
                           std::span<ValueDecodeEntry> table);

// The tables keep every next state inside the table, so a state that starts in range stays so.
inline uint8_t decodeLiteral(uint16_t &state, const LiteralDecodeEntry *table, BackwardBitReader &in)
{
    const LiteralDecodeEntry entry = table[state];
    state = uint16_t(entry.delta + int(in.pull(entry.bits)));
    return entry.symbol;
}

inline uint32_t decodeValue(uint16_t &state, const ValueDecodeEntry *table, BackwardBitReader &in)
{
    const ValueDecodeEntry entry = table[state];
    const uint64_t bits = in.pull(entry.totalBits);
    state = uint16_t(entry.delta + int(bits >> entry.extraBits));
    return entry.base + uint32_t(bits & ((uint64_t(1) << entry.extraBits) - 1));
}

} // namespace Platform::Lzfse
