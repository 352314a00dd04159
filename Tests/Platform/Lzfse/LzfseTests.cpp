/*
 * Checks compress and decompress against streams assembled byte by byte, against round trips
 * through each block kind, and against damaged or oversized streams, for which decompress must
 * return an empty optional. The small append helpers feed the payload builders, the block builders
 * add a header, and the tests join blocks into a stream. The block builders leave out the closing
 * "bvx$", so blocks can be chained and the marker added once at the end. Random input comes from
 * fixed seeds, which makes every run see the same bytes.
 */
#include "Platform/Lzfse/Lzfse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using Platform::Lzfse::BlockKind;
using Platform::Lzfse::compress;
using Platform::Lzfse::decompress;

namespace {

const BlockKind allKinds[] = {BlockKind::Raw, BlockKind::Lzvn, BlockKind::LzfseV1, BlockKind::LzfseV2};

// Gives the four bytes a block of this kind starts with. The tests use them both as the expected
// prefix of a compressed stream and as a label in failure messages.
const char *kindName(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Raw:
        return "bvx-";
    case BlockKind::Lzvn:
        return "bvxn";
    case BlockKind::LzfseV1:
        return "bvx1";
    case BlockKind::LzfseV2:
        return "bvx2";
    }
    return "";
}

// Little-endian fields for streams assembled by hand.
void put16(QByteArray &out, uint16_t value)
{
    // The low byte goes first: 300 (0x012c) is stored as 2c 01.
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray &out, uint32_t value)
{
    // The cast drops the upper 16 bits, so the low half is written first and the order stays
    // little-endian across all four bytes.
    put16(out, uint16_t(value));
    put16(out, uint16_t(value >> 16));
}

void put64(QByteArray &out, uint64_t value)
{
    put32(out, uint32_t(value));
    put32(out, uint32_t(value >> 32));
}

// Takes int rather than char so that opcodes above 0x7f, such as 0xe3, can be listed without a
// narrowing error where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 generator(seed);
    // The buffer can start uninitialized because the loop writes each byte before anything reads
    // it.
    QByteArray out(size, Qt::Uninitialized);
    for (char &byte : out)
        byte = char(generator() & 0xff);
    return out;
}

// Repeats at short, medium (>= 1536) and long (>= 16384) distances, records that differ in one
// byte (the previous distance after a literal), long runs and long literal stretches.
QByteArray mixedInput()
{
    QByteArray out;
    const QByteArray medium = randomBytes(3000, 1);
    const QByteArray large = randomBytes(20000, 2);
    // The text between the copies is 24 bytes long, so the second copy lies 3024 bytes after the
    // first, inside the medium range.
    out += medium + "abcabcabcabcabcabcabcabc" + medium;
    // The second copy repeats the first from 20000 bytes back, inside the long range.
    out += large + large;
    QByteArray record = randomBytes(64, 3);
    for (int i = 0; i < 40; ++i) {
        // Changes accumulate in the same record, so each copy differs from the one before it in
        // byte i alone. A match at distance 64 breaks off there and can resume at the same
        // distance one byte later.
        record[i % 64] = char(i);
        out += record;
    }
    out += QByteArray(5000, 'x');
    out += "the end";
    return out;
}

QByteArray languagePack()
{
    // Four hundred entries share their wording and differ in their numbers, which gives many short
    // repeats at slightly varying distances.
    QByteArray out = "{\"code\":\"de\",\"nativeName\":\"Deutsch\",\"strings\":{";
    for (int i = 0; i < 400; ++i)
        out += "\"Settings item " + QByteArray::number(i) + "\":\"Einstellung " + QByteArray::number(i * 7) + "\",";
    out += "\"Quit\":\"Beenden\"}}";
    return out;
}

struct NamedInput {
    const char *name;
    QByteArray data;
};

// Sizes run from nothing to 3000000 bytes, and contents from a single repeated value to random
// bytes that offer almost no matches. The name only labels failures.
std::vector<NamedInput> roundTripInputs()
{
    return {
        {"empty", QByteArray()},
        {"one byte", "a"},
        {"short text", "hello, world"},
        {"language pack", languagePack()},
        {"mixed distances", mixedInput()},
        {"repetitive", QByteArray("parvel ").repeated(150000)},
        {"one byte value", QByteArray(3000000, '\0')},
        {"random", randomBytes(300000, 4)},
    };
}

QByteArray withoutEndMarker(const QByteArray &stream)
{
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(stream.endsWith("bvx$"));
    return stream.chopped(4);
}

