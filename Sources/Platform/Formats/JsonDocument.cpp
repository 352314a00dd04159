/*
 * Turns JSON bytes into a flat vector of nodes in document order and answers typed reads from it,
 * decoding a string only when it is asked for. Document::parse tries the in-place Parser first;
 * when that refuses, the nodes are dropped and Json::parse supplies a QJsonValue, so a Value
 * carries either a node index into its Document or Qt's value, and its reads branch on which. A
 * Value read in place only points at its Document, which must stay alive and unmoved while the
 * Value is used. The scanners at the top find where strings and elements end without building
 * nodes; arrayElements, the Parser and forEachPlainElement share them.
 */
#include "Platform/Formats/Json.h"
#include "Platform/Formats/JsonElements.h"

#include "Platform/Files/HeapTuning.h"

#include <QMap>
#include <QVariant>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Json {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The range is tested before the cast because converting a double outside qint64 is undefined
// behaviour. 3.0 gives 3, while 2.5 and 1e19 give nothing; -2^63 is taken, being exactly a double.
std::optional<qint64> exactInteger(double d)
{
    // 2^63 itself does not fit; everything below it does.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

bool isContainer(Value::Type type)
{
    return type == Value::Type::Array || type == Value::Type::Object;
}

// Bytes a string's text runs over without a closer look: printable ASCII other than the quote
// and the backslash. Most of a document is such runs.
constexpr std::array<bool, 256> plainStringBytes = [] {
    std::array<bool, 256> table{};
    // Bytes from 0x80 up stay false so that a run stops at them and multibyte() gets to check the
    // sequence.
    for (int c = 0x20; c < 0x80; ++c)
        table[size_t(c)] = c != '"' && c != '\\';
    return table;
}();

// Pretty-printed documents are much indentation.
constexpr std::array<bool, 256> spaceBytes = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\n', '\r', '\t'})
        table[size_t(uchar(c))] = true;
    return table;
}();

// What ends a run inside a container that is stepped over.
constexpr std::array<bool, 256> nestingBytes = [] {
    std::array<bool, 256> table{};
    for (const char c : {'"', '{', '}', '[', ']'})
        table[size_t(uchar(c))] = true;
    return table;
}();

// What ends a run between strings and brackets at the top of an array.
constexpr std::array<bool, 256> structureBytes = [] {
    std::array<bool, 256> table{};
    for (const char c : {'"', '{', '}', '[', ']', ','})
        table[size_t(uchar(c))] = true;
    return table;
}();

// Each kind is written twice in runEnd, as SSE2 compares and as a byte test, and the two must
// accept the same bytes: the first handles whole blocks of 16, the second the remainder, or
// everything where SSE2 is absent.
enum class Stop { plainTextEnd, nesting, structure, quote };

// The first byte from `at` on that ends a run of the kind asked for, or `end`. Most of a long
// list is such runs: where the processor compares 16 bytes at once, they are passed that many
// at a time, and the last few byte by byte.
template <Stop kind>
const char *runEnd(const char *at, const char *end)
{
#if defined(__SSE2__)
    const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    // A block is loaded only while 16 bytes remain, so the load never reads past `end`.
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i stops = is(bytes, '"');
        if constexpr (kind == Stop::plainTextEnd) // compared signed, bytes from 0x80 up are below 0x20 too
            stops = _mm_or_si128(stops, _mm_or_si128(is(bytes, '\\'), _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))));
        if constexpr (kind == Stop::nesting || kind == Stop::structure) {
            // '[' and '{', ']' and '}' differ only in the bit 0x20.
            const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
            // '[' is 0x5B and folds to 0x7B, ']' is 0x5D and folds to 0x7D, and no byte other than
            // the braces themselves folds to those, so two compares find exactly the four
            // brackets.
            stops = _mm_or_si128(stops, _mm_or_si128(is(folded, '{'), is(folded, '}')));
        }
        if constexpr (kind == Stop::structure)
            stops = _mm_or_si128(stops, is(bytes, ','));
        // Bit n of the mask stands for byte n of the block, so the number of trailing zeros is the
        // offset of the first stop: stops at bytes 3 and 5 give binary 101000 and `at` + 3.
        if (const int mask = _mm_movemask_epi8(stops))
            return at + __builtin_ctz(unsigned(mask));
    }
#endif
    const auto stops = [](char c) {
        switch (kind) {
        case Stop::plainTextEnd: return !plainStringBytes[uchar(c)];
        case Stop::nesting: return nestingBytes[uchar(c)];
        case Stop::structure: return structureBytes[uchar(c)];
        case Stop::quote: return c == '"';
        }
        return true;
    };
    while (at < end && !stops(*at))
        ++at;
    return at;
}

