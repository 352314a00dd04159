#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform::Lzfse {

// A run of literals followed by a match of `matchLength` bytes `distance` back; the last
// sequence of an input may have no match.
struct LzSequence {
    uint32_t literals = 0;
    uint32_t matchLength = 0;
    uint32_t distance = 0;
};

// Splits `data` greedily into sequences: at each position the longer of the match at the
// previous distance and the last earlier position with the same four bytes, if at least four
// bytes long and at most `maxDistance` back.
std::vector<LzSequence> findSequences(std::span<const uint8_t> data, uint32_t maxDistance);

} // namespace Platform::Lzfse
