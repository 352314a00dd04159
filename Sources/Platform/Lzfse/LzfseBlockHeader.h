#pragma once

#include "Platform/Lzfse/LzfseFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Platform::Lzfse {

// The entropy-coded alphabets, in the order of their frequency tables.
enum class Alphabet { L, M, D, Literal };

constexpr size_t symbolCount(Alphabet alphabet)
{
    constexpr std::array<size_t, 4> counts{lSymbols, mSymbols, dSymbols, literalSymbols};
    return counts[size_t(alphabet)];
}

// Where an alphabet's frequencies start in the header's table.
constexpr size_t frequencyOffset(Alphabet alphabet)
{
    size_t offset = 0;
    for (size_t i = 0; i < size_t(alphabet); ++i)
        offset += symbolCount(Alphabet(i));
    return offset;
}

// The header of an LZFSE block, as both of its encodings carry it: "bvx1" stores the fields
// as they are, "bvx2" packs them into bit fields and codes the frequencies compactly. The
// payload behind the header holds the literal stream, then the L/M/D stream.
struct LzfseBlockHeader {
    static constexpr size_t frequencyCount = frequencyOffset(Alphabet::Literal) + literalSymbols;

    uint32_t rawBytes = 0;
    uint32_t literalCount = 0; // decoded four at a time, so rounded up to a multiple of 4
    uint32_t matchCount = 0;
    uint32_t literalPayloadBytes = 0;
    uint32_t lmdPayloadBytes = 0;
    int literalUnusedBits = 0; // clear high bits of the last byte of each stream (0..7)
    int lmdUnusedBits = 0;
    std::array<uint16_t, 4> literalStates{};
    uint16_t lState = 0;
    uint16_t mState = 0;
    uint16_t dState = 0;
    std::array<uint16_t, frequencyCount> frequencies{}; // L, M, D, then literal frequencies

    std::span<uint16_t> frequenciesOf(Alphabet alphabet)
    {
        return std::span(frequencies).subspan(frequencyOffset(alphabet), symbolCount(alphabet));
    }
    std::span<const uint16_t> frequenciesOf(Alphabet alphabet) const
    {
        return std::span(frequencies).subspan(frequencyOffset(alphabet), symbolCount(alphabet));
    }
};

// A header read from the start of a block, and the bytes it took there.
struct ParsedBlockHeader {
    LzfseBlockHeader header;
    size_t size = 0;
};

constexpr size_t v1HeaderSize = 772;
constexpr size_t v2FixedHeaderSize = 32;

// Read a header from the first `available` bytes at `block`. Nothing when they are too few or
// a field is out of range (counts over the block limits, states outside their tables).
std::optional<ParsedBlockHeader> readV1Header(const uint8_t *block, size_t available);
std::optional<ParsedBlockHeader> readV2Header(const uint8_t *block, size_t available);

void appendV1Header(std::vector<uint8_t> &out, const LzfseBlockHeader &header);
void appendV2Header(std::vector<uint8_t> &out, const LzfseBlockHeader &header);

} // namespace Platform::Lzfse
