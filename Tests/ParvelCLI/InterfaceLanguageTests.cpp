/*
 * Runs the command-line tool under different interface languages and compares its output with the
 * language packs that ship with the program. The expected texts are mostly looked up in those
 * packs by their English wording, so a reworded translation doesn't break the tests, while a
 * changed English key does. One test covers how a stored language and the LANGUAGE variable rank
 * against each other; the other leaves the stored setting alone and lets LANGUAGE decide. Both
 * keep their settings and clones in a temporary home, which has to exist before the tool is run.
 */
#include "Platform/Formats/Json.h"
#include "Platform/System/UserDefaults.h"
#include "Support/Programs.h"
#include "Support/TempHome.h"
#include "Support/TextCatalogue.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The shipped pack's translation of an engine error with its variable part filled in.
QString shippedTranslation(const QString &code, const QString &englishTemplate, const QString &value)
{
    QFile file(TextCatalogue::shippedPacksFolder() + u'/' + code + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto pack = VantoLocalizationPack::decodeStructured(Json::parse(file.readAll()));
    // A pack that doesn't decode and a template it lacks both give an empty string, as an
    // unreadable file does above. Callers must therefore assert that the result isn't empty before
    // building on it.
    return pack ? pack->templates.value(englishTemplate).replace(u"{0}"_s, value) : QString();
}

} // namespace

// Engine errors printed by the tool follow the interface language: the one the studio stored,
// else the system's (LANGUAGE); Turkish from the call site, any other language from its
// shipped pack, its "Error:" word too.
TEST(CommandLineLanguage, EngineErrorsFollowTheStoredLanguageElseTheSystemOne)
{
    TempHome home;
    // The settings the tool reads when it starts; writing here is how the test plays the part of
    // the studio.
    Platform::UserDefaults defaults(u"com.tavenmoor.parvel"_s);
    const QString german = shippedTranslation(u"de"_s, u"No clone matched '{0}'."_s, u"Nobody"_s);
    const QString japanese = shippedTranslation(u"ja"_s, u"No clone matched '{0}'."_s, u"Nobody"_s);
    ASSERT_FALSE(german.isEmpty());
    ASSERT_FALSE(japanese.isEmpty());
    // The first three rows set a stored language against a different system one, and the stored
    // one wins. The value "system" hands the choice to LANGUAGE, which may be a list in order of
    // preference: "ja_JP:en" gives Japanese. The Turkish text is literal because it isn't taken
    // from a pack.
    const struct {
        QString stored;
        QString system;
        QString error;
    } cases[] = {
        {u"en"_s, u"de"_s, u"Error: No clone matched 'Nobody'.\n"_s},
        {u"tr"_s, u"de"_s, u"Hata: 'Nobody' ile eşleşen bir klon bulunamadı.\n"_s},
        {u"de"_s, u"en"_s, u"Fehler: "_s + german + u'\n'},
        {u"system"_s, u"de"_s, u"Fehler: "_s + german + u'\n'},
        {u"system"_s, u"ja_JP:en"_s, u"エラー："_s + japanese + u'\n'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.stored + u' ' + c.system).toStdString());
        // Has to be written before the run, since the tool is a separate process; each row
        // replaces the value left by the one before.
        ASSERT_TRUE(defaults.setValue(VantoLanguage::defaultsKey(), c.stored));
        const VantoProcessResult result =
            TestPrograms::run(u"parvel-cli"_s, {u"clean-cache"_s, u"Nobody"_s}, {{u"LANGUAGE"_s, c.system}});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.stderrString(), c.error);
    }
}

