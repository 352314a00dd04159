/*
 * Checks how translations get from JSON or LZFSE pack files to a resolved text, at three levels:
 * the store that layers folders, the catalog of one language, and the single compiled template.
 * The store tests write files into two folders and then look texts up; the packs of a language are
 * read at its first lookup, so files must be written before it, or the store told to reload. A
 * rejected file or translation lets the next lower source answer, and English is the last resort.
 * The catalog and template tests need no files and build their objects directly.
 */
#include "Support/LanguageEnvironment.h"
#include "PackFiles.h"

#include "Platform/Lzfse/Lzfse.h"
#include "VantoKit/Foundation/Localization/CompiledTemplate.h"
#include "VantoKit/Foundation/Localization/LoadedLanguageCatalog.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationPack.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"

#include <QJsonArray>
#include <QMutex>
#include <utility>

#include <gtest/gtest.h>

namespace {

using L = VantoLanguage;

// Two pack folders, A above B.
struct TwoFolders {
    // Members are initialised in the order they are declared: the paths need the environment's
    // home and the store needs both paths, so this order must stay.
    LanguageEnvironment environment;
    QString a = environment.home().filePath(QStringLiteral("A"));
    QString b = environment.home().filePath(QStringLiteral("B"));
    // The first folder in the list has the highest precedence. Neither folder exists yet when the
    // store is built.
    VantoLocalizationStore store{QStringList{a, b}};

    // The key is empty, so the lookup goes by the English text alone, and that text comes back
    // when no pack translates it.
    QString german(const QString &en) { return store.resolve({}, en, {}, L::de); }
};

// Collects the warnings logged while it lives.
class WarningLog {
public:
    // The pointer is set before the handler is installed, so a message arriving at once finds its
    // log. The destructor undoes this in reverse. Both statics hold one value, so only one log may
    // live at a time.
    WarningLog() { s_self = this; s_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(s_previous); s_self = nullptr; }
    QStringList lines() const { QMutexLocker locker(&m_lock); return m_lines; }

private:
    // Qt takes a plain function as message handler, so the instance is reached through the static
    // pointer. Messages of other types are dropped and nothing is passed on to the previous
    // handler.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg && s_self) {
            // Qt may call the handler from whichever thread logs, so appending and copying the
            // lines take the same lock.
            QMutexLocker locker(&s_self->m_lock);
            s_self->m_lines.append(message);
        }
    }
    static inline WarningLog *s_self = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    // Mutable so that the const lines() can lock it.
    mutable QMutex m_lock;
    QStringList m_lines;
};

// Builds a German pack in the structured form. The "templates" member is written even when no
// templates are given, as an empty object.
QJsonObject structured(const QJsonObject &strings, const QJsonObject &templates = {})
{
    return {{QStringLiteral("code"), QStringLiteral("de")},
            {QStringLiteral("nativeName"), QStringLiteral("Deutsch")},
            {QStringLiteral("englishName"), QStringLiteral("German")},
            {QStringLiteral("isRTL"), false},
            {QStringLiteral("strings"), strings},
            {QStringLiteral("templates"), templates}};
}

// The result is empty both when the pair does not compile and when it compiles but the text does
// not match, so a caller cannot tell the two apart.
std::optional<QString> applied(const char *source, const char *target, const QString &text)
{
    const auto compiled = CompiledTemplate::compile(QString::fromUtf8(source), QString::fromUtf8(target));
    return compiled ? compiled->apply(text) : std::nullopt;
}

} // namespace

TEST(LanguagePacks, HigherFoldersWinPerText)
{
    TwoFolders folders;
    PackFiles::writeJson(folders.a, QStringLiteral("de.json"), {{"Open", "Öffnen"}});
    // "Open" is in both folders and "Close" only here, so one lookup shows the precedence and the
    // other the fall through to B.
    PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Open", "Aufmachen"}, {"Close", "Schließen"}});
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen"));
    EXPECT_EQ(folders.german("Close"), QStringLiteral("Schließen"));

    // An empty translation counts as missing: "Open" then comes from B as "Aufmachen" and does not
    // turn into an empty text.
    PackFiles::writeJson(folders.a, QStringLiteral("de.json"), {{"Open", ""}});
    // The German packs were already read by the lookups above, so the changed file needs a reload.
    folders.store.reloadCatalogs();
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Aufmachen"));
}

