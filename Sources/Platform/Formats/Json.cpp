/*
 * Turns JSON bytes into checked C++ values and C++ values back into JSON bytes. On the way in,
 * parse gives a JSON value, a Reader wraps an object, and its typed getters hand out members; a
 * missing or null member yields a fallback or nothing, while a wrong one throws a DecodeError that
 * names its path. On the way out, Writer collects members using the same date and UUID texts that
 * the parsers here accept, and encodePretty or encodeCompact writes a value through one shared
 * recursive routine.
 */
#include "Platform/Formats/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>
#include <limits>

namespace Json {

DecodeError::DecodeError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// ---- dates and identifiers -------------------------------------------------------------

QString formatDate(const QDateTime &date, DatePrecision precision)
{
    // The pattern ends in a literal Z, so the time must be converted to UTC first: 14:00 at +02:00
    // is written as 12:00Z.
    const QDateTime utc = date.toUTC();
    return utc.toString(precision == DatePrecision::WholeSeconds
                            ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")
                            : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

namespace {

// Parsed by hand, not by a pattern: a store holds thousands of dates and ids, and these run
// for each. Digits are ASCII only; a single newline after the text is taken, as before.
QStringView withoutFinalNewline(QStringView text)
{
    return text.endsWith(u'\n') ? text.chopped(1) : text;
}

// The number in text[from, from + count) when it is all ASCII digits, else -1.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    // Checked before any character is read, so parseDate can ask for fixed positions in a text of
    // any length and get -1 where it is too short.
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

std::optional<QDateTime> parseDate(const QString &whole, DatePrecision precision)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|+HH:mm|-HH:mm)
    const QStringView text = withoutFinalNewline(whole);
    // Positions past the end simply do not match, which spares the callers below their own length
    // checks.
    const auto at = [&](qsizetype i, char16_t c) { return i < text.size() && text[i] == c; };
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), dayOfMonth = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    // One failed field or separator refuses the whole text. Ranges are not looked at yet; month 13
    // gets through here and is stopped by the QDate check at the end.
    if (year < 0 || month < 0 || dayOfMonth < 0 || hour < 0 || minute < 0 || second < 0 || !at(4, u'-')
        || !at(7, u'-') || !at(10, u'T') || !at(13, u':') || !at(16, u':'))
        return std::nullopt;
    // The fixed part "yyyy-MM-ddTHH:mm:ss" is 19 characters long, so a fraction or the zone starts
    // at index 19.
    qsizetype i = 19;
    int millis = 0;
    if (at(i, u'.')) {
        qsizetype end = i + 1;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        // A point with no digit after it is an error, and so is any fraction when whole seconds
        // are asked for.
        if (end == i + 1 || precision == DatePrecision::WholeSeconds)
            return std::nullopt;
        millis = int(std::lround(text.sliced(i, end - i).toDouble() * 1000.0)); // ".123456" -> 123
        i = end;
    }
    // Rounding can reach a full second: ".9996" gives 1000, which QTime would refuse. It is held
    // at 999 so the time stays within its written second.
    if (millis >= 1000)
        millis = 999;
    int offsetSeconds = 0;
    // Z leaves the offset at zero. Both branches also require the zone to end the text, so
    // trailing characters are refused.
    if (at(i, u'Z') && i + 1 == text.size()) {
    } else if ((at(i, u'+') || at(i, u'-')) && at(i + 3, u':') && i + 6 == text.size()) {
        const int hours = digitsAt(text, i + 1, 2), minutes = digitsAt(text, i + 4, 2);
        if (hours < 0 || minutes < 0)
            return std::nullopt;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+02:00" gives 7200 and "-05:30" gives -19800. The offset is subtracted at the end, so
        // 12:00+02:00 becomes 10:00 UTC.
        offsetSeconds = (hours * 3600 + minutes * 60) * (text[i] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const QDate day(year, month, dayOfMonth);
    const QTime time(hour, minute, second, millis);
    // Refuses dates such as 30 February and times such as 24:00:00 or a second of 60.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // In UTC, the offset taken off by hand: a time-zone object for each date costs more than
    // the rest of the read.
    const QDateTime utc(day, time, Qt::UTC);
    return offsetSeconds == 0 ? utc : utc.addSecs(-offsetSeconds);
}

QString formatUuid(const QUuid &uuid)
{
    // Upper case on writing; parseUuid takes either case.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    // 8-4-4-4-12 hexadecimal digits.
    const QStringView digits = withoutFinalNewline(text);
    // 32 digits and 4 dashes. The layout is checked here because QUuid::fromString also takes
    // other forms, such as one in braces.
    if (digits.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? digits[i] != u'-' : !hexDigit(digits[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

// ---- Reader ----------------------------------------------------------------------------

Reader::Reader(QJsonObject object, QString context)
    : m_object(QJsonValue(std::move(object)))
    , m_context(std::move(context))
{
}

Reader::Reader(Value object, QString context)
    : m_object(std::move(object))
    , m_context(std::move(context))
{
}

Reader Reader::of(const QJsonValue &value, const QString &context)
{
    return of(Value(value), context);
}

Reader Reader::of(const Value &value, const QString &context)
{
    // With no context to name, the message speaks of "value" instead.
    if (!value.isObject())
        throw DecodeError(QStringLiteral("%1: expected an object").arg(context.isEmpty() ? QStringLiteral("value") : context));
    return Reader(value, context);
}

Reader Reader::of(const Value &value, const QString &context, qsizetype index)
{
    // The reader is built before the check so that context() can put the index into the message:
    // context "items" with index 2 reads "items[2]: expected an object".
    Reader reader(value, context);
    reader.m_index = index;
    if (!value.isObject())
        throw DecodeError(QStringLiteral("%1: expected an object").arg(reader.context()));
    return reader;
}

Reader Reader::nested(const Value &value, QStringView key, qsizetype index) const
{
    Reader reader(value, QString());
    // Only a pointer to the parent is kept, and the path text is put together when an error needs
    // it, so reading nested objects costs no strings. The parent must therefore stay alive, at the
    // same address, as long as the nested reader is used.
    reader.m_parent = this;
    reader.m_parentKey = key;
    reader.m_index = index;
    if (!value.isObject())
        throw DecodeError(QStringLiteral("%1: expected an object").arg(reader.context()));
    return reader;
}

QString Reader::context() const
{
    // Climbs the chain of parents through path(). Under a root with context "project", the item at
    // index 3 of key "files" gives "project.files[3]". A negative index means the object is not a
    // list item.
    QString text = m_parent ? m_parent->path(m_parentKey) : m_context;
    if (m_index >= 0)
        text += QStringLiteral("[%1]").arg(m_index);
    return text;
}

bool Reader::has(QStringView key) const
{
    const Value v = member(key);
    // A member set to null counts as missing, as it does in the getters.
    return !v.isUndefined() && !v.isNull();
}

QString Reader::path(QStringView key) const
{
    const QString where = context();
    return where.isEmpty() ? key.toString() : where + QLatin1Char('.') + key.toString();
}

void Reader::fail(QStringView key, const char *expected) const
{
    // Does not return. The getters rely on that: after a failed check they go on to use the value
    // or optional without testing it again.
    throw DecodeError(QStringLiteral("%1: expected %2").arg(path(key), QLatin1String(expected)));
}

void Reader::failValue(QStringView key, const QString &text) const
{
    // For a text of the right type whose content cannot be read; the message quotes that text.
    throw DecodeError(QStringLiteral("%1: unexpected value '%2'").arg(path(key), text));
}

QString Reader::string(QStringView key, const QString &fallback) const
{
    // The fallback stands in only for a missing or null member. A member of the wrong type throws
    // in optionalString and never turns into the fallback; the other getters with a fallback work
    // the same way.
    return optionalString(key).value_or(fallback);
}

std::optional<QString> Reader::optionalString(QStringView key) const
{
    const Value v = member(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        fail(key, "text");
    return v.toString();
}

bool Reader::boolean(QStringView key, bool fallback) const
{
    const Value v = member(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isBool())
        fail(key, "a Boolean");
    return v.toBool();
}

std::optional<qint64> Reader::optionalInteger(QStringView key) const
{
    const Value v = member(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // A value without an exact integer form is an error here, not a rounded number.
    const std::optional<qint64> number = v.exactInteger();
    if (!number)
        fail(key, "an integer");
    return number;
}

qint64 Reader::integer(QStringView key, qint64 fallback) const
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<qint32> Reader::optionalInt32(QStringView key) const
{
    const std::optional<qint64> v = optionalInteger(key);
    if (!v)
        return std::nullopt;
    // Compared while still 64 bits wide, because narrowing first would hide an overflow:
    // 2147483648 must fail, not wrap to a negative number.
    if (*v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        fail(key, "a 32-bit integer");
    return qint32(*v);
}

qint32 Reader::int32(QStringView key, qint32 fallback) const
{
    return optionalInt32(key).value_or(fallback);
}

quint64 Reader::unsignedInteger(QStringView key, quint64 fallback) const
{
    const std::optional<qint64> signedValue = optionalInteger(key);
    if (!signedValue)
        return fallback;
    // The number arrives as a signed one, so the sign has to be checked before the cast, which
    // would turn -1 into a huge value.
    if (*signedValue < 0)
        fail(key, "an unsigned integer");
    return quint64(*signedValue);
}

double Reader::number(QStringView key, double fallback) const
{
    return optionalNumber(key).value_or(fallback);
}

std::optional<double> Reader::optionalNumber(QStringView key) const
{
    const Value v = member(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        fail(key, "a number");
    return v.toDouble();
}

std::optional<QUuid> Reader::optionalUuid(QStringView key) const
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    // Two kinds of failure stay apart: a member that is no text has already thrown "expected text"
    // in optionalString, while a text that is no UUID is quoted by failValue.
    const std::optional<QUuid> uuid = parseUuid(*text);
    if (!uuid)
        failValue(key, *text);
    return uuid;
}

QUuid Reader::uuid(QStringView key, const QUuid &fallback) const
{
    return optionalUuid(key).value_or(fallback);
}

std::optional<QDateTime> Reader::optionalDate(QStringView key, DatePrecision precision) const
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    // The precision decides what is accepted: with whole seconds, a text with a fraction throws.
    const std::optional<QDateTime> date = parseDate(*text, precision);
    if (!date)
        failValue(key, *text);
    return date;
}

QDateTime Reader::date(QStringView key, const QDateTime &fallback, DatePrecision precision) const
{
    return optionalDate(key, precision).value_or(fallback);
}

QList<Value> Reader::list(QStringView key) const
{
    const Value v = member(key);
    // Missing or null reads as an empty list, and so it does in array, stringList, int32List and
    // uuidList, which get their items from here.
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        fail(key, "a list");
    return v.elements();
}

QJsonArray Reader::array(QStringView key) const
{
    QJsonArray result;
    for (const Value &item : list(key))
        result.append(item.toJsonValue());
    return result;
}

QStringList Reader::stringList(QStringView key) const
{
    QStringList result;
    for (const Value &item : list(key)) {
        // One wrong item fails the whole list; nothing is skipped, so the result has as many items
        // as the JSON list. The error names the key of the list.
        if (!item.isString())
            fail(key, "a list of texts");
        result.append(item.toString());
    }
    return result;
}

QList<qint32> Reader::int32List(QStringView key) const
{
    QList<qint32> result;
    for (const Value &item : list(key)) {
        const std::optional<qint64> number = item.exactInteger();
        // The missing-number test comes first, since the comparisons read the optional.
        if (!number || *number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
            fail(key, "a list of 32-bit integers");
        result.append(qint32(*number));
    }
    return result;
}

QList<QUuid> Reader::uuidList(QStringView key) const
{
    QList<QUuid> result;
    for (const Value &item : list(key)) {
        // An item that is no text becomes an empty optional and so meets the same error as a badly
        // formed UUID.
        const std::optional<QUuid> uuid = item.isString() ? parseUuid(item.toString()) : std::nullopt;
        if (!uuid)
            fail(key, "a list of UUID texts");
        result.append(*uuid);
    }
    return result;
}

quint32 Reader::uint32(QStringView key, quint32 fallback) const
{
    const std::optional<qint64> number = optionalInteger(key);
    if (!number)
        return fallback;
    // Both ends are checked in 64 bits before the cast: 4294967295 passes, 4294967296 and -1
    // throw.
    if (*number < 0 || *number > qint64(std::numeric_limits<quint32>::max()))
        fail(key, "an unsigned 32-bit integer");
    return quint32(*number);
}

const Reader &Reader::require(std::initializer_list<QStringView> keys) const
{
    // Keys are tried in the given order and the first one missing or null throws. Only presence is
    // tested, so an empty text or list passes. Returning the reader lets a getter follow in the
    // same expression.
    for (const QStringView key : keys)
        if (!has(key))
            fail(key, "a value");
    return *this;
}

QMap<QString, QString> Reader::stringMap(QStringView key) const
{
    const Value v = member(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isObject())
        fail(key, "an object of texts");
    QMap<QString, QString> result;
    for (const auto &[name, item] : v.members()) {
        // As with lists, a single member that is no text fails the whole map.
        if (!item.isString())
            fail(key, "an object of texts");
        result.insert(name, item.toString());
    }
    return result;
}

// ---- Writer ----------------------------------------------------------------------------

Writer &Writer::set(const QString &key, const QJsonValue &value)
{
    // A key set again replaces its earlier value.
    m_object.insert(key, value);
    return *this;
}

Writer &Writer::set(const QString &key, const QStringList &value)
{
    return set(key, QJsonValue(QJsonArray::fromStringList(value)));
}

Writer &Writer::set(const QString &key, const QList<QUuid> &value)
{
    QJsonArray array;
    // Written through formatUuid, so UUIDs in lists have the same upper-case form that formatUuid
    // gives elsewhere.
    for (const QUuid &uuid : value)
        array.append(formatUuid(uuid));
    return set(key, QJsonValue(array));
}

Writer &Writer::set(const QString &key, const QList<qint32> &value)
{
    QJsonArray array;
    for (const qint32 number : value)
        array.append(qint64(number));
    return set(key, QJsonValue(array));
}

Writer &Writer::setDate(const QString &key, const QDateTime &value, DatePrecision precision)
{
    return set(key, formatDate(value, precision));
}

// ---- documents -------------------------------------------------------------------------

QJsonValue parse(const QByteArray &bytes)
{
    QJsonParseError error{};
    // Qt only parses documents whose top level is an object or an array; wrap scalars.
    const QByteArray trimmed = bytes.trimmed();
    // Leading white space is trimmed for this test only; a container is parsed from the original
    // bytes, so error offsets match the input.
    const bool container = trimmed.startsWith('{') || trimmed.startsWith('[');
    const QJsonDocument document =
        QJsonDocument::fromJson(container ? bytes : QByteArray("[") + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("malformed JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (document.isObject())
        return document.object();
    if (!container) {
        const QJsonArray wrapper = document.array();
        // The added brackets would also let through input that is no single value: empty input
        // becomes an empty list, and "1, 2" becomes a list of two. Both are refused here.
        if (wrapper.size() != 1)
            throw DecodeError(QStringLiteral("malformed JSON"));
        return wrapper.first();
    }
    return document.array();
}

// Written straight into the output: a long list is mostly plain ASCII, and a temporary per
// string costs more than the escaping.
void appendString(QByteArray &out, QStringView text)
{
    // Held apart from `text`: the bytes written might otherwise be taken to change it.
    const char16_t *const chars = text.utf16();
    const qsizetype size = text.size();
    out += '"';
    for (qsizetype i = 0; i < size;) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // A run of other characters encodes as one, so surrogate pairs stay together.
            qsizetype end = i + 1;
            while (end < text.size() && text[end].unicode() >= 0x80)
                ++end;
            out += text.sliced(i, end - i).toUtf8();
            i = end;
            continue;
        }
        // The same test as in the loop below, so that loop copies at least one character and the
        // outer loop always moves on.
        if (c >= 0x20 && c != '"' && c != '\\') {
            // A run of plain characters is copied as it is found, into room for the whole rest.
            const qsizetype start = out.size();
            // Growing once to the longest possible run lets the inner loop write bytes without a
            // size check each time; the truncate afterwards cuts off what the run did not use.
            out.resize(start + size - i);
            char *const bytes = out.data() + start;
            qsizetype end = i;
            while (end < size) {
                const char16_t d = chars[end];
                if (d < 0x20 || d >= 0x80 || d == u'"' || d == u'\\')
                    break;
                bytes[end - i] = char(d);
                ++end;
            }
            out.truncate(start + end - i);
            i = end;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: out += QByteArray::number(int(c), 16).rightJustified(4, '0').prepend("\\u");
        }
        ++i;
    }
    out += '"';
}

namespace {

void appendNumber(QByteArray &out, const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    // Numbers held as 64-bit integers are written from the integer, because a double cannot hold
    // each of them: 9007199254740993 would lose its last digit.
    if (variant.typeId() == QMetaType::LongLong) {
        out += QByteArray::number(variant.toLongLong());
        return;
    }
    const double d = value.toDouble();
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // Whole doubles below 2^53 are written as plain integers, so 3.0 gives 3 and 1e15 gives
    // 1000000000000000 with no exponent. Within this limit the cast to qint64 is exact.
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
        out += QByteArray::number(qint64(d));
        return;
    }
    // The fewest digits that still read back as the same double, so 0.1 stays 0.1.
    out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// Calls itself for items and members with depth one higher. The depth is the level of the value
// itself: its contents are indented one level further, and its closing bracket returns to its own
// level.
void appendValue(QByteArray &out, const QJsonValue &value, int depth, bool pretty)
{
    // Does nothing in compact mode, so both styles share the code below and differ only here and
    // in the colon.
    const auto newline = [&](int level) {
        if (!pretty)
            return;
        out += '\n';
        out.append(level * 2, ' ');
    };
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out += "null"; break;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; break;
    case QJsonValue::Double: appendNumber(out, value); break;
    case QJsonValue::String: appendString(out, value.toString()); break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // Empty lists, and empty objects below, stay on one line in the pretty style too.
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(depth + 1);
            appendValue(out, array.at(i), depth + 1, pretty);
        }
        newline(depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        // QJsonObject keeps its keys sorted.
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The comma goes before each member but the first, so none is left trailing.
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            appendString(out, it.key());
            out += pretty ? " : " : ":";
            appendValue(out, it.value(), depth + 1, pretty);
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray encodePretty(const QJsonValue &value, int depth)
{
    // The depth does not indent the first line, so the result can be placed after a key in a text
    // that is already indented. With depth 1, an object's members get four spaces and its closing
    // brace two.
    QByteArray out;
    appendValue(out, value, depth, true);
    return out;
}

QByteArray encodeCompact(const QJsonValue &value)
{
    QByteArray out;
    // The depth only matters for indentation, so zero serves any value here.
    appendValue(out, value, 0, false);
    return out;
}

} // namespace Json
