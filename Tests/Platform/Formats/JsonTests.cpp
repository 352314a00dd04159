/*
 * Checks reading, writing and error reporting of JSON, with Qt's own parser as the yardstick for
 * the reader that works on the bytes in place. Tests of the fixture run once for each way into a
 * Reader, so both must give the same defaults, limits and error texts. The document tests go
 * further: they turn both results into text and compare them, over chosen samples and over
 * documents damaged at random from fixed seeds. List splitting is checked likewise, against Qt and
 * against a second route through emptied copies of the elements. What is accepted and what is
 * refused both have to agree.
 */
#include "Platform/Formats/Json.h"
#include "Platform/Formats/JsonElements.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace Qt::StringLiterals;

using Json::DecodeError;
using Json::Reader;

namespace {

// Every reading test runs on both ways into a Reader: Qt's document, and the bytes read in
// place.
enum class Decoder { qtDocument, inPlace };

// Gives a test a Reader by the way its parameter names, so test bodies need not know which one
// they run on.
class JsonReading : public ::testing::TestWithParam<Decoder> {
protected:
    Reader readerFor(const char *json)
    {
        const QByteArray bytes(json);
        if (GetParam() == Decoder::qtDocument)
            return Reader::of(Json::parse(bytes));
        // The document is stored in the fixture before a Reader is made from its root, so it
        // outlives the Reader, which the test goes on using after this function returns.
        const Json::Document &document = m_documents.emplace_back(Json::Document::parse(bytes));
        // Input that cannot be read in place goes to Qt's parser, and then the in-place run would
        // quietly test the same thing twice. Samples for these tests must therefore stay plain
        // enough.
        EXPECT_TRUE(document.readInPlace()) << json;
        return Reader::of(document.root());
    }

private:
    // A test may ask for several readers. A deque does not move its elements when one is added at
    // the end, so earlier documents stay where they are; a vector could move them.
    std::deque<Json::Document> m_documents;
};

INSTANTIATE_TEST_SUITE_P(Decoders, JsonReading, ::testing::Values(Decoder::qtDocument, Decoder::inPlace),
                         [](const ::testing::TestParamInfo<Decoder> &info) {
                             // The text becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores.
                             return info.param == Decoder::qtDocument ? "QtDocument" : "InPlace";
                         });

} // namespace