// The quote that ends the string opened at `quote`: the first not escaped by an odd run of
// backslashes; null when none does.
const char *closingQuote(const char *quote, const char *end)
{
    for (;;) {
        // Each turn starts one byte after the quote last looked at, so an escaped quote is passed
        // and the search goes on behind it.
        quote = runEnd<Stop::quote>(quote + 1, end);
        if (quote == end)
            return nullptr;
        const char *slashes = quote;
        // The walk back needs no bound: it stops at the latest at the quote the search started
        // from, which is not a backslash.
        while (slashes[-1] == '\\')
            --slashes;
        // Two backslashes before the quote are one escaped backslash, so the quote closes the
        // string; with one or three the last backslash escapes the quote.
        if ((quote - slashes) % 2 == 0)
            return quote;
    }
}

// One element of an array from `start` (past white space), found by following only strings
// and brackets: where it ends (white space after it left out) and the comma or bracket after
// it; null when the bytes end first, a '}' closes the array or the element is empty. With
// `emptied`, also the element with every container inside it emptied, found in the same pass.
const char *elementEnd(const char *start, const char *end, const char **last, QByteArray *emptied)
{
    const char *at = start;
    // Containers open within the element. At 0 the scan is on the level of the array itself, where
    // a comma or closing bracket ends the element.
    qsizetype depth = 0;
    // What is copied next into the emptied element starts here; inside an inner container
    // nothing is.
    const char *copyFrom = start;
    for (;;) {
        at = runEnd<Stop::structure>(at, end);
        if (at == end)
            return nullptr;
        const char c = *at;
        if (c == '"') {
            at = closingQuote(at, end);
            if (!at)
                return nullptr;
        } else if (c == '{' || c == '[') {
            // Depth 2 is a container inside the element's own top one. The text up to and
            // including its opening bracket is copied, then copying pauses: {"a":[1,2],"b":3}
            // comes out as {"a":[],"b":3}.
            if (++depth == 2 && emptied)
                emptied->append(copyFrom, at + 1 - copyFrom);
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            // Copying resumes at the closing bracket itself, which pairs with the opening one
            // already copied.
            if (depth-- == 2)
                copyFrom = at;
        } else if (depth == 0) {
            break; // the comma after the element
        }
        ++at;
    }
    if (*at == '}')
        return nullptr;
    *last = at;
    while (*last > start && spaceBytes[uchar((*last)[-1])])
        --*last;
    if (*last == start)
        return nullptr;
    // The rest since the last inner container; when there was none, `copyFrom` is still `start`
    // and this copies the whole element.
    if (emptied)
        emptied->append(copyFrom, *last - copyFrom);
    // The caller reads the byte here to tell whether another element follows (a comma) or the
    // array is done.
    return at;
}

const char *skipSpaceBytes(const char *at, const char *end)
{
    while (at < end && spaceBytes[uchar(*at)])
        ++at;
    return at;
}

} // namespace

// The views point into `bytes`, so they are good only as long as those bytes are. With a limit of
// 2, an array of five elements gives three and the bytes after the third are not checked. When
// nothing is returned, `emptied` may already hold the elements read before the failure.
std::optional<QList<QByteArrayView>> arrayElements(QByteArrayView bytes, qsizetype limit, QList<QByteArray> *emptied)
{
    const char *const end = bytes.data() + bytes.size();
    const char *at = skipSpaceBytes(bytes.data(), end);
    if (at == end || *at != '[')
        return std::nullopt;
    at = skipSpaceBytes(at + 1, end);
    QList<QByteArrayView> elements;
    // Only white space may follow the closing bracket; an empty array has to be caught here, since
    // elementEnd refuses an empty element.
    if (at < end && *at == ']')
        return skipSpaceBytes(at + 1, end) == end ? std::optional(elements) : std::nullopt;
    for (;;) {
        const char *last = nullptr;
        QByteArray shallow;
        const char *const stop = elementEnd(at, end, &last, emptied ? &shallow : nullptr);
        if (!stop)
            return std::nullopt;
        elements.append(QByteArrayView(at, last - at));
        if (emptied)
            emptied->append(std::move(shallow));
        if (elements.size() > limit)
            return elements;
        if (*stop == ']')
            return skipSpaceBytes(stop + 1, end) == end ? std::optional(elements) : std::nullopt;
        // After a trailing comma, as in [1,], `at` stands on the bracket, elementEnd finds an
        // empty element and the whole array is refused.
        at = skipSpaceBytes(stop + 1, end);
    }
}

