#include "Platform/Formats/Json.h"

#include <gtest/gtest.h>

using Json::DecodeError;
using Json::Reader;

namespace {

Reader readerFor(const char *json)
{
    return Reader::of(Json::parse(QByteArray(json)));
}

} // namespace

TEST(Json, MissingAndNullTakeTheDefault)
{
    const Reader reader = readerFor(R"({"b": null})");
    EXPECT_EQ(reader.string(u"a", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(reader.string(u"b", QStringLiteral("y")), QStringLiteral("y"));
    EXPECT_TRUE(reader.boolean(u"b", true));
    EXPECT_EQ(reader.integer(u"b", 7), 7);
    EXPECT_FALSE(reader.optionalUuid(u"b").has_value());
}

TEST(Json, WrongTypesFail)
{
    const Reader reader = readerFor(R"({"s": 1, "b": "true", "i": 1.5, "n": "1", "l": {}, "u": "nope", "big": 1e300})");
    EXPECT_THROW(reader.string(u"s"), DecodeError);
    EXPECT_THROW(reader.boolean(u"b"), DecodeError);
    EXPECT_THROW(reader.integer(u"i"), DecodeError);
    EXPECT_THROW(reader.number(u"n"), DecodeError);
    EXPECT_THROW(reader.stringList(u"l"), DecodeError);
    EXPECT_THROW(reader.uuid(u"u"), DecodeError);
    EXPECT_THROW(reader.integer(u"big"), DecodeError);
}

TEST(Json, IntegersStayExact)
{
    const Reader reader = readerFor(R"({"max": 9223372036854775807, "min": -9223372036854775808, "whole": 3.0})");
    EXPECT_EQ(reader.integer(u"max"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reader.integer(u"min"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reader.integer(u"whole"), 3);
    EXPECT_EQ(Json::encodeCompact(QJsonValue(std::numeric_limits<qint64>::max())), QByteArray("9223372036854775807"));
    EXPECT_THROW(readerFor(R"({"x": 4294967296})").int32(u"x"), DecodeError);

    // Lists of 32-bit integers, and numbers that may be absent.
    const Reader lists = readerFor(R"({"pids": [1, -2147483648, 2147483647], "wide": [2147483648], "half": [1.5],
        "text": ["1"], "n": 2.5, "none": null})");
    EXPECT_EQ(lists.int32List(u"pids"), (QList<qint32>{1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}));
    EXPECT_TRUE(lists.int32List(u"missing").isEmpty());
    for (const char16_t *bad : {u"wide", u"half", u"text", u"n"})
        EXPECT_THROW(lists.int32List(bad), DecodeError);
    EXPECT_EQ(lists.optionalNumber(u"n"), 2.5);
    EXPECT_FALSE(lists.optionalNumber(u"none"));
    EXPECT_THROW(lists.optionalNumber(u"pids"), DecodeError);
    EXPECT_EQ(Json::encodeCompact(Json::Writer().set(QStringLiteral("p"), QList<qint32>{-1, 7}).object()),
              QByteArray(R"({"p":[-1,7]})"));
}

TEST(Json, DatesAreWholeSecondsUnlessAskedOtherwise)
{
    struct Case {
        const char *text;
        bool whole;
        bool fractional;
    };
    const Case cases[] = {
        {"2025-03-14T09:26:53Z", true, true},
        {"2025-03-14T11:26:53+02:00", true, true},
        {"2025-03-14T09:26:53.250Z", false, true},
        {"2025-03-14 09:26:53Z", false, false},
        {"2025-02-30T09:26:53Z", false, false},
        {"2025-03-14T09:26:53", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Json::parseDate(text).has_value(), c.whole) << c.text;
        EXPECT_EQ(Json::parseDate(text, Json::DatePrecision::FractionalSeconds).has_value(), c.fractional) << c.text;
    }
    const QDateTime offset = *Json::parseDate(QStringLiteral("2025-03-14T11:26:53+02:00"));
    EXPECT_EQ(Json::formatDate(offset), QStringLiteral("2025-03-14T09:26:53Z"));
    EXPECT_EQ(Json::formatDate(*Json::parseDate(QStringLiteral("2025-03-14T09:26:53.250Z"),
                                                Json::DatePrecision::FractionalSeconds),
                               Json::DatePrecision::FractionalSeconds),
              QStringLiteral("2025-03-14T09:26:53.250Z"));
}

TEST(Json, UuidsAreReadOnlyInTheirHyphenatedForm)
{
    EXPECT_TRUE(Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("0f8fad5bd9cb469fa16570867728950e")));
    EXPECT_EQ(Json::formatUuid(*Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))),
              QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

TEST(Json, PrettyOutputSortsKeysAndEscapes)
{
    Json::Writer writer;
    writer.set(QStringLiteral("zeta"), 1).set(QStringLiteral("alpha"), QStringLiteral("a\"b\n\u00e7\U0001F600z\\\t\x1b"));
    writer.set(QStringLiteral("list"), QStringList{}).set(QStringLiteral("half"), 0.5);
    writer.set(QStringLiteral("nested"), Json::Writer().set(QStringLiteral("k"), QStringList{QStringLiteral("v")}).object());
    EXPECT_EQ(Json::encodePretty(writer),
              QByteArray("{\n  \"alpha\" : \"a\\\"b\\n\xc3\xa7\xf0\x9f\x98\x80z\\\\\\t\\u001b\",\n  \"half\" : 0.5,\n"
                         "  \"list\" : [],\n  \"nested\" : {\n    \"k\" : [\n      \"v\"\n    ]\n  },\n  \"zeta\" : 1\n}"));
    EXPECT_EQ(Json::encodeCompact(writer), QByteArray("{\"alpha\":\"a\\\"b\\n\xc3\xa7\xf0\x9f\x98\x80z\\\\\\t\\u001b\",\"half\":0.5,"
                                                      "\"list\":[],\"nested\":{\"k\":[\"v\"]},\"zeta\":1}"));
}

TEST(Json, MalformedInputIsAnError)
{
    for (const char *bad : {"", "{", "[1,]", "{\"a\":1}x", "\xff\xfe", "nul"})
        EXPECT_THROW(Json::parse(QByteArray(bad)), DecodeError) << bad;
    QByteArray deep(100000, '[');
    EXPECT_THROW(Json::parse(deep), DecodeError);
    EXPECT_EQ(Json::parse("42").toInteger(), 42);
    EXPECT_THROW(Json::parse("{\"a\":\"\xff\"}"), DecodeError);
}

namespace {
enum class Fruit { apple, pear };
constexpr Json::EnumNames<Fruit, 2> fruitNames{{{{Fruit::apple, "apple"}, {Fruit::pear, "pear"}}}};
} // namespace

TEST(Json, EnumerationTextsMustBeExactCaseNames)
{
    EXPECT_EQ(readerFor(R"({"f": "pear"})").enumeration(u"f", Fruit::apple, fruitNames), Fruit::pear);
    EXPECT_EQ(readerFor(R"({})").enumeration(u"f", Fruit::pear, fruitNames), Fruit::pear);
    EXPECT_THROW(readerFor(R"({"f": "Pear"})").enumeration(u"f", Fruit::apple, fruitNames), DecodeError);
    EXPECT_THROW(readerFor(R"({"f": 1})").enumeration(u"f", Fruit::apple, fruitNames), DecodeError);
}

TEST(Json, RequiredKeysUnsignedIntegersUuidListsAndRecordLists)
{
    const Reader reader = readerFor(R"({"a": 1, "n": null, "u": 4294967295, "neg": -1,
        "ids": ["0f8fad5b-d9cb-469f-a165-70867728950e"], "badIds": ["x"], "objects": [{"v": 1}, {"v": 2}]})");
    EXPECT_NO_THROW(reader.require({u"a", u"u"}));
    EXPECT_THROW(reader.require({u"a", u"n"}), DecodeError);
    EXPECT_THROW(reader.require({u"missing"}), DecodeError);
    EXPECT_EQ(reader.uint32(u"u"), 4294967295u);
    EXPECT_EQ(reader.uint32(u"n", 7), 7u);
    EXPECT_THROW(reader.uint32(u"neg"), DecodeError);
    EXPECT_EQ(reader.uuidList(u"ids"), QList<QUuid>{QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))});
    EXPECT_TRUE(reader.uuidList(u"missing").isEmpty());
    EXPECT_THROW(reader.uuidList(u"badIds"), DecodeError);
    const auto value = [](const Reader &r) { return r.integer(u"v"); };
    EXPECT_EQ(reader.records<qint64>(u"objects", value), (QList<qint64>{1, 2}));
    EXPECT_EQ(Json::records<qint64>(reader.value(u"objects"), value), (QList<qint64>{1, 2}));
    EXPECT_THROW(Json::records<qint64>(reader.value(u"a"), value), DecodeError);
    EXPECT_THROW(reader.records<qint64>(u"ids", value), DecodeError);
    EXPECT_EQ(Json::encodeCompact(Json::Writer().set(QStringLiteral("l"), QList<QUuid>{QUuid()}).object()),
              QByteArray(R"({"l":["00000000-0000-0000-0000-000000000000"]})"));
}