TEST_P(JsonReading, MissingAndNullTakeTheDefault)
{
    // Key a is absent and key b is null; both must lead to the default.
    const Reader reader = readerFor(R"({"b": null})");
    EXPECT_EQ(reader.string(u"a", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(reader.string(u"b", QStringLiteral("y")), QStringLiteral("y"));
    EXPECT_TRUE(reader.boolean(u"b", true));
    EXPECT_EQ(reader.integer(u"b", 7), 7);
    EXPECT_FALSE(reader.optionalUuid(u"b").has_value());
}

TEST_P(JsonReading, WrongTypesFail)
{
    // Each key holds something its reader must not convert: a number for text, text for a boolean
    // or number, a fraction for an integer, an object for a list. A present but wrong value is an
    // error and does not fall back to the default.
    const Reader reader = readerFor(R"({"s": 1, "b": "true", "i": 1.5, "n": "1", "l": {}, "u": "nope", "big": 1e300})");
    EXPECT_THROW(reader.string(u"s"), DecodeError);
    EXPECT_THROW(reader.boolean(u"b"), DecodeError);
    EXPECT_THROW(reader.integer(u"i"), DecodeError);
    EXPECT_THROW(reader.number(u"n"), DecodeError);
    EXPECT_THROW(reader.stringList(u"l"), DecodeError);
    EXPECT_THROW(reader.uuid(u"u"), DecodeError);
    // 1e300 is a whole number, but far outside 64 bits, so the range has to be checked as well as
    // the fraction.
    EXPECT_THROW(reader.integer(u"big"), DecodeError);
}

TEST_P(JsonReading, IntegersStayExact)
{
    // The largest 64-bit integer cannot be held by a double, which would round 9223372036854775807
    // up to 9223372036854775808. A read by way of double would fail here. A number written as 3.0
    // still counts as an integer.
    const Reader reader = readerFor(R"({"max": 9223372036854775807, "min": -9223372036854775808, "whole": 3.0})");
    EXPECT_EQ(reader.integer(u"max"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reader.integer(u"min"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reader.integer(u"whole"), 3);
    EXPECT_EQ(Json::encodeCompact(QJsonValue(std::numeric_limits<qint64>::max())), QByteArray("9223372036854775807"));
    // This is 2 to the power of 32; merely cutting it to 32 bits would give 0 instead of an error.
    EXPECT_THROW(readerFor(R"({"x": 4294967296})").int32(u"x"), DecodeError);

    // Lists of 32-bit integers, and numbers that may be absent.
    const Reader lists = readerFor(R"({"pids": [1, -2147483648, 2147483647], "wide": [2147483648], "half": [1.5],
        "text": ["1"], "n": 2.5, "none": null})");
    EXPECT_EQ(lists.int32List(u"pids"), (QList<qint32>{1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}));
    EXPECT_TRUE(lists.int32List(u"missing").isEmpty());
    // One above the 32-bit maximum, a fraction, a text that looks like a number, and a value that
    // is no list: one bad item fails the whole list.
    for (const char16_t *bad : {u"wide", u"half", u"text", u"n"})
        EXPECT_THROW(lists.int32List(bad), DecodeError);
    EXPECT_EQ(lists.optionalNumber(u"n"), 2.5);
    EXPECT_FALSE(lists.optionalNumber(u"none"));
    // Only absent and null give no number; a list under the key is still an error.
    EXPECT_THROW(lists.optionalNumber(u"pids"), DecodeError);
    EXPECT_EQ(Json::encodeCompact(Json::Writer().set(QStringLiteral("p"), QList<qint32>{-1, 7}).object()),
              QByteArray(R"({"p":[-1,7]})"));
}

TEST(Json, DatesAreWholeSecondsUnlessAskedOtherwise)
{
    struct Case {
        const char *text;
        // Whether the text is accepted by default, and below it whether it is accepted when
        // fractional seconds are asked for.
        bool whole;
        bool fractional;
    };
    // Asking for fractions also accepts whole seconds, as the first two rows show. The others
    // probe what a lenient parser might let through: a day that does not exist, a missing zone, a
    // point without digits, an offset with 60 minutes or no colon, and a full-width digit two at
    // the start, which Unicode counts as a digit.
    const Case cases[] = {
        {"2025-03-14T09:26:53Z", true, true},
        {"2025-03-14T11:26:53+02:00", true, true},
        {"2025-03-14T09:26:53.250Z", false, true},
        {"2025-03-14 09:26:53Z", false, false},
        {"2025-02-30T09:26:53Z", false, false},
        {"2025-03-14T09:26:53", false, false},
        {"2025-03-14T09:26:53.Z", false, false},
        {"2025-03-14T09:26:53+02:60", false, false},
        {"2025-03-14T09:26:53+0200", false, false},
        {"2025-03-14T09:26:53ZZ", false, false},
        {"\uff12025-03-14T09:26:53Z", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Json::parseDate(text).has_value(), c.whole) << c.text;
        EXPECT_EQ(Json::parseDate(text, Json::DatePrecision::FractionalSeconds).has_value(), c.fractional) << c.text;
    }
    // The offset is applied on writing: 11:26:53 at two hours ahead of UTC comes out as 09:26:53Z.
    const QDateTime offset = *Json::parseDate(QStringLiteral("2025-03-14T11:26:53+02:00"));
    EXPECT_EQ(Json::formatDate(offset), QStringLiteral("2025-03-14T09:26:53Z"));
    // The precision has to be given twice, once so that the fraction is accepted and once so that
    // it is written.
    EXPECT_EQ(Json::formatDate(*Json::parseDate(QStringLiteral("2025-03-14T09:26:53.250Z"),
                                                Json::DatePrecision::FractionalSeconds),
                               Json::DatePrecision::FractionalSeconds),
              QStringLiteral("2025-03-14T09:26:53.250Z"));
}

TEST(Json, UuidsAreReadOnlyInTheirHyphenatedForm)
{
    EXPECT_TRUE(Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    // QUuid itself reads the form in braces, so handing the text straight to it would accept too
    // much.
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("0f8fad5bd9cb469fa16570867728950e")));
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950g")));
    // This has the usual 36 characters but lacks the last hyphen, so checking the length alone
    // would not catch it.
    EXPECT_FALSE(Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a16570867728950e1")));
    // Reading takes lower case; writing gives upper case.
    EXPECT_EQ(Json::formatUuid(*Json::parseUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))),
              QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

TEST(Json, PrettyOutputSortsKeysAndEscapes)
{
    Json::Writer writer;
    // Keys are set out of order on purpose. The text mixes characters that need an escape (quote,
    // newline, backslash, tab and the control character 0x1b) with two that must stay as plain
    // UTF-8, the c with cedilla and the emoji.
    writer.set(QStringLiteral("zeta"), 1).set(QStringLiteral("alpha"), QStringLiteral("a\"b\n\u00e7\U0001F600z\\\t\x1b"));
    writer.set(QStringLiteral("list"), QStringList{}).set(QStringLiteral("half"), 0.5);
    writer.set(QStringLiteral("nested"), Json::Writer().set(QStringLiteral("k"), QStringList{QStringLiteral("v")}).object());
    // The exact bytes matter here: two spaces per level, a space on both sides of the colon, an
    // empty list on one line, and no newline at the end.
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
    // A hundred thousand open brackets must end in an ordinary error; a parser that recursed
    // without a limit could run out of stack.
    QByteArray deep(100000, '[');
    EXPECT_THROW(Json::parse(deep), DecodeError);
    // A single value at the top level is valid too, not only an object or a list.
    EXPECT_EQ(Json::parse("42").toInteger(), 42);
    // The structure is fine, but the byte 0xff can never occur in UTF-8.
    EXPECT_THROW(Json::parse("{\"a\":\"\xff\"}"), DecodeError);
}

namespace {

// The value with its types spelled out, integers apart from other numbers, so two reads
// compare exactly.
QString described(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Qt reports both kinds of number as Double, but its variant tells them apart: an integer
        // gives i3, another number d0.5. Seventeen significant digits are enough to keep any two
        // different doubles apart.
        return value.toVariant().typeId() == QMetaType::LongLong
                   ? QStringLiteral("i%1").arg(value.toInteger())
                   : QStringLiteral("d%1").arg(value.toDouble(), 0, 'g', 17);
    case QJsonValue::String: return QStringLiteral("s'%1'").arg(value.toString());
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items.append(described(item));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList members;
        const QJsonObject object = value.toObject();
        // Members come in the order QJsonObject keeps them, so the order in the source text does
        // not affect the comparison.
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append(it.key() + QLatin1Char('=') + described(it.value()));
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("undefined");
}

// What Qt's parser makes of the bytes, and what the document read in place makes of them:
// the value, or the error's text.
std::pair<QString, QString> bothReads(const QByteArray &bytes)
{
    QString qt, inPlace;
    // The two reads have separate try blocks, so that a refusal by one does not keep the other
    // from running.
    try {
        qt = described(Json::parse(bytes));
    } catch (const DecodeError &error) {
        // No described value begins with this prefix, so an error cannot pass for a value; the
        // damage test also counts accepted documents by it.
        qt = QStringLiteral("error: ") + error.message();
    }
    try {
        inPlace = described(Json::Document::parse(bytes).root().toJsonValue());
    } catch (const DecodeError &error) {
        inPlace = QStringLiteral("error: ") + error.message();
    }
    return {qt, inPlace};
}

} // namespace

TEST(JsonDocument, ReadsPlainJsonInPlaceAsQtDoes)
{
    // Four hundred levels must still be read in place; the next test uses 600 and 2000, where only
    // the outcome is compared.
    const QByteArray deep = QByteArray(400, '[') + QByteArray(400, ']');
    // Covers the number forms, escapes in keys and values, raw UTF-8 of two and four bytes, a
    // repeated key, and both ends of the 64-bit range. One literal is split after \xa7 because the
    // letter a that follows would otherwise be read as part of the hex escape.
    for (const QByteArray &plain : {QByteArray("{}"), QByteArray(" [ ] "), QByteArray("[1, -0, 0.5, 1e3, 1E-3, -12.5e+2, 3.0]"),
                                    QByteArray(R"({"a": "\u00e7\u20AC\n\"\/\\\b\f\r\t", "\u0061b": 1})"),
                                    QByteArray("{\"k\": \"\xc3\xa7" "a\xc4\x9f\xf0\x9f\x98\x80\"}"),
                                    QByteArray(R"({"a": 1, "b": [true, false, null], "a": "last"})"),
                                    QByteArray("\n\t{\"a\" : [ ] }\r\n"),
                                    QByteArray("[9223372036854775807, -9223372036854775808, 1e300]"), deep}) {
        const Json::Document document = Json::Document::parse(plain);
        // Equal values alone would not show which reader did the work, since the fallback gives
        // the same ones.
        EXPECT_TRUE(document.readInPlace()) << plain.constData();
        const auto [qt, inPlace] = bothReads(plain);
        EXPECT_EQ(inPlace.toStdString(), qt.toStdString()) << plain.constData();
    }
}

// What only Qt's parser reads, or what it refuses, goes to it: the outcome, value or error
// text, is the same either way.
TEST(JsonDocument, LeavesEverythingElseToQtsParser)
{
    // The cases fall into groups: a byte order mark, surrogate escapes, raw control characters,
    // numbers out of range or badly formed, single values at the top level, noncharacters, invalid
    // UTF-8, deep nesting, and broken structure.
    const QByteArray cases[] = {
        "\xef\xbb\xbf{\"a\": 1}", "\xef\xbb\xbf[]", R"(["\ud83d\ude00"])", R"(["\ud800"])", R"(["\udc00x"])",
        "[\"a\tb\"]", "[\"\x01\"]", "[9223372036854775808]", "[-9223372036854775809]", "[1e400]", "[1e-400]",
        "[1.]", "[.5]", "[01]", "[-]", "[+1]", "[1e]", "[1e+]", "[-01]", "42", "\"text\"", "null", "[\"\xef\xbf\xbf\"]",
        "[\"\xef\xb7\x90\"]", R"(["\uFFFF"])", "[\"\xed\xa0\x80\"]", "[\"\xc0\xaf\"]", "[\"\xf4\x90\x80\x80\"]",
        "[\"\xe2\x82\"]", "[\"\xff\"]", QByteArray(600, '[') + QByteArray(600, ']'), QByteArray(2000, '['),
        "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[1 2]", "[", "{\"a\":1}x", "", "   ", "nul", "[nul]", "[tru]",
        "[True]", R"(["\x"])", R"(["\u12"])", R"(["\u12G4"])", "[\"abc", "{\"a\":", "{\"a\"}", "[1,,2]", "[,1]",
        "{\"a\":1 \"b\":2}", "[\"a\"\"b\"]", "[1]]", "[]\x00", "[\x0b]", "[\f]",
    };
    for (const QByteArray &bytes : cases) {
        const auto [qt, inPlace] = bothReads(bytes);
        EXPECT_EQ(inPlace.toStdString(), qt.toStdString()) << bytes.toHex().constData();
    }
}

// A store-like document damaged at random, thousands of times: each read accepts and refuses
// alike, with the same values and the same error texts.
TEST(JsonDocument, DamagedDocumentsReadAsQtReadsThem)
{
    // The sample mixes escapes, raw UTF-8, nested lists and objects, a null and several kinds of
    // number, so that a random change can hit any of them. The size is one above 2 to the power of
    // 53, which a double cannot hold; it is stored as 9007199254740992.
    const QByteArray original = Json::encodePretty(QJsonArray{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")},
                    {QStringLiteral("name"), QStringLiteral("Work \"Mail\" \u00e7\U0001F600\n")},
                    {QStringLiteral("customArguments"), QJsonArray{QStringLiteral("--flag"), QStringLiteral("a\\b")}},
                    {QStringLiteral("launchCount"), 12},
                    {QStringLiteral("hue"), -0.25},
                    {QStringLiteral("big"), 1.5e300},
                    {QStringLiteral("isFavorite"), true},
                    {QStringLiteral("webURL"), QJsonValue()},
                    {QStringLiteral("iconStyle"), QJsonObject{{QStringLiteral("badge"), QStringLiteral("W")},
                                                              {QStringLiteral("size"), 9007199254740993.0}}}},
        QJsonObject{{QStringLiteral("environmentVariables"), QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("LANG")}}}}},
    });
    // Mostly bytes that mean something to a parser: brackets, quotes, number and literal
    // characters, whitespace, control characters and fragments of UTF-8 sequences. Purely random
    // bytes would seldom get past the first check.
    const QByteArray alphabet("{}[]\":,\\/-+.0123456789eEtrufalsn \n\t\x01\x7f\xc3\xa7\xef\xbb\xbf\xed\xff");
    // The fixed seed makes each run damage the documents in the same way, so a failure can be
    // repeated.
    QRandomGenerator random(50);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = original;
        // One to three changes per round, each overwriting a byte, removing up to four, or
        // inserting one. The position is drawn from the current size, as earlier changes may have
        // altered it.
        for (int change = 1 + int(random.bounded(3)); change > 0; --change) {
            const qsizetype at = qsizetype(random.bounded(int(bytes.size())));
            const char byte = alphabet.at(qsizetype(random.bounded(int(alphabet.size()))));
            switch (random.bounded(3)) {
            case 0: bytes[at] = byte; break;
            case 1: bytes.remove(at, 1 + qsizetype(random.bounded(4))); break;
            default: bytes.insert(at, byte); break;
            }
            // The next position is drawn below the size, so at least one byte has to remain.
            if (bytes.isEmpty())
                bytes = "[";
        }
        const auto [qt, inPlace] = bothReads(bytes);
        ASSERT_EQ(inPlace.toStdString(), qt.toStdString()) << bytes.toHex().constData();
        accepted += qt.startsWith(QStringLiteral("error: ")) ? 0 : 1;
    }
    // If nearly all documents were refused, the test would compare little more than error texts.
    // At least a tenth of the 20000 must be readable for the values to be compared too.
    EXPECT_GT(accepted, 2000) << "the damage should leave many documents readable";
}

