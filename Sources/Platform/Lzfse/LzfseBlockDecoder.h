#pragma once

#include "Platform/Lzfse/LzfseBlockHeader.h"
#include "Platform/Lzfse/LzfseFseDecoder.h"
#include "Platform/Lzfse/LzfseOutput.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Platform::Lzfse {

// Decodes "bvx1" and "bvx2" blocks: first all literals of the block, from four interleaved
// entropy-coded streams, then the L/M/D triples, each copying L literals and then a match of
// M bytes at distance D (D = 0: the previous distance). Keeps its tables and literal buffer
// from one block to the next.
class LzfseBlockDecoder {
public:
    // `payload` holds the header's literal and L/M/D payload bytes, in that order.
    bool decode(const LzfseBlockHeader &header, const uint8_t *payload, LzfseOutput &output);

private:
    bool buildTables(const LzfseBlockHeader &header);
    bool decodeLiterals(const LzfseBlockHeader &header, const uint8_t *payload);
    bool decodeMatches(const LzfseBlockHeader &header, const uint8_t *payload, LzfseOutput &output);

    std::array<LiteralDecodeEntry, literalStates> m_literalTable;
    std::array<ValueDecodeEntry, lStates> m_lTable;
    std::array<ValueDecodeEntry, mStates> m_mTable;
    std::array<ValueDecodeEntry, dStates> m_dTable;
    std::vector<uint8_t> m_literals;
};

} // namespace Platform::Lzfse
