#pragma once

#include "Platform/Lzfse/LzfseBitStream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform::Lzfse {

// Scales symbol counts to frequencies that add up to `stateCount`, every symbol that occurs
// keeping at least one state. With no symbols at all, symbol 0 takes every state.
std::vector<uint16_t> normalizeFrequencies(std::span<const uint32_t> counts, int stateCount);

// The encoding side of the decoding tables in LzfseFseDecoder: it runs through the symbols
// backwards, from the state the decoder ends in to the one it starts from.
class FseEncoder {
public:
    FseEncoder(std::span<const uint16_t> frequencies, int stateCount);

    // Moves `state` to the state that decodes `symbol` and writes the bits that lead the
    // decoder from there back to the old state, followed by `extraBits` bits of `extra`.
    void encode(uint16_t &state, int symbol, BitWriter &out, uint32_t extra = 0, int extraBits = 0) const;

private:
    struct SymbolStates {
        int first;     // the first state of the symbol's run
        int frequency; // the length of the run
        int k;         // bits read from the first states of the run; k - 1 from the others
        int threshold; // next states below it come from the states read with k - 1 bits
    };

    std::vector<SymbolStates> m_symbols;
    int m_stateCount;
};

} // namespace Platform::Lzfse