namespace {

// Each element of a list read for its plain members, as its bytes and then its members as Qt
// writes them, or the error of reading it; nothing when the bytes are no list.
using PlainElements = std::optional<QList<std::pair<QByteArray, QString>>>;

QString plainMembersText(const Json::Document &element)
{
    // QJsonDocument holds only a list or an object, so the element is wrapped in a list; an
    // element 1 gives [1].
    return QString::fromUtf8(QJsonDocument(QJsonArray{element.root().toJsonValue()}).toJson(QJsonDocument::Compact));
}

// The same read the long way: the list split, each element emptied and parsed on its own.
PlainElements plainElementsFromCopies(const QByteArray &bytes, qsizetype limit)
{
    QList<QByteArray> emptied;
    // The two lists run in parallel: the views show each element as it was written, and emptied
    // holds its copy with the nested values cleared. The views own nothing, so the source text is
    // copied into the result below.
    const std::optional<QList<QByteArrayView>> sources = Json::arrayElements(bytes, limit, &emptied);
    if (!sources)
        return std::nullopt;
    QList<std::pair<QByteArray, QString>> read;
    for (qsizetype i = 0; i < sources->size(); ++i) {
        // Caught per element, so a bad one is recorded as an error and those after it are still
        // read.
        try {
            read.append({sources->at(i).toByteArray(), plainMembersText(Json::Document::parse(emptied.at(i)))});
        } catch (const DecodeError &error) {
            read.append({sources->at(i).toByteArray(), u"error: "_s + error.message()});
        }
    }
    return read;
}

PlainElements plainElementsInOnePass(const QByteArray &bytes, qsizetype limit)
{
    QList<std::pair<QByteArray, QString>> read;
    // The callback is given either an element or an error and the other pointer is null, so the
    // element is tested before either is used. Both are turned into copies at once, and nothing
    // keeps hold of the arguments after the call.
    const std::optional<qsizetype> count = Json::Document::forEachPlainElement(
        bytes, limit, [&](QByteArrayView source, const Json::Document *element, const DecodeError *error) {
            read.append({source.toByteArray(), element ? plainMembersText(*element) : u"error: "_s + error->message()});
        });
    // The list can turn out to be broken after some elements were already handed over; what was
    // gathered until then is dropped, to match the other route, which gives nothing at all.
    if (!count)
        return std::nullopt;
    EXPECT_EQ(*count, read.size());
    return read;
}

} // namespace