// Reads plain JSON (RFC 8259) into nodes, refusing anything else: what it refuses goes to
// Qt's parser, which decides. So it must never take what Qt's parser refuses, nor read a value
// differently; wherever the two could differ it refuses.
class Document::Parser {
public:
    // With `plainMembersOnly`, containers inside the top one are stepped over and read as
    // empty.
    Parser(const char *begin, const char *end, std::vector<Node> &nodes, std::vector<Key> &keys,
           bool plainMembersOnly = false)
        : m_begin(begin), m_at(begin), m_end(end), m_nodes(nodes), m_keys(keys), m_plainMembersOnly(plainMembersOnly)
    {
        // Room for the keys of a record at once, rather than grown for each one read.
        m_openKeys.reserve(64);
    }

    // True only when one object or array, with nothing but white space around it, makes up all the
    // bytes.
    bool document()
    {
        skipSpace();
        if (!topValue())
            return false;
        skipSpace();
        return m_at == m_end;
    }

    // The object or array at the start, and where it ends; null when it does not read.
    const char *topValue()
    {
        if (m_at == m_end || (*m_at != '{' && *m_at != '['))
            return nullptr;
        return value(0) ? m_at : nullptr;
    }

private:
    // Far below Qt's own limit, far above what any file of ours holds.
    static constexpr int depthLimit = 512;

    void skipSpace()
    {
        while (m_at < m_end && spaceBytes[uchar(*m_at)])
            ++m_at;
    }

    // What follows the word is not looked at here: for truex the container then finds an x where
    // it needs a comma or its closing bracket, and refuses.
    bool literal(const char *word, Value::Type type, bool truth)
    {
        const qsizetype length = qsizetype(qstrlen(word));
        if (m_end - m_at < length || memcmp(m_at, word, size_t(length)) != 0)
            return false;
        m_at += length;
        Node node{type};
        node.truth = truth;
        m_nodes.push_back(node);
        return true;
    }