TEST(LanguagePacks, StructuredAndFlatForms)
{
    TwoFolders folders;
    PackFiles::writeJson(folders.a, QStringLiteral("de.json"),
                         structured({{"Open", "Öffnen"}, {"menu.quit", "Beenden"}, {"Empty", ""}},
                                    {{"Delete {0} clones?", "{0} Klone löschen?"}}));
    // A has "Empty" with an empty text, so this entry is the one that must answer.
    PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Empty", "Leer"}});
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen"));
    // The entry is stored under the key, not under "Quit", so only a lookup by key can find it.
    EXPECT_EQ(folders.store.resolve(QStringLiteral("menu.quit"), QStringLiteral("Quit"), {}, L::de), QStringLiteral("Beenden"));
    EXPECT_EQ(folders.german("Empty"), QStringLiteral("Leer"));
    // No string matches this text; the template takes "3" as {0} and puts it into the German
    // sentence.
    EXPECT_EQ(folders.german("Delete 3 clones?"), QStringLiteral("3 Klone löschen?"));
    // Templates match the English text, never the key.
    EXPECT_EQ(folders.store.resolve(QStringLiteral("Delete 3 clones?"), QStringLiteral("Other"), {}, L::de), QStringLiteral("Other"));
}

// A pack whose translation places other values than its English, or a text composed without
// its value: the English text, never a raw marker.
TEST(LanguagePacks, AWrongPlaceholderFallsBackToEnglish)
{
    TwoFolders folders;
    // Three entries break the rule that a translation uses the same values as its English: "Zappen
    // {0}" adds one, "{1} Gizmos zappen?" asks for another, and "Gezappt" drops its value. "Open"
    // and the "Gizmos" template are sound.
    PackFiles::writeJson(folders.a, QStringLiteral("de.json"),
                         structured({{"Zap it", "Zappen {0}"}, {"Open", "Öffnen"}},
                                    {{"Zap {0} gizmos?", "{1} Gizmos zappen?"},
                                     {"Zapped: {0}", "Gezappt"},
                                     {"Gizmos: {0}/", "Dinger: {0}/"}}));
    // Texts no shipped pack has, so nothing below these stands in.
    EXPECT_EQ(folders.german("Zap it"), QStringLiteral("Zap it"));
    // A bad entry costs only itself; the rest of its pack stays in use.
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen"));
    EXPECT_EQ(folders.german("Zap 3 gizmos?"), QStringLiteral("Zap 3 gizmos?"));
    EXPECT_EQ(folders.german("Zapped: 7"), QStringLiteral("Zapped: 7"));
    EXPECT_EQ(folders.german("Gizmos: box/"), QStringLiteral("Dinger: box/"));
    // Nothing stands between "Gizmos: " and "/", and a placeholder must take at least one
    // character, so the template does not match.
    EXPECT_EQ(folders.german("Gizmos: /"), QStringLiteral("Gizmos: /"));
}

TEST(LanguagePacks, DocumentsWithoutTextsAreReadAsFlatPacks)
{
    TwoFolders folders;
    // Only text members: a structured pack without texts, so it is read as a flat one.
    PackFiles::writeJson(folders.a, QStringLiteral("de.json"), {{"code", "de"}, {"nativeName", "Deutsch"}});
    // Read as a flat pack, "code" is an ordinary English text whose translation is "de".
    EXPECT_EQ(folders.german("code"), QStringLiteral("de"));
    EXPECT_EQ(folders.german("nativeName"), QStringLiteral("Deutsch"));

    // A Boolean member and no texts: neither form, so the file contributes nothing.
    PackFiles::writeJson(folders.a, QStringLiteral("es.json"),
                         {{"code", "es"}, {"isRTL", false}, {"strings", QJsonObject()}});
    // Had A's file been read as a flat pack, "code" would give "es"; the text from B shows that
    // A's file was passed over as a whole.
    PackFiles::writeJson(folders.b, QStringLiteral("es.json"), {{"code", "from B"}});
    EXPECT_EQ(folders.store.resolve({}, QStringLiteral("code"), {}, L::es), QStringLiteral("from B"));
}

