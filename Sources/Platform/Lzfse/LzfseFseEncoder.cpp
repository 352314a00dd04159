/*
 * Scales symbol counts to state frequencies and codes symbols with them, in the reverse of
 * decoding order. The decoder must build its table from the same frequencies, since both sides lay
 * out the runs of states in symbol order.
 */
#include "Platform/Lzfse/LzfseFseEncoder.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace Platform::Lzfse {

std::vector<uint16_t> normalizeFrequencies(std::span<const uint32_t> counts, int stateCount)
{
    std::vector<uint16_t> frequencies(counts.size(), 0);
    const uint64_t total = std::accumulate(counts.begin(), counts.end(), uint64_t(0));
    if (total == 0) {
        frequencies[0] = uint16_t(stateCount);
        return frequencies;
    }
    int assigned = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0)
            continue;
        frequencies[i] = uint16_t(std::max<uint64_t>(1, counts[i] * uint64_t(stateCount) / total));
        assigned += frequencies[i];
    }
    // Rounding down leaves states over, the minimum of one may take too many: the most
    // frequent symbols absorb the difference.
    while (assigned != stateCount) {
        uint16_t &largest = *std::max_element(frequencies.begin(), frequencies.end());
        // An excess is taken from the largest frequency only down to one state, then the loop
        // turns to the next largest. Counts 1, 1, 1 over 64 states give 21 each, 63 in all, so the
        // first symbol gets 22.
        const int change = assigned < stateCount ? stateCount - assigned : -std::min(assigned - stateCount, largest - 1);
        largest = uint16_t(largest + change);
        assigned += change;
    }
    return frequencies;
}

FseEncoder::FseEncoder(std::span<const uint16_t> frequencies, int stateCount)
    : m_symbols(frequencies.size())
    , m_stateCount(stateCount)
{
    int first = 0;
    for (size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        const int frequency = frequencies[symbol];
        if (frequency == 0)
            continue;
        const int k = std::countl_zero(uint32_t(frequency)) - std::countl_zero(uint32_t(stateCount));
        m_symbols[symbol] = {first, frequency, k, (frequency << k) - stateCount};
        first += frequency;
    }
}

void FseEncoder::encode(uint16_t &state, int symbol, BitWriter &out, uint32_t extra, int extraBits) const
{
    const SymbolStates &s = m_symbols[size_t(symbol)];
    int bits;
    int index; // within the symbol's run
    // With frequency 3 of 64 states, k is 5 and the threshold 32: state 40 writes 8 in five bits
    // and goes to index 0, state 20 writes 4 in four bits and goes to index 2.
    if (state >= s.threshold) {
        bits = s.k;
        index = ((state + m_stateCount) >> s.k) - s.frequency;
    } else {
        bits = s.k - 1;
        index = ((2 * m_stateCount) >> s.k) - s.frequency + (state >> bits);
    }
    const uint32_t stateBits = state & ((1u << bits) - 1);
    // The extra value must fit in extraBits, or it would spill into the state bits above it.
    out.push(uint64_t(stateBits) << extraBits | extra, bits + extraBits);
    state = uint16_t(s.first + index);
}

} // namespace Platform::Lzfse