// A list is read one element at a time: the elements found by following strings and brackets
// are those Qt's parser reads, each alone as in the whole, on plain and damaged lists alike.
// Read for their plain members in one pass, they are what the split and the emptied copies
// give, errors included.
TEST(JsonDocument, ArrayElementsAreTheElementsQtReads)
{
    // The yardstick: the list as Qt reads it, or nothing if Qt refuses the text or finds something
    // other than a list.
    const auto qtElements = [](const QByteArray &bytes) -> std::optional<QJsonArray> {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        return document.array();
    };
    // Compares all routes for one text. Its assertions leave only this lambda, so a caller in a
    // loop has to look for a fatal failure itself.
    const auto agree = [&](const QByteArray &bytes) {
        ASSERT_EQ(plainElementsInOnePass(bytes, 1000), plainElementsFromCopies(bytes, 1000)) << bytes.toHex().constData();
        const std::optional<QJsonArray> qt = qtElements(bytes);
        QList<QByteArray> emptiedElements;
        const std::optional<QList<QByteArrayView>> found = Json::arrayElements(bytes, 1000, &emptiedElements);
        // Splitting only follows strings and brackets, so it may accept a list that holds an
        // invalid element. Once Qt refuses the text there is nothing to compare with; a text with
        // a byte order mark is left out as well.
        if (!qt || bytes.startsWith("\xef\xbb\xbf"))
            return;
        ASSERT_TRUE(found) << bytes.toHex().constData();
        ASSERT_EQ(found->size(), qt->size()) << bytes.toHex().constData();
        ASSERT_EQ(emptiedElements.size(), found->size());
        EXPECT_EQ(Json::arrayElements(bytes, 1000), found) << "the same elements without the emptied copies";
        for (qsizetype i = 0; i < found->size(); ++i) {
            // Brackets are put around the element so that Qt can read it alone, whatever its kind.
            const std::optional<QJsonArray> alone = qtElements("[" + found->at(i).toByteArray() + "]");
            ASSERT_TRUE(alone && alone->size() == 1) << found->at(i).toByteArray().constData();
            EXPECT_EQ(alone->at(0), qt->at(i)) << bytes.toHex().constData();
            // Emptied, an object keeps its plain members and the kind of each nested one.
            if (!qt->at(i).isObject())
                continue;
            const std::optional<QJsonArray> emptied = qtElements("[" + emptiedElements.at(i) + "]");
            ASSERT_TRUE(emptied) << found->at(i).toByteArray().constData();
            const QJsonObject whole = qt->at(i).toObject(), shallow = emptied->at(0).toObject();
            EXPECT_EQ(shallow.keys(), whole.keys());
            for (const QString &key : whole.keys()) {
                const QJsonValue value = whole.value(key);
                // A nested object must have become an empty object and a nested list an empty
                // list, while other values stay unchanged. So {"b": [1, 2], "n": 3} is expected as
                // {"b": [], "n": 3}.
                const QJsonValue expected = value.isObject() ? QJsonValue(QJsonObject())
                                            : value.isArray() ? QJsonValue(QJsonArray())
                                                              : value;
                EXPECT_EQ(shallow.value(key), expected) << key.toStdString();
            }
        }
    };
    // Commas, brackets and escaped quotes inside the strings would split the list in the wrong
    // places if strings were not followed. The last string ends in an escaped backslash, so the
    // quote after it does close it.
    const QByteArray plain = R"( [ 1 , "a,]\"}" , {"b": [1, {"c": "]"}]}, [], null,"\\" ] )";
    agree(plain);
    // The element comes without the spaces around it and with its quotes and escapes as written.
    EXPECT_EQ(Json::arrayElements(plain, 1000)->at(1), QByteArrayView(R"("a,]\"}")"));
    QList<QByteArray> emptied;
    Json::arrayElements(plain, 1000, &emptied);
    EXPECT_EQ(emptied, QList<QByteArray>({"1", R"("a,]\"}")", R"({"b": []})", "[]", "null", R"("\\")"}));
    // An empty list has a count of zero, which is different from the refusals below, where there
    // is no result.
    EXPECT_EQ(Json::arrayElements(" [ ] ", 10)->size(), 0);
    // With a limit of 2, three elements are reported: one beyond the limit, so a caller can tell
    // that the list is too long, while the fourth is not given.
    EXPECT_EQ(Json::arrayElements("[1, 2, 3, 4]", 2)->size(), 3);
    EXPECT_EQ(plainElementsInOnePass("[1, 2, 3, 4]", 2)->size(), 3);
    EXPECT_EQ(plainElementsInOnePass(" [ ] ", 10)->size(), 0);
    // Nested values are read as empty, a mismatched bracket inside them unseen, one that
    // closes them not.
    const PlainElements nested = plainElementsInOnePass(R"([{"a": {"b": [1 2}}, "c": "]"}, {"a": [}}])", 10);
    ASSERT_TRUE(nested && nested->size() == 2);
    EXPECT_EQ(nested->at(0), std::pair(QByteArray(R"({"a": {"b": [1 2}}, "c": "]"})"), uR"([{"a":{},"c":"]"}])"_s));
    EXPECT_TRUE(nested->at(1).second.startsWith(u"error: "_s)) << nested->at(1).second.toStdString();
    for (const char *refused : {"{}", "[1] x", "[1,]", "[,1]", "[1", "[\"a]", "[{]", "", "5"})
        EXPECT_FALSE(Json::arrayElements(refused, 10)) << refused;

    // Six records whose names contain quotes, brackets, braces and a trailing backslash, so that
    // damage often lands where strings and structure meet.
    QByteArray original = "[";
    for (int i = 0; i < 6; ++i)
        original += (i ? ",\n  " : "\n  ") +
                    Json::encodePretty(QJsonObject{{u"name"_s, u"A \"quoted\" [name], {%1}\\"_s.arg(i)},
                                                   {u"list"_s, QJsonArray{1, u"x]"_s, QJsonObject{{u"k"_s, i}}}}},
                                       1);
    original += "\n]";
    const QByteArray alphabet("{}[]\":,\\0123456789truefalsn \n");
    QRandomGenerator random(57);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes = original;
        const qsizetype at = qsizetype(random.bounded(int(bytes.size())));
        const char byte = alphabet.at(qsizetype(random.bounded(int(alphabet.size()))));
        // Each round makes a single change, either replacing a byte or inserting one, so many of
        // the lists remain close to valid.
        if (random.bounded(2))
            bytes[at] = byte;
        else
            bytes.insert(at, byte);
        agree(bytes);
        // Stops at the first difference; otherwise the remaining rounds could repeat the same
        // failure thousands of times.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

