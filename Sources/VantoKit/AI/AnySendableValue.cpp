/*
 * Builds, reads and converts a tagged value that holds a string, number, boolean, array, object or
 * null. Two JSON shapes are supported: the Foundation one is plain and drops the tag, while the
 * toJson one wraps a value in its case name so that decoding need not infer the kind. The
 * factories set the tag along with the payload field it selects, and readers check the tag before
 * using a field. Arrays and objects convert by recursion, as deep as the data goes. The typed
 * accessors return nothing on a mismatch, whereas fromJson throws.
 */
#include "VantoKit/AI/AnySendableValue.h"

#include "Platform/Formats/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Kind = AnySendableValue::Kind;

// These names are the keys of the encoded form, used for both writing and reading, so changing one
// makes previously encoded values undecodable.
constexpr std::array<std::pair<Kind, QStringView>, 6> caseNames{{
    {Kind::string, u"string"},
    {Kind::number, u"number"},
    {Kind::boolean, u"bool"},
    {Kind::array, u"array"},
    {Kind::object, u"object"},
    {Kind::null, u"null"},
}};

QString caseName(Kind kind)
{
    for (const auto &[k, name] : caseNames)
        if (k == kind)
            return name.toString();
    return {};
}

// 2^63: the first double beyond the signed 64-bit range.
constexpr double int64Limit = 9223372036854775808.0;

// The range is half open because -2^63 is a valid qint64 and 2^63 is not; casting a double outside
// it is undefined behaviour. NaN fails both comparisons.
bool fitsInt64(double truncated) { return truncated >= -int64Limit && truncated < int64Limit; }

// Builds the dotted location used in decoding errors: "args" and "array" give "args.array", and an
// empty context gives just the key.
QString joinPath(const QString &context, const QString &key)
{
    return context.isEmpty() ? key : context + u'.' + key;
}

} // namespace

AnySendableValue AnySendableValue::ofString(QString text)
{
    AnySendableValue value(Kind::string);
    value.m_string = std::move(text);
    return value;
}

AnySendableValue AnySendableValue::ofNumber(double number)
{
    AnySendableValue value(Kind::number);
    value.m_number = number;
    return value;
}

AnySendableValue AnySendableValue::ofBool(bool flag)
{
    AnySendableValue value(Kind::boolean);
    value.m_bool = flag;
    return value;
}

AnySendableValue AnySendableValue::ofArray(Array items)
{
    AnySendableValue value(Kind::array);
    value.m_array = std::move(items);
    return value;
}

AnySendableValue AnySendableValue::ofObject(Object members)
{
    AnySendableValue value(Kind::object);
    value.m_object = std::move(members);
    return value;
}

std::optional<double> AnySendableValue::numberPayload() const
{
    return m_kind == Kind::number ? std::optional(m_number) : std::nullopt;
}

