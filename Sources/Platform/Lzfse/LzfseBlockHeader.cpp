/*
 * Converts block headers between their two byte layouts and LzfseBlockHeader. Both readers check
 * the available size first, fill the struct, and then pass it through the same range check, so the
 * decoder can use counts and states as they are. The writers mirror the readers field by field,
 * and a change to one side needs the same change to the other. The "bvx2" pair also packs the
 * frequencies with a variable-length code, written and read from the low bits up.
 */
#include "Platform/Lzfse/LzfseBlockHeader.h"

#include <algorithm>

namespace Platform::Lzfse {

namespace {

// States index the decoding tables and counts size the literal buffer, so nothing outside these
// bounds may reach the decoder. It also catches the -1 that unusedBitsFromSigned returns for a bad
// field.
bool isInRange(const LzfseBlockHeader &header)
{
    for (const uint16_t state : header.literalStates) {
        if (state >= literalStates)
            return false;
    }
    return header.literalCount <= maxLiteralsPerBlock && header.matchCount <= maxMatchesPerBlock
        && header.lState < lStates && header.mState < mStates && header.dState < dStates
        && header.literalUnusedBits >= 0 && header.literalUnusedBits <= 7 && header.lmdUnusedBits >= 0
        && header.lmdUnusedBits <= 7;
}

// Little-endian, put together from single bytes, so `p` needs no alignment.
uint16_t load16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void append16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// "bvx1" stores the count of bits of the last byte as 0 or a negative number: minus the
// unused ones.
int unusedBitsFromSigned(uint32_t field)
{
    // 0xFFFFFFFD is -3 and gives 3 unused bits; a field of 5 gives -1, which isInRange rejects.
    const int32_t value = int32_t(field);
    return value >= -7 && value <= 0 ? -value : -1;
}

// The fields of "bvx2" headers.
uint32_t bitField(uint64_t word, int offset, int width)
{
    // `width` must stay below 64 for the shift to be defined. bitField(0x1230, 4, 8) is 0x23.
    return uint32_t((word >> offset) & ((uint64_t(1) << width) - 1));
}

// Frequencies in "bvx2" headers take 2 to 14 bits each, told apart by their low bits:
// ..00 is 0, ..10 is 1, .001 is 2, .101 is 3, xx011 is 4 + xx, xxxx0111 is 8 + xxxx, and
// ten bits above 1111 are 24 + those bits. Reads one from the low bits of `bits` and returns
// how many bits it took.
int readFrequency(uint32_t bits, uint16_t &value)
{
    // The two-bit codes appear twice because the third bit already belongs to the next frequency.
    switch (bits & 7) {
    case 0:
    case 4:
        value = 0;
        return 2;
    case 2:
    case 6:
        value = 1;
        return 2;
    case 1:
        value = 2;
        return 3;
    case 5:
        value = 3;
        return 3;
    case 3:
        value = uint16_t(4 + ((bits >> 3) & 3));
        return 5;
    default:
        // Low bits 111 leave two cases, told apart by the fourth bit. 0x27 has it clear and gives
        // 8 + 2 = 10 in 8 bits.
        if (bits & 8) {
            value = uint16_t(24 + ((bits >> 4) & 0x3ff));
            return 14;
        }
        value = uint16_t(8 + ((bits >> 4) & 0xf));
        return 8;
    }
}

// A code's bits, to be written from the lowest up, and how many of them count.
struct FrequencyCode {
    uint32_t bits;
    int length;
};

// Frequencies never exceed the largest table's 1024 states, well inside the 14-bit code.
FrequencyCode frequencyCode(uint16_t value)
{
    // The inverse of readFrequency, with the shortest form for each range: 10 becomes 7 | 2 << 4 =
    // 0x27 in 8 bits.
    if (value < 2)
        return {uint32_t(value) << 1, 2};
    if (value < 4)
        return {value == 2 ? 1u : 5u, 3};
    if (value < 8)
        return {3u | uint32_t(value - 4) << 3, 5};
    if (value < 24)
        return {7u | uint32_t(value - 8) << 4, 8};
    return {15u | uint32_t(value - 24) << 4, 14};
}

// The coded frequencies must fill `begin .. end` exactly, up to the padding of the last byte.
// No bytes at all means every frequency is zero.
bool readFrequencies(const uint8_t *begin, const uint8_t *end, std::span<uint16_t> frequencies)
{
    const uint8_t *p = begin;
    uint32_t bits = 0;
    int count = 0;
    if (p == end) {
        std::fill(frequencies.begin(), frequencies.end(), 0);
        return true;
    }
    for (uint16_t &frequency : frequencies) {
        // Leaves at least 25 bits while bytes remain, more than the 14 of the longest code.
        while (p != end && count + 8 <= 32) {
            bits |= uint32_t(*p++) << count;
            count += 8;
        }
        const int length = readFrequency(bits, frequency);
        // Past the end `bits` holds zeros, which read as a valid code, so only the length shows
        // that the data ran out.
        if (length > count)
            return false;
        bits >>= length;
        count -= length;
    }
    // Rejects unread bytes and a whole spare byte in the buffer; up to 7 padding bits pass,
    // whatever their value.
    return p == end && count < 8;
}

std::vector<uint8_t> codedFrequencies(std::span<const uint16_t> frequencies)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (const uint16_t frequency : frequencies) {
        const FrequencyCode code = frequencyCode(frequency);
        // At most 7 bits wait here and a code adds at most 14, so 32 bits are enough. Frequencies
        // 1 and 10 make 2 | 0x27 << 2 = 0x9E in 10 bits, written as the bytes 0x9E 0x00.
        bits |= code.bits << count;
        count += code.length;
        for (; count >= 8; count -= 8, bits >>= 8)
            out.push_back(uint8_t(bits));
    }
    if (count > 0)
        out.push_back(uint8_t(bits));
    return out;
}

} // namespace

