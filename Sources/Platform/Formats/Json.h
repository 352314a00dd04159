#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

// The one JSON codec of the project. Decoding is tolerant about what is missing and strict
// about what is wrong: a missing key or null gives the caller's default, while a value of
// the wrong type, an unknown enumeration text, a bad UUID or a badly formed date throws
// Json::DecodeError, which fails the whole record (and the file that holds it).
namespace Json {

class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Names of an enumeration's cases, in declaration order; the text is the raw value.
template <class E, std::size_t N>
struct EnumNames {
    std::array<std::pair<E, std::string_view>, N> entries;

    QString name(E value) const
    {
        for (const auto &[e, text] : entries)
            if (e == value)
                return QString::fromUtf8(text.data(), qsizetype(text.size()));
        return {};
    }
    // Names are ASCII: compared as they are, with nothing made for each (a store reads
    // thousands of these).
    std::optional<E> parse(QStringView text) const
    {
        for (const auto &[e, name] : entries)
            if (text == QLatin1StringView(name.data(), qsizetype(name.size())))
                return e;
        return std::nullopt;
    }
    std::array<E, N> allCases() const
    {
        std::array<E, N> result{};
        for (std::size_t i = 0; i < N; ++i)
            result[i] = entries[i].first;
        return result;
    }
};

enum class DatePrecision { WholeSeconds, FractionalSeconds };

// ISO 8601 internet date-time in UTC: "2025-03-14T09:26:53Z" (or with milliseconds).
QString formatDate(const QDateTime &date, DatePrecision precision = DatePrecision::WholeSeconds);
// Accepts "Z" or a "+hh:mm" offset. WholeSeconds refuses a fractional part.
std::optional<QDateTime> parseDate(const QString &text, DatePrecision precision = DatePrecision::WholeSeconds);

// Upper-case, 36 characters, no braces.
QString formatUuid(const QUuid &uuid);
// Only the 36-character hyphenated form, either letter case.
std::optional<QUuid> parseUuid(const QString &text);

class Document;

// One value of a document, read either from Qt's JSON types or in place from the bytes a
// Document parsed: the typed reads below work the same on both.
class Value {
public:
    enum class Type : quint8 { Undefined, Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(const QJsonValue &value);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isDouble() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const;
    double toDouble() const;
    QString toString() const;
    // A number with no fractional part that fits 64 bits, read exactly; nothing otherwise.
    std::optional<qint64> exactInteger() const;
    // An array's elements, an object's members (the last of a repeated key, in key order).
    QList<Value> elements() const;
    qsizetype size() const;
    QList<std::pair<QString, Value>> members() const;
    // An object's member (the last one of that key); undefined when it has none.
    Value member(QStringView key) const;
    // Every string this value holds, nested ones too, in order: not the keys, and of a repeated
    // key only the member members() keeps. A string is decoded and given to `each` only when
    // `wanted` takes its bytes as written (UTF-8, escapes and all): a search of a long document
    // for a few kinds of text decodes only those.
    void forEachString(const std::function<bool(QByteArrayView written)> &wanted,
                       const std::function<void(const QString &)> &each) const;
    QJsonValue toJsonValue() const;

private:
    friend class Document;
    Value(const Document *document, qsizetype node);

    // Qt's value, for a value read through Qt's parser; a member lookup that finds nothing
    // makes none, so it stays cheap.
    const QJsonValue &json() const;

    Type m_type = Type::Undefined;
    std::optional<QJsonValue> m_json;
    const Document *m_document = nullptr;
    qsizetype m_node = 0;
};

// A parsed document. Plain JSON is read in place: one small entry per value over the bytes,
// strings decoded only when asked for, so a long list decodes straight into records. What
// that reader does not take (malformed JSON, or what only Qt's parser reads: a byte order
// mark, a scalar at the top, control characters or lone surrogates in strings, numbers out
// of range, very deep nesting) goes through parse(), which accepts and refuses exactly as
// before, with the same errors.
class Document {
public:
    // Throws DecodeError for malformed JSON, as parse() does.
    static Document parse(const QByteArray &bytes);

    // Each element of the JSON array `bytes` with its own plain members only: read as parse()
    // reads the element emptied by arrayElements (JsonElements.h), but in one pass, the
    // containers inside each element stepped over where they are, neither copied nor read.
    // `each` is called for the elements in order with the bytes each spans and either its
    // document (valid only during the call) or the error of reading it. Nothing when the bytes
    // are not one array, and then what `each` was given counts for nothing. Stops after
    // `limit` + 1 elements, so a longer array is told by that count.
    using PlainElement = std::function<void(QByteArrayView source, const Document *element, const DecodeError *error)>;
    static std::optional<qsizetype> forEachPlainElement(QByteArrayView bytes, qsizetype limit, const PlainElement &each);