namespace {
enum class Fruit { apple, pear };
// Pairs each value with the exact text that stands for it in JSON; the second template argument is
// the number of pairs.
constexpr Json::EnumNames<Fruit, 2> fruitNames{{{{Fruit::apple, "apple"}, {Fruit::pear, "pear"}}}};
} // namespace

// The strings a search walks: every nested value but no key, of a repeated key only the last
// member, the same read in place or by Qt's parser (a number beyond 64 bits sends it there); a
// string the filter passes over is never decoded, and one with escapes is judged as written.
TEST(JsonDocument, EveryStringIsWalkedAsQtKeepsIt)
{
    const QByteArray plain = R"([{"name": "one", "path": "/a/b", "drop": "/gone", "drop": "/kept",
        "nested": {"list": ["/x", 1, null, {"deep": "\/escaped"}], "n": 2}}, "top", [], {}])";
    const QStringList all{u"one"_s, u"/a/b"_s, u"/kept"_s, u"/x"_s, u"/escaped"_s, u"top"_s};
    // The replaced number is one above the 64-bit maximum, so this copy must take the way through
    // Qt's parser, while its strings stay the same.
    QByteArray beyond = plain;
    beyond.replace(R"("n": 2)", R"("n": 9223372036854775808)");
    for (const QByteArray &bytes : {plain, beyond}) {
        const Json::Document document = Json::Document::parse(bytes);
        EXPECT_EQ(document.readInPlace(), bytes == plain);
        QStringList seen;
        QList<QByteArray> offered;
        // The first function decides on the text as written, the second receives the decoded text
        // of those let through. Since "\/escaped" starts with a backslash when read in place, the
        // filter must let through anything with a backslash, or that path would be missed.
        document.root().forEachString(
            [&offered](QByteArrayView written) {
                offered.append(written.toByteArray());
                return written.startsWith('/') || written.contains('\\');
            },
            [&seen](const QString &text) { seen.append(text); });
        // The two ways need not visit members in the same order, so the results are sorted before
        // the comparison.
        seen.sort();
        const QStringList paths{u"/a/b"_s, u"/escaped"_s, u"/kept"_s, u"/x"_s};
        EXPECT_EQ(seen, paths) << bytes.constData();
        // Six strings are offered to the filter. The dropped value "/gone" is not among them, as a
        // later member with the same key replaces it.
        EXPECT_EQ(offered.size(), all.size()) << bytes.constData();
        EXPECT_FALSE(offered.contains("name")) << "keys are no values";
    }
}