// An LZVN block of hand-assembled opcodes, each of its kind, with the output worked out by hand.
QByteArray handLzvnPayload()
{
    QByteArray payload;
    payload += bytes({0xe3}) + "abc";                                      // 3 literals
    payload += bytes({0xe0, 0x01}) + "defghijklmnopqrst";                  // 16 + 1 literals
    // 0x48 is 01 001 000 in bits: one literal, match length 1 + 3, and 0 as the high bits of the
    // distance, whose low byte 0x14 follows. After "U" the output holds 21 bytes, so distance 20
    // points at index 1, the "b".
    payload += bytes({0x48, 0x14}) + "U";                                  // L 1, M 4, D 20: "bcde"
    payload += bytes({0x0e});                                              // nop
    payload += bytes({0x86}) + "VW";                                       // L 2, M 3, previous D: "hij"
    payload += bytes({0xf5});                                              // M 5, previous D: "klmno"
    // The distance and the last two length bits share the second byte: 0x8e is 100011 10, giving
    // 35 and 2, and the length is 2 + 3. With 35 bytes written, the copy starts at index 0.
    payload += bytes({0xa0, 0x8e, 0x00});                                  // L 0, M 5, D 35: "abcde"
    payload += bytes({0x07, 0x28, 0x00});                                  // L 0, M 3, D 40: "abc"
    // The copy starts at index 3 of 43 bytes and runs through the 17 letters up to "t", then "U",
    // then "bc" from the first match.
    payload += bytes({0xf0, 0x04});                                        // M 16 + 4, previous D 40
    // The distance is shorter than the length, so the copy reads bytes it has just written and
    // turns one "z" into six more.
    payload += bytes({0x58, 0x01}) + "z";                                  // L 1, M 6, D 1: "zzzzzz"
    payload += bytes({0x16});                                              // nop
    payload += bytes({0x06, 0, 0, 0, 0, 0, 0, 0});                         // end of stream
    return payload;
}

// One row for each run of literals or match, except that the first row joins the two opening
// literal runs. The rows add up to 70 bytes, the size the tests announce for this payload.
const QByteArray handLzvnOutput = "abcdefghijklmnopqrst"
                                  "U"
                                  "bcde"
                                  "VW"
                                  "hij"
                                  "klmno"
                                  "abcde"
                                  "abc"
                                  "defghijklmnopqrstUbc"
                                  "z"
                                  "zzzzzz";

// The decoded size is passed in rather than derived, so a test can announce 69 or 71 bytes for a
// payload that yields 70.
QByteArray lzvnBlock(uint32_t rawSize, const QByteArray &payload)
{
    QByteArray block = "bvxn";
    put32(block, rawSize);
    put32(block, uint32_t(payload.size()));
    return block + payload;
}

// An LZFSE block worked out by hand. Literals "abcdbabc" from four streams: 'a'..'d' take 256
// of the 1024 states each ('a' 0-255, 'b' 256-511, ...), every state reads 2 bits and moves to
// 4 * (state - first state of its symbol) + those bits. Streams start in 100 ('a'), 300 ('b'),
// 600 ('c'), 900 ('d') and read 3, 1, 2, 0: they move to 403 ('b'), 177 ('a'), 354 ('b') and
// 528 ('c'). The first round of bits, read from the top of the last byte, is 11 01 10 00 = 0xd8.
// Then (L 4, M 20, D 4) and (L 4, M 5, D 0 = previous): L symbol 4 owns all 64 states (no bits);
// M symbol 5 owns states 0-31 and symbol 16 (base 16, 3 extra bits) 32-63, each state reading
// one bit towards 2 * (state - first); D symbol 0 owns 0-127 and symbol 4 (base 4, 1 extra bit)
// 128-255, likewise. From M state 40: bits 1 (state 17) and 100 (M 20); from D state 130: bits 1
// (state 5) and 0 (D 4); then M state 17 reads 0 (M 5) and D state 5 reads 1 (D 0), making
// 1100 10 0 1 = 0xc9. Each payload starts with eight zero bytes of padding.
struct HandLzfseBlock {
    // The two matches and their literals add up to this: 4 + 20 + 4 + 5.
    static constexpr uint32_t rawBytes = 33;
    static constexpr uint32_t literalCount = 8;
    static constexpr uint32_t matchCount = 2;
    static constexpr uint16_t literalStates[4] = {100, 300, 600, 900};
    static constexpr uint16_t lState = 7;
    static constexpr uint16_t mState = 40;
    static constexpr uint16_t dState = 130;

