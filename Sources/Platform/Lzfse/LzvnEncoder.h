#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform::Lzfse {

// The largest input one "bvxn" block takes here: its distances must fit in 16 bits.
constexpr size_t lzvnBlockInput = 0x10000;

// Appends one "bvxn" block holding `data` (at most lzvnBlockInput bytes).
void appendLzvnBlock(std::vector<uint8_t> &stream, std::span<const uint8_t> data);

} // namespace Platform::Lzfse
