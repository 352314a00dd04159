/*
 * Decodes one LZFSE block in three steps that depend on each other: decoding tables from the
 * header's frequencies, then all literals into a buffer, then the L/M/D triples that spend those
 * literals and copy matches into the output. Each step stops the block on failure, but output
 * already appended by the last step is not taken back.
 */
#include "Platform/Lzfse/LzfseBlockDecoder.h"

namespace Platform::Lzfse {

bool LzfseBlockDecoder::decode(const LzfseBlockHeader &header, const uint8_t *payload, LzfseOutput &output)
{
    return buildTables(header) && decodeLiterals(header, payload)
        && decodeMatches(header, payload + header.literalPayloadBytes, output);
}

bool LzfseBlockDecoder::buildTables(const LzfseBlockHeader &header)
{
    return buildLiteralDecodeTable(header.frequenciesOf(Alphabet::Literal), m_literalTable)
        && buildValueDecodeTable(header.frequenciesOf(Alphabet::L), lCodes, m_lTable)
        && buildValueDecodeTable(header.frequenciesOf(Alphabet::M), mCodes, m_mTable)
        && buildValueDecodeTable(header.frequenciesOf(Alphabet::D), dCodes, m_dTable);
}

bool LzfseBlockDecoder::decodeLiterals(const LzfseBlockHeader &header, const uint8_t *payload)
{
    BackwardBitReader in;
    if (!in.open(payload, payload + header.literalPayloadBytes, header.literalUnusedBits))
        return false;
    // The header reader caps literalCount at this maximum, so rounding up to a multiple of 4 stays
    // inside the buffer: a count of 5 decodes 8 literals.
    static_assert(maxLiteralsPerBlock % 4 == 0);
    m_literals.resize(maxLiteralsPerBlock);
    // A copy, because each decoded literal moves its stream's state on.
    std::array<uint16_t, 4> states = header.literalStates;
    const size_t count = (size_t(header.literalCount) + 3) & ~size_t(3);
    // Literal i comes from stream i % 4; one refill covers the at most 4 x 10 bits of a round.
    for (size_t i = 0; i < count; i += 4) {
        in.refill();
        for (size_t stream = 0; stream < 4; ++stream)
            m_literals[i + stream] = decodeLiteral(states[stream], m_literalTable.data(), in);
    }
    // The reader's failure mark sticks, so one check after the bounded loop is enough.
    return !in.failed();
}

bool LzfseBlockDecoder::decodeMatches(const LzfseBlockHeader &header, const uint8_t *payload, LzfseOutput &output)
{
    BackwardBitReader in;
    if (!in.open(payload, payload + header.lmdPayloadBytes, header.lmdUnusedBits))
        return false;
    uint16_t lState = header.lState;
    uint16_t mState = header.mState;
    uint16_t dState = header.dState;
    const uint8_t *literal = m_literals.data();
    size_t literalsLeft = header.literalCount;
    // Starts at 0 in every block, as `previous` does in the encoder.
    size_t distance = 0;
    for (uint32_t i = 0; i < header.matchCount; ++i) {
        in.refill(); // a triple takes at most 14 + 17 + 23 bits
        const uint32_t l = decodeValue(lState, m_lTable.data(), in);
        const uint32_t m = decodeValue(mState, m_mTable.data(), in);
        const uint32_t d = decodeValue(dState, m_dTable.data(), in);
        // The reader is checked before its values are used, and `l` against the literals left, so
        // `literal` stays within the decoded ones.
        if (in.failed() || l > literalsLeft || !output.appendLiterals(literal, l))
            return false;
        literal += l;
        literalsLeft -= l;
        if (d != 0)
            distance = d;
        if (m > 0 && !output.copyMatch(distance, m))
            return false;
    }
    // Leftover literals are accepted, since the encoder pads their count to a multiple of 4.
    return true;
}

} // namespace Platform::Lzfse