    // The ninth zero byte is data, not padding: the second round of four literals reads two bits
    // each, and these eight zero bits come from the byte before 0xd8.
    static QByteArray literalPayload() { return QByteArray(9, '\0') + bytes({0xd8}); }
    static QByteArray lmdPayload() { return QByteArray(8, '\0') + bytes({0xc9}); }

    // In header order: 20 L, 20 M, 64 D, 256 literal frequencies.
    static uint16_t frequency(int index)
    {
        // Each label is the start of a table plus the symbol: 20 for M, 40 for D, 104 for
        // literals. The frequencies of a table add up to its number of states: 64 for L, 32 + 32
        // for M, 128 + 128 for D and 4 x 256 for literals.
        switch (index) {
        case 4:
            return 64;
        case 20 + 5:
        case 20 + 16:
            return 32;
        case 40 + 0:
        case 40 + 4:
            return 128;
        case 104 + 'a':
        case 104 + 'b':
        case 104 + 'c':
        case 104 + 'd':
            return 256;
        default:
            return 0;
        }
    }
};

// The first row is "abcd" followed by 20 bytes copied from distance 4. Then come the other four
// literals and five bytes copied from the same distance, 33 in all.
const QByteArray handLzfseOutput = "abcdabcdabcdabcdabcdabcd"
                                   "babc"
                                   "babcb";

// The field order fixes the offsets that the corruption cases patch: decoded size at 4, payload
// size at 8, literal count at 12, match count at 16, literal bits at 28, literal states at 32, D
// state at 48 and frequencies from 50.
QByteArray handLzfseV1Block()
{
    using B = HandLzfseBlock;
    QByteArray block = "bvx1";
    put32(block, B::rawBytes);
    put32(block, uint32_t(B::literalPayload().size() + B::lmdPayload().size()));
    put32(block, B::literalCount);
    put32(block, B::matchCount);
    put32(block, uint32_t(B::literalPayload().size()));
    put32(block, uint32_t(B::lmdPayload().size()));
    put32(block, 0); // every bit of the last literal byte is used
    for (const uint16_t state : B::literalStates)
        put16(block, state);
    // Zero again, since the eight bits of 0xc9 are all consumed by the two matches.
    put32(block, 0);
    put16(block, B::lState);
    put16(block, B::mState);
    put16(block, B::dState);
    for (int i = 0; i < 360; ++i)
        put16(block, B::frequency(i));
    // The fields so far take 50 + 720 = 770 bytes; these two round the header up to a multiple of
    // four.
    put16(block, 0);
    EXPECT_EQ(block.size(), 772);
    return block + B::literalPayload() + B::lmdPayload();
}

// Frequencies coded as in "bvx2" headers: 0 as the two bits 00, and here all others as 1111
// followed by ten bits of value - 24, least significant bits first.
QByteArray codedHandFrequencies()
{
    QByteArray out;
    uint32_t pending = 0;
    int count = 0;
    for (int i = 0; i < 360; ++i) {
        const uint16_t frequency = HandLzfseBlock::frequency(i);
        // A frequency of 256 becomes 15 | 232 << 4 = 0xe8f in 14 bits. At most 7 bits are left
        // over from earlier rounds, so the sum of 21 fits easily in 32 bits.
        pending |= (frequency == 0 ? 0u : 15u | uint32_t(frequency - 24) << 4) << count;
        count += frequency == 0 ? 2 : 14;
        for (; count >= 8; count -= 8, pending >>= 8)
            out.append(char(pending & 0xff));
    }
    // The codes take 828 bits, so four remain after the last whole byte. They go into a final byte
    // whose upper half is zero.
    if (count > 0)
        out.append(char(pending));
    return out;
}