    // On entry m_at stands on the value's first byte, white space already skipped; on success it
    // stands just after the value, whose nodes have been appended. After a refusal the position
    // and the nodes are left half-done, so callers have to discard them.
    bool value(int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{': return container(depth, Value::Type::Object, '}');
        case '[': return container(depth, Value::Type::Array, ']');
        case '"': return string();
        case 't': return literal("true", Value::Type::Bool, true);
        case 'f': return literal("false", Value::Type::Bool, false);
        case 'n': return literal("null", Value::Type::Null, false);
        // Anything else is tried as a number, which refuses whatever does not begin with a minus
        // sign or a digit.
        default: return number();
        }
    }

    bool container(int depth, Value::Type type, char close)
    {
        // Bounds the recursion between value() and container(), and with it the stack. The top
        // container has depth 0, so 512 nested levels are read and one more is refused.
        if (depth >= depthLimit)
            return false;
        if (m_plainMembersOnly && depth > 0)
            return steppedOver(type, close);
        // Kept as an index because m_nodes grows while the children are read, which would leave a
        // reference to this node dangling.
        const qsizetype index = qsizetype(m_nodes.size());
        m_nodes.push_back(Node{type});
        ++m_at;
        skipSpace();
        qsizetype count = 0;
        // The keys of objects inside this one go above this one's until each is done.
        const size_t openKeys = m_openKeys.size();
        if (m_at < m_end && *m_at == close) {
            ++m_at;
        } else {
            for (;;) {
                if (type == Value::Type::Object) {
                    // A key is a string node like any other, and its value's node comes directly
                    // after it. Lookups depend on this: they reach a value as the key's node + 1.
                    const qint32 keyNode = qint32(m_nodes.size());
                    if (m_at == m_end || *m_at != '"' || !string())
                        return false;
                    // This reference holds only until value() below appends to m_nodes.
                    const Node &key = m_nodes.back();
                    m_openKeys.push_back({keyNode, key.ascii && !key.escaped ? keySignature(m_begin + key.position, key.length)
                                                                             : alwaysCompare});
                    skipSpace();
                    if (m_at == m_end || *m_at != ':')
                        return false;
                    ++m_at;
                    skipSpace();
                }
                if (!value(depth + 1))
                    return false;
                ++count;
                skipSpace();
                if (m_at == m_end)
                    return false;
                if (*m_at == close) {
                    ++m_at;
                    break;
                }
                if (*m_at != ',')
                    return false;
                ++m_at;
                // Another key or value must come now. In {"a":1,} the closing brace is not a
                // quote, and in an array the closing bracket is no number, so trailing commas are
                // refused.
                skipSpace();
            }
        }
        if (count > std::numeric_limits<qint32>::max())
            return false;
        // The count and the node index are stored in 32 bits below, so both are checked before
        // they are narrowed.
        if (m_nodes.size() > size_t(std::numeric_limits<qint32>::max()))
            return false;
        m_nodes[size_t(index)].count = qint32(count);
        // All children are in, so the size is the index just after the last of them. [1,[2]] makes
        // nodes 0 to 3: the outer array is node 0, the inner one node 2, and both get position 4.
        m_nodes[size_t(index)].position = qint32(m_nodes.size());
        if (type == Value::Type::Object) {
            // Inner objects have already moved their keys to m_keys, so this one's land in one
            // unbroken run: for {"a":{"x":1},"b":2} the inner object has x at 0, and the outer one
            // starts at 1 with a and b.
            m_nodes[size_t(index)].keys = qsizetype(m_keys.size());
            m_keys.insert(m_keys.end(), m_openKeys.begin() + qsizetype(openKeys), m_openKeys.end());
            // Takes this object's keys off the stack, leaving those of the enclosing object on top
            // again.
            m_openKeys.resize(openKeys);
        }
        return true;
    }

    // A container read as empty, stepped over by following strings and brackets as
    // arrayElements does: what is inside it is not looked at.
    bool steppedOver(Value::Type type, char close)
    {
        const char *at = m_at;
        for (qsizetype depth = 0;;) {
            // Passes the opening bracket in the first turn, and after that the quote or bracket
            // the turn before ended on.
            ++at;
            at = runEnd<Stop::nesting>(at, m_end);
            if (at == m_end)
                return false;
            if (*at == '"') {
                at = closingQuote(at, m_end);
                if (!at)
                    return false;
            } else if (*at == '{' || *at == '[') {
                // Counts the containers open inside this one; a closing bracket met while it is 0
                // belongs to this container.
                ++depth;
            } else if (depth-- == 0) {
                break;
            }
        }
        // The bracket that ends the container must be of its own kind, so one opened with [ and
        // ended with } is refused.
        if (*at != close)
            return false;
        Node node{type};
        // This node is not appended yet, so its successor is the size + 1. With count left at 0,
        // walks and lookups find an empty container and after() goes straight to what follows it.
        node.position = qint32(m_nodes.size() + 1);
        if (type == Value::Type::Object)
            node.keys = qsizetype(m_keys.size());
        m_nodes.push_back(node);
        m_at = at + 1;
        return true;
    }

    // Well-formed UTF-8 of a character that is neither a surrogate nor a noncharacter.
    bool multibyte()
    {
        // The first byte is there because string() calls this only before m_end; the others are
        // read after the length check below.
        const auto byte = [this](qsizetype i) { return uchar(m_at[i]); };
        const uchar lead = byte(0);
        int length = 0;
        char32_t c = 0;
        // 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0xF5 and up would pass
        // U+10FFFF, so no branch takes them.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (m_end - m_at < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (byte(i) & 0x3F);
        }
        // The smallest code point that needs each length; less means an overlong form. E0 80 80
        // decodes to 0, below 0x800, and is refused.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The last test catches the two final code points of every plane, such as U+FFFE and
        // U+1FFFF.
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) ||
            (c & 0xFFFE) == 0xFFFE)
            return false;
        m_at += length;
        return true;
    }

    // Entered with m_at on the opening quote. It validates the text and records where it lies
    // between the quotes, escapes as written, without decoding it; text() later relies on every
    // check made here.
    bool string()
    {
        ++m_at;
        Node node{Value::Type::String};
        node.position = qint32(m_at - m_begin);
        while (m_at < m_end && *m_at != '"') {
            m_at = runEnd<Stop::plainTextEnd>(m_at, m_end);
            if (m_at == m_end || *m_at == '"')
                break;
            const uchar c = uchar(*m_at);
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                node.ascii = false;
                if (!multibyte())
                    return false;
                continue;
            }
            if (c == '\\') {
                node.escaped = true;
                if (m_end - m_at < 2)
                    return false;
                const char escaped = m_at[1];
                if (escaped == 'u') {
                    // The backslash, the u and four digits must all be within the bytes before any
                    // digit is read.
                    if (m_end - m_at < 6)
                        return false;
                    int unit = 0;
                    for (int i = 2; i < 6; ++i) {
                        const int digit = hexDigit(m_at[i]);
                        if (digit < 0)
                            return false;
                        unit = unit * 16 + digit;
                    }
                    if (unit >= 0xD800 && unit <= 0xDFFF)
                        return false;
                    m_at += 6;
                    continue;
                }
                // strchr also finds the terminating zero of its list, so a zero byte after the
                // backslash needs the second test.
                if (!strchr("\"\\/bfnrt", escaped) || escaped == 0)
                    return false;
                m_at += 2;
                continue;
            }
            ++m_at;
        }
        if (m_at == m_end)
            return false;
        node.length = m_at - m_begin - node.position;
        ++m_at;
        m_nodes.push_back(node);
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Follows the JSON grammar by hand before converting, because from_chars takes forms that JSON
    // does not, such as leading zeros.
    bool number()
    {
        const char *start = m_at;
        const auto digits = [this] {
            const char *first = m_at;
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
            return m_at > first;
        };
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        // A leading zero stands alone: in 012 the number ends after the 0, and the container then
        // refuses the 1.
        if (m_at < m_end && *m_at == '0')
            ++m_at;
        else if (!digits())
            return false;
        bool integer = true;
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            integer = false;
            if (!digits())
                return false;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            integer = false;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (!digits())
                return false;
        }
        // Qt's parser refuses a number that ends the document; a document never ends in one here.
        if (m_at == m_end)
            return false;
        Node node{Value::Type::Number};
        if (integer) {
            const auto [end, error] = std::from_chars(start, m_at, node.integerValue);
            // An integer beyond 64 bits, such as 9223372036854775808, fails here with a range
            // error and is left to Qt's parser.
            if (error != std::errc() || end != m_at)
                return false;
            node.integer = true;
        } else {
            double number = 0;
            // from_chars ignores the locale, so the decimal separator is a point whatever the
            // user's settings are.
            const auto [end, error] = std::from_chars(start, m_at, number);
            if (error != std::errc() || end != m_at || !std::isfinite(number))
                return false;
            // As Qt's parser does, a number that is a whole 64-bit integer is kept as one.
            if (const std::optional<qint64> whole = exactInteger(number)) {
                // 1.5e1 is kept as the integer 15, while 1.5 stays a double.
                node.integer = true;
                node.integerValue = *whole;
            } else {
                node.doubleValue = number;
            }
        }
        m_nodes.push_back(node);
        return true;
    }

    // String positions are counted from here, so it must be the first byte of what the Document
    // holds as m_bytes.
    const char *const m_begin;
    const char *m_at;
    const char *const m_end;
    std::vector<Node> &m_nodes;
    std::vector<Key> &m_keys;
    // A stack of the keys of all objects still open, the innermost on top; each object moves its
    // own to m_keys when it closes.
    std::vector<Key> m_openKeys;
    const bool m_plainMembersOnly;
};

