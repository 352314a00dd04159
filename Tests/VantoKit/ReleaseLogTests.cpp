/*
 * Tests for release log records and for the reader that loads them from a file with one JSON
 * object on each line. Record tests parse small JSON texts and check defaults, type errors,
 * encoding and the choice of language. Reader tests write log files under a temporary home and
 * compare the summaries that come back, which shows both what was kept and in which order. The
 * last loading test uses the log that ships with the programs and compares it with the build's own
 * version.
 */
#include "Platform/System/ProjectVersion.h"
#include "Support/TempHome.h"
#include "VantoKit/Foundation/ReleaseLog/VantoReleaseLogReader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates missing parent folders and replaces any earlier content. The file is closed when the
// function returns, so the bytes are written out before a caller loads the path. Returning the
// path lets the call sit inside load().
QString writeLog(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

QStringList summaries(const QList<VantoReleaseLogRecord> &records)
{
    QStringList result;
    for (const VantoReleaseLogRecord &record : records)
        result.append(record.summary);
    return result;
}

// Lets Json::DecodeError through, which the wrong-type test relies on.
VantoReleaseLogRecord recordOf(const char *json)
{
    return VantoReleaseLogRecord::fromJson(Json::Reader::of(Json::parse(json)));
}

} // namespace

TEST(ReleaseLog, EmptyObjectTakesTheDefaults)
{
    const VantoReleaseLogRecord record = recordOf("{}");
    // Equality with a default record would still hold if a default changed, so the literal values
    // are checked as well.
    EXPECT_EQ(record, VantoReleaseLogRecord{});
    EXPECT_EQ(record.fromVersion, QStringLiteral("0.0.0"));
    EXPECT_EQ(record.toVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(record.fromBuild, 0);
    EXPECT_EQ(record.toBuild, 100);
    EXPECT_EQ(record.bumpKind, QStringLiteral("patch"));
    EXPECT_EQ(record.section, QStringLiteral("Changed"));
    EXPECT_TRUE(record.app.isEmpty());
    // Null reads like missing.
    EXPECT_EQ(recordOf(R"({"fromBuild":null,"details":null,"summary_i18n":null,"app":null})"), VantoReleaseLogRecord{});
}

TEST(ReleaseLog, WrongTypesFailTheRecord)
{
    // There is no conversion between types: "12" is not a number, 1.5 is not a build, and a single
    // text is not a list. Null counts as missing only for a whole field; inside a list, as in
    // ["a",null], it fails the record.
    for (const char *json : {
             R"({"fromBuild":"12"})", R"({"toBuild":1.5})", R"({"app":7})", R"({"details":"one"})",
             R"({"details":["a",null]})", R"({"summary_i18n":{"tr":["x"]}})", R"({"details_i18n":{"tr":"x"}})",
             R"({"details_i18n":{"tr":[1]}})", R"({"details_i18n":["x"]})", R"({"timestamp":false})"})
        EXPECT_THROW(recordOf(json), Json::DecodeError) << json;
    // Any bump text is accepted.
    EXPECT_EQ(recordOf(R"({"bumpKind":"hotfix"})").bumpKind, QStringLiteral("hotfix"));
}

TEST(ReleaseLog, EncodesEveryKeyAndRoundTrips)
{
    VantoReleaseLogRecord record;
    record.timestamp = QStringLiteral("2025-03-14T09:26:53Z");
    record.app = QStringLiteral("Parvel");
    record.toVersion = QStringLiteral("1.4.2");
    record.toBuild = 120;
    record.summary = QStringLiteral("Faster clones");
    record.details = {QStringLiteral("One"), QStringLiteral("Two")};
    record.summaryI18n = {{QStringLiteral("tr"), QStringLiteral("Daha hızlı")}};
    record.detailsI18n = {{QStringLiteral("tr"), {QStringLiteral("Bir")}}};
    const QJsonObject json = record.toJson();
    // Fields left at their defaults, such as gitCommit and fromBuild, are written too. QJsonObject
    // returns its keys sorted, so the expected list is in that order.
    EXPECT_EQ(json.keys(), QStringList({"app", "bumpKind", "details", "details_i18n", "fromBuild", "fromVersion",
                                        "gitCommit", "section", "summary", "summary_i18n", "timestamp", "toBuild",
                                        "toVersion"}));
    EXPECT_EQ(VantoReleaseLogRecord::fromJson(Json::Reader(json)), record);
    // The id joins timestamp, app, target version and target build with hyphens.
    EXPECT_EQ(record.id(), QStringLiteral("2025-03-14T09:26:53Z-Parvel-1.4.2-120"));
    EXPECT_EQ(record.shortDate(), QStringLiteral("2025-03-14"));
    // A timestamp shorter than a full date comes back whole.
    record.timestamp = QStringLiteral("2025");
    EXPECT_EQ(record.shortDate(), QStringLiteral("2025"));
}

TEST(ReleaseLog, ReadsTolerantlyNewestFirst)
{
    TempHome home;
    // Of eight non-blank lines three are dropped, each without stopping the read: "broken" lacks
    // its closing brace, "second" has text for fromBuild, and one is an array. Blank lines, a CRLF
    // ending and a last line without a newline do no harm. The five others come back in reverse
    // file order.
    const QString path = writeLog(home.filePath(QStringLiteral("release-log.jsonl")),
                                  "\n"
                                  R"({"app":"Parvel","summary":"first"})" "\n"
                                  R"({"app":"Parvel","summary":"broken")" "\n"
                                  "\n\n"
                                  R"({"app":"PARVEL","summary":"second","fromBuild":"12"})" "\n"
                                  R"({"app":"parvel","summary":"third","fromBuild":null})" "\n"
                                  R"(["not","an","object"])" "\n"
                                  R"({"app":"Corvath","summary":"other app"})" "\n"
                                  R"({"summary":"no app"})" "\r\n"
                                  R"({"app":"PARVEL","summary":"last"})");
    // The application name is matched without regard to case, so "parvel" and "PARVEL" both count.
    EXPECT_EQ(summaries(VantoReleaseLogReader::load(path, QStringLiteral("Parvel"))),
              QStringList({"last", "third", "first"}));
    EXPECT_EQ(summaries(VantoReleaseLogReader::load(path, std::nullopt)),
              QStringList({"last", "no app", "other app", "third", "first"}));
    // An empty name asks for the records without an application.
    EXPECT_EQ(summaries(VantoReleaseLogReader::load(path, QString())), QStringList({"no app"}));
    // Index 1 is "third", whose null fromBuild reads as the default 0.
    EXPECT_EQ(VantoReleaseLogReader::load(path, QStringLiteral("Parvel")).at(1).fromBuild, 0);
}

TEST(ReleaseLog, UnreadableFilesGiveNothing)
{
    TempHome home;
    EXPECT_TRUE(VantoReleaseLogReader::load(home.filePath(QStringLiteral("missing.jsonl")), std::nullopt).isEmpty());
    EXPECT_TRUE(VantoReleaseLogReader::load(writeLog(home.filePath(QStringLiteral("empty.jsonl")), {}), std::nullopt).isEmpty());
    // A lone 0xE9 byte is not valid UTF-8. Unlike a malformed line, it rejects the whole file, so
    // the good second line is lost too.
    const QByteArray latin1 = "{\"summary\":\"caf\xe9\"}\n{\"summary\":\"fine\"}\n";
    EXPECT_TRUE(VantoReleaseLogReader::load(writeLog(home.filePath(QStringLiteral("latin1.jsonl")), latin1), std::nullopt).isEmpty());
    // A folder in place of a file also gives an empty list.
    EXPECT_TRUE(VantoReleaseLogReader::load(home.path(), std::nullopt).isEmpty());
}

TEST(ReleaseLog, LoadsTheBundleResource)
{
    TempHome home;
    const QString app = home.filePath(QStringLiteral("Logged.app"));
    QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
    const auto bundle = Platform::Bundle::open(app);
    // The log is added only after this empty result and with the bundle already open, so a missing
    // resource must not be remembered.
    EXPECT_TRUE(VantoReleaseLogReader::loadBundled(QStringLiteral("Parvel"), *bundle).isEmpty());
    writeLog(app + QStringLiteral("/Contents/Resources/release-log.jsonl"),
             R"({"app":"Parvel","summary":"a"})" "\n" R"({"app":"Parvel","summary":"b"})" "\n");
    EXPECT_EQ(summaries(VantoReleaseLogReader::loadBundled(QStringLiteral("parvel"), *bundle)), QStringList({"b", "a"}));
}

TEST(ReleaseLog, TheShippedLogIsFoundBesideTheBuiltPrograms)
{
    const QList<VantoReleaseLogRecord> records =
        VantoReleaseLogReader::loadBundled(QStringLiteral("Parvel"), Platform::Bundle::main());
    // ASSERT, because first() below needs at least one record.
    ASSERT_FALSE(records.isEmpty());
    // Every line of the shipped file reads, and the newest names this build's version.
    const auto path = Platform::Bundle::main().resourcePath(QStringLiteral("release-log"), QStringLiteral("jsonl"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Equal counts mean that no line was dropped as unreadable or as another application's.
    // Trimming removes the final newline, which would otherwise add an empty piece: "a\nb\n"
    // splits into three, trimmed into two.
    EXPECT_EQ(records.size(), file.readAll().trimmed().split('\n').size());
    EXPECT_EQ(records.first().toVersion, QLatin1String(Platform::ProjectVersion::shortVersion));
    EXPECT_EQ(QString::number(records.first().toBuild), QLatin1String(Platform::ProjectVersion::buildNumber));
    for (const VantoReleaseLogRecord &record : records) {
        EXPECT_FALSE(record.summary.isEmpty());
        // Fails for a record that has no Turkish text and falls back to its base summary.
        EXPECT_NE(record.localizedSummary(VantoLanguage::tr), record.summary);
    }
}

TEST(ReleaseLog, LanguageFallbacks)
{
    VantoReleaseLogRecord record;
    record.summary = QStringLiteral("base");
    record.details = {QStringLiteral("base detail")};
    // The lookup tries the language's own entry, then its parent's, then "en", then the base text,
    // passing over empty entries. For ptPT there is no own entry, so pt-BR gives "brasil".
    record.summaryI18n = {{QStringLiteral("tr"), QStringLiteral("türkçe")},
                          {QStringLiteral("pt-BR"), QStringLiteral("brasil")},
                          {QStringLiteral("en"), QStringLiteral("english")},
                          {QStringLiteral("de"), QString()},
                          {QStringLiteral("zh-Hant"), QStringLiteral("繁體")}};
    record.detailsI18n = {{QStringLiteral("pt-BR"), {QStringLiteral("brasil detail")}},
                          {QStringLiteral("fr"), {}},
                          {QStringLiteral("zh-Hans"), {QStringLiteral("简体 detail")}}};

    const std::pair<VantoLanguage::Case, const char *> summaryCases[] = {
        {VantoLanguage::tr, "türkçe"},
        {VantoLanguage::ptPT, "brasil"},   // parent language
        {VantoLanguage::ptBR, "brasil"},
        {VantoLanguage::de, "english"},    // empty entry falls through to "en"
        {VantoLanguage::fr, "english"},
        {VantoLanguage::zhHant, "繁體"},
        {VantoLanguage::zhHans, "english"}, // no parent for Simplified Chinese
        {VantoLanguage::en, "english"},
    };
    for (const auto &[language, text] : summaryCases)
        EXPECT_EQ(record.localizedSummary(language), QString::fromUtf8(text)) << VantoLanguage(language).rawValue().toStdString();

    EXPECT_EQ(record.localizedDetails(VantoLanguage::ptPT), QStringList({"brasil detail"}));
    // Traditional Chinese falls back to zh-Hans, but not the other way round, as the zhHans
    // summary case above shows.
    EXPECT_EQ(record.localizedDetails(VantoLanguage::zhHant), QStringList({QStringLiteral("简体 detail")}));
    // detailsI18n has no "en" entry, so the search ends at the base list.
    EXPECT_EQ(record.localizedDetails(VantoLanguage::fr), QStringList({"base detail"})); // empty list passed over
    EXPECT_EQ(record.localizedDetails(VantoLanguage::tr), QStringList({"base detail"}));

    // Without "en", the empty German entry leads to the base summary. Once that is cleared too,
    // the result is empty text.
    record.summaryI18n.remove(QStringLiteral("en"));
    EXPECT_EQ(record.localizedSummary(VantoLanguage::de), QStringLiteral("base"));
    record.summary.clear();
    EXPECT_EQ(record.localizedSummary(VantoLanguage::ja), QString());
}