// The M state is a parameter so that a test can pass 64, the first value past the 64 states,
// without patching bits inside a packed field.
QByteArray handLzfseV2Block(uint16_t mState = HandLzfseBlock::mState)
{
    using B = HandLzfseBlock;
    const QByteArray frequencies = codedHandFrequencies();
    EXPECT_EQ(frequencies.size(), 104); // 351 x 2 + 9 x 14 bits
    QByteArray block = "bvx2";
    put32(block, B::rawBytes);
    // Packs the literal count into bits 0-19, the literal payload size into 20-39 and the match
    // count into 40-59. The bit count above them is stored with 7 added, so 7 here means the same
    // as the 0 in the v1 header.
    put64(block, uint64_t(B::literalCount) | uint64_t(B::literalPayload().size()) << 20
                     | uint64_t(B::matchCount) << 40 | uint64_t(7) << 60);
    // Four literal states of ten bits each, then the size of the second payload and its bit count,
    // again with 7 added.
    put64(block, uint64_t(100) | uint64_t(300) << 10 | uint64_t(600) << 20 | uint64_t(900) << 30
                     | uint64_t(B::lmdPayload().size()) << 40 | uint64_t(7) << 60);
    // The low 32 bits hold the header size, 32 + 104 = 136. This word starts at offset 24, so
    // patching four bytes there changes the size and leaves the states above it alone.
    put64(block, uint64_t(32 + frequencies.size()) | uint64_t(B::lState) << 32 | uint64_t(mState) << 42
                     | uint64_t(B::dState) << 52);
    return block + frequencies + B::literalPayload() + B::lmdPayload();
}

QByteArray rawBlock(const QByteArray &data)
{
    QByteArray block = "bvx-";
    put32(block, uint32_t(data.size()));
    return block + data;
}

// Works on its own copy and swaps in as many bytes as it removes, so the source block stays intact
// and later offsets do not move.
QByteArray patched(QByteArray data, qsizetype offset, const QByteArray &replacement)
{
    return data.replace(offset, replacement.size(), replacement);
}

QByteArray le16(uint16_t value)
{
    QByteArray out;
    put16(out, value);
    return out;
}

QByteArray le32(uint32_t value)
{
    QByteArray out;
    put32(out, value);
    return out;
}

} // namespace

TEST(Lzfse, DecodesStreamsAssembledByHand)
{
    struct Case {
        const char *name;
        QByteArray stream;
        QByteArray expected;
    };
    // Both LZFSE versions expect the same output because they carry the same tables, states and
    // payloads and differ only in how the header is packed.
    const Case cases[] = {
        {"end of stream only", "bvx$", ""},
        {"raw blocks", rawBlock("hello") + rawBlock("") + rawBlock("!") + "bvx$", "hello!"},
        {"every LZVN opcode", lzvnBlock(70, handLzvnPayload()) + "bvx$", handLzvnOutput},
        {"LZFSE v1", handLzfseV1Block() + "bvx$", handLzfseOutput},
        {"LZFSE v2", handLzfseV2Block() + "bvx$", handLzfseOutput},
        {"blocks of every kind",
         rawBlock("xyz") + handLzfseV2Block() + lzvnBlock(70, handLzvnPayload()) + handLzfseV1Block() + "bvx$",
         "xyz" + handLzfseOutput + handLzvnOutput + handLzfseOutput},
        {"bytes after the end are ignored", rawBlock("data") + "bvx$" + "trailing", "data"},
    };
    for (const Case &c : cases) {
        const auto decoded = decompress(c.stream);
        // ASSERT leaves the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(*decoded, c.expected) << c.name;
    }
}

