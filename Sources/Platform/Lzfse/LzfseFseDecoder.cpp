#include "Platform/Lzfse/LzfseFseDecoder.h"

#include <algorithm>
#include <bit>

namespace Platform::Lzfse {

namespace {

// Symbols take consecutive runs of states, in symbol order, as many as their frequency f.
// A symbol's run is read with k or k - 1 bits per state, k being the shift that brings f
// into [states, 2 * states): together the runs' next states cover the whole table once.
// Calls `fill(state, symbol, bits, delta)` for every state given out.
template <typename Fill>
bool spreadStates(std::span<const uint16_t> frequencies, int stateCount, Fill fill)
{
    int state = 0;
    for (size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        const int frequency = frequencies[symbol];
        if (frequency == 0)
            continue;
        if (frequency > stateCount - state)
            return false;
        const int k = std::countl_zero(uint32_t(frequency)) - std::countl_zero(uint32_t(stateCount));
        const int fullWidthStates = ((2 * stateCount) >> k) - frequency;
        for (int j = 0; j < frequency; ++j, ++state) {
            if (j < fullWidthStates)
                fill(state, int(symbol), k, ((frequency + j) << k) - stateCount);
            else
                fill(state, int(symbol), k - 1, (j - fullWidthStates) << (k - 1));
        }
    }
    return true;
}

} // namespace

bool buildLiteralDecodeTable(std::span<const uint16_t> frequencies, std::span<LiteralDecodeEntry> table)
{
    std::fill(table.begin(), table.end(), LiteralDecodeEntry{});
    return spreadStates(frequencies, int(table.size()), [&](int state, int symbol, int bits, int delta) {
        table[size_t(state)] = {uint8_t(bits), uint8_t(symbol), int16_t(delta)};
    });
}

bool buildValueDecodeTable(std::span<const uint16_t> frequencies, std::span<const ValueCode> codes,
                           std::span<ValueDecodeEntry> table)
{
    std::fill(table.begin(), table.end(), ValueDecodeEntry{});
    return spreadStates(frequencies, int(table.size()), [&](int state, int symbol, int bits, int delta) {
        const ValueCode &code = codes[size_t(symbol)];
        table[size_t(state)] = {uint8_t(bits + code.extraBits), code.extraBits, int16_t(delta), code.base};
    });
}

} // namespace Platform::Lzfse