    Value root() const;
    // Whether the bytes were read in place (for tests).
    bool readInPlace() const { return !m_nodes.empty(); }

    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;
    Document(Document &&) = default;

private:
    friend class Value;
    struct Node {
        Value::Type type;
        bool escaped = false; // strings: holds backslash escapes
        bool ascii = true;    // strings: nothing but ASCII
        bool integer = false; // numbers: read as a 64-bit integer
        qint32 count = 0;     // containers: elements or members
        // Strings: where the text starts in the bytes; containers: the node after their last.
        // Documents read in place stay under 2 GiB, so 32 bits hold it and a node takes 24 bytes.
        qint32 position = 0;
        union {
            qsizetype length = 0; // strings
            qsizetype keys;       // objects: where their key nodes start in m_keys
            qint64 integerValue;
            double doubleValue;
            bool truth;
        };
    };
    class Parser;
    Document() = default;
    void forEachString(qsizetype node, const std::function<bool(QByteArrayView)> &wanted,
                       const std::function<void(const QString &)> &each) const;
    // Whether the object's key at `k` comes again later in it (only the last one counts).
    bool keyRepeatsLater(const Node &object, qsizetype k) const;
    QString text(const Node &node) const;
    // The node after `node` and everything inside it.
    qsizetype after(qsizetype node) const;
    bool keyEquals(const Node &node, QStringView key) const;
    // Tells most keys apart without comparing them (a record is read with many lookups of
    // members it does not have): the length and three characters' low bytes.
    template <class Char>
    static quint32 keySignature(const Char *text, qsizetype length)
    {
        if (length == 0)
            return 0;
        const auto low = [](Char c) { return quint32(quint8(c)); };
        return quint32(quint8(length)) | low(text[0]) << 8 | low(text[length / 2]) << 16 | low(text[length - 1]) << 24;
    }
    // One key of an object: its node, and its signature (or alwaysCompare for a key with
    // escapes or other than ASCII, whose bytes are not its characters).
    struct Key {
        qint32 node;
        quint32 signature;
    };
    static constexpr quint32 alwaysCompare = 0xFFFFFFFFu;

    QByteArray m_bytes;
    std::vector<Node> m_nodes;
    // Each object's keys in order, side by side, so a member is found without walking over
    // the values between them.
    std::vector<Key> m_keys;
    QJsonValue m_fallback;
};

// While one is alive on a thread, the strings read there from documents read in place come out
// as one shared copy per distinct text (the first one alive on the thread serves): a long list
// of records that repeat the same programs, paths and options holds each text once.
class SharedTexts {
public:
    SharedTexts();
    ~SharedTexts();
    SharedTexts(const SharedTexts &) = delete;
    SharedTexts &operator=(const SharedTexts &) = delete;

    // The copy of `text` read first under the serving one, or `text` when none is alive.
    static QString shared(QString text);

private:
    QSet<QString> m_texts;
    bool m_serving = false;
};

// One enumeration value on its own: a JSON string holding exactly a case name.
template <class E, std::size_t N>
E enumeration(const Value &value, const EnumNames<E, N> &names, const QString &context = {})
{
    const QString where = context.isEmpty() ? QStringLiteral("value") : context;
    if (!value.isString())
        throw DecodeError(QStringLiteral("%1: expected text").arg(where));
    const QString text = value.toString();
    if (auto parsed = names.parse(text))
        return *parsed;
    throw DecodeError(QStringLiteral("%1: unexpected value '%2'").arg(where, text));
}

// Reads the members of one JSON object.
class Reader {
public:
    explicit Reader(QJsonObject object, QString context = {});
    // Throws unless the value is an object.
    static Reader of(const QJsonValue &value, const QString &context = {});
    static Reader of(const Value &value, const QString &context = {});
    // An element of a list, found at `context[index]`.
    static Reader of(const Value &value, const QString &context, qsizetype index);

    QJsonObject object() const { return m_object.toJsonValue().toObject(); }
    // Present and not null.
    bool has(QStringView key) const;