Document Document::parse(const QByteArray &bytes)
{
    static_assert(sizeof(Node) == 24);
    Document document;
    // The copy shares the caller's buffer and keeps it alive with the document, since strings are
    // decoded from it long after parsing.
    document.m_bytes = bytes;
    // Positions are 32 bits; a larger document goes to Qt's parser.
    const bool small = bytes.size() < std::numeric_limits<qint32>::max();
    if (small) {
        // A first guess of one node per 16 bytes, to save regrowing: 1600 bytes reserve 101 nodes.
        // Denser documents still grow the vector.
        document.m_nodes.reserve(size_t(bytes.size() / 16 + 1));
        Platform::adviseHugePages(document.m_nodes.data(), document.m_nodes.capacity() * sizeof(Node));
    }
    // constData does not detach, so the positions recorded refer to the very buffer that text()
    // reads later.
    const char *const begin = document.m_bytes.constData();
    if (small && Parser(begin, begin + bytes.size(), document.m_nodes, document.m_keys).document())
        return document;
    // Nodes left over from the refused read must go: root() and readInPlace() take an empty
    // m_nodes as the sign that the value is in m_fallback. Shrinking also gives the memory back
    // before Qt's parser runs.
    document.m_nodes.clear();
    document.m_nodes.shrink_to_fit();
    document.m_keys.clear();
    document.m_keys.shrink_to_fit();
    document.m_bytes.clear();
    document.m_fallback = Json::parse(bytes);
    return document;
}