namespace {

// The shipped pack's text, a template filled in with the values.
QString shipped(const QString &code, const QString &english, const QStringList &values = {})
{
    QFile file(TextCatalogue::shippedPacksFolder() + u'/' + code + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto pack = VantoLocalizationPack::decodeStructured(Json::parse(file.readAll()));
    if (!pack)
        return {};
    // Packs keep fixed texts and texts with placeholders in separate tables, and the presence of
    // values decides which is searched. A template looked up without values would come back empty.
    QString text = values.isEmpty() ? pack->strings.value(english) : pack->templates.value(english);
    // Values fill the placeholders by position: for "Unknown option {0} for {1}. Usage: {2}" the
    // first is the option, the second the command and the third its usage line.
    for (qsizetype i = 0; i < values.size(); ++i)
        text.replace(u'{' + QString::number(i) + u'}', values[i]);
    return text;
}

} // namespace

// The tool's usage, its refusals of a command or an option, and the engine's words for a
// missing or unsafe archive come from the packs: Japanese help, a wholly Traditional Chinese
// error in Taiwan.
TEST(CommandLineLanguage, UsageAndRefusalsComeFromThePacks)
{
    TempHome home;
    const auto tool = [](const QStringList &arguments, const QString &language) {
        return TestPrograms::run(u"parvel-cli"_s, arguments, {{u"LANGUAGE"_s, language}});
    };
    const VantoProcessResult help = tool({u"--help"_s}, u"ja_JP"_s);
    EXPECT_EQ(help.exitCode, 0);
    // Empty lines are kept, so the indexes below match the printed layout: title at 0, a line
    // between, the usage heading at 2 and the first command at 3.
    const QStringList lines = help.stdoutString().split(u'\n');
    ASSERT_GE(lines.size(), 4);
    // Holds the version and build literally, so it has to change along with them.
    EXPECT_EQ(lines[0], shipped(u"ja"_s, u"Parvel — App Cloner & Multi-Instance Launcher CLI (v{0})"_s, {u"1.0.5 (build 105)"_s}));
    // Guards the comparison above, which would also pass if both the printed line and the pack's
    // text were empty.
    EXPECT_TRUE(lines[0].contains(u"アプリ"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[2], shipped(u"ja"_s, u"Usage:"_s));
    EXPECT_EQ(lines[3], u"  parvel-cli list [--running] [--json]"_s);

    const VantoProcessResult detect = tool({u"detect"_s, u"/nonexistent.desktop"_s}, u"zh_TW"_s);
    EXPECT_EQ(detect.exitCode, 1);
    const QString message = shipped(u"zh-Hant"_s, u"No desktop entry was found at {0}"_s, {u"/nonexistent.desktop"_s});
    ASSERT_FALSE(message.isEmpty());
    // The message is translated first and then placed in the translated "Error: {0}" template, so
    // the prefix and its punctuation come from the pack as well. The zh_TW locale is served by the
    // zh-Hant pack.
    EXPECT_EQ(detect.stderrString(), shipped(u"zh-Hant"_s, u"Error: {0}"_s, {message}) + u'\n');

    // The note of detect in the language, as the studio shows it.
    const QString share = home.filePath(u"share"_s);
    const QString entry = share + u"/applications/pad.desktop"_s;
    QDir().mkpath(share + u"/applications"_s);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Pad\nExec=/usr/bin/mousepad %F\n");
    file.close();
    // Points XDG_DATA_DIRS at the folder made above, so the entry lies in an applications folder
    // of the data directories the tool is given.
    const auto detectEntry = [&](const QStringList &extra, const QString &language) {
        return TestPrograms::run(u"parvel-cli"_s, QStringList{u"detect"_s, entry} + extra,
                                 {{u"LANGUAGE"_s, language}, {u"XDG_DATA_DIRS"_s, share}});
    };
    // The English note is read from the tool's own JSON and then used as the key into the Japanese
    // pack, so the test doesn't fix its wording.
    const QString noteEN = Json::parse(detectEntry({u"--json"_s}, u"en"_s).standardOutput)
                               .toObject().value(u"app"_s).toObject().value(u"compatibilityNoteEN"_s).toString();
    const QString noteJA = shipped(u"ja"_s, noteEN);
    ASSERT_FALSE(noteJA.isEmpty()) << noteEN.toStdString();
    EXPECT_TRUE(detectEntry({}, u"ja"_s).stdoutString().endsWith(u"Note      : "_s + noteJA + u'\n'));

    const VantoProcessResult unknown = tool({u"lsit"_s}, u"de"_s);
    // A mistyped command or option exits with 2, while a command that was understood but failed
    // exits with 1. The refusal goes to the error stream and the usage to standard output.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.stderrString(), shipped(u"de"_s, u"Unknown command: {0}"_s, {u"lsit"_s}) + u'\n');
    EXPECT_TRUE(unknown.stdoutString().contains(u'\n' + shipped(u"de"_s, u"Usage:"_s) + u'\n'));

    const QString line = u"parvel-cli delete <id-or-name> [--keep-data] [--json]"_s;
    // No clone called Work exists in this home, yet the complaint is about the option: options are
    // checked before the clone is looked up.
    const VantoProcessResult option = tool({u"delete"_s, u"Work"_s, u"--keepdata"_s}, u"ja"_s);
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_EQ(option.stderrString(),
              shipped(u"ja"_s, u"Error: {0}"_s,
                      {shipped(u"ja"_s, u"Unknown option {0} for {1}. Usage: {2}"_s, {u"--keepdata"_s, u"delete"_s, line})}) +
                  u'\n');
    const VantoProcessResult commandHelp = tool({u"delete"_s, u"--help"_s}, u"fr"_s);
    EXPECT_EQ(commandHelp.stdoutString(), shipped(u"fr"_s, u"Usage: {0}"_s, {line}) + u'\n');

    // Stopping needs a clone that exists, so one is made here and never launched. Stopping it then
    // counts as success, with exit code 0 and a note.
    const VantoProcessResult made = tool({u"create-web"_s, u"https://example.org"_s, u"--name"_s, u"Quiet"_s, u"--no-dock"_s,
                                          u"--output"_s, home.filePath(u"Out"_s)},
                                         u"en"_s);
    ASSERT_EQ(made.exitCode, 0) << made.stderrString().toStdString();
    const VantoProcessResult stop = tool({u"stop"_s, u"Quiet"_s}, u"de"_s);
    EXPECT_EQ(stop.exitCode, 0);
    EXPECT_EQ(stop.stdoutString(), shipped(u"de"_s, u"{0} was not running"_s, {u"Quiet"_s}) + u'\n');

    const QString archive = home.filePath(u"none.zip"_s);
    const VantoProcessResult missing = tool({u"import"_s, archive}, u"zh_TW"_s);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.stderrString(),
              shipped(u"zh-Hant"_s, u"Error: {0}"_s, {shipped(u"zh-Hant"_s, u"Backup archive not found: {0}"_s, {archive})}) + u'\n');
}