    QString string(QStringView key, const QString &fallback = {}) const;
    std::optional<QString> optionalString(QStringView key) const;
    bool boolean(QStringView key, bool fallback = false) const;
    // A number with no fractional part that fits the range.
    qint64 integer(QStringView key, qint64 fallback = 0) const;
    std::optional<qint64> optionalInteger(QStringView key) const;
    qint32 int32(QStringView key, qint32 fallback = 0) const;
    std::optional<qint32> optionalInt32(QStringView key) const;
    quint64 unsignedInteger(QStringView key, quint64 fallback = 0) const;
    double number(QStringView key, double fallback = 0) const;
    std::optional<double> optionalNumber(QStringView key) const;
    QUuid uuid(QStringView key, const QUuid &fallback = {}) const;
    std::optional<QUuid> optionalUuid(QStringView key) const;
    QDateTime date(QStringView key, const QDateTime &fallback,
                   DatePrecision precision = DatePrecision::WholeSeconds) const;
    std::optional<QDateTime> optionalDate(QStringView key,
                                          DatePrecision precision = DatePrecision::WholeSeconds) const;
    QStringList stringList(QStringView key) const;
    // Integers without a fraction, each within the signed 32-bit range.
    QList<qint32> int32List(QStringView key) const;
    QList<QUuid> uuidList(QStringView key) const;
    QMap<QString, QString> stringMap(QStringView key) const;
    quint32 uint32(QStringView key, quint32 fallback = 0) const;
    // For records without defaults: throws unless the key is present and not null.
    const Reader &require(std::initializer_list<QStringView> keys) const;

    template <class E, std::size_t N>
    E enumeration(QStringView key, E fallback, const EnumNames<E, N> &names) const
    {
        const Value v = member(key);
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (!v.isString())
            fail(key, "text");
        const QString text = v.toString();
        if (auto parsed = names.parse(text))
            return *parsed;
        failValue(key, text);
    }