std::optional<qsizetype> Document::forEachPlainElement(QByteArrayView bytes, qsizetype limit, const PlainElement &each)
{
    const char *const end = bytes.data() + bytes.size();
    const char *at = skipSpaceBytes(bytes.data(), end);
    if (at == end || *at != '[')
        return std::nullopt;
    at = skipSpaceBytes(at + 1, end);
    if (at < end && *at == ']')
        return skipSpaceBytes(at + 1, end) == end ? std::optional<qsizetype>(0) : std::nullopt;
    // One document for all elements: its lists keep their room from one to the next.
    Document element;
    // `count` is the number of the element at hand, so it can be returned as it is when the array
    // ends.
    for (qsizetype count = 1;; ++count) {
        element.m_nodes.clear();
        element.m_keys.clear();
        // The parser starts at the element and not at the array, so positions are relative to
        // `at`, just like the bytes given to the element below.
        const char *elementEnds = Parser(at, end, element.m_nodes, element.m_keys, true).topValue();
        const char *stop = elementEnds ? skipSpaceBytes(elementEnds, end) : nullptr;
        // A scalar element never passes here, because topValue() takes only objects and arrays;
        // [1,2] goes the slower way below for both.
        if (stop && stop < end && (*stop == ',' || *stop == ']')) {
            // fromRawData copies nothing: the element reads straight from `bytes`, which must
            // outlive the call.
            element.m_bytes = QByteArray::fromRawData(at, elementEnds - at);
            each(QByteArrayView(at, elementEnds - at), &element, nullptr);
        } else {
            // Where the one-pass read refuses, the element is read as arrayElements gives it,
            // with parse() and Qt's parser behind it.
            QByteArray emptied;
            stop = elementEnd(at, end, &elementEnds, &emptied);
            // Not even the element's end was found, so this is not one array and the calls already
            // made count for nothing.
            if (!stop)
                return std::nullopt;
            const QByteArrayView source(at, elementEnds - at);
            std::optional<Document> read;
            try {
                read.emplace(parse(emptied));
            } catch (const DecodeError &error) {
                each(source, nullptr, &error);
            }
            // Called outside the try block, so that a DecodeError thrown by the callback itself
            // passes to the caller and is not reported as an error of reading the element.
            if (read)
                each(source, &*read, nullptr);
        }
        // Tested before the closing bracket: with a limit of 2, an array of five elements makes
        // three calls and returns 3, and what follows the third goes unread.
        if (count > limit)
            return count;
        if (*stop == ']')
            return skipSpaceBytes(stop + 1, end) == end ? std::optional(count) : std::nullopt;
        at = skipSpaceBytes(stop + 1, end);
    }
}

qsizetype Document::after(qsizetype node) const
{
    const Node &at = m_nodes[size_t(node)];
    // A container's position already points past all it holds, so even a large one is skipped in
    // one step; any other value takes a single node.
    return isContainer(at.type) ? at.position : node + 1;
}

Value Document::root() const
{
    // In the fallback case the Value holds its own QJsonValue and does not depend on this
    // document.
    return m_nodes.empty() ? Value(m_fallback) : Value(this, 0);
}

// Decodes a string node. No bounds or digits are tested, as string() has already established that
// every escape is complete and known.
QString Document::text(const Node &node) const
{
    const char *begin = m_bytes.constData() + node.position;
    // With no escapes the bytes are the text: ASCII converts as Latin-1, one byte to one
    // character, and the rest as UTF-8.
    if (!node.escaped)
        return node.ascii ? QString::fromLatin1(begin, node.length) : QString::fromUtf8(begin, node.length);
    QString result;
    // Enough for any result, since no escape or UTF-8 sequence becomes more UTF-16 units than the
    // bytes it is written in.
    result.reserve(node.length);
    const char *end = begin + node.length;
    for (const char *at = begin; at < end;) {
        const char *run = at;
        while (at < end && *at != '\\')
            ++at;
        // Cutting at a backslash never splits a character, because all bytes of a multibyte
        // sequence are 0x80 or above.
        result += QString::fromUtf8(run, at - run);
        if (at == end)
            break;
        const char escaped = at[1];
        at += 2;
        switch (escaped) {
        case 'b': result += QChar(u'\b'); break;
        case 'f': result += QChar(u'\f'); break;
        case 'n': result += QChar(u'\n'); break;
        case 'r': result += QChar(u'\r'); break;
        case 't': result += QChar(u'\t'); break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = char16_t(unit * 16 + hexDigit(at[i]));
            result += QChar(unit);
            at += 4;
            break;
        }
        // The quote, the backslash and the slash stand for themselves.
        default: result += QLatin1Char(escaped); break;
        }
    }
    return result;
}

bool Document::keyEquals(const Node &node, QStringView key) const
{
    // Here the number of bytes need not be the number of characters, so the lengths say nothing
    // and the key is decoded first.
    if (node.escaped || !node.ascii)
        return text(node) == key;
    if (node.length != key.size())
        return false;
    const char *bytes = m_bytes.constData() + node.position;
    for (qsizetype i = 0; i < node.length; ++i)
        if (char16_t(bytes[i]) != key[i].unicode())
            return false;
    return true;
}

// ---- Value ----------------------------------------------------------------------------

namespace {

Value::Type typeOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return Value::Type::Null;
    case QJsonValue::Bool: return Value::Type::Bool;
    case QJsonValue::Double: return Value::Type::Number;
    case QJsonValue::String: return Value::Type::String;
    case QJsonValue::Array: return Value::Type::Array;
    case QJsonValue::Object: return Value::Type::Object;
    case QJsonValue::Undefined: break;
    }
    return Value::Type::Undefined;
}

} // namespace

Value::Value(const QJsonValue &value)
    : m_type(typeOf(value))
    , m_json(value)
{
}

