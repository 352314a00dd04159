/*
 * Checks the language packs that ship with the programs, and the script that checks them. Some
 * tests read the packs directly and compare them with VantoLanguage, with the texts of
 * TextCatalogue and with what a store resolves. Others run the script through checkPacks(), first
 * on the shipped packs, where it must find nothing, then on packs with planted faults, where its
 * report must name each fault and nothing else. Planted packs and sample sources are written under
 * the home folder of a LanguageEnvironment, so the shipped files are only read. The expected lines
 * are the script's exact wording, so a change to its messages has to be made here too.
 */
#include "Support/FileTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/TextCatalogue.h"
#include "PackFiles.h"

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// English and Turkish are written at the call sites and have no pack, so tests over packs leave
// them out.
QList<VantoLanguage> packLanguages()
{
    QList<VantoLanguage> languages = VantoLanguage::allCases();
    languages.removeAll(VantoLanguage::en);
    languages.removeAll(VantoLanguage::tr);
    return languages;
}

// Only a decode error becomes nullopt; callers assert on the result before they use the pack.
std::optional<VantoLocalizationPack> shippedPack(VantoLanguage language)
{
    const QByteArray bytes = FileTesting::readFile(TextCatalogue::shippedPacksFolder() + u'/' + language.rawValue() + u".json"_s);
    try {
        return VantoLocalizationPack::decodeStructured(Json::parse(bytes));
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

VantoProcessResult checkPacks(const QString &folder)
{
    VantoProcessOptions options;
    // The tests compare and count whole lines of the report, so all of the output is asked for.
    options.captureFullStdout = true;
    return VantoProcessRunner::run(TextCatalogue::script(), {u"--check"_s, u"--packs"_s, folder}, options);
}

// The English text of a template with its variable parts filled in, and its translation.
QString filled(QString text)
{
    // "Delete {0} now" becomes "Delete ⟨0⟩ now". The number stays in the value, so a translation
    // that puts {1} before {0} still shows which value landed where.
    static const QRegularExpression placeholder(u"\\{(\\d+)\\}"_s);
    return text.replace(placeholder, u"⟨\\1⟩"_s);
}

} // namespace

TEST(ShippedLanguagePacks, EveryLanguageButEnglishAndTurkishShipsAStructuredPackThatNamesItRight)
{
    const QString folder = TextCatalogue::shippedPacksFolder();
    QStringList expectedFiles;
    for (VantoLanguage language : packLanguages()) {
        const QString name = language.rawValue() + u".json"_s;
        expectedFiles.append(name);
        // Adds the file name to every failure in this round, since most of the checks below do not
        // name it themselves.
        SCOPED_TRACE(name.toStdString());
        const QFileInfo file(folder + u'/' + name);
        ASSERT_TRUE(file.isFile());
        // Held to the store's own size limit for a pack.
        EXPECT_LE(file.size(), VantoLocalizationStore::maxPackBytes);
        const std::optional<VantoLocalizationPack> pack = shippedPack(language);
        ASSERT_TRUE(pack) << "does not decode as a structured pack";
        EXPECT_EQ(pack->code, language.rawValue());
        EXPECT_EQ(pack->nativeName, language.nativeName());
        EXPECT_EQ(pack->englishName, language.englishName());
        EXPECT_EQ(pack->isRTL, language.isRTL());
        // A pack may lack strings or templates, but not both.
        EXPECT_FALSE(pack->strings.isEmpty() && pack->templates.isEmpty());
        // The programs run from the build folder find the same pack beside them.
        EXPECT_EQ(FileTesting::readFile(QCoreApplication::applicationDirPath() + u"/Localizations/"_s + name), FileTesting::readFile(file.filePath()));
    }
    // Nothing else ships there: no pack of a language the picker does not offer.
    QStringList shipped = QDir(folder).entryList(QDir::Files);
    // One list follows the order of the languages, the other that of the folder listing. Sorting
    // both the same way makes the comparison depend on the names alone.
    expectedFiles.sort();
    shipped.sort();
    EXPECT_EQ(shipped, expectedFiles);
}

// One extractor: the check of scripts/texts names every missing, stale or faulty text.
TEST(ShippedLanguagePacks, CoverEveryTextOfTheSourcesKeepingTheirPlaceholders)
{
    const VantoProcessResult result = checkPacks(TextCatalogue::shippedPacksFolder());
    EXPECT_EQ(result.exitCode, 0) << result.stdoutString().toStdString() << result.stderrString().toStdString();
}

// Through the store, as the programs look texts up: each text, a composed one with values in
// its variable parts included, comes out as its pack (or its parent's) says.
TEST(ShippedLanguagePacks, EveryTextOfTheCatalogueResolvesToItsTranslation)
{
    LanguageEnvironment environment;
    VantoLocalizationStore store({TextCatalogue::shippedPacksFolder()});
    const QList<TextCatalogue::Text> &texts = TextCatalogue::texts();
    for (VantoLanguage language : packLanguages()) {
        const std::optional<VantoLocalizationPack> pack = shippedPack(language);
        ASSERT_TRUE(pack) << language.rawValue().toStdString();
        std::optional<VantoLocalizationPack> parent;
        // Only some languages have a parent. For these, a text absent from their own pack is
        // expected in the parent's wording, as the store would show it.
        if (auto code = language.fallbackParent())
            parent = shippedPack(*code);
        qsizetype wrong = 0;
        for (const TextCatalogue::Text &text : texts) {
            const auto &own = text.isTemplate ? pack->templates : pack->strings;
            QString expected = own.value(text.packName());
            if (expected.isEmpty() && parent)
                expected = (text.isTemplate ? parent->templates : parent->strings).value(text.packName());
            if (expected.isEmpty())
                continue; // reported by the coverage test
            // A template is looked up the way a program does it, as a finished sentence. The store
            // has to recognise the template behind it, take out "⟨0⟩" and set it into the
            // translation, which must then equal the filled translation.
            const QString en = text.isTemplate ? filled(text.en) : text.en;
            // What a right-to-left template takes in is set between isolates; the words are the same.
            const QString shown = store.resolve(text.key, en, text.tr, language).remove(QChar(0x2068)).remove(QChar(0x2069));
            // Every mismatch is counted but only the first ten of a language are printed: the
            // increment stands after &&, so it runs for mismatches only, and the total is checked
            // after the loop.
            if (shown != (text.isTemplate ? filled(expected) : expected) && ++wrong <= 10)
                ADD_FAILURE() << language.rawValue().toStdString() << ": " << en.toStdString() << " shows "
                              << shown.toStdString() << ", not " << filled(expected).toStdString();
        }
        EXPECT_EQ(wrong, 0) << language.rawValue().toStdString();
    }
}

// The check itself, on a German pack with one fault of each kind, each in another text.
TEST(ShippedLanguagePacks, TheCheckNamesMissingStaleAndFaultyTexts)
{
    LanguageEnvironment environment;
    const QList<TextCatalogue::Text> &texts = TextCatalogue::texts();
    QList<TextCatalogue::Text> sentences, templates;
    // Texts JSON writes as they are, between quotation marks.
    const QRegularExpression plain(u"^[^%\"\\\\\n]+$"_s);
    for (const TextCatalogue::Text &text : texts)
        if (plain.match(text.en).hasMatch())
            (text.isTemplate ? templates : sentences).append(text);
    sentences.removeIf([](const TextCatalogue::Text &text) { return !text.isSentence; });
    // The faults below use sentences 0 to 2 and templates 0 and 1, each with a fault of its own;
    // ASSERT stops the test before an index could run past the end.
    ASSERT_GE(sentences.size(), 3);
    ASSERT_GE(templates.size(), 2);

    QJsonObject strings, translatedTemplates;
    // Starts from a pack without faults in its texts: the "Ü " in front makes each translation
    // differ from the English while its placeholders stay as they are.
    for (const TextCatalogue::Text &text : texts)
        (text.isTemplate ? translatedTemplates : strings).insert(text.packName(), u"Ü "_s + text.en);
    strings.remove(sentences[0].en);
    // A single space counts as empty, so a blank translation is reported like one with no
    // characters.
    strings.insert(sentences[1].en, u" "_s);
    strings.insert(sentences[2].en, sentences[2].en);
    strings.insert(u"A text no source has any more"_s, u"Weg"_s);
    // One template loses its {0} and the other gains a second one. The check has to notice both,
    // so it must compare how often a placeholder occurs, not only whether it does.
    translatedTemplates.insert(templates[0].en, QString(templates[0].en).remove(u"{0}"_s));
    translatedTemplates.insert(templates[1].en, templates[1].en + u" {0}"_s);
    // The flag true is the planted fault in the pack's header, since German is written left to
    // right. The texts are inserted into the JSON afterwards.
    QJsonObject german = VantoLocalizationPack{u"de"_s, u"Deutsch"_s, u"German"_s, true, {}, {}}.toJson();
    german.insert(u"strings"_s, strings);
    german.insert(u"templates"_s, translatedTemplates);

    const QString folder = environment.home().filePath(u"packs"_s);
    for (VantoLanguage language : packLanguages()) {
        // The other languages get packs with a correct header and no texts. What the script says
        // about them is dropped by the filter on "de.json: " below.
        const VantoLocalizationPack empty{language.rawValue(), language.nativeName(), language.englishName(),
                                          language.isRTL(), {}, {}};
        PackFiles::writeJson(folder, language.rawValue() + u".json"_s, language == VantoLanguage::de ? german : empty.toJson());
    }
    const VantoProcessResult result = checkPacks(folder);
    EXPECT_EQ(result.exitCode, 1);
    QStringList reported = result.stdoutString().split(u'\n').filter(QRegularExpression(u"^de\\.json: "_s));
    const auto quoted = [](const QString &text) { return u'"' + text + u'"'; };
    const QStringList expected{
        u"de.json: \"isRTL\" is true, not false"_s,
        u"de.json: missing string: "_s + quoted(sentences[0].en),
        u"de.json: empty string: "_s + quoted(sentences[1].en),
        u"de.json: untranslated string: "_s + quoted(sentences[2].en),
        u"de.json: stale string: \"A text no source has any more\""_s,
        u"de.json: template "_s + quoted(templates[0].en) + u": placeholders "_s,
        u"de.json: template "_s + quoted(templates[1].en) + u": placeholders "_s,
        u"de.json: %1 of %2 texts, 7 problems"_s.arg(texts.size() - 1).arg(texts.size()),
    };
    // Each expected piece has to occur in exactly one line, and the sizes compared afterwards rule
    // out further lines. Pieces are matched as parts of a line because the placeholder messages go
    // on after what is given here.
    for (const QString &line : expected)
        EXPECT_EQ(reported.filter(line).size(), 1) << line.toStdString() << "\n" << reported.join(u'\n').toStdString();
    EXPECT_EQ(reported.size(), expected.size()) << reported.join(u'\n').toStdString();
}

// What the store would show wrongly though every text is there: Simplified Chinese in a
// Traditional interface, "1 problemas", a French line broken before its question mark. Each is
// planted in a copy of the shipped packs; pt-PT leaving a text to pt-BR (one script) stays fine.
TEST(ShippedLanguagePacks, TheCheckNamesFallbacksAcrossScriptsCountsOfOneAndFrenchSpaces)
{
    LanguageEnvironment environment;
    const QString folder = environment.home().filePath(u"packs"_s);
    const auto packPath = [](const QString &root, const QString &code) { return root + u'/' + code + u".json"_s; };
    for (VantoLanguage language : packLanguages())
        PackFiles::write(packPath(folder, language.rawValue()),
                         FileTesting::readFile(packPath(TextCatalogue::shippedPacksFolder(), language.rawValue())));
    // Reads the copied pack, lets the caller change its strings and templates, and writes it back.
    // Both objects are copies taken out of the pack, so without the two inserts the changes would
    // be lost.
    const auto edit = [&](const QString &code, const std::function<void(QJsonObject &, QJsonObject &)> &change) {
        QJsonObject pack = Json::parse(FileTesting::readFile(packPath(folder, code))).toObject();
        QJsonObject strings = pack.value(u"strings").toObject(), templates = pack.value(u"templates").toObject();
        change(strings, templates);
        pack.insert(u"strings"_s, strings);
        pack.insert(u"templates"_s, templates);
        PackFiles::writeJson(folder, code + u".json"_s, pack);
    };

    const QJsonObject simplified = Json::parse(FileTesting::readFile(packPath(folder, u"zh-Hans"_s))).toObject();
    // The same text is taken out of zh-Hant and pt-PT. Both would fall back to their parent, but
    // only the Chinese pair changes script, so only zh-Hant may be reported.
    const QString leftToSimplified = simplified.value(u"strings").toObject().keys().constFirst();
    edit(u"zh-Hant"_s, [&](QJsonObject &strings, QJsonObject &) { strings.remove(leftToSimplified); });
    edit(u"pt-PT"_s, [&](QJsonObject &strings, QJsonObject &) { strings.remove(leftToSimplified); });

    // The one-form written as the many-form with 1 in it.
    edit(u"es"_s, [](QJsonObject &strings, QJsonObject &templates) {
        ASSERT_TRUE(strings.contains(u"1 issue") && templates.contains(u"{0} issues"));
        // Builds the fault from the pack's own many-form: a template such as "{0} problemas" gives
        // "1 problemas" for the text "1 issue".
        strings.insert(u"1 issue"_s, templates.value(u"{0} issues").toString().replace(u"{0}"_s, u"1"_s));
    });

    QString brokenBeforeQuestionMark;
    edit(u"fr"_s, [&](QJsonObject &strings, QJsonObject &) {
        for (auto it = strings.begin(); it != strings.end(); ++it)
            if (it.value().toString().contains(u"\u202f?"_s)) {
                // The key is the English text, which is what the script quotes in its message, so
                // it is kept for the expected line.
                brokenBeforeQuestionMark = it.key();
                it.value() = it.value().toString().replace(u"\u202f?"_s, u" ?"_s);
                // Stops at the first hit, so that a single French text is broken and a single line
                // is expected.
                break;
            }
    });
    // Asserted out here because an ASSERT inside the lambda would leave only the lambda, and the
    // test would go on with an empty text.
    ASSERT_FALSE(brokenBeforeQuestionMark.isEmpty()) << "no French text with a narrow no-break space before ?";

    const VantoProcessResult result = checkPacks(folder);
    EXPECT_EQ(result.exitCode, 1);
    // Keeps the lines that are not a pack's closing count, such as "… texts, 2 problems", so only
    // the problems themselves are compared.
    const QStringList problems =
        result.stdoutString().split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(u"^(?!.* texts, \\d+ problems$)"_s));
    const auto quoted = [](const QString &text) { return u'"' + text + u'"'; };
    const QStringList expected{
        u"es.json: count \"1 issue\": the one-form is the many-form \"{0} issues\" with 1 in it; write it in the singular"_s,
        u"fr.json: ordinary space before ? in string "_s + quoted(brokenBeforeQuestionMark) + u"; French sets a no-break space there"_s,
        u"zh-Hant.json: missing string: "_s + quoted(leftToSimplified) + u" (zh-Hans would show it in another script)"_s};
    // Compares the whole report in order. The absence of any pt-PT line is part of what is tested.
    EXPECT_EQ(problems.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// A literal a view or the launcher hands a widget without the text function is named, with
// its place; texts through the function, symbol names and values (a name, a unit) are not.
TEST(ShippedLanguagePacks, TheCheckNamesLiteralsShownWithoutTheTextFunction)
{
    LanguageEnvironment environment;
    const QString sources = environment.home().filePath(u"Sources"_s);
    FileTesting::writeFile(sources + u"/Parvel/Panes/Pane.cpp"_s,
                           "void Pane::retranslate()\n"
                           "{\n"
                           "    m_title->setText(u\"Save the clone\"_s);\n"
                           "    m_title->setToolTip(QStringLiteral(\"Shown as written\"));\n"
                           "    m_title->setText(vantoText(u\"Fine\"_s, u\"\xC4\xB0yi\"_s, language));\n"
                           "    m_name->setText(u\"Parvel \xC2\xB7 \"_s + name);\n"
                           "    m_size->setText(u\"0 MB\"_s);\n"
                           "    StudioWidgets::setSymbolTitle(m_go, u\"arrow.right\"_s, ready ? u\"Go on\"_s : text(u\"Wait\"_s, u\"Bekle\"_s));\n"
                           "}\n");
    FileTesting::writeFile(sources + u"/ParvelLauncher/Menu.cpp"_s, "void menu() { m_menu->addAction(u\"Reload Page\"_s); }\n");
    // The same kind of call outside the views and the launcher; the expected list has no entry for
    // it.
    FileTesting::writeFile(sources + u"/Parvel/ViewModel/Model.cpp"_s, "void f() { m_label->setText(u\"Not a view\"_s); }\n");

    VantoProcessOptions options;
    options.captureFullStdout = true;
    const VantoProcessResult result = VantoProcessRunner::run(TextCatalogue::script(), {u"--shown"_s, sources}, options);
    EXPECT_EQ(result.exitCode, 1);
    const QString tail = u" is shown as it is; pass it through the text function"_s;
    // Full equality, so a literal reported by mistake fails the test as surely as one that is
    // missed.
    EXPECT_EQ(result.stdoutString().split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"Sources/Parvel/Panes/Pane.cpp:3: \"Save the clone\""_s + tail,
                           u"Sources/Parvel/Panes/Pane.cpp:4: \"Shown as written\""_s + tail,
                           u"Sources/Parvel/Panes/Pane.cpp:8: \"Go on\""_s + tail,
                           u"Sources/ParvelLauncher/Menu.cpp:1: \"Reload Page\""_s + tail}))
        << result.stdoutString().toStdString();
}