TEST(LanguagePacks, BadFilesAreSkippedWholeAndLogged)
{
    // This is valid JSON followed by spaces, so only its size can get it rejected: the 18 bytes of
    // the object put it over the limit.
    const QByteArray oversized = "{\"Open\": \"Riesig\"}" + QByteArray(VantoLocalizationStore::maxPackBytes, ' ');
    // Several cases hold a usable "Open" next to one bad member, so a reader that kept the good
    // part would answer "Teil" or "Zahl" where "Öffnen" is expected. The binary case gives its
    // length because its first byte is a NUL, which would otherwise end the text at once.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"malformed", "{\"Open\": \"Kaputt\""},
        {"not an object", "[\"Open\", \"Liste\"]"},
        {"a text", "\"Open\""},
        {"empty", ""},
        {"binary", QByteArray("\x00\xff\xfe{", 4)},
        {"a number among texts", R"({"Open": "Zahl", "Seal": 3})"},
        {"null among texts", R"({"Open": "Nichts", "Seal": null})"},
        {"strings not an object", R"({"strings": ["Open", "Liste"]})"},
        {"a number in strings", R"({"strings": {"Open": "Teil", "Seal": 1}})"},
        {"good strings, bad templates", R"({"strings": {"Open": "Teil"}, "templates": {"x {0} y": 2}})"},
        {"isRTL as text", R"({"isRTL": "no", "strings": {"Open": "Teil"}})"},
        {"code as number", R"({"code": 49, "strings": {"Open": "Teil"}})"},
        {"deeply nested", QByteArray(100000, '[') + QByteArray(100000, ']')},
        {"oversized", oversized},
    };
    for (const auto &c : cases) {
        // Each case gets its own store, so no catalog read for an earlier case can answer.
        TwoFolders folders;
        PackFiles::write(folders.a + QStringLiteral("/de.json"), c.bytes);
        PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Open", "Öffnen"}});
        // The packs are read by the first lookup, so the log has to exist before it to catch the
        // warning.
        WarningLog log;
        EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen")) << c.what;
        // A text no pack translates, the shipped ones included.
        EXPECT_EQ(folders.german("Seal"), QStringLiteral("Seal")) << c.what;
        const QStringList lines = log.lines();
        // Two lookups but one warning: the bad file is reported once, not at each lookup. The test
        // stops here on a wrong count, because first() on an empty list is not allowed.
        ASSERT_EQ(lines.size(), 1) << c.what;
        EXPECT_TRUE(lines.first().contains(folders.a + QStringLiteral("/de.json"))) << c.what;
    }
}

TEST(LanguagePacks, FoldersAndUnreadableEntriesAreSkipped)
{
    TwoFolders folders;
    // Directories are given the names of the pack files, so the names exist in A but there is
    // nothing to read. The German text must then come from B.
    ASSERT_TRUE(QDir().mkpath(folders.a + QStringLiteral("/de.json")));
    ASSERT_TRUE(QDir().mkpath(folders.a + QStringLiteral("/de.json.lzfse")));
    PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Open", "Öffnen"}});
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen"));
    // A text no pack of the language has is simply English.
    EXPECT_EQ(folders.store.resolve({}, QStringLiteral("Seal"), {}, L::fi), QStringLiteral("Seal"));
}