TEST(Lzfse, RejectsCorruptStreams)
{
    const QByteArray v1 = handLzfseV1Block();
    const QByteArray v2 = handLzfseV2Block();
    // Ends most LZVN cases properly so that one fault remains. For example, 0x08 0x04 asks for 4
    // bytes at distance 4 when only 3 are written; the announced size is 3 + 4 = 7, so the
    // distance alone is wrong.
    const QByteArray lzvnEnd = bytes({0x06, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char *name;
        QByteArray stream;
    };
    // Values sit just past a limit where there is one. Raising the frequency of 'a' to 257 makes
    // the literal table add up to 1025, and v2 header sizes of 135 and 137 lie on either side of
    // the correct 136.
    const Case cases[] = {
        {"empty input", ""},
        {"cut end marker", "bvx"},
        {"unknown block", "bvx3" + le32(0) + "bvx$"},
        {"no end marker", rawBlock("hello")},
        {"raw block longer than the input", "bvx-" + le32(6) + "hello"},
        {"raw block of 4 GiB", "bvx-" + le32(0xffffffff) + "hello"},
        {"LZVN payload past the input", lzvnBlock(3, bytes({0xe3}) + "abc" + lzvnEnd).chopped(1)},
        {"LZVN without end of stream", lzvnBlock(3, bytes({0xe3}) + "abc") + "bvx$"},
        {"LZVN literals past the payload", lzvnBlock(4, bytes({0xe4}) + "abc") + "bvx$"},
        {"LZVN operand past the payload", lzvnBlock(3, bytes({0xe3}) + "abc" + bytes({0x07, 0x01})) + "bvx$"},
        {"LZVN match before the output", lzvnBlock(7, bytes({0xe3}) + "abc" + bytes({0x08, 0x04}) + lzvnEnd) + "bvx$"},
        {"LZVN match at distance 0", lzvnBlock(7, bytes({0xe3}) + "abc" + bytes({0x08, 0x00}) + lzvnEnd) + "bvx$"},
        {"LZVN previous distance before any", lzvnBlock(5, bytes({0xe3}) + "abc" + bytes({0xf2}) + lzvnEnd) + "bvx$"},
        {"LZVN opcode 0x1e", lzvnBlock(3, bytes({0xe3}) + "abc" + bytes({0x1e}) + lzvnEnd) + "bvx$"},
        {"LZVN opcode 0x70", lzvnBlock(3, bytes({0xe3}) + "abc" + bytes({0x70, 0x01}) + lzvnEnd) + "bvx$"},
        {"LZVN opcode 0xd0", lzvnBlock(3, bytes({0xe3}) + "abc" + bytes({0xd0, 0x01}) + lzvnEnd) + "bvx$"},
        {"LZVN shorter than announced", lzvnBlock(71, handLzvnPayload()) + "bvx$"},
        {"LZVN longer than announced", lzvnBlock(69, handLzvnPayload()) + "bvx$"},
        {"v1 cut in the header", v1.left(700)},
        {"v1 cut in the payload", v1.chopped(1) + "bvx$"},
        {"v1 shorter than announced", patched(v1, 4, le32(34)) + "bvx$"},
        {"v1 longer than announced", patched(v1, 4, le32(32)) + "bvx$"},
        {"v1 payload size disagrees", patched(v1, 8, le32(20)) + "bvx$"},
        {"v1 too many literals", patched(v1, 12, le32(40004)) + "bvx$"},
        {"v1 too many matches", patched(v1, 16, le32(10001)) + "bvx$"},
        {"v1 literal bits out of range", patched(v1, 28, le32(0xfffffff8)) + "bvx$"},
        {"v1 padding bits set", patched(v1, 28, le32(0xffffffff)) + "bvx$"},
        {"v1 literal state out of range", patched(v1, 32, le16(1024)) + "bvx$"},
        {"v1 D state out of range", patched(v1, 48, le16(256)) + "bvx$"},
        {"v1 literal frequencies over 1024", patched(v1, 50 + 2 * (104 + 'a'), le16(257)) + "bvx$"},
        {"v1 more literals than decoded", patched(v1, 12, le32(4)) + "bvx$"},
        {"v2 header size below 32", patched(v2, 24, le32(31)) + "bvx$"},
        {"v2 header size past the frequencies", patched(v2, 24, le32(137)) + "bvx$"},
        {"v2 header size before the frequencies end", patched(v2, 24, le32(135)) + "bvx$"},
        {"v2 M state out of range", handLzfseV2Block(64) + "bvx$"},
        {"v2 cut in the frequencies", v2.left(100)},
        {"v2 cut in the payload", v2.chopped(3) + "bvx$"},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decompress(c.stream).has_value()) << c.name;
}

TEST(Lzfse, RoundTripsEveryBlockKind)
{
    for (const NamedInput &input : roundTripInputs()) {
        for (const BlockKind kind : allKinds) {
            const QByteArray stream = compress(input.data, kind);
            // Empty input is exempt from the prefix check but must still round trip.
            if (!input.data.isEmpty()) {
                EXPECT_TRUE(stream.startsWith(kindName(kind))) << input.name << " " << kindName(kind);
            }
            const auto decoded = decompress(stream);
            ASSERT_TRUE(decoded.has_value()) << input.name << " " << kindName(kind);
            EXPECT_TRUE(*decoded == input.data) << input.name << " " << kindName(kind);
        }
    }
}

TEST(Lzfse, CompressesRepetitiveInput)
{
    // Removing only the three repeated copies would leave about a quarter of the input, so the
    // strict limit below also demands savings within one pack. Raw is left out because it stores
    // its data unchanged.
    const QByteArray input = languagePack().repeated(4);
    for (const BlockKind kind : {BlockKind::Lzvn, BlockKind::LzfseV1, BlockKind::LzfseV2})
        EXPECT_LT(compress(input, kind).size(), input.size() / 4) << kindName(kind);
}

TEST(Lzfse, LongInputsSpanSeveralBlocks)
{
    // The second half repeats the first from more than a block back.
    const QByteArray half = randomBytes(120000, 5);
    const QByteArray input = half + half;
    for (const BlockKind kind : allKinds) {
        const QByteArray stream = compress(input, kind);
        // Counts block headers by their magic. Only a minimum is set for the 240000 bytes, which
        // leaves the exact block size to the compressor.
        EXPECT_GE(stream.count(kindName(kind)), 3) << kindName(kind);
        const auto decoded = decompress(stream);
        ASSERT_TRUE(decoded.has_value()) << kindName(kind);
        EXPECT_TRUE(*decoded == input) << kindName(kind);
    }
}

TEST(Lzfse, DecodesBlocksOfDifferentKindsInOneStream)
{
    const QByteArray parts[] = {mixedInput(), languagePack(), randomBytes(70000, 6), "tail"};
    QByteArray stream;
    QByteArray expected;
    for (const BlockKind kind : allKinds) {
        for (const QByteArray &part : parts) {
            // Each marker has to go, because decoding stops at the first one and ignores whatever
            // follows.
            stream += withoutEndMarker(compress(part, kind));
            expected += part;
        }
    }
    stream += "bvx$";
    const auto decoded = decompress(stream);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == expected);
}