std::optional<ParsedBlockHeader> readV1Header(const uint8_t *block, size_t available)
{
    // This one check covers all the fixed offsets below. The frequencies start at byte 50, and the
    // two padding bytes behind them are not looked at.
    if (available < v1HeaderSize)
        return std::nullopt;
    LzfseBlockHeader header;
    header.rawBytes = load32(block + 4);
    const uint32_t payloadBytes = load32(block + 8);
    header.literalCount = load32(block + 12);
    header.matchCount = load32(block + 16);
    header.literalPayloadBytes = load32(block + 20);
    header.lmdPayloadBytes = load32(block + 24);
    header.literalUnusedBits = unusedBitsFromSigned(load32(block + 28));
    for (size_t i = 0; i < 4; ++i)
        header.literalStates[i] = load16(block + 32 + 2 * i);
    header.lmdUnusedBits = unusedBitsFromSigned(load32(block + 40));
    header.lState = load16(block + 44);
    header.mState = load16(block + 46);
    header.dState = load16(block + 48);
    for (size_t i = 0; i < header.frequencies.size(); ++i)
        header.frequencies[i] = load16(block + 50 + 2 * i);
    // The total is redundant, but it must agree with its two parts; the 64-bit sum keeps a wrapped
    // one from matching.
    if (uint64_t(payloadBytes) != uint64_t(header.literalPayloadBytes) + header.lmdPayloadBytes || !isInRange(header))
        return std::nullopt;
    return ParsedBlockHeader{header, v1HeaderSize};
}