TEST(LanguagePacks, CorruptCompressedPackFallsThroughToThePlainOne)
{
    TwoFolders folders;
    // The data begins with the marker of an LZFSE block, but what follows is not a valid one, so
    // decompression has to fail.
    PackFiles::write(folders.a + QStringLiteral("/de.json.lzfse"), QByteArray("bvx2 definitely not LZFSE"));
    // The plain file of the same folder takes over before folder B is asked, so "Open" is "Öffnen"
    // and not B's "Aufmachen". "Close" is missing in A and comes from B.
    PackFiles::writeJson(folders.a, QStringLiteral("de.json"), {{"Open", "Öffnen"}});
    PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Open", "Aufmachen"}, {"Close", "Schließen"}});
    WarningLog log;
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen"));
    EXPECT_EQ(folders.german("Close"), QStringLiteral("Schließen"));
    // Only the compressed file is reported; falling back to the plain one adds no warning.
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(LanguagePacks, CompressedPackWinsOverThePlainOneOfItsFolder)
{
    using Kind = Platform::Lzfse::BlockKind;
    // The same pack is written once with each block kind, so the result must not depend on how the
    // file was compressed. The kind is printed when a check fails.
    for (Kind kind : {Kind::Raw, Kind::Lzvn, Kind::LzfseV1, Kind::LzfseV2}) {
        TwoFolders folders;
        PackFiles::write(folders.a + QStringLiteral("/de.json.lzfse"),
                         Platform::Lzfse::compress(PackFiles::json(structured({{"Open", "Öffnen"}}, {{"Delete {0} clones?", "{0} Klone löschen?"}})), kind));
        // "Close" stands in this file but not in the compressed one, so merging the two files
        // would show as "Schließen".
        PackFiles::writeJson(folders.a, QStringLiteral("de.json"), {{"Open", "Aufmachen"}, {"Close", "Schließen"}});
        PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Close", "Zumachen"}});
        EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen")) << int(kind);
        EXPECT_EQ(folders.german("Delete 2 clones?"), QStringLiteral("2 Klone löschen?")) << int(kind);
        // The plain file of the same folder is not read at all.
        EXPECT_EQ(folders.german("Close"), QStringLiteral("Zumachen")) << int(kind);
    }

    // Precedence stays with the folder: a plain pack above beats a compressed one below.
    TwoFolders folders;
    PackFiles::writeJson(folders.a, QStringLiteral("fr.json"), {{"Open", "Ouvrir"}});
    PackFiles::write(folders.b + QStringLiteral("/fr.json.lzfse"),
                     Platform::Lzfse::compress(PackFiles::json({{"Open", "Déverrouiller"}, {"Close", "Fermer"}}), Kind::LzfseV2));
    EXPECT_EQ(folders.store.resolve({}, QStringLiteral("Open"), {}, L::fr), QStringLiteral("Ouvrir"));
    // "Close" is missing from the plain pack in A, so the compressed pack in B still fills the
    // gap.
    EXPECT_EQ(folders.store.resolve({}, QStringLiteral("Close"), {}, L::fr), QStringLiteral("Fermer"));
}

TEST(LanguagePacks, CompressedPackThatExpandsTooFarIsSkipped)
{
    TwoFolders folders;
    const QByteArray huge = "{\"Open\": \"Riesig\"}" + QByteArray(VantoLocalizationStore::maxPackBytes, ' ');
    const QByteArray stream = Platform::Lzfse::compress(huge, Platform::Lzfse::BlockKind::Lzvn);
    // Long runs of spaces compress very well, so the file itself is far below the limit. This
    // makes sure that the expanded size, not the file size, is what gets the pack rejected.
    ASSERT_LT(stream.size(), VantoLocalizationStore::maxPackBytes / 8);
    PackFiles::write(folders.a + QStringLiteral("/de.json.lzfse"), stream);
    PackFiles::writeJson(folders.b, QStringLiteral("de.json"), {{"Open", "Öffnen"}});
    WarningLog log;
    EXPECT_EQ(folders.german("Open"), QStringLiteral("Öffnen"));
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(LanguagePacks, CustomPackMayBeCompressed)
{
    LanguageEnvironment environment;
    // The capitals show that the compressed suffix is recognised whatever its case.
    const QString path = environment.home().filePath(QStringLiteral("custom.JSON.LZFSE"));
    PackFiles::write(path, Platform::Lzfse::compress(PackFiles::json({{"Open", "Unlock"}}), Platform::Lzfse::BlockKind::LzfseV2));
    VantoLocalizationStore store;
    store.loadJSONPack(path);
    // The custom pack answers a Turkish lookup although its file names no language, and it wins
    // over the Turkish text passed in the call.
    EXPECT_EQ(store.resolve({}, QStringLiteral("Open"), QStringLiteral("Aç"), L::tr), QStringLiteral("Unlock"));
}

TEST(LanguagePacks, PackRecordJson)
{
    VantoLocalizationPack pack;
    // The two names are left unset; toJson() still writes all six members. QJsonObject returns its
    // keys sorted, hence the alphabetical list below.
    pack.code = QStringLiteral("he");
    pack.isRTL = true;
    pack.strings.insert(QStringLiteral("Open"), QStringLiteral("פתח"));
    pack.templates.insert(QStringLiteral("{0} files"), QStringLiteral("{0} קבצים"));
    const QJsonObject json = pack.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"code", "englishName", "isRTL", "nativeName", "strings", "templates"}));
    EXPECT_EQ(VantoLocalizationPack::decodeStructured(json), pack);
    // No member is required: an empty object gives a default pack. A member of the wrong type, as
    // in the next check, fails the whole decode.
    EXPECT_EQ(VantoLocalizationPack::decodeStructured(QJsonObject()), VantoLocalizationPack());
    EXPECT_FALSE(VantoLocalizationPack::decodeStructured(QJsonObject{{"strings", "x"}}));
    // One member that is not text rejects the whole flat pack, even though "a" is usable.
    EXPECT_FALSE(VantoLocalizationPack::decodeFlat(QJsonObject{{"a", "b"}, {"c", true}}));
    EXPECT_EQ(VantoLocalizationPack::decodeFlat(QJsonObject{{"a", "b"}})->value("a"), QStringLiteral("b"));
}