// Keeps a bare pointer and takes the type from the node at once, so type checks do not touch the
// document again.
Value::Value(const Document *document, qsizetype node)
    : m_type(document->m_nodes[size_t(node)].type)
    , m_document(document)
    , m_node(node)
{
}

const QJsonValue &Value::json() const
{
    static const QJsonValue undefined(QJsonValue::Undefined);
    return m_json ? *m_json : undefined;
}

bool Value::toBool() const
{
    return m_document ? m_document->m_nodes[size_t(m_node)].truth : json().toBool();
}

double Value::toDouble() const
{
    if (!m_document)
        return json().toDouble();
    const Document::Node &node = m_document->m_nodes[size_t(m_node)];
    // The node's union holds a number only for this type; other values read as 0.
    if (node.type != Type::Number)
        return 0;
    // Beyond 2^53 the conversion to double may round; exactInteger() returns such a number
    // unchanged.
    return node.integer ? double(node.integerValue) : node.doubleValue;
}

QString Value::toString() const
{
    if (!m_document)
        return json().toString();
    const Document::Node &node = m_document->m_nodes[size_t(m_node)];
    return node.type == Type::String ? SharedTexts::shared(m_document->text(node)) : QString();
}

// ---- SharedTexts ------------------------------------------------------------------------

namespace {
// One pointer per thread, so sharing needs no lock and threads never see each other's texts.
thread_local SharedTexts *servingTexts = nullptr;
} // namespace

// An instance made while another serves stays passive for its whole life, even if the serving one
// ends first.
SharedTexts::SharedTexts()
    : m_serving(servingTexts == nullptr)
{
    if (m_serving)
        servingTexts = this;
}

SharedTexts::~SharedTexts()
{
    // Only the serving instance clears the pointer; a nested passive one ending must not stop the
    // sharing around it.
    if (m_serving)
        servingTexts = nullptr;
}

QString SharedTexts::shared(QString text)
{
    if (!servingTexts || text.isEmpty())
        return text;
    QSet<QString> &texts = servingTexts->m_texts;
    // Returns the set's own string, whose buffer is shared by reference count, so the newly
    // decoded copy is freed with `text`.
    if (const auto found = texts.constFind(text); found != texts.cend())
        return *found;
    texts.insert(text);
    return text;
}

std::optional<qint64> Value::exactInteger() const
{
    if (m_type != Type::Number)
        return std::nullopt;
    if (m_document) {
        const Document::Node &node = m_document->m_nodes[size_t(m_node)];
        return node.integer ? std::optional<qint64>(node.integerValue) : Json::exactInteger(node.doubleValue);
    }
    const QVariant variant = json().toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    return Json::exactInteger(json().toDouble());
}

// Counts an array's elements only; an object gives 0 like any scalar.
qsizetype Value::size() const
{
    if (!m_document)
        return m_type == Type::Array ? json().toArray().size() : 0;
    return m_type == Type::Array ? m_document->m_nodes[size_t(m_node)].count : 0;
}

QList<Value> Value::elements() const
{
    QList<Value> result;
    if (m_type != Type::Array)
        return result;
    if (!m_document) {
        const QJsonArray array = json().toArray();
        result.reserve(array.size());
        for (const QJsonValue &item : array)
            result.append(Value(item));
        return result;
    }
    const auto &nodes = m_document->m_nodes;
    result.reserve(nodes[size_t(m_node)].count);
    // Goes from child to child by after(), not node by node: in [1,[2,3],4] the children are nodes
    // 1, 2 and 5, and the walk ends at the array's position, 6.
    for (qsizetype child = m_node + 1; child < nodes[size_t(m_node)].position;) {
        result.append(Value(m_document, child));
        child = m_document->after(child);
    }
    return result;
}

QList<std::pair<QString, Value>> Value::members() const
{
    QList<std::pair<QString, Value>> result;
    if (m_type != Type::Object)
        return result;
    if (!m_document) {
        const QJsonObject object = json().toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            result.append({it.key(), Value(it.value())});
        return result;
    }
    // As Qt keeps them: the last member of each key, in key order.
    QMap<QString, Value> byKey;
    const auto &nodes = m_document->m_nodes;
    // Keys and values alternate, so key + 1 is the value and the node after that value is the next
    // key. Inserting a repeated key replaces the value stored before.
    for (qsizetype key = m_node + 1; key < nodes[size_t(m_node)].position; key = m_document->after(key + 1))
        byKey.insert(m_document->text(nodes[size_t(key)]), Value(m_document, key + 1));
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        result.append({it.key(), it.value()});
    return result;
}