TEST_P(JsonReading, EnumerationTextsMustBeExactCaseNames)
{
    EXPECT_EQ(readerFor(R"({"f": "pear"})").enumeration(u"f", Fruit::apple, fruitNames), Fruit::pear);
    // An absent key gives the default, but a text that differs only in case is an error, as the
    // next line shows.
    EXPECT_EQ(readerFor(R"({})").enumeration(u"f", Fruit::pear, fruitNames), Fruit::pear);
    EXPECT_THROW(readerFor(R"({"f": "Pear"})").enumeration(u"f", Fruit::apple, fruitNames), DecodeError);
    EXPECT_THROW(readerFor(R"({"f": 1})").enumeration(u"f", Fruit::apple, fruitNames), DecodeError);
}

TEST_P(JsonReading, RequiredKeysUnsignedIntegersUuidListsAndRecordLists)
{
    const Reader reader = readerFor(R"({"a": 1, "n": null, "u": 4294967295, "neg": -1,
        "ids": ["0f8fad5b-d9cb-469f-a165-70867728950e"], "badIds": ["x"], "objects": [{"v": 1}, {"v": 2}]})");
    EXPECT_NO_THROW(reader.require({u"a", u"u"}));
    // A key that is present but null does not satisfy the requirement.
    EXPECT_THROW(reader.require({u"a", u"n"}), DecodeError);
    EXPECT_THROW(reader.require({u"missing"}), DecodeError);
    // The largest unsigned 32-bit value, which a signed 32-bit read would refuse.
    EXPECT_EQ(reader.uint32(u"u"), 4294967295u);
    EXPECT_EQ(reader.uint32(u"n", 7), 7u);
    EXPECT_THROW(reader.uint32(u"neg"), DecodeError);
    EXPECT_EQ(reader.uuidList(u"ids"), QList<QUuid>{QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))});
    EXPECT_TRUE(reader.uuidList(u"missing").isEmpty());
    EXPECT_THROW(reader.uuidList(u"badIds"), DecodeError);
    const auto value = [](const Reader &r) { return r.integer(u"v"); };
    EXPECT_EQ(reader.records<qint64>(u"objects", value), (QList<qint64>{1, 2}));
    // The free function takes the list value itself instead of a key, and must agree with the
    // member function.
    EXPECT_EQ(Json::records<qint64>(reader.value(u"objects"), value), (QList<qint64>{1, 2}));
    EXPECT_THROW(Json::records<qint64>(reader.value(u"a"), value), DecodeError);
    // The list is valid but its items are texts, and a record has to be an object.
    EXPECT_THROW(reader.records<qint64>(u"ids", value), DecodeError);
    EXPECT_EQ(Json::encodeCompact(Json::Writer().set(QStringLiteral("l"), QList<QUuid>{QUuid()}).object()),
              QByteArray(R"({"l":["00000000-0000-0000-0000-000000000000"]})"));
}

