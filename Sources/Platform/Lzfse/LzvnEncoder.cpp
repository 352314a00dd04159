/*
 * Codes data as one LZVN block. The match finder splits the data into sequences, LzvnWriter turns
 * them into opcodes in a separate payload, and the header follows once the payload's size is
 * known. The writer tracks the previous distance as the decoder does, so sequences must be written
 * in order, with a new writer for each block.
 */
#include "Platform/Lzfse/LzvnEncoder.h"

#include "Platform/Lzfse/LzfseFormat.h"
#include "Platform/Lzfse/LzfseMatchFinder.h"

#include <algorithm>

namespace Platform::Lzfse {

namespace {

// The long opcode stores the run minus 16 in one byte, so it reaches 255 + 16 = 271.
constexpr size_t maxLiteralRun = 15 + 256;
constexpr size_t maxMatchOnly = 15 + 256;
constexpr size_t maxMediumMatch = 3 + 31;
// The three high distance bits share their place in the opcode with the markers 6 and 7, which
// leaves 0 to 5 and distances below 6 * 256 = 1536.
constexpr uint32_t smallDistanceLimit = 0x600;
constexpr uint32_t mediumDistanceLimit = 0x4000;

// Writes the opcodes for the sequences of one block (see LzvnDecoder.cpp for their layout).
class LzvnWriter {
public:
    explicit LzvnWriter(std::vector<uint8_t> &out) : m_out(out) {}

    void write(const uint8_t *literals, const LzSequence &sequence)
    {
        // Up to three literals ride on the match opcode; longer runs go first on their own.
        const size_t carried = sequence.matchLength > 0 ? std::min<size_t>(sequence.literals, 3) : 0;
        // Of five literals before a match, two are written here and three ride along; without a
        // match all are written here.
        writeLiterals(literals, sequence.literals - carried);
        if (sequence.matchLength > 0)
            writeMatch(literals + sequence.literals - carried, carried, sequence.matchLength, sequence.distance);
    }

    void writeEndOfStream()
    {
        m_out.push_back(0x06);
        m_out.insert(m_out.end(), 7, 0); // padding that lets decoders read ahead safely
    }

private:
    void writeLiterals(const uint8_t *literals, size_t count)
    {
        while (count > 0) {
            const size_t run = std::min(count, maxLiteralRun);
            if (run < 16) {
                m_out.push_back(uint8_t(0xe0 | run));
            } else {
                m_out.push_back(0xe0);
                m_out.push_back(uint8_t(run - 16));
            }
            m_out.insert(m_out.end(), literals, literals + run);
            literals += run;
            count -= run;
        }
    }

    // `literalCount` (0..3) literals, then the match; the opcode carries the first part of the
    // match and match-only opcodes at the same distance take the rest.
    void writeMatch(const uint8_t *literals, size_t literalCount, size_t length, uint32_t distance)
    {
        const uint8_t l = uint8_t(literalCount);
        // Short opcodes hold M - 3 in three bits, limited to 10 - 2L.
        const size_t shortLimit = 10 - 2 * literalCount;
        // A larger value would run into other opcodes: two literals with M - 3 = 4 would give
        // 0xA0, the first medium-distance opcode. The match finder's minimum of four bytes keeps
        // first - 3 from going negative.
        size_t first = std::min(length, shortLimit);
        // Without literals the previous-distance form is not available, so match-only opcodes take
        // the entire length.
        if (distance == m_previousDistance && literalCount == 0) {
            first = 0;
        } else if (distance == m_previousDistance) {
            m_out.push_back(uint8_t(l << 6 | (first - 3) << 3 | 6));
        } else if (distance < smallDistanceLimit) {
            m_out.push_back(uint8_t(l << 6 | (first - 3) << 3 | distance >> 8));
            m_out.push_back(uint8_t(distance));
        } else if (distance < mediumDistanceLimit) {
            first = std::min(length, maxMediumMatch);
            // M - 3 is split, its low two bits here and its high three in the opcode: length 20 at
            // distance 0x700 without literals gives A4 01 1C.
            const uint32_t operand = distance << 2 | (uint32_t(first - 3) & 3);
            m_out.push_back(uint8_t(0xa0 | l << 3 | (first - 3) >> 2));
            m_out.push_back(uint8_t(operand));
            m_out.push_back(uint8_t(operand >> 8));
        } else {
            m_out.push_back(uint8_t(l << 6 | (first - 3) << 3 | 7));
            m_out.push_back(uint8_t(distance));
            m_out.push_back(uint8_t(distance >> 8));
        }
        m_out.insert(m_out.end(), literals, literals + literalCount);
        m_previousDistance = distance;
        writeMatchOnly(length - first);
    }

    // Match-only opcodes have no minimum of three, so any remainder can be coded; 300 becomes F0
    // FF (271) and F0 0D (29).
    void writeMatchOnly(size_t length)
    {
        while (length > 0) {
            const size_t part = std::min(length, maxMatchOnly);
            if (part < 16) {
                m_out.push_back(uint8_t(0xf0 | part));
            } else {
                m_out.push_back(0xf0);
                m_out.push_back(uint8_t(part - 16));
            }
            length -= part;
        }
    }

    std::vector<uint8_t> &m_out;
    uint32_t m_previousDistance = 0;
};

} // namespace

void appendLzvnBlock(std::vector<uint8_t> &stream, std::span<const uint8_t> data)
{
    std::vector<uint8_t> payload;
    LzvnWriter writer(payload);
    const uint8_t *literals = data.data();
    // The large-distance opcode has two bytes for the distance, hence the limit.
    for (const LzSequence &sequence : findSequences(data, 0xffff)) {
        writer.write(literals, sequence);
        literals += sequence.literals + sequence.matchLength;
    }
    writer.writeEndOfStream();
    append32(stream, lzvnMagic);
    append32(stream, uint32_t(data.size()));
    append32(stream, uint32_t(payload.size()));
    stream.insert(stream.end(), payload.begin(), payload.end());
}

} // namespace Platform::Lzfse