    // A nested record decoded by `decode(const Reader &)`.
    template <class T, class Decode>
    T record(QStringView key, const T &fallback, Decode decode) const
    {
        const Value v = member(key);
        if (v.isUndefined() || v.isNull())
            return fallback;
        return decode(nested(v, key));
    }
    template <class T, class Decode>
    std::optional<T> optionalRecord(QStringView key, Decode decode) const
    {
        const Value v = member(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return decode(nested(v, key));
    }
    template <class T, class Decode>
    QList<T> records(QStringView key, Decode decode) const;

    // The raw value (undefined when missing).
    QJsonValue value(QStringView key) const { return member(key).toJsonValue(); }
    Value member(QStringView key) const { return m_object.member(key); }
    QJsonArray array(QStringView key) const;

private:
    Reader(Value object, QString context);
    // The reader of a member or of one of its elements, within this one.
    Reader nested(const Value &value, QStringView key, qsizetype index = -1) const;
    QList<Value> list(QStringView key) const;
    // Where a member sits, spelled out only for an error: most documents read without one.
    QString context() const;
    QString path(QStringView key) const;
    [[noreturn]] void fail(QStringView key, const char *expected) const;
    [[noreturn]] void failValue(QStringView key, const QString &value) const;

    Value m_object;
    QString m_context;
    // A nested reader's place: its parent's member, and the element of it when a list.
    const Reader *m_parent = nullptr;
    QStringView m_parentKey;
    qsizetype m_index = -1;
};

// A JSON array whose elements are records decoded by `decode(const Reader &)`; anything
// else (or any element that fails) throws.
template <class T, class Decode>
QList<T> records(const Value &value, Decode decode, const QString &context = {})
{
    if (!value.isArray())
        throw DecodeError(QStringLiteral("%1: expected a list").arg(context.isEmpty() ? QStringLiteral("value") : context));
    const QList<Value> items = value.elements();
    QList<T> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append(decode(Reader::of(items.at(i), context, i)));
    return result;
}

template <class T, class Decode>
QList<T> Reader::records(QStringView key, Decode decode) const
{
    const Value v = member(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        fail(key, "a list");
    const QList<Value> items = v.elements();
    QList<T> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append(decode(nested(items.at(i), key, i)));
    return result;
}

// Builds one JSON object. Optional fields that hold nothing are left out.
class Writer {
public:
    Writer &set(const QString &key, const QJsonValue &value);
    Writer &set(const QString &key, const QString &value) { return set(key, QJsonValue(value)); }
    Writer &set(const QString &key, const char *value) { return set(key, QJsonValue(QString::fromUtf8(value))); }
    Writer &set(const QString &key, bool value) { return set(key, QJsonValue(value)); }
    Writer &set(const QString &key, int value) { return set(key, QJsonValue(qint64(value))); }
    Writer &set(const QString &key, qint64 value) { return set(key, QJsonValue(value)); }
    Writer &set(const QString &key, double value) { return set(key, QJsonValue(value)); }
    Writer &set(const QString &key, const QStringList &value);
    Writer &set(const QString &key, const QUuid &value) { return set(key, formatUuid(value)); }
    Writer &set(const QString &key, const QList<QUuid> &value);
    Writer &set(const QString &key, const QList<qint32> &value);
    Writer &setDate(const QString &key, const QDateTime &value,
                    DatePrecision precision = DatePrecision::WholeSeconds);

    template <class T>
    Writer &setOptional(const QString &key, const std::optional<T> &value)
    {
        if (value)
            set(key, *value);
        return *this;
    }
    Writer &setOptionalDate(const QString &key, const std::optional<QDateTime> &value,
                            DatePrecision precision = DatePrecision::WholeSeconds)
    {
        if (value)
            setDate(key, *value, precision);
        return *this;
    }
    template <class E, std::size_t N>
    Writer &setEnum(const QString &key, E value, const EnumNames<E, N> &names)
    {
        return set(key, names.name(value));
    }
    template <class T, class Encode>
    Writer &setList(const QString &key, const QList<T> &items, Encode encode)
    {
        QJsonArray array;
        for (const T &item : items)
            array.append(encode(item));
        return set(key, QJsonValue(array));
    }

    QJsonObject object() const { return m_object; }
    operator QJsonValue() const { return m_object; }

private:
    QJsonObject m_object;
};

// A record's keys listed once for both directions. The record's key list is a function
// template called with the record and one of these; it calls `field(key, member)` for each
// key (with the names of an enumeration, or the precision of a date, as a third argument).
// FieldReader reads each key into its member: a missing key or null leaves the member as it is
// (an optional's is nothing), so the member's default is the key's. With `defaulted`, a key
// whose value does not decode also leaves it, and its error is added there instead of failing
// the whole record. FieldWriter writes each member; an optional that holds nothing is left out.
// A nested record is one with fromJson(const Reader &) and toJson(); FieldWriter writes any
// record with toJson().
template <class T>
concept EncodedRecord = requires(const T &record) {
    { record.toJson() } -> std::convertible_to<QJsonValue>;
};
template <class T>
concept NestedRecord = EncodedRecord<T> && requires(const Reader &reader) {
    { T::fromJson(reader) } -> std::convertible_to<T>;
};

struct FieldReader {
    const Reader &reader;
    QStringList *defaulted = nullptr;

    template <class T, class... Extra>
    void operator()(const QString &key, T &member, const Extra &...extra) const
    {
        if (!defaulted) {
            read(key, member, extra...);
            return;
        }
        try {
            read(key, member, extra...);
        } catch (const DecodeError &error) {
            defaulted->append(error.message());
        }
    }

private:
    void read(const QString &key, QString &member) const { member = reader.string(key, member); }
    void read(const QString &key, bool &member) const { member = reader.boolean(key, member); }
    void read(const QString &key, double &member) const { member = reader.number(key, member); }
    void read(const QString &key, float &member) const { member = float(reader.number(key, member)); }
    void read(const QString &key, qint64 &member) const { member = reader.integer(key, member); }
    void read(const QString &key, qint32 &member) const { member = reader.int32(key, member); }
    void read(const QString &key, std::optional<qint32> &member) const { member = reader.optionalInt32(key); }
    void read(const QString &key, quint32 &member) const { member = reader.uint32(key, member); }
    void read(const QString &key, quint64 &member) const { member = reader.unsignedInteger(key, member); }
    void read(const QString &key, QUuid &member) const { member = reader.uuid(key, member); }
    void read(const QString &key, QStringList &member) const { member = reader.stringList(key); }
    void read(const QString &key, QList<QUuid> &member) const { member = reader.uuidList(key); }
    void read(const QString &key, QList<qint32> &member) const { member = reader.int32List(key); }
    void read(const QString &key, QMap<QString, QString> &member) const { member = reader.stringMap(key); }
    void read(const QString &key, std::optional<QString> &member) const { member = reader.optionalString(key); }
    void read(const QString &key, std::optional<double> &member) const { member = reader.optionalNumber(key); }
    void read(const QString &key, std::optional<qint64> &member) const { member = reader.optionalInteger(key); }
    void read(const QString &key, std::optional<QUuid> &member) const { member = reader.optionalUuid(key); }
    void read(const QString &key, QDateTime &member, DatePrecision precision = DatePrecision::WholeSeconds) const
    {
        member = reader.date(key, member, precision);
    }
    void read(const QString &key, std::optional<QDateTime> &member,
              DatePrecision precision = DatePrecision::WholeSeconds) const
    {
        member = reader.optionalDate(key, precision);
    }
    template <class E, std::size_t N>
    void read(const QString &key, E &member, const EnumNames<E, N> &names) const
    {
        member = reader.enumeration(key, member, names);
    }
    template <class E, std::size_t N>
    void read(const QString &key, std::optional<E> &member, const EnumNames<E, N> &names) const
    {
        member = reader.has(key) ? std::optional(reader.enumeration(key, names.entries[0].first, names)) : std::nullopt;
    }
    template <NestedRecord T>
    void read(const QString &key, T &member) const
    {
        member = reader.record(key, member, T::fromJson);
    }
    template <NestedRecord T>
    void read(const QString &key, std::optional<T> &member) const
    {
        member = reader.optionalRecord<T>(key, T::fromJson);
    }
    template <NestedRecord T>
    void read(const QString &key, QList<T> &member) const
    {
        member = reader.records<T>(key, T::fromJson);
    }
};

struct FieldWriter {
    Writer &writer;

    template <class T>
    void operator()(const QString &key, const T &member) const
    {
        writer.set(key, member);
    }
    void operator()(const QString &key, quint32 member) const { writer.set(key, qint64(member)); }
    void operator()(const QString &key, float member) const { writer.set(key, double(member)); }
    // Sizes: written as JSON numbers, as signed 64-bit integers.
    void operator()(const QString &key, quint64 member) const { writer.set(key, qint64(member)); }
    void operator()(const QString &key, const QMap<QString, QString> &member) const
    {
        QJsonObject object;
        for (auto it = member.begin(); it != member.end(); ++it)
            object.insert(it.key(), it.value());
        writer.set(key, QJsonValue(object));
    }
    void operator()(const QString &key, const QDateTime &member,
                    DatePrecision precision = DatePrecision::WholeSeconds) const
    {
        writer.setDate(key, member, precision);
    }
    void operator()(const QString &key, const std::optional<QDateTime> &member,
                    DatePrecision precision = DatePrecision::WholeSeconds) const
    {
        writer.setOptionalDate(key, member, precision);
    }
    template <class T>
    void operator()(const QString &key, const std::optional<T> &member) const
    {
        writer.setOptional(key, member);
    }
    template <class E, std::size_t N>
    void operator()(const QString &key, E member, const EnumNames<E, N> &names) const
    {
        writer.setEnum(key, member, names);
    }
    template <class E, std::size_t N>
    void operator()(const QString &key, const std::optional<E> &member, const EnumNames<E, N> &names) const
    {
        if (member)
            writer.setEnum(key, *member, names);
    }
    template <EncodedRecord T>
    void operator()(const QString &key, const T &member) const
    {
        writer.set(key, QJsonValue(member.toJson()));
    }
    template <EncodedRecord T>
    void operator()(const QString &key, const std::optional<T> &member) const
    {
        if (member)
            writer.set(key, QJsonValue(member->toJson()));
    }
    template <EncodedRecord T>
    void operator()(const QString &key, const QList<T> &member) const
    {
        writer.setList(key, member, [](const T &item) { return item.toJson(); });
    }
};

// A record read and written through its key list `keys(record, field)`: read into `record`
// (the values a missing key leaves), written in full.
template <class Record, class Keys>
Record readFields(const Reader &reader, Keys keys, Record record = {})
{
    keys(record, FieldReader{reader});
    return record;
}
template <class Record, class Keys>
QJsonObject writeFields(const Record &record, Keys keys)
{
    Writer writer;
    keys(record, FieldWriter{writer});
    return writer.object();
}

// Parses a document; throws DecodeError for malformed JSON. Nesting deeper than Qt's
// parser allows is malformed too.
QJsonValue parse(const QByteArray &bytes);
// Pretty-printed: two spaces per level, one member per line, keys sorted. `depth` indents it
// as a value nested that deep, so it can be put among values written earlier.
QByteArray encodePretty(const QJsonValue &value, int depth = 0);
// No white space, keys sorted.
QByteArray encodeCompact(const QJsonValue &value);
// A string as JSON writes it (quoted, escaped, UTF-8), for output written without a document.
void appendString(QByteArray &out, QStringView text);

} // namespace Json
