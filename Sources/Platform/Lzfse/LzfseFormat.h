#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The constants of the LZFSE stream format, shared by the decoder and the encoder.
namespace Platform::Lzfse {

// Every block starts with "bvx" and a letter telling its kind, read as a little-endian word.
constexpr uint32_t blockMagic(char kind)
{
    return 0x00787662u | (uint32_t(uint8_t(kind)) << 24);
}
constexpr uint32_t endOfStreamMagic = blockMagic('$');
constexpr uint32_t rawMagic = blockMagic('-');
constexpr uint32_t lzvnMagic = blockMagic('n');
constexpr uint32_t lzfseV1Magic = blockMagic('1');
constexpr uint32_t lzfseV2Magic = blockMagic('2');

// Symbols and states of the four entropy-coded alphabets: literal bytes, literal run
// lengths (L), match lengths (M) and match distances (D).
constexpr int literalSymbols = 256;
constexpr int lSymbols = 20;
constexpr int mSymbols = 20;
constexpr int dSymbols = 64;
constexpr int literalStates = 1024;
constexpr int lStates = 64;
constexpr int mStates = 64;
constexpr int dStates = 256;

constexpr uint32_t maxLiteralsPerBlock = 40000;
constexpr uint32_t maxMatchesPerBlock = 10000;
constexpr uint32_t maxLValue = 315;
constexpr uint32_t maxMValue = 2359;
constexpr uint32_t maxDValue = 262139;

// An L, M or D symbol stands for the values base .. base + 2^extraBits - 1; the value's
// offset from the base follows the symbol as extra bits.
struct ValueCode {
    uint8_t extraBits;
    uint32_t base;
};

template <size_t N>
constexpr std::array<ValueCode, N> valueCodes(const std::array<uint8_t, N> &extraBits)
{
    std::array<ValueCode, N> codes{};
    uint32_t base = 0;
    for (size_t i = 0; i < N; ++i) {
        codes[i] = {extraBits[i], base};
        base += uint32_t(1) << extraBits[i];
    }
    return codes;
}

constexpr std::array<uint8_t, dSymbols> dExtraBits()
{
    std::array<uint8_t, dSymbols> bits{};
    for (int i = 0; i < dSymbols; ++i)
        bits[i] = uint8_t(i / 4);
    return bits;
}

constexpr auto lCodes = valueCodes<lSymbols>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8});
constexpr auto mCodes = valueCodes<mSymbols>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11});
constexpr auto dCodes = valueCodes<dSymbols>(dExtraBits());

static_assert(lCodes.back().base + (1u << lCodes.back().extraBits) - 1 == maxLValue);
static_assert(mCodes.back().base + (1u << mCodes.back().extraBits) - 1 == maxMValue);
static_assert(dCodes.back().base + (1u << dCodes.back().extraBits) - 1 == maxDValue);

inline uint32_t load32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t load64(const uint8_t *p)
{
    return uint64_t(load32(p)) | uint64_t(load32(p + 4)) << 32;
}

inline void append32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

inline void append64(std::vector<uint8_t> &out, uint64_t value)
{
    append32(out, uint32_t(value));
    append32(out, uint32_t(value >> 32));
}

} // namespace Platform::Lzfse