TEST(CompiledTemplate, Matching)
{
    // A placeholder takes the shortest text up to the next literal, and the last one takes what is
    // left before the ending: "1 of 2 of 3 done" gives {0} = "1" and {1} = "2 of 3", so the target
    // "{1} / {0}" yields "2 of 3 / 1". Two placeholders with nothing between them cannot be told
    // apart, so "{0}{1} items" yields nothing.
    const struct {
        const char *source;
        // Values are placed by number, so the target may reorder or repeat them, but it has to use
        // each value of the source.
        const char *target;
        // The whole text has to match, not a part of it: "Delete 3 clones" lacks the final "?" and
        // gives nothing.
        const char *text;
        // No value means that no translation is expected, whether the pair fails to compile or the
        // text fails to match.
        std::optional<const char *> expected;
    } cases[] = {
        {"Delete {0} clones?", "{0} Klone löschen?", "Delete 3 clones?", "3 Klone löschen?"},
        {"Delete {0} clones?", "{0} Klone löschen?", "Delete  clones?", std::nullopt},
        {"Delete {0} clones?", "{0} Klone löschen?", "Delete 3 clones", std::nullopt},
        {"{0} of {1} done", "{1} / {0}", "2 of 5 done", "5 / 2"},
        {"{0} of {1} done", "{1} / {0}", "of 5 done", std::nullopt},
        {"{0} of {1} done", "{1} / {0}", "1 of 2 of 3 done", "2 of 3 / 1"},
        {"{0} of {1} done", "{1} / {0}", " of 5 done", std::nullopt},
        {"{0} of {1} done", "{1} / {0}", "2 of  done", std::nullopt},
        {"{0}{1} items", "{0}-{1}", "ab items", std::nullopt},
        {"Copy {0} to {1}", "{0} → {1} ({0})", "Copy a to b", "a → b (a)"},
        // A target with other values than the source's is no translation: never a raw "{2}".
        {"Copy {0} to {1}", "{1}{2}", "Copy a to b", std::nullopt},
        {"Copy {0} to {1}", "{0} → {1} {1}", "Copy a to b", "a → b b"},
        {"Copy {0} to {1}", "{0} kopieren", "Copy a to b", std::nullopt},
        {"Copy {0} to {1}", "{0} → {1}", "Copy a to b", "a → b"},
        {"Delete {0} clones?", "Klone löschen?", "Delete 3 clones?", std::nullopt},
        {"Delete {0} clones?", "{0} Klone {01} löschen?", "Delete 3 clones?", std::nullopt},
        {"Hi {1} and {0}", "x {0}", "Hi {1} and Ann", "x Ann"}, // {1} before {0} is literal text
        {"ab{0}", "<{0}>", "ab", std::nullopt},
        {"aba{0}aba", "<{0}>", "abab", std::nullopt}, // prefix and suffix would overlap
        {"aba{0}aba", "<{0}>", "abaxaba", "<x>"},
        {"Café {0}", "Kaffee {0}", "Cafe\u0301 Anna", "Kaffee Anna"}, // canonically equal
        {"Copy {0} to {1}", "{0} → {1}", "Copy {1} to b", "{1} → b"},   // a captured "{1}" stays text
        {"Copy {0} to {1}", "{01}{0}{}{x", "Copy a to b", "{01}a{}{x"},
        // A right-to-left target isolates what it takes in, so a name keeps its own order.
        {"Rebuilt {0}", "أُعيد بناء {0}", "Rebuilt Notes.app", "أُعيد بناء \u2068Notes.app\u2069"},
        {"Copy {0} to {1}", "{1} ← {0} העתק", "Copy a (1) to b", "\u2068b\u2069 ← \u2068a (1)\u2069 העתק"},
        // A folder's closing "/" stays at the end of the folder's name, not the sentence's.
        {"Shortcuts: {0}/", "الاختصارات: {0}/", "Shortcuts: Parvel Apps/", "الاختصارات: \u2068Parvel Apps/\u2069"},
        {"Shortcuts: {0}/", "Kısayollar: {0}/", "Shortcuts: Parvel Apps/", "Kısayollar: Parvel Apps/"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> result = applied(c.source, c.target, QString::fromUtf8(c.text));
        // The optional itself is compared, so a missing result fails the check without being
        // dereferenced. In the other branch the message is only built when the check fails, and
        // then the result does hold a value.
        if (c.expected)
            EXPECT_EQ(result, QString::fromUtf8(*c.expected)) << c.source << " / " << c.text;
        else
            EXPECT_FALSE(result) << c.source << " / " << c.text << " gave " << result->toStdString();
    }
}

TEST(CompiledTemplate, Compiling)
{
    const auto compiled = CompiledTemplate::compile(QStringLiteral("{0} of {1} done"), QStringLiteral("{1}: {0}"));
    ASSERT_TRUE(compiled);
    // Two placeholders cut the source into three literals. The first is empty because the source
    // starts with {0}.
    EXPECT_EQ(compiled->sourceLiterals(), (QStringList{"", " of ", " done"}));
    EXPECT_EQ(compiled->placeholderCount(), 2);
    // The literals " of " and " done" weigh 4 + 5 = 9; placeholders add nothing.
    EXPECT_EQ(compiled->literalWeight(), 9);

    // Targets that place the source's values, so only the source can be at fault.
    for (const auto &[rejected, target] : {std::pair{"no placeholder", "t"}, {"{1} only", "t {1}"}, {"x{0}", "t {0}"},
                                          {"{0}", "t {0}"}, {"{0}{1}", "{0} {1}"}, {"{00} x", "t"}, {"🇩🇪{0}", "t {0}"}})
        EXPECT_FALSE(CompiledTemplate::compile(QString::fromUtf8(rejected), QString::fromUtf8(target))) << rejected;
    // Weight counts user-perceived characters: a flag is one, an e with accent is one.
    const auto flag = CompiledTemplate::compile(QStringLiteral("🇩🇪:{0}"), QStringLiteral("t {0}"));
    // The flag and the colon weigh two, which is enough to compile. The flag alone, rejected
    // above, weighs one although it takes four UTF-16 units.
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->literalWeight(), 2);
    const auto accent = CompiledTemplate::compile(QStringLiteral("e\u0301{0}e\u0301"), QStringLiteral("t {0}"));
    ASSERT_TRUE(accent);
    // Each accented letter is built from two code points, so counting those would give 4.
    EXPECT_EQ(accent->literalWeight(), 2);
}