// An error names where the bad value sits, through nested records and lists.
TEST_P(JsonReading, ErrorsNameThePathToTheBadValue)
{
    const Reader reader = readerFor(R"({"outer": {"list": [{"f": "pear"}, {"f": "plum"}], "inner": {"n": "x"}},
        "rows": [{"v": 1}, 2], "f": 1})");
    // Returns the message of the error, or an empty string if nothing was thrown, so a read that
    // wrongly succeeds fails the comparison instead of passing unseen.
    const auto error = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const DecodeError &e) {
            return e.message();
        }
        return QString();
    };
    // These small readers are nested below the way real records are. None of them knows its own
    // place, so the path in the message has to be put together on the way out.
    const auto fruits = [](const Reader &r) { return r.enumeration(u"f", Fruit::apple, fruitNames); };
    const auto outer = [&](const Reader &r) { return r.records<Fruit>(u"list", fruits); };
    const auto inner = [](const Reader &r) { return r.record(u"inner", qint64(0), [](const Reader &n) { return n.integer(u"n"); }); };
    const auto value = [](const Reader &r) { return r.integer(u"v"); };
    // Indexes count from zero: the first item, pear, is read without trouble, and the second,
    // plum, is the one named.
    EXPECT_EQ(error([&] { reader.record(u"outer", QList<Fruit>(), outer); }), u"outer.list[1].f: unexpected value 'plum'"_s);
    EXPECT_EQ(error([&] { reader.optionalRecord<qint64>(u"outer", inner); }), u"outer.inner.n: expected an integer"_s);
    EXPECT_EQ(error([&] { reader.records<qint64>(u"rows", value); }), u"rows[1]: expected an object"_s);
    // A list read by value has no key of its own, so the caller supplies the name with which the
    // path begins.
    EXPECT_EQ(error([&] { Json::records<qint64>(reader.value(u"rows"), value, u"top"_s); }), u"top[1]: expected an object"_s);
    EXPECT_EQ(error([&] { reader.enumeration(u"f", Fruit::apple, fruitNames); }), u"f: expected text"_s);
}
