/*
 * Checks the conversions between one-line texts and lists of key-value pairs or command-line
 * arguments, and the choice of a type for a plist value given as text. Tables fix what single
 * inputs parse to. After that, formatting a list and parsing the result must give the list back,
 * first for chosen entries and then for random ones built from the characters that the formats
 * treat specially. The last test covers the JSON form of a single entry.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneOptionParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;
namespace CloneOptionParser {

namespace {

using Pairs = QList<std::pair<QString, QString>>;

// Drops the ids, which differ between entries made at different times, so that lists can be
// compared by content and order alone.
Pairs pairs(const QList<EnvVarEntry> &entries)
{
    Pairs result;
    for (const EnvVarEntry &e : entries)
        result.append({e.key, e.value});
    return result;
}

// The reverse of pairs(): each entry gets a new random id, which the text form does not carry.
QList<EnvVarEntry> entries(const Pairs &pairs)
{
    QList<EnvVarEntry> result;
    for (const auto &[key, value] : pairs)
        result.append(EnvVarEntry{QUuid::createUuid(), key, value});
    return result;
}

// Texts drawn from the characters that matter to the two line formats.
QString randomText(std::mt19937 &random, int maxLength)
{
    static const QString alphabet = u"ab Z=;'\"\\\t\n\r é ✦-"_s;
    // Both ends of these ranges are included, hence the size minus one for the index. A length of
    // 0 is possible, so callers must expect an empty text.
    std::uniform_int_distribution<int> length(0, maxLength), pick(0, int(alphabet.size()) - 1);
    QString text;
    for (int n = length(random); n > 0; --n)
        text += alphabet[pick(random)];
    return text;
}

} // namespace

TEST(CloneOptionParser, ParseKeyValuePairs)
{
    struct Case {
        QString text;
        Pairs expected;
    };
    // Semicolons and line breaks separate pairs, and the first "=" splits key from value, so a=b=c
    // stays whole. Text without "=" or with an empty key is dropped, while a repeated key is kept
    // twice. An unclosed quote, even the apostrophe in it's, shields what follows: "A=it's; B=2"
    // is one pair. Single quotes are removed around a value but not around a key.
    const Case cases[] = {
        {u"A=1; B = two words ;C=\"x;y\""_s, {{u"A"_s, u"1"_s}, {u"B"_s, u"two words"_s}, {u"C"_s, u"x;y"_s}}},
        {u"A=1\r\nB=2"_s, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        {u"NOVALUE; =5; QUERY=a=b=c"_s, {{u"QUERY"_s, u"a=b=c"_s}}},
        {u"A='single'; B=\"unbalanced"_s, {{u"A"_s, u"single"_s}, {u"B"_s, u"\"unbalanced"_s}}},
        {u"A=\"; B=2"_s, {{u"A"_s, u"\"; B=2"_s}}},
        {u"Q=\""_s, {{u"Q"_s, u"\""_s}}},
        {u"A=it's; B=2"_s, {{u"A"_s, u"it's; B=2"_s}}},
        {u"A=1;A=2"_s, {{u"A"_s, u"1"_s}, {u"A"_s, u"2"_s}}},
        {u"\"KEY\"=1"_s, {{u"KEY"_s, u"1"_s}}},
        {u"'K'=1"_s, {{u"'K'"_s, u"1"_s}}},
        {u"PATH=C:\\dir"_s, {{u"PATH"_s, u"C:\\dir"_s}}},
        {u"A=\"a\\\"b\""_s, {{u"A"_s, u"a\"b"_s}}},
        {u" ; \n ;"_s, {}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pairs(parseKeyValuePairs(c.text)), c.expected) << c.text.toStdString();
    const QList<EnvVarEntry> parsed = parseKeyValuePairs(u"A=1;B=2"_s);
    EXPECT_NE(parsed[0].id, parsed[1].id);
}

TEST(CloneOptionParser, FormatKeyValuePairs)
{
    // Quotes are added only where the value needs them, as for a space, a semicolon or an
    // apostrophe. An empty value is written as nothing after the "=".
    EXPECT_EQ(formatKeyValuePairs(entries({{u"PATH"_s, u"/usr/bin"_s}, {u"MSG"_s, u"hello world"_s}})),
              u"PATH=/usr/bin; MSG=\"hello world\""_s);
    EXPECT_EQ(formatKeyValuePairs({}), QString());
    EXPECT_EQ(formatKeyValuePairs(entries({{u"A"_s, u"x;y"_s}, {u"B"_s, QString()}})), u"A=\"x;y\"; B="_s);
    // Quotes and backslashes are escaped inside the quotes, so they survive a parse.
    EXPECT_EQ(formatKeyValuePairs(entries({{u"Q"_s, u"say \"hi\" \\o/"_s}})), u"Q=\"say \\\"hi\\\" \\\\o/\""_s);
    EXPECT_EQ(formatKeyValuePairs(entries({{u"A"_s, u"it's"_s}})), u"A=\"it's\""_s);
}

TEST(CloneOptionParser, KeyValueListsSurviveFormatAndParse)
{
    // Keys are covered as well as values: one holding a semicolon, an "=", quotes or outer spaces
    // has to come back unchanged instead of being split or trimmed.
    const Pairs fixed = {
        {u"A"_s, u"it's"_s},          {u"B"_s, u"x;y"_s},       {u"C"_s, u"\"quoted\""_s},
        {u"D"_s, u"'single'"_s},      {u"E"_s, u"back\\slash"_s}, {u"F"_s, u"ends with \\"_s},
        {u"G"_s, u"  padded  "_s},    {u"H"_s, u"line\nbreak"_s}, {u"I"_s, QString()},
        {u"J"_s, u"a=b"_s},           {u"K;L"_s, u"1"_s},         {u"M=N"_s, u"2"_s},
        {u"\"O\""_s, u"3"_s},         {u" P "_s, u"4"_s},         {u"Q'R"_s, u"5"_s},
        {u"with space"_s, u"6"_s},    {u"S\\"_s, u"7"_s},
    };
    EXPECT_EQ(pairs(parseKeyValuePairs(formatKeyValuePairs(entries(fixed)))), fixed);

    // The seed changes with every run and is not printed. The text shown on failure is therefore
    // what a failing case has to be rebuilt from.
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 2000; ++round) {
        Pairs list;
        for (int n = int(random() % 4); n > 0; --n) {
            QString key = randomText(random, 6);
            if (key.isEmpty())
                key = u"K"_s; // an empty key is no entry
            list.append({key, randomText(random, 8)});
        }
        const QString text = formatKeyValuePairs(entries(list));
        // ASSERT ends the test at the first list that fails, instead of reporting up to 2000 of
        // them.
        ASSERT_EQ(pairs(parseKeyValuePairs(text)), list) << text.toStdString();
    }
}

TEST(CloneOptionParser, ParseCLIArguments)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // An empty pair of quotes gives no argument, an unclosed quote runs to the end, and a lone
    // backslash at the end is dropped. Between single quotes a backslash is an ordinary character.
    // A no-break space separates arguments just as a tab does.
    const Case cases[] = {
        {u"--flag \"a b\" c\\ d 'e \"f\"'"_s, {u"--flag"_s, u"a b"_s, u"c d"_s, u"e \"f\""_s}},
        {u"a \"\" b"_s, {u"a"_s, u"b"_s}},
        {u"a ''  b"_s, {u"a"_s, u"b"_s}},
        {u"a\tb\tc"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"\"abc"_s, {u"abc"_s}},
        {u"x\\"_s, {u"x"_s}},
        {u"'a\\b'"_s, {u"a\\b"_s}},
        {u"\"a\\\"b\""_s, {u"a\"b"_s}},
        {u"a\u00A0b"_s, {u"a"_s, u"b"_s}},
        {u"  \n "_s, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseCLIArguments(c.text), c.expected) << c.text.toStdString();
}

TEST(CloneOptionParser, ArgumentListsSurviveFormatAndParse)
{
    EXPECT_EQ(formatCLIArguments({u"--name"_s, u"My App"_s}), u"--name \"My App\""_s);
    EXPECT_EQ(formatCLIArguments({}), QString());
    EXPECT_EQ(formatCLIArguments({u"--plain"_s, u"--x=1"_s}), u"--plain --x=1"_s);
    // An empty argument cannot be written and disappears.
    EXPECT_EQ(parseCLIArguments(formatCLIArguments({u"a"_s, QString(), u"b"_s})), QStringList({u"a"_s, u"b"_s}));

    const QStringList fixed = {u"it's"_s,  u"say \"hi\""_s, u"C:\\dir\\"_s, u"tab\there"_s, u"a;b"_s,
                               u"'quoted'"_s, u"\\"_s,         u"line\nbreak"_s, u"--x=\"1 2\""_s};
    EXPECT_EQ(parseCLIArguments(formatCLIArguments(fixed)), fixed);

    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 2000; ++round) {
        QStringList list;
        for (int n = int(random() % 4); n > 0; --n) {
            const QString argument = randomText(random, 8);
            // Empty arguments are kept out of the list, because parsing could not bring them back
            // and the comparison would fail.
            if (!argument.isEmpty())
                list.append(argument);
        }
        const QString text = formatCLIArguments(list);
        ASSERT_EQ(parseCLIArguments(text), list) << text.toStdString();
    }
}

TEST(CloneOptionParser, CoercePlistValue)
{
    struct Case {
        QString text;
        QVariant expected;
    };
    // The text is trimmed, and yes, no, true and false match in any case. Whole numbers become
    // qint64 up to its limits; 9223372036854775808 is one too large and becomes a double. 0x10
    // gives the double 16, not an integer, and 1e999 gives infinity. What fits none of these stays
    // text, including digits of other scripts.
    const Case cases[] = {
        {u"  YES  "_s, true},
        {u"No"_s, false},
        {u"TRUE"_s, true},
        {u"false"_s, false},
        {u"42"_s, QVariant::fromValue(qint64(42))},
        {u"+42"_s, QVariant::fromValue(qint64(42))},
        {u"-7"_s, QVariant::fromValue(qint64(-7))},
        {u"9223372036854775807"_s, QVariant::fromValue(std::numeric_limits<qint64>::max())},
        {u"-9223372036854775808"_s, QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {u"9223372036854775808"_s, 9223372036854775808.0},
        {u"1.5e3"_s, 1500.0},
        {u"0x10"_s, 16.0},
        {u"-inf"_s, -std::numeric_limits<double>::infinity()},
        {u"1e999"_s, std::numeric_limits<double>::infinity()},
        {u"1,5"_s, u"1,5"_s},
        {QString(), QString()},
        {u"  hello world "_s, u"hello world"_s},
        {u"++1"_s, u"++1"_s},
        {u"1 2"_s, u"1 2"_s},
        {u"١٢"_s, u"١٢"_s},
    };
    for (const Case &c : cases) {
        const QVariant value = coercePlistValue(c.text);
        // The type is checked on its own, because QVariant treats numbers of different types as
        // equal when their values match: an integer 16 would pass for the double 16.0.
        EXPECT_EQ(value.typeId(), c.expected.typeId()) << c.text.toStdString();
        EXPECT_EQ(value, c.expected) << c.text.toStdString();
    }
    // NaN stands outside the table because it is not equal to itself, so the comparison in the
    // loop would fail.
    const QVariant nan = coercePlistValue(u"NaN"_s);
    EXPECT_EQ(nan.typeId(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(nan.toDouble()));
    // The literal is two characters long, a digit and a NUL. The NUL must not be cut off, which
    // would turn the text into the number 1.
    EXPECT_EQ(coercePlistValue(QString(u"1\0"_s)).typeId(), QMetaType::QString);
}

TEST(EnvVarEntry, DefaultsRoundTripAndTypes)
{
    const auto empty = decode<EnvVarEntry>("{}");
    EXPECT_FALSE(empty.id.isNull());
    // Read again, an entry stored without an id is the same entry.
    EXPECT_EQ(decode<EnvVarEntry>("{}").id, empty.id);
    EXPECT_TRUE(empty.key.isEmpty() && empty.value.isEmpty());
    // The null QString is read back as an empty string, and Qt compares the two as equal.
    const EnvVarEntry entry{QUuid::createUuid(), u"LANG"_s, QString()};
    EXPECT_EQ(roundTrip(entry), entry);
    // QJsonObject returns its keys in sorted order, so the list must be too. The value key is
    // present even though its text is empty.
    EXPECT_EQ(entry.toJson().keys(), QStringList({u"id"_s, u"key"_s, u"value"_s}));
    for (const char *json : {R"({"key": 1})", R"({"value": true})", R"({"id": "x"})", R"({"id": 1})"})
        EXPECT_THROW(decode<EnvVarEntry>(json), Json::DecodeError) << json;
}

} // namespace CloneOptionParser