// A target that repeats its placeholder cannot grow a text without limit, and a pack's
// oversized templates, or those beyond the cap, are passed over.
TEST(CompiledTemplate, ExpansionIsBounded)
{
    // "{0}" has three characters, so this many copies fill the target up to the permitted length
    // without passing it.
    const QString repeating = QStringLiteral("{0}").repeated(CompiledTemplate::maximumTemplateLength / 3);
    const auto compiled = CompiledTemplate::compile(QStringLiteral("Open {0}"), repeating);
    ASSERT_TRUE(compiled);
    // Each copy of "{0}" becomes one "x", so the result is as long as the number of copies.
    EXPECT_EQ(compiled->apply(QStringLiteral("Open x")), QStringLiteral("x").repeated(repeating.size() / 3));
    // With 200 characters for each three-character marker, the result would be over 66 times as
    // long as the target, so no text is returned at all, not a shortened one.
    EXPECT_FALSE(compiled->apply(QStringLiteral("Open ") + QString(200, u'y')));

    // The literal dots alone reach the maximum length and "Open {0}" takes the source past it.
    // QMap runs in key order, so this template comes before the "T" ones.
    QMap<QString, QString> templates{{QStringLiteral("Open {0}") + QString(CompiledTemplate::maximumTemplateLength, u'.'),
                                      QStringLiteral("too long")}};
    // Ten more than the cap. The number is padded to five digits, so the sources sort in numeric
    // order and spread over buckets by their first three characters: "T00" holds 0 to 999.
    for (int i = 0; i < CompiledTemplate::maximumTemplateCount + 10; ++i)
        templates.insert(QStringLiteral("T%1 {0}").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("t {0}"));
    const LoadedLanguageCatalog catalog({}, templates);
    // Every "T" template starts with literal text and is filed by prefix, so adding up the prefix
    // buckets counts all that were kept.
    qsizetype count = 0;
    for (const auto &bucket : catalog.byPrefix())
        count += bucket.size();
    EXPECT_EQ(count, CompiledTemplate::maximumTemplateCount);
    // The text would fit the oversized template with {0} = "a", so an empty result shows that it
    // was left out.
    EXPECT_FALSE(catalog.lookup({}, QStringLiteral("Open a") + QString(CompiledTemplate::maximumTemplateLength, u'.')));
}