Value Value::member(QStringView key) const
{
    if (m_type != Type::Object)
        return {};
    if (!m_document)
        return Value(json().toObject().value(key));
    // From the last key back: the last of a repeated key is the one that counts.
    const auto &nodes = m_document->m_nodes;
    const Document::Node &object = nodes[size_t(m_node)];
    // Made as the parser makes it for plain ASCII keys. A differing signature rules a key out at
    // once: "name" is never compared with "size". An equal one proves nothing, since only three
    // characters are in it, so keyEquals() decides.
    const quint32 signature = Document::keySignature(key.utf16(), key.size());
    const Document::Key *keys = m_document->m_keys.data() + object.keys;
    for (qsizetype k = object.count; k-- > 0;) {
        const Document::Key &candidate = keys[k];
        if ((candidate.signature == signature || candidate.signature == Document::alwaysCompare) &&
            m_document->keyEquals(nodes[size_t(candidate.node)], key))
            return Value(m_document, candidate.node + 1);
    }
    return {};
}

namespace {

// The same walk over Qt's values. These no longer have the bytes as written, so `wanted` is given
// the decoded text as UTF-8.
void forEachJsonString(const QJsonValue &value, const std::function<bool(QByteArrayView)> &wanted,
                       const std::function<void(const QString &)> &each)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (wanted(text.toUtf8()))
            each(text);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            forEachJsonString(item, wanted, each);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            forEachJsonString(it.value(), wanted, each);
    }
}

} // namespace

void Value::forEachString(const std::function<bool(QByteArrayView)> &wanted,
                          const std::function<void(const QString &)> &each) const
{
    if (!m_document)
        forEachJsonString(json(), wanted, each);
    else
        m_document->forEachString(m_node, wanted, each);
}

bool Document::keyRepeatsLater(const Node &object, qsizetype k) const
{
    const Key *keys = m_keys.data() + object.keys;
    const Node &key = m_nodes[size_t(keys[k].node)];
    for (qsizetype later = k + 1; later < object.count; ++later) {
        const Key &other = keys[later];
        // A pair is skipped only when both signatures are real and differ; if either key is marked
        // alwaysCompare, its signature says nothing about its text.
        if (other.signature != keys[k].signature && other.signature != alwaysCompare && keys[k].signature != alwaysCompare)
            continue;
        const Node &otherKey = m_nodes[size_t(other.node)];
        const bool same = key.escaped || otherKey.escaped
                              ? text(key) == text(otherKey)
                              : QByteArrayView(m_bytes.constData() + key.position, key.length) ==
                                    QByteArrayView(m_bytes.constData() + otherKey.position, otherKey.length);
        if (same)
            return true;
    }
    return false;
}

void Document::forEachString(qsizetype node, const std::function<bool(QByteArrayView)> &wanted,
                             const std::function<void(const QString &)> &each) const
{
    const Node &at = m_nodes[size_t(node)];
    switch (at.type) {
    case Value::Type::String:
        // The test sees the raw bytes between the quotes, and only an accepted string is decoded.
        if (wanted(QByteArrayView(m_bytes.constData() + at.position, at.length)))
            each(text(at));
        return;
    case Value::Type::Array:
        for (qsizetype child = node + 1; child < at.position; child = after(child))
            forEachString(child, wanted, each);
        return;
    case Value::Type::Object:
        // Goes through the key table in the order written, which gives each value's node without
        // stepping over the values between. Leaving out keys that come again keeps the last member
        // of each, as members() does.
        for (qsizetype k = 0; k < at.count; ++k)
            if (!keyRepeatsLater(at, k))
                forEachString(m_keys[size_t(at.keys + k)].node + 1, wanted, each);
        return;
    default:
        return;
    }
}

// Builds a full copy in Qt's types, nested values included, so the result does not depend on the
// document any more.
QJsonValue Value::toJsonValue() const
{
    if (!m_document)
        return json();
    switch (m_type) {
    case Type::Undefined: return QJsonValue(QJsonValue::Undefined);
    case Type::Null: return QJsonValue();
    case Type::Bool: return toBool();
    case Type::Number: {
        const Document::Node &node = m_document->m_nodes[size_t(m_node)];
        // Integers go in as 64-bit integers and not through double, which would round those beyond
        // 2^53.
        return node.integer ? QJsonValue(node.integerValue) : QJsonValue(node.doubleValue);
    }
    case Type::String: return toString();
    case Type::Array: {
        QJsonArray array;
        for (const Value &item : elements())
            array.append(item.toJsonValue());
        return array;
    }
    case Type::Object: {
        QJsonObject object;
        // members() has already dropped the earlier ones of a repeated key, so each name is
        // inserted once.
        for (const auto &[name, item] : members())
            object.insert(name, item.toJsonValue());
        return object;
    }
    }
    return {};
}

} // namespace Json