std::optional<ParsedBlockHeader> readV2Header(const uint8_t *block, size_t available)
{
    if (available < v2FixedHeaderSize)
        return std::nullopt;
    LzfseBlockHeader header;
    header.rawBytes = load32(block + 4);
    const uint64_t literalFields = load64(block + 8);
    const uint64_t lmdFields = load64(block + 16);
    const uint64_t stateFields = load64(block + 24);
    // Three 64-bit words hold the packed fields, lowest bits first. The top bit of the first two
    // words is ignored.
    header.literalCount = bitField(literalFields, 0, 20);
    header.literalPayloadBytes = bitField(literalFields, 20, 20);
    header.matchCount = bitField(literalFields, 40, 20);
    // Stored as 7 minus the unused bits, so a field of 5 means 2 unused, and three bits cannot
    // leave 0..7.
    header.literalUnusedBits = 7 - int(bitField(literalFields, 60, 3));
    for (size_t i = 0; i < 4; ++i)
        header.literalStates[i] = uint16_t(bitField(lmdFields, int(10 * i), 10));
    header.lmdPayloadBytes = bitField(lmdFields, 40, 20);
    header.lmdUnusedBits = 7 - int(bitField(lmdFields, 60, 3));
    // Counts the whole header: the coded frequencies fill bytes 32 to `size`, and a size of
    // exactly 32 means there are none.
    const size_t size = bitField(stateFields, 0, 32);
    header.lState = uint16_t(bitField(stateFields, 32, 10));
    header.mState = uint16_t(bitField(stateFields, 42, 10));
    header.dState = uint16_t(bitField(stateFields, 52, 10));
    // The size checks must come before readFrequencies, which trusts its end pointer to lie at or
    // after its start and inside the block.
    if (size < v2FixedHeaderSize || size > available || !isInRange(header)
        || !readFrequencies(block + v2FixedHeaderSize, block + size, header.frequencies))
        return std::nullopt;
    return ParsedBlockHeader{header, size};
}

void appendV1Header(std::vector<uint8_t> &out, const LzfseBlockHeader &header)
{
    append32(out, lzfseV1Magic);
    append32(out, header.rawBytes);
    append32(out, header.literalPayloadBytes + header.lmdPayloadBytes);
    append32(out, header.literalCount);
    append32(out, header.matchCount);
    append32(out, header.literalPayloadBytes);
    append32(out, header.lmdPayloadBytes);
    // Negated as an unsigned word: 3 unused bits are stored as 0xFFFFFFFD, which
    // unusedBitsFromSigned turns back into 3.
    append32(out, uint32_t(-header.literalUnusedBits));
    for (const uint16_t state : header.literalStates)
        append16(out, state);
    append32(out, uint32_t(-header.lmdUnusedBits));
    append16(out, header.lState);
    append16(out, header.mState);
    append16(out, header.dState);
    for (const uint16_t frequency : header.frequencies)
        append16(out, frequency);
    append16(out, 0); // the header is padded to a multiple of four bytes
}

void appendV2Header(std::vector<uint8_t> &out, const LzfseBlockHeader &header)
{
    // Coded first, because the header stores its own total size ahead of them.
    const std::vector<uint8_t> frequencies = codedFrequencies(header.frequencies);
    uint64_t literalStateBits = 0;
    // Ten bits each fill bits 0 to 39, and the L/M/D payload size follows from bit 40.
    for (size_t i = 0; i < 4; ++i)
        literalStateBits |= uint64_t(header.literalStates[i]) << (10 * i);
    append32(out, lzfseV2Magic);
    append32(out, header.rawBytes);
    // Nothing is masked here, so counts and payload sizes must be below 2^20 and states below
    // 1024, or they would spill into the next field.
    append64(out, uint64_t(header.literalCount) | uint64_t(header.literalPayloadBytes) << 20
                      | uint64_t(header.matchCount) << 40 | uint64_t(7 - header.literalUnusedBits) << 60);
    append64(out, literalStateBits | uint64_t(header.lmdPayloadBytes) << 40
                      | uint64_t(7 - header.lmdUnusedBits) << 60);
    append64(out, uint64_t(v2FixedHeaderSize + frequencies.size()) | uint64_t(header.lState) << 32
                      | uint64_t(header.mState) << 42 | uint64_t(header.dState) << 52);
    out.insert(out.end(), frequencies.begin(), frequencies.end());
}

} // namespace Platform::Lzfse