TEST(Lzfse, RejectsEveryTruncation)
{
    const QByteArray input = "The quick brown fox jumps over the lazy dog. The quick brown cat jumps over the "
                             "lazy fox. " + QByteArray(40, '-') + randomBytes(30, 7);
    for (const BlockKind kind : allKinds) {
        const QByteArray stream = compress(input, kind);
        for (qsizetype length = 0; length < stream.size(); ++length)
            EXPECT_FALSE(decompress(stream.left(length)).has_value()) << kindName(kind) << " cut at " << length;
        // The whole stream must decode, which shows that the rejections above come from the cut
        // and not from the input.
        EXPECT_TRUE(decompress(stream).has_value()) << kindName(kind);
    }
}

TEST(Lzfse, SurvivesEveryBitFlip)
{
    const QByteArray input = "Einstellungen, Einstellungen, Einstellung: " + randomBytes(40, 8) + QByteArray(60, 'e');
    constexpr qsizetype cap = 4096;
    for (const BlockKind kind : allKinds) {
        const QByteArray stream = compress(input, kind);
        for (qsizetype bit = 0; bit < stream.size() * 8; ++bit) {
            // Starts from the intact stream each time, so exactly one bit differs.
            QByteArray flipped = stream;
            // Bit 35, for example, is bit 3 of byte 4, where the size field begins.
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
            const auto decoded = decompress(flipped, cap);
            // Either outcome is accepted: a flip inside literal data can leave a well-formed
            // stream that decodes to other bytes. What must hold is that the call returns and
            // keeps to the cap, even when the flip enlarges an announced size.
            if (decoded) {
                EXPECT_LE(decoded->size(), cap) << kindName(kind) << " bit " << bit;
            }
        }
    }
}

TEST(Lzfse, RespectsTheOutputCap)
{
    const QByteArray input = mixedInput();
    for (const BlockKind kind : allKinds) {
        const QByteArray stream = compress(input, kind);
        // The cap is inclusive: one byte less than the input fails, while the exact size below
        // succeeds.
        EXPECT_FALSE(decompress(stream, input.size() - 1).has_value()) << kindName(kind);
        EXPECT_FALSE(decompress(stream, 0).has_value()) << kindName(kind);
        const auto exact = decompress(stream, input.size());
        ASSERT_TRUE(exact.has_value()) << kindName(kind);
        EXPECT_TRUE(*exact == input) << kindName(kind);
    }
    // A small stream that expands far beyond the cap: 9 x 8 MiB of zeros.
    const QByteArray bomb = withoutEndMarker(compress(QByteArray(8 * 1024 * 1024, '\0'), BlockKind::LzfseV2))
                                .repeated(9)
        + "bvx$";
    // The cap applies to the output of all blocks together. Each 8 MiB piece would fit the default
    // of 64 MiB, but nine make 72 MiB, which passes only with a cap of exactly that size.
    EXPECT_LT(bomb.size(), 64 * 1024);
    EXPECT_FALSE(decompress(bomb, 1024 * 1024).has_value());
    EXPECT_FALSE(decompress(bomb).has_value()) << "the default cap is 64 MiB";
    EXPECT_TRUE(decompress(bomb, 72 * 1024 * 1024).has_value());
    EXPECT_TRUE(decompress(compress("", BlockKind::Raw), 0).has_value());
}
