/*
 * Checks how AnySendableValue and the agent messages cross the JSON boundary. Two JSON forms are
 * in play: fromJson and toJson use a case-keyed form that wraps a string as {"string":{"_0":"a"}},
 * while fromFoundation and toFoundation deal in plain JSON. Tool definitions hold case values but
 * must emit the plain form, and chat messages have an object form of their own with required keys.
 * Faults in decoding surface as Json::DecodeError, which the tests either catch for its message or
 * expect directly.
 */
#include "Platform/Formats/Json.h"
#include "VantoKit/AI/AnySendableValue.h"
#include "VantoKit/AI/VantoAgentMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Value = AnySendableValue;

namespace {

Value decode(const QByteArray &json) { return Value::fromJson(Json::parse(json)); }

// Turns a thrown decode error into a value, so a test can compare its message or just ask whether
// one came. Nullopt means that the text decoded; an exception of another type passes through and
// fails the test.
std::optional<QString> decodeFailure(const QByteArray &json)
{
    try {
        decode(json);
    } catch (const Json::DecodeError &error) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace

TEST(AnySendableValue, CaseKeyedJsonDecodesOneCaseKeyOnly)
{
    const QString wrongKeyCount = u"Invalid number of keys found, expected one."_s;
    // The count covers known case keys, not all keys: two cases, no key at all, and the lone
    // unknown key "x" give the same message, the last because it counts as zero cases.
    EXPECT_EQ(decodeFailure(R"({"string":{"_0":"a"},"number":{"_0":1}})"), wrongKeyCount);
    EXPECT_EQ(decodeFailure(R"({})"), wrongKeyCount);
    EXPECT_EQ(decodeFailure(R"({"x":{"_0":1}})"), wrongKeyCount);
    // Unknown keys are tolerated beside a case key, and also inside the payload of null, as the
    // next line shows.
    EXPECT_EQ(decode(R"({"string":{"_0":"a"},"extra":1})"), Value::ofString(u"a"_s));
    EXPECT_EQ(decode(R"({"null":{"x":1}})"), Value::null());

    // The coder's own errors: wrong payload types, a missing payload, a non-object case value.
    for (const QByteArray json : {R"({"null":1})", R"({"string":{}})", R"({"string":{"_0":1}})",
                                  R"({"number":{"_0":"1"}})", R"({"bool":{"_0":1}})", R"({"array":{"_0":{}}})",
                                  R"({"object":{"_0":[]}})", R"({"array":{"_0":[{"bool":{}}]}})", R"([1])"})
        EXPECT_TRUE(decodeFailure(json).has_value()) << json.constData();
}

TEST(AnySendableValue, EveryCaseSurvivesItsJsonForm)
{
    // Object, array, string, number, null and bool all occur here, with containers inside
    // containers, so one round trip takes the encoder and decoder through each of them, recursion
    // included.
    const Value nested = Value::ofObject({
        {u"list"_s, Value::ofArray({Value::ofString(u"a"_s), Value::ofNumber(1), Value::null()})},
        {u"flag"_s, Value::ofBool(false)},
        {u"inner"_s, Value::ofObject({{u"pi"_s, Value::ofNumber(3.25)}})},
    });
    EXPECT_EQ(Value::fromJson(nested.toJson()), nested);
    // The exact bytes are pinned as well, because a round trip alone would pass with any encoding
    // that agrees with itself. Null still carries an empty payload object.
    EXPECT_EQ(Json::encodeCompact(Value::ofArray({Value::ofString(u"a"_s), Value::null()}).toJson()),
              R"({"array":{"_0":[{"string":{"_0":"a"}},{"null":{}}]}})");
}

TEST(AnySendableValue, EqualityComparesCaseAndPayload)
{
    // No coercion across cases: 1, true and "1" stay three different values, although the
    // accessors can convert between some of them.
    EXPECT_NE(Value::ofNumber(1), Value::ofBool(true));
    EXPECT_NE(Value::ofNumber(1), Value::ofString(u"1"_s));
    // Payloads compare as doubles, so NaN differs from itself and a value holding it never equals
    // its own copy.
    EXPECT_NE(Value::ofNumber(std::nan("")), Value::ofNumber(std::nan("")));
    // Object members compare regardless of the order they were listed in, while the order of array
    // elements counts.
    EXPECT_EQ(Value::ofObject({{u"a"_s, Value::null()}, {u"b"_s, Value::ofNumber(2)}}),
              Value::ofObject({{u"b"_s, Value::ofNumber(2)}, {u"a"_s, Value::null()}}));
    EXPECT_NE(Value::ofArray({Value::ofNumber(1), Value::ofNumber(2)}),
              Value::ofArray({Value::ofNumber(2), Value::ofNumber(1)}));
}

TEST(AnySendableValue, Accessors)
{
    // One row gives a value and what each accessor must answer. Nullopt means the accessor has no
    // answer for that value, which is different from false or 0: the string "42" has the boolean
    // false, the number 3 has none.
    struct Case {
        Value value;
        std::optional<QString> string;
        std::optional<bool> boolean;
        std::optional<qint64> integer;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Strings parse as integers only as a whole: a blank, fraction or exponent gives none, and
    // 9223372036854775807 is the last that fits in 64 bits. Numbers truncate toward zero, so -2.9
    // gives -2 and -0.5 gives 0. The lowest qint64, -2^63, is exact as a double and is accepted,
    // while 1e19 is out of range and gives none.
    const QList<Case> cases{
        {Value::ofString(u"YES"_s), u"YES"_s, true, std::nullopt},
        {Value::ofString(u" yes"_s), u" yes"_s, false, std::nullopt},
        {Value::ofString(u"1"_s), u"1"_s, true, 1},
        {Value::ofString(u"42"_s), u"42"_s, false, 42},
        {Value::ofString(u" 42"_s), u" 42"_s, false, std::nullopt},
        {Value::ofString(u"42 "_s), u"42 "_s, false, std::nullopt},
        {Value::ofString(u"-7"_s), u"-7"_s, false, -7},
        {Value::ofString(u"+7"_s), u"+7"_s, false, 7},
        {Value::ofString(u"-"_s), u"-"_s, false, std::nullopt},
        {Value::ofString(u"4.2"_s), u"4.2"_s, false, std::nullopt},
        {Value::ofString(u"1e3"_s), u"1e3"_s, false, std::nullopt},
        {Value::ofString(u"9223372036854775807"_s), u"9223372036854775807"_s, false, 9223372036854775807},
        {Value::ofString(u"9223372036854775808"_s), u"9223372036854775808"_s, false, std::nullopt},
        {Value::ofNumber(3.0), u"3"_s, std::nullopt, 3},
        {Value::ofNumber(-0.0), u"0"_s, std::nullopt, 0},
        {Value::ofNumber(2.5), u"2.5"_s, std::nullopt, 2},
        {Value::ofNumber(-2.9), u"-2.9"_s, std::nullopt, -2},
        {Value::ofNumber(-0.5), u"-0.5"_s, std::nullopt, 0},
        {Value::ofNumber(0.1), u"0.1"_s, std::nullopt, 0},
        {Value::ofNumber(1e19), u"1e+19"_s, std::nullopt, std::nullopt},
        {Value::ofNumber(-9223372036854775808.0), u"-9223372036854775808"_s, std::nullopt,
         std::numeric_limits<qint64>::min()},
        {Value::ofNumber(inf), u"inf"_s, std::nullopt, std::nullopt},
        {Value::ofNumber(std::nan("")), u"nan"_s, std::nullopt, std::nullopt},
        {Value::ofBool(false), u"false"_s, false, std::nullopt},
        {Value::ofBool(true), u"true"_s, true, std::nullopt},
        {Value::ofArray({Value::ofString(u"a"_s)}), std::nullopt, std::nullopt, std::nullopt},
        {Value::ofObject({}), std::nullopt, std::nullopt, std::nullopt},
        {Value::null(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const QString what = QString::fromUtf8(Json::encodeCompact(c.value.toJson()));
        EXPECT_EQ(c.value.stringValue(), c.string) << what.toStdString();
        EXPECT_EQ(c.value.boolValue(), c.boolean) << what.toStdString();
        EXPECT_EQ(c.value.intValue(), c.integer) << what.toStdString();
    }
}

TEST(AnySendableValue, PlainObjectsConvertBothWays)
{
    // QVariant can convert between int and bool, so 1 and true in the same list check that the
    // stored type decides the case. The date and the bytes have no JSON counterpart and become
    // null, but their keys stay.
    const QVariantMap plain{
        {u"list"_s, QVariantList{1, u"x"_s, true}},
        {u"text"_s, u"t"_s},
        {u"none"_s, QVariant::fromValue(nullptr)},
        {u"date"_s, QDateTime::currentDateTimeUtc()},
        {u"bytes"_s, QByteArray("b")},
    };
    EXPECT_EQ(Value::fromFoundation(QVariant(plain)),
              Value::ofObject({
                  {u"list"_s, Value::ofArray({Value::ofNumber(1), Value::ofString(u"x"_s), Value::ofBool(true)})},
                  {u"text"_s, Value::ofString(u"t"_s)},
                  {u"none"_s, Value::null()},
                  {u"date"_s, Value::null()},
                  {u"bytes"_s, Value::null()},
              }));

    // Every JSON type, from the serializer's tree and back.
    const QJsonValue json = Json::parse(R"({"a":[1.5,"s",false,null,{"b":{}}],"c":-3})");
    const Value value = Value::fromFoundation(json);
    EXPECT_EQ(value.objectMembers().value(u"c"_s), Value::ofNumber(-3));
    EXPECT_EQ(value.toFoundation(), json);
}

TEST(AgentToolDefinition, SchemaTravelsAsPlainJson)
{
    // The schema is held as case values, yet must come out without any "string" or "_0" wrappers,
    // at every depth. The null default has to survive as an explicit null instead of vanishing.
    const VantoAgentToolDefinition tool{
        u"search"_s, u"Finds things."_s,
        {{u"type"_s, Value::ofString(u"object"_s)},
         {u"properties"_s, Value::ofObject({{u"q"_s, Value::ofObject({{u"type"_s, Value::ofString(u"string"_s)}})}})},
         {u"required"_s, Value::ofArray({Value::ofString(u"q"_s)})},
         {u"default"_s, Value::null()}}};
    EXPECT_EQ(QJsonValue(tool.toOpenAIDictionary()),
              Json::parse(R"({"type":"function","function":{"name":"search","description":"Finds things.",
                  "parameters":{"type":"object","properties":{"q":{"type":"string"}},"required":["q"],"default":null}}})"));
    // A definition without parameters still sends an empty object. A missing key would read as
    // undefined here and fail the comparison.
    EXPECT_EQ(VantoAgentToolDefinition{}.toOpenAIDictionary().value(u"function"_s)[u"parameters"_s], QJsonObject());
}

TEST(AgentChatMessage, JsonKeepsEveryFieldAndRequiresEveryKey)
{
    // The odd 123 milliseconds are deliberate: a date format cut to whole seconds would break the
    // equality below.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'760'000'000'123, Qt::UTC);
    const VantoAgentStepRecord step{QUuid::createUuid(), u"search"_s, u"search(q=x)"_s, true, when};
    const VantoAgentChatMessage message{QUuid::createUuid(), VantoAgentChatMessage::Role::assistant, u"Hi"_s,
                                        {step}, false, when};
    EXPECT_EQ(VantoAgentChatMessage::fromJson(message.toJson()), message);
    EXPECT_EQ(message.toJson().value(u"role"_s), QJsonValue(u"assistant"_s));

    // The keys come from the encoder's own output, so a field added to toJson is covered here
    // without touching the test, and the decoder must then insist on it.
    for (const QString &key : message.toJson().keys()) {
        QJsonObject missing = message.toJson();
        missing.remove(key);
        EXPECT_THROW(VantoAgentChatMessage::fromJson(missing), Json::DecodeError) << key.toStdString();
    }
    // A fault inside a nested step has to fail the whole message; the step must not be dropped or
    // filled with a default.
    QJsonObject stepWithoutOk = step.toJson();
    stepWithoutOk.remove(u"ok"_s);
    QJsonObject withBadStep = message.toJson();
    withBadStep[u"steps"_s] = QJsonArray{stepWithoutOk};
    EXPECT_THROW(VantoAgentChatMessage::fromJson(withBadStep), Json::DecodeError);

    // Role names match exactly: "User" is refused although "user" is valid. The lookup reports
    // this with an empty optional, while the decoder throws.
    for (const QString &role : {u"User"_s, u"system"_s, u""_s}) {
        QJsonObject unknownRole = message.toJson();
        unknownRole[u"role"_s] = role;
        EXPECT_THROW(VantoAgentChatMessage::fromJson(unknownRole), Json::DecodeError);
        EXPECT_FALSE(VantoAgentChatMessage::roleFromRawValue(role));
    }
    EXPECT_EQ(VantoAgentChatMessage::roleFromRawValue(u"user"_s), VantoAgentChatMessage::Role::user);
}