TEST(LoadedLanguageCatalog, TemplateBuckets)
{
    // A template is filed under up to three characters of its opening literal, or of its closing
    // literal when the opening is too short; two characters are the least. "x{0}y" has one on each
    // side, so it gets no bucket, although its total weight is two.
    const QMap<QString, QString> templates{
        {"Delete {0} clones?", "{0} Klone löschen?"},
        {"Delete {0}", "Lösche {0}"},
        {"Go{0}", "Los{0}"},
        {"{0} files", "{0} Dateien"},
        {"{0}ab", "{0}AB"},
        {"x{0}y", "never"},
        {"e\u0301{0}e\u0301", "never"},
        {"Skip {0}", ""},
        {"👍🏽 ok {0}", "👍🏽 gut {0}"},
    };
    const LoadedLanguageCatalog catalog({}, templates);
    EXPECT_EQ(catalog.byPrefix().keys().size(), 3);
    EXPECT_EQ(catalog.byPrefix().value("Del").size(), 2);
    // "Delete " and " clones?" weigh 7 + 8 = 15, against 7 for "Delete {0}". The heavier one must
    // be tried first, since the lighter would also match "Delete 3 clones?".
    EXPECT_EQ(catalog.byPrefix().value("Del").first().literalWeight(), 15); // heavier first
    EXPECT_EQ(catalog.byPrefix().value("Go").size(), 1);
    // The emoji with its skin tone counts as one character, so the three-character prefix is the
    // emoji, the space and "o". Cutting by UTF-16 units would split the emoji.
    EXPECT_EQ(catalog.byPrefix().value("👍🏽 o").size(), 1);
    // Only "les" and "ab": a template with a usable prefix is not filed by its suffix as well, so
    // "Delete {0} clones?" appears once.
    EXPECT_EQ(catalog.bySuffix().keys().size(), 2);
    EXPECT_EQ(catalog.bySuffix().value("les").size(), 1);
    EXPECT_EQ(catalog.bySuffix().value("ab").size(), 1);

    const struct {
        const char *text;
        std::optional<const char *> expected;
    } lookups[] = {
        {"Delete 3 clones?", "3 Klone löschen?"}, // the heavier template wins
        {"Delete it", "Lösche it"},
        {"Go home", "Los home"},                  // 2-character prefix bucket
        {"12 files", "12 Dateien"},               // 3-character suffix bucket
        {"xyab", "xyAB"},                         // 2-character suffix bucket
        {"Go", std::nullopt},                     // fewer than 3 characters
        {"xay", std::nullopt},                    // never indexed
        {"Skip me", std::nullopt},                // empty target
        {"👍🏽 ok Anna", "👍🏽 gut Anna"},
    };
    for (const auto &l : lookups) {
        // "Delete it" shows the walk through a bucket: the heavier template fails for want of "
        // clones?", then "Delete {0}" matches and gives "Lösche it".
        const auto result = catalog.lookup({}, QString::fromUtf8(l.text));
        if (l.expected)
            EXPECT_EQ(result, QString::fromUtf8(*l.expected)) << l.text;
        else
            EXPECT_FALSE(result) << l.text;
    }
}

