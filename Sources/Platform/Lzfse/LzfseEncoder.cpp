/*
 * Builds a stream of blocks of the requested kind and closes it with the end marker. Raw and LZVN
 * input is cut into fixed-size chunks. For LZFSE, the whole input is first turned into sequences
 * of literals and a match, which are cut to the alphabets' limits and gathered into blocks. Each
 * block then counts its symbols, derives frequencies from them and writes its payloads backwards,
 * so that the decoder reads them forwards.
 */
#include "Platform/Lzfse/Lzfse.h"

#include "Platform/Lzfse/LzfseBlockHeader.h"
#include "Platform/Lzfse/LzfseFormat.h"
#include "Platform/Lzfse/LzfseFseEncoder.h"
#include "Platform/Lzfse/LzfseMatchFinder.h"
#include "Platform/Lzfse/LzvnEncoder.h"

#include <algorithm>

namespace Platform::Lzfse {

namespace {

// Input bytes per raw block.
constexpr size_t rawBlockInput = 0x10000;

// Ahead of each entropy-coded payload, so decoders that load eight bytes at a time from the
// end never reach before it.
constexpr int payloadPadding = 8;

// The sequences of one LZFSE block, each within the limits of the L and M alphabets.
struct PendingBlock {
    // The literals of all sequences run together; each sequence only says how many are its own.
    std::vector<uint8_t> literals;
    std::vector<LzSequence> sequences;
    uint32_t rawBytes = 0;
};

// Finds the last code whose base is not above `value`, so the table must be sorted by base and
// start at 0. With bases 0, 1 and 4, the value 3 stops at index 2 and gives symbol 1.
template <size_t N>
int symbolFor(uint32_t value, const std::array<ValueCode, N> &codes)
{
    const auto above = std::upper_bound(codes.begin(), codes.end(), value,
                                        [](uint32_t v, const ValueCode &code) { return v < code.base; });
    return int(above - codes.begin()) - 1;
}

// Writes the symbol with the distance from its base in the extra bits. `value` must be within the
// alphabet's range, which is why sequences are cut beforehand.
template <size_t N>
void encodeValue(const FseEncoder &encoder, uint16_t &state, uint32_t value, const std::array<ValueCode, N> &codes,
                 BitWriter &out)
{
    const int symbol = symbolFor(value, codes);
    const ValueCode &code = codes[size_t(symbol)];
    encoder.encode(state, symbol, out, value - code.base, code.extraBits);
}

// The returned span points into `header`, so the encoder works from the very frequencies the
// decoder will read.
std::span<const uint16_t> setFrequencies(LzfseBlockHeader &header, Alphabet alphabet, std::span<const uint32_t> counts,
                                         int stateCount)
{
    const std::vector<uint16_t> frequencies = normalizeFrequencies(counts, stateCount);
    std::ranges::copy(frequencies, header.frequenciesOf(alphabet).begin());
    return header.frequenciesOf(alphabet);
}

// Four interleaved streams: literal i goes to stream i % 4. Written backwards, so that the
// decoder reads the first literals first.
std::vector<uint8_t> encodeLiterals(std::vector<uint8_t> literals, LzfseBlockHeader &header)
{
    // Padding comes before counting, so the zero literals it adds get a frequency as well.
    // `literals` is a copy, and the pending block stays as it was.
    literals.resize((literals.size() + 3) & ~size_t(3), 0);
    std::array<uint32_t, literalSymbols> counts{};
    for (const uint8_t literal : literals)
        ++counts[literal];
    const FseEncoder encoder(setFrequencies(header, Alphabet::Literal, counts, literalStates), literalStates);
    BitWriter out(payloadPadding);
    std::array<uint16_t, 4> states{};
    // Eight literals are written in the order 7, 6, 5, 4, 3, 2, 1, 0.
    for (size_t i = literals.size(); i > 0; i -= 4) {
        for (size_t stream = 4; stream-- > 0;)
            encoder.encode(states[stream], literals[i - 4 + stream], out);
    }
    // The count includes the padding. The states left after the last write are the ones the
    // decoder starts from.
    header.literalCount = uint32_t(literals.size());
    header.literalStates = states;
    // finish() must run before bytes() is read, or the last partial byte would be missing.
    header.literalUnusedBits = out.finish();
    return out.bytes();
}

// Distances equal to the previous one in the block are written as 0.
std::vector<uint8_t> encodeMatches(const std::vector<LzSequence> &sequences, LzfseBlockHeader &header)
{
    std::vector<uint32_t> distances;
    std::array<uint32_t, lSymbols> lCounts{};
    std::array<uint32_t, mSymbols> mCounts{};
    std::array<uint32_t, dSymbols> dCounts{};
    uint32_t previous = 0;
    // A first pass only to count symbols, since the encoders need the frequencies before they
    // write a bit. Distances 40, 40, 12 become 40, 0, 12. A sequence without a match also gets 0
    // and leaves `previous` alone, as the decoder does.
    for (const LzSequence &sequence : sequences) {
        const bool repeats = sequence.matchLength == 0 || sequence.distance == previous;
        distances.push_back(repeats ? 0 : sequence.distance);
        if (sequence.matchLength > 0)
            previous = sequence.distance;
        ++lCounts[size_t(symbolFor(sequence.literals, lCodes))];
        ++mCounts[size_t(symbolFor(sequence.matchLength, mCodes))];
        ++dCounts[size_t(symbolFor(distances.back(), dCodes))];
    }
    const FseEncoder lEncoder(setFrequencies(header, Alphabet::L, lCounts, lStates), lStates);
    const FseEncoder mEncoder(setFrequencies(header, Alphabet::M, mCounts, mStates), mStates);
    const FseEncoder dEncoder(setFrequencies(header, Alphabet::D, dCounts, dStates), dStates);
    BitWriter out(payloadPadding);
    uint16_t lState = 0, mState = 0, dState = 0;
    // Last sequence first, and D, M, L within each, so the decoder meets the first triple first
    // and reads it as L, M, D.
    for (size_t i = sequences.size(); i-- > 0;) {
        encodeValue(dEncoder, dState, distances[i], dCodes, out);
        encodeValue(mEncoder, mState, sequences[i].matchLength, mCodes, out);
        encodeValue(lEncoder, lState, sequences[i].literals, lCodes, out);
    }
    header.matchCount = uint32_t(sequences.size());
    header.lState = lState;
    header.mState = mState;
    header.dState = dState;
    header.lmdUnusedBits = out.finish();
    return out.bytes();
}

void appendLzfseBlock(std::vector<uint8_t> &stream, const PendingBlock &block, BlockKind kind)
{
    LzfseBlockHeader header;
    header.rawBytes = block.rawBytes;
    // The payloads are encoded before the header is written, because encoding fills in its counts,
    // states and frequencies.
    const std::vector<uint8_t> literals = encodeLiterals(block.literals, header);
    const std::vector<uint8_t> matches = encodeMatches(block.sequences, header);
    header.literalPayloadBytes = uint32_t(literals.size());
    header.lmdPayloadBytes = uint32_t(matches.size());
    if (kind == BlockKind::LzfseV1)
        appendV1Header(stream, header);
    else
        appendV2Header(stream, header);
    stream.insert(stream.end(), literals.begin(), literals.end());
    stream.insert(stream.end(), matches.begin(), matches.end());
}

// Cuts sequences to the longest literal run and match the L and M alphabets hold; the pieces
// after the first continue at the same distance.
std::vector<LzSequence> withinValueLimits(const std::vector<LzSequence> &sequences)
{
    std::vector<LzSequence> pieces;
    for (LzSequence sequence : sequences) {
        // Pieces without a match carry the excess literals. A run of 2 * maxLValue + 5 becomes
        // maxLValue, maxLValue and 5, and the last piece keeps the match.
        for (; sequence.literals > maxLValue; sequence.literals -= maxLValue)
            pieces.push_back({maxLValue, 0, 0});
        // The first piece takes all remaining literals and the others have none, or they would be
        // emitted twice. encodeMatches writes the repeated distance as 0 unless a new block starts
        // in between.
        for (; sequence.matchLength > maxMValue; sequence.matchLength -= maxMValue, sequence.literals = 0)
            pieces.push_back({sequence.literals, maxMValue, sequence.distance});
        pieces.push_back(sequence);
    }
    return pieces;
}

void appendLzfseBlocks(std::vector<uint8_t> &stream, std::span<const uint8_t> data, BlockKind kind)
{
    PendingBlock block;
    const uint8_t *next = data.data();
    // Matches are searched over the whole input, not block by block, so one may reach back into an
    // earlier block's output.
    for (const LzSequence &sequence : withinValueLimits(findSequences(data, maxDValue))) {
        // Closes the block before a sequence that would not fit, so sequences are never split
        // here. The literal limit is a multiple of 4, so the padding in encodeLiterals cannot
        // exceed it.
        if (block.literals.size() + sequence.literals > maxLiteralsPerBlock
            || block.sequences.size() == maxMatchesPerBlock) {
            appendLzfseBlock(stream, block, kind);
            block = {};
        }
        // Only literals are stored; `next` also steps over the matched bytes, which the decoder
        // copies from its output.
        block.literals.insert(block.literals.end(), next, next + sequence.literals);
        block.sequences.push_back(sequence);
        block.rawBytes += sequence.literals + sequence.matchLength;
        next += sequence.literals + sequence.matchLength;
    }
    // Writes the last, partly filled block. Without sequences there is no block at all.
    if (!block.sequences.empty())
        appendLzfseBlock(stream, block, kind);
}

void appendRawBlocks(std::vector<uint8_t> &stream, std::span<const uint8_t> data)
{
    // 150000 bytes make blocks of 65536, 65536 and 18928.
    for (size_t start = 0; start < data.size(); start += rawBlockInput) {
        const auto chunk = data.subspan(start, std::min(rawBlockInput, data.size() - start));
        append32(stream, rawMagic);
        append32(stream, uint32_t(chunk.size()));
        stream.insert(stream.end(), chunk.begin(), chunk.end());
    }
}

void appendLzvnBlocks(std::vector<uint8_t> &stream, std::span<const uint8_t> data)
{
    for (size_t start = 0; start < data.size(); start += lzvnBlockInput)
        appendLzvnBlock(stream, data.subspan(start, std::min(lzvnBlockInput, data.size() - start)));
}

} // namespace

QByteArray compress(const QByteArray &data, BlockKind kind)
{
    const std::span input(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    std::vector<uint8_t> stream;
    switch (kind) {
    case BlockKind::Raw:
        appendRawBlocks(stream, input);
        break;
    case BlockKind::Lzvn:
        appendLzvnBlocks(stream, input);
        break;
    case BlockKind::LzfseV1:
    case BlockKind::LzfseV2:
        appendLzfseBlocks(stream, input, kind);
        break;
    }
    // Needed for every kind, as the decoder hands out its result only on reaching this marker.
    // Empty data gives a stream of just these four bytes.
    append32(stream, endOfStreamMagic);
    return QByteArray(reinterpret_cast<const char *>(stream.data()), qsizetype(stream.size()));
}

} // namespace Platform::Lzfse