// Scalars have a text form; arrays, objects and null give nothing.
std::optional<QString> AnySendableValue::stringValue() const
{
    switch (m_kind) {
    case Kind::string:
        return m_string;
    case Kind::boolean:
        return m_bool ? u"true"_s : u"false"_s;
    case Kind::number:
        // Whole numbers print without a fraction or exponent, so 3.0 becomes "3". The range check
        // must come before the cast.
        if (std::isfinite(m_number) && std::trunc(m_number) == m_number && fitsInt64(m_number))
            return QString::number(qint64(m_number));
        // Fractions and out-of-range numbers use the shortest text that reads back as the same
        // double: 2.5 gives "2.5" and 1e19 gives "1e+19".
        return QString::number(m_number, 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

std::optional<bool> AnySendableValue::boolValue() const
{
    if (m_kind == Kind::boolean)
        return m_bool;
    // A string always yields an answer: "YES" is true, while "no", "maybe" and an untrimmed " yes"
    // are all false. Numbers fall through to nothing, even 1.
    if (m_kind == Kind::string) {
        const QString lowered = m_string.toLower();
        return lowered == u"true"_s || lowered == u"1"_s || lowered == u"yes"_s;
    }
    return std::nullopt;
}

std::optional<qint64> AnySendableValue::intValue() const
{
    if (m_kind == Kind::number) {
        // Truncates toward zero, so -3.7 gives -3. Infinity and NaN stay non-finite and are turned
        // away before the cast.
        const double truncated = std::trunc(m_number);
        if (std::isfinite(truncated) && fitsInt64(truncated))
            return qint64(truncated);
        return std::nullopt;
    }
    if (m_kind != Kind::string)
        return std::nullopt;
    // A sign and decimal digits only: toLongLong alone would take blanks around the digits.
    const qsizetype digitsFrom = m_string.startsWith(u'+') || m_string.startsWith(u'-') ? 1 : 0;
    // Rejects the empty string as well as a lone "+" or "-".
    if (m_string.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < m_string.size(); ++i)
        if (m_string.at(i) < u'0' || m_string.at(i) > u'9')
            return std::nullopt;
    // The characters are known to be digits by now, so the conversion can fail only on overflow:
    // "9223372036854775808" gives nothing.
    bool ok = false;
    const qint64 number = m_string.toLongLong(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

// Writes the plain shape, where an array of 1 and "a" becomes [1,"a"]. Objects go through
// objectToFoundation, which calls back here for each member.
QJsonValue AnySendableValue::toFoundation() const
{
    switch (m_kind) {
    case Kind::string:
        return m_string;
    case Kind::number:
        return m_number;
    case Kind::boolean:
        return m_bool;
    case Kind::array: {
        QJsonArray items;
        for (const AnySendableValue &item : m_array)
            items.append(item.toFoundation());
        return items;
    }
    case Kind::object:
        return objectToFoundation(m_object);
    case Kind::null:
        break;
    }
    return QJsonValue::Null;
}

AnySendableValue AnySendableValue::fromFoundation(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return ofString(value.toString());
    case QJsonValue::Bool:
        return ofBool(value.toBool());
    case QJsonValue::Double:
        return ofNumber(value.toDouble());
    case QJsonValue::Array: {
        Array items;
        for (const QJsonValue item : value.toArray())
            items.append(fromFoundation(item));
        return ofArray(std::move(items));
    }
    case QJsonValue::Object:
        return ofObject(objectFromFoundation(value.toObject()));
    // Covers both JSON null and undefined, so a lookup of an absent key also becomes null.
    default:
        return null();
    }
}

AnySendableValue AnySendableValue::fromFoundation(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return ofString(value.toString());
    case QMetaType::Bool:
        return ofBool(value.toBool());
    // Integer types are widened to double, which represents whole numbers exactly only up to 2^53
    // in magnitude.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return ofNumber(value.toDouble());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Array items;
        for (const QVariant &item : value.toList())
            items.append(fromFoundation(item));
        return ofArray(std::move(items));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Object members;
        // Hashes are converted to a map too, so one loop serves both container types.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            members.insert(it.key(), fromFoundation(it.value()));
        return ofObject(std::move(members));
    }
    // JSON types stored in a variant are handed to the QJsonValue overload instead of being walked
    // here.
    case QMetaType::QJsonValue:
        return fromFoundation(value.toJsonValue());
    case QMetaType::QJsonArray:
        return fromFoundation(QJsonValue(value.toJsonArray()));
    case QMetaType::QJsonObject:
        return fromFoundation(QJsonValue(value.toJsonObject()));
    // An invalid variant or a type not listed above, such as a date, becomes null without an
    // error.
    default:
        return null();
    }
}

AnySendableValue::Object AnySendableValue::objectFromFoundation(const QJsonObject &object)
{
    Object members;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.insert(it.key(), fromFoundation(it.value()));
    return members;
}

QJsonObject AnySendableValue::objectToFoundation(const Object &members)
{
    QJsonObject object;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        object.insert(it.key(), it.value().toFoundation());
    return object;
}

// Writes the tagged shape: the string "hi" becomes {"string":{"_0":"hi"}}. Nested items are tagged
// in the same way, which is why this recurses into toJson and not toFoundation.
QJsonValue AnySendableValue::toJson() const
{
    QJsonObject inner;
    switch (m_kind) {
    case Kind::string:
        inner.insert(u"_0"_s, m_string);
        break;
    case Kind::number:
        inner.insert(u"_0"_s, m_number);
        break;
    case Kind::boolean:
        inner.insert(u"_0"_s, m_bool);
        break;
    case Kind::array: {
        QJsonArray items;
        for (const AnySendableValue &item : m_array)
            items.append(item.toJson());
        inner.insert(u"_0"_s, items);
        break;
    }
    case Kind::object: {
        QJsonObject members;
        for (auto it = m_object.cbegin(); it != m_object.cend(); ++it)
            members.insert(it.key(), it.value().toJson());
        inner.insert(u"_0"_s, members);
        break;
    }
    // Null has no payload, so it is written as {"null":{}}.
    case Kind::null:
        break;
    }
    return QJsonObject{{caseName(m_kind), inner}};
}

// Reverses toJson. The context names the place of the value in the enclosing document and grows
// with each level of recursion, so an error can point at the nested item.
AnySendableValue AnySendableValue::fromJson(const QJsonValue &json, const QString &context)
{
    const Json::Reader outer = Json::Reader::of(json, context);
    // Counts the known case names present. Unknown extra keys are not counted, so
    // {"string":{"_0":"a"},"x":1} still decodes, while an object with both "string" and "number"
    // is refused.
    std::optional<Kind> found;
    int caseKeys = 0;
    for (const auto &[kind, name] : caseNames)
        if (outer.object().contains(name)) {
            found = kind;
            ++caseKeys;
        }
    if (caseKeys != 1)
        throw Json::DecodeError((context.isEmpty() ? QString() : context + u": "_s) +
                                u"Invalid number of keys found, expected one."_s);

    const QString where = joinPath(context, caseName(*found));
    const Json::Reader inner = Json::Reader::of(outer.object().value(caseName(*found)), where);
    // Has to come before the payload check, because an encoded null carries no "_0".
    if (*found == Kind::null)
        return null();
    inner.require({u"_0"});
    const QString payloadPath = joinPath(where, u"_0"_s);
    switch (*found) {
    case Kind::string:
        return ofString(inner.string(u"_0"));
    case Kind::number:
        return ofNumber(inner.number(u"_0"));
    case Kind::boolean:
        return ofBool(inner.boolean(u"_0"));
    case Kind::array: {
        Array items;
        const QJsonArray array = inner.array(u"_0");
        // With context "args", the third item is reported under "args.array._0[2]".
        for (qsizetype i = 0; i < array.size(); ++i)
            items.append(fromJson(array.at(i), payloadPath + u"[%1]"_s.arg(i)));
        return ofArray(std::move(items));
    }
    case Kind::object: {
        // Member keys extend the path with a dot, as in "args.object._0.name".
        const QJsonObject members = Json::Reader::of(inner.value(u"_0"), payloadPath).object();
        Object decoded;
        for (auto it = members.constBegin(); it != members.constEnd(); ++it)
            decoded.insert(it.key(), fromJson(it.value(), joinPath(payloadPath, it.key())));
        return ofObject(std::move(decoded));
    }
    case Kind::null:
        break;
    }
    return null();
}

bool operator==(const AnySendableValue &a, const AnySendableValue &b)
{
    // Kinds are never coerced, so the number 1 and the string "1" differ. Numbers compare as
    // doubles, which makes a NaN value unequal to itself.
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Kind::string:
        return a.m_string == b.m_string;
    case Kind::number:
        return a.m_number == b.m_number;
    case Kind::boolean:
        return a.m_bool == b.m_bool;
    case Kind::array:
        return a.m_array == b.m_array;
    case Kind::object:
        return a.m_object == b.m_object;
    case Kind::null:
        return true;
    }
    return false;
}