TEST(LoadedLanguageCatalog, StringsBeforeTemplates)
{
    // Strings may be stored under a key or under the English text, and both share one table.
    const LoadedLanguageCatalog catalog({{"key", "by key"},
                                         {"Delete 3 clones?", "direct"},
                                         {"blank", ""},
                                         {"Save", "Speichern {0}"},
                                         {"Keep {0}", "Behalte {0} {1}"},
                                         {"Keep {1}", "Behalte {1}"}},
                                        {{"Delete {0} clones?", "{0} Klone löschen?"}});
    // A marker the English text lacks would show raw: the caller falls back to English.
    EXPECT_FALSE(catalog.lookup({}, "Save"));
    EXPECT_FALSE(catalog.lookup({}, "Keep {0}"));
    // The English text itself contains {1}, so the same marker in the translation is allowed and
    // stays as it is.
    EXPECT_EQ(catalog.lookup({}, "Keep {1}"), QStringLiteral("Behalte {1}"));
    // The key is asked before the English text, though both have an entry.
    EXPECT_EQ(catalog.lookup("key", "Delete 3 clones?"), QStringLiteral("by key"));
    // The key's entry is empty and counts as missing, so the English text is looked up next.
    EXPECT_EQ(catalog.lookup("blank", "Delete 3 clones?"), QStringLiteral("direct"));
    // Neither a key nor a direct string fits, so the template answers last.
    EXPECT_EQ(catalog.lookup({}, "Delete 4 clones?"), QStringLiteral("4 Klone löschen?"));
    EXPECT_FALSE(catalog.lookup({}, "blank"));
    EXPECT_TRUE(LoadedLanguageCatalog().isEmpty());
}
