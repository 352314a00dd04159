/*
 * Finds repeats in one forward pass and returns sequences that together cover every byte once. A
 * hash table keeps the latest position for each slot, so a position has at most two candidates,
 * the previous distance and the table's entry. Both are compared byte by byte, so a hash collision
 * can cost a match but never yields a false one.
 */
#include "Platform/Lzfse/LzfseMatchFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Platform::Lzfse {

namespace {

constexpr size_t minimumMatch = 4;

class MatchFinder {
public:
    MatchFinder(std::span<const uint8_t> data, uint32_t maxDistance)
        : m_data(data)
        , m_maxDistance(maxDistance)
        , m_hashBits(std::clamp(int(std::bit_width(data.size())), 8, 16)) // small inputs, small tables
        , m_lastPosition(size_t(1) << m_hashBits, 0)
    {
    }

    std::vector<LzSequence> run()
    {
        std::vector<LzSequence> sequences;
        size_t literalStart = 0;
        size_t position = 0;
        uint32_t previousDistance = 0;
        // Written as a sum because size minus four would wrap on shorter inputs; those become
        // literals only, and empty input gives no sequence.
        while (position + minimumMatch <= m_data.size()) {
            LzSequence match = bestMatch(position, previousDistance);
            if (match.matchLength < minimumMatch) {
                ++position;
                continue;
            }
            match.literals = uint32_t(position - literalStart);
            sequences.push_back(match);
            // bestMatch has already recorded the match's first position; recording the rest lets
            // later matches refer to them.
            for (size_t covered = position + 1; covered < position + match.matchLength; ++covered)
                remember(covered);
            position += match.matchLength;
            literalStart = position;
            previousDistance = match.distance;
        }
        if (literalStart < m_data.size())
            sequences.push_back({uint32_t(m_data.size() - literalStart), 0, 0});
        return sequences;
    }

private:
    LzSequence bestMatch(size_t position, uint32_t previousDistance)
    {
        LzSequence best;
        const auto consider = [&](size_t distance) {
            if (distance == 0 || distance > position || distance > m_maxDistance)
                return;
            const size_t length = matchLength(position - distance, position);
            // Strictly longer, so on a tie the previous distance, considered first, wins;
            // LzvnWriter codes it without distance bytes.
            if (length > best.matchLength)
                best = {0, uint32_t(length), uint32_t(distance)};
        };
        consider(previousDistance);
        const size_t candidate = remember(position);
        if (candidate > 0)
            consider(position - (candidate - 1));
        return best;
    }

    // Records `position` under its hash; returns the position recorded before, plus one (0: none).
    size_t remember(size_t position)
    {
        if (position + minimumMatch > m_data.size())
            return 0;
        uint32_t word;
        std::memcpy(&word, m_data.data() + position, sizeof word);
        const size_t slot = (word * 2654435761u) >> (32 - m_hashBits);
        const size_t previous = m_lastPosition[slot];
        m_lastPosition[slot] = uint32_t(position + 1);
        return previous;
    }

    // The earlier range may run into the one being matched: eight equal bytes give one literal and
    // a match of 7 at distance 1.
    size_t matchLength(size_t earlier, size_t position) const
    {
        size_t length = 0;
        while (position + length < m_data.size() && m_data[earlier + length] == m_data[position + length])
            ++length;
        return length;
    }

    std::span<const uint8_t> m_data;
    uint32_t m_maxDistance;
    // Declared before m_lastPosition, whose size is computed from it during construction.
    int m_hashBits;
    std::vector<uint32_t> m_lastPosition;
};

} // namespace

std::vector<LzSequence> findSequences(std::span<const uint8_t> data, uint32_t maxDistance)
{
    return MatchFinder(data, maxDistance).run();
}

} // namespace Platform::Lzfse
