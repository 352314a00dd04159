/*
 * Exercises the lookup of interface texts through VantoLocalizationStore: which source wins, what
 * a missing or empty translation falls back to, and when files are read. The tests write small
 * packs under the folder that LanguageEnvironment gives as home, build a store over them and
 * compare resolve() with the expected text. Call sites pass an optional key, the English text and
 * the Turkish text, and packs may override these. Catalogs are cached per store, so the order of
 * writing a pack and first looking up its language matters in each test. The last two tests go
 * through vantoText() and an error's description instead of a store of their own.
 */
#include "Support/LanguageEnvironment.h"
#include "PackFiles.h"

#include "Platform/System/Bundle.h"
#include "Platform/System/UserDefaults.h"
#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Process/VantoProcessError.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using L = VantoLanguage;

// No shipped pack may translate this text. The folders a store searches include the shipped packs
// beside the program, so a shipped German entry would break the tests that expect the English text
// back.
const QString kOpen = QStringLiteral("Open the test vault");
const QString kOpenTr = QStringLiteral("Test kasasını aç");

QString folder(const LanguageEnvironment &environment, const QString &name)
{
    return environment.home().filePath(name);
}

} // namespace

TEST(VantoLocalizationStore, WithoutPacksEnglishAndTurkishAreWrittenAtTheCallSite)
{
    LanguageEnvironment environment;
    // With no pack holding the text, only Turkish has a second source, the literal at the call
    // site. German, Japanese and Traditional Chinese get the English text, and so does Turkish
    // when its literal is empty. A key that no pack knows changes nothing.
    VantoLocalizationStore store;
    EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, L::de), kOpen);
    EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, L::tr), kOpenTr);
    EXPECT_EQ(store.resolve({}, kOpen, QString(), L::tr), kOpen);
    EXPECT_EQ(store.resolve(QStringLiteral("vault.open"), kOpen, kOpenTr, L::en), kOpen);
    EXPECT_EQ(store.string(QStringLiteral("vault.open"), kOpen, kOpenTr, L::ja), kOpen);
    EXPECT_EQ(vantoText(kOpen, kOpenTr, L::zhHant), kOpen);
}

TEST(VantoLocalizationStore, CustomPackOverridesEveryLanguage)
{
    LanguageEnvironment environment;
    const QString packs = folder(environment, QStringLiteral("packs"));
    // This pack is hidden while the custom pack is loaded and has to show again after
    // clearCustomPack(), which proves that clearing leaves the search folders in use.
    PackFiles::writeJson(packs, QStringLiteral("de.json"), {{kOpen, QStringLiteral("Tresor öffnen")}});
    PackFiles::writeJson(packs, QStringLiteral("custom.json"),
                         {{kOpen, QStringLiteral("Unlock")}, {QStringLiteral("Close"), QString()},
                          {QStringLiteral("vault.lock"), QStringLiteral("Seal")}});
    VantoLocalizationStore store({packs});
    store.loadJSONPack(packs + QStringLiteral("/custom.json"));
    // English and Turkish normally come from the call site and German has a pack in the folder;
    // the custom pack beats all of these, whatever language is asked for.
    for (L language : {L::en, L::tr, L::de, L::ar})
        EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, language), QStringLiteral("Unlock"));
    // An empty custom value has no effect; a key wins over the English text.
    EXPECT_EQ(store.resolve({}, QStringLiteral("Close"), QStringLiteral("Kapat"), L::tr), QStringLiteral("Kapat"));
    // Both the key "vault.lock" and the text kOpen have an entry in the custom pack, "Seal" and
    // "Unlock", so the result tells which of the two was looked up first.
    EXPECT_EQ(store.resolve(QStringLiteral("vault.lock"), kOpen, kOpenTr, L::tr), QStringLiteral("Seal"));

    store.clearCustomPack();
    EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, L::en), kOpen);
    EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, L::de), QStringLiteral("Tresor öffnen"));
}

TEST(VantoLocalizationStore, CustomPackReadsStructuredPacksAndRefusesAnythingElse)
{
    LanguageEnvironment environment;
    const QString packs = folder(environment, QStringLiteral("packs"));
    // The code "xx" and the right-to-left flag do not limit the pack: its strings still apply to a
    // Turkish lookup below.
    PackFiles::writeJson(packs, QStringLiteral("structured.json"),
                         {{QStringLiteral("code"), QStringLiteral("xx")},
                          {QStringLiteral("isRTL"), true},
                          {QStringLiteral("strings"), QJsonObject{{kOpen, QStringLiteral("Unlock")}}},
                          {QStringLiteral("templates"), QJsonObject{{QStringLiteral("Delete {0} now"), QStringLiteral("Gone {0}")}}}});
    // Valid JSON of the wrong shape: "strings" has to be an object, and an array there is refused,
    // not skipped.
    PackFiles::writeJson(packs, QStringLiteral("wrong.json"), {{QStringLiteral("strings"), QJsonArray{1, 2}}});
    PackFiles::write(packs + QStringLiteral("/broken.json"), "{\"Open\": ");
    // The .lzfse suffix sends the file through decompression first, so these bytes fail there and
    // never reach the JSON parser. That is why the expected kind differs from that of broken.json.
    PackFiles::write(packs + QStringLiteral("/broken.json.lzfse"), "not a stream");

    VantoLocalizationStore store;
    store.loadJSONPack(packs + QStringLiteral("/structured.json"));
    EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, L::tr), QStringLiteral("Unlock"));
    // Templates of a custom pack are not used.
    EXPECT_EQ(store.resolve({}, QStringLiteral("Delete x now"), QString(), L::en), QStringLiteral("Delete x now"));

    const struct {
        const char *file;
        VantoLocalizationPackError::Kind kind;
    } failures[] = {
        {"wrong.json", VantoLocalizationPackError::Kind::decodingFailed},
        {"broken.json", VantoLocalizationPackError::Kind::decodingFailed},
        {"broken.json.lzfse", VantoLocalizationPackError::Kind::decompressionFailed},
        {"missing.json", VantoLocalizationPackError::Kind::readFailed},
    };
    // One store serves all the failing files, with structured.json still loaded, so each round
    // also shows that a refused file leaves the earlier strings untouched.
    for (const auto &failure : failures) {
        try {
            store.loadJSONPack(packs + QLatin1Char('/') + QLatin1String(failure.file));
            // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the
            // loop go on to the remaining files, where FAIL would end the test.
            ADD_FAILURE() << failure.file << " loaded";
        } catch (const VantoLocalizationPackError &error) {
            EXPECT_EQ(error.kind(), failure.kind) << failure.file;
        }
        // The previous custom pack stays.
        EXPECT_EQ(store.resolve({}, kOpen, kOpenTr, L::tr), QStringLiteral("Unlock")) << failure.file;
    }
}

TEST(VantoLocalizationStore, ParentLanguageThenEnglishNeverTurkish)
{
    LanguageEnvironment environment;
    const QString packs = folder(environment, QStringLiteral("packs"));
    // "Vault file" is in both Portuguese packs, "Vault save" only in the parent pt-BR and "Vault
    // undo" only in the child pt-PT. That separates a language's own entry, one taken from the
    // parent, and one that must not travel from child to parent.
    PackFiles::writeJson(packs, QStringLiteral("pt-BR.json"),
                         {{QStringLiteral("Vault save"), QStringLiteral("Salvar")}, {QStringLiteral("Vault file"), QStringLiteral("Arquivo")}});
    PackFiles::writeJson(packs, QStringLiteral("pt-PT.json"),
                         {{QStringLiteral("Vault file"), QStringLiteral("Ficheiro")}, {QStringLiteral("Vault undo"), QStringLiteral("Anular")}});
    PackFiles::writeJson(packs, QStringLiteral("zh-Hans.json"), {{QStringLiteral("Vault save"), QStringLiteral("保存")}});
    // A decoy: the Turkish case expects "Çık" from the call site, so a store that read this file
    // would give itself away with "Çık (paket)".
    PackFiles::writeJson(packs, QStringLiteral("tr.json"), {{QStringLiteral("Vault quit"), QStringLiteral("Çık (paket)")}});
    // Texts of the test's own: the shipped packs translate none of them.
    VantoLocalizationStore store({packs});

    const struct {
        const char *en;
        L language;
        QString expected;
    } cases[] = {
        {"Vault file", L::ptPT, QStringLiteral("Ficheiro")},
        {"Vault save", L::ptPT, QStringLiteral("Salvar")},   // from the parent
        {"Vault undo", L::ptBR, QStringLiteral("Vault undo")},     // a parent never borrows from its child
        {"Vault save", L::zhHant, QStringLiteral("保存")},
        {"Vault quit", L::zhHant, QStringLiteral("Vault quit")},
        {"Vault quit", L::de, QStringLiteral("Vault quit")},       // not the Turkish literal
        {"Vault quit", L::tr, QStringLiteral("Çık")},        // Turkish comes from the call site only
    };
    // Every case passes the Turkish literal, so a language that wrongly fell back to Turkish would
    // show "Çık" where its pack or the English text is expected.
    for (const auto &c : cases)
        EXPECT_EQ(store.resolve({}, QLatin1String(c.en), QStringLiteral("Çık"), c.language), c.expected)
            << c.en << " " << c.language.rawValue().toStdString();
}

TEST(VantoLocalizationStore, FolderPrecedence)
{
    LanguageEnvironment environment;
    const QString first = folder(environment, QStringLiteral("first"));
    const QString second = folder(environment, QStringLiteral("second"));
    VantoLocalizationStore store({first});
    // A newly registered folder goes ahead of those given to the constructor, so the list starts
    // with second and then first.
    store.registerSearchDirectory(second);
    store.registerSearchDirectory(first); // already known: stays where it is
    // The build copies the packs beside its programs, so the source tree's are not read again.
    ASSERT_TRUE(QFileInfo::exists(Platform::Bundle::main().resourcesPath() + "/Localizations"));
    EXPECT_EQ(store.candidateDirectories(),
              (QStringList{second, first, environment.home().dataHome() + "/Tavenmoor/Localizations/Custom",
                           Platform::Bundle::main().resourcesPath() + "/Localizations",
                           environment.home().dataHome() + "/Tavenmoor/Localizations"}));

    const QString shared = VantoLocalizationStore::sharedSuiteLocalizationsDirectory();
    const QString custom = VantoLocalizationStore::customLanguagePacksDirectory();
    // A null pointer leaves the key out of the pack, while "" writes the key with an empty value;
    // the store has to pass over both.
    const auto pack = [](const char *a, const char *b, const char *c, const char *d) {
        QJsonObject object;
        for (auto [key, value] : {std::pair{"A", a}, {"B", b}, {"C", c}, {"D", d}})
            if (value)
                object.insert(QLatin1String(key), QString::fromUtf8(value));
        return object;
    };
    // No French text has been looked up in this store yet, so files written now are still read by
    // the first resolve() below.
    PackFiles::writeJson(shared, QStringLiteral("fr.json"), pack("shared", "shared", "shared", "shared"));
    PackFiles::writeJson(custom, QStringLiteral("fr.json"), pack("custom", "custom", "custom", nullptr));
    PackFiles::writeJson(first, QStringLiteral("fr.json"), pack("first", "first", nullptr, nullptr));
    // "A" is in all four packs and comes from second. "B" is missing here and comes from first,
    // "C" from custom. "D" is empty here and absent from first and custom, so it falls through to
    // shared.
    PackFiles::writeJson(second, QStringLiteral("fr.json"), pack("second", nullptr, nullptr, ""));
    const QStringList expected{"second", "first", "custom", "shared"};
    const QStringList keys{"A", "B", "C", "D"};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.resolve({}, keys[i], {}, L::fr), expected[i]) << keys[i].toStdString();
}

TEST(VantoLocalizationStore, CatalogsAreReadOnceUntilDropped)
{
    LanguageEnvironment environment;
    const QString packs = folder(environment, QStringLiteral("packs"));
    const QString later = folder(environment, QStringLiteral("later"));
    VantoLocalizationStore store({packs});
    // This lookup matters for its side effect: it caches that Italian has no entry, which is what
    // the next lookup has to keep returning.
    EXPECT_EQ(store.resolve({}, kOpen, {}, L::it), kOpen);

    // A pack that appears afterwards is not seen until the cache is dropped.
    PackFiles::writeJson(packs, QStringLiteral("it.json"), {{kOpen, QStringLiteral("Apri la cassaforte")}});
    EXPECT_EQ(store.resolve({}, kOpen, {}, L::it), kOpen);
    store.reloadCatalogs();
    EXPECT_EQ(store.resolve({}, kOpen, {}, L::it), QStringLiteral("Apri la cassaforte"));

    // Registering a folder drops the cache too, even a folder registered before.
    PackFiles::writeJson(packs, QStringLiteral("it.json"), {{kOpen, QStringLiteral("Apri")}});
    store.registerSearchDirectory(packs);
    EXPECT_EQ(store.candidateDirectories().count(packs), 1);
    EXPECT_EQ(store.resolve({}, kOpen, {}, L::it), QStringLiteral("Apri"));
    // The folder registered last is searched first, so "Apri subito" wins over the "Apri" that
    // still stands in packs.
    PackFiles::writeJson(later, QStringLiteral("it.json"), {{kOpen, QStringLiteral("Apri subito")}});
    store.registerSearchDirectory(later);
    EXPECT_EQ(store.resolve({}, kOpen, {}, L::it), QStringLiteral("Apri subito"));

    // Preloading fills the cache the same way.
    PackFiles::writeJson(packs, QStringLiteral("nl.json"), {{kOpen, QStringLiteral("Open de kluis")}});
    store.preloadIfNeeded(L::nl);
    // The file is overwritten after the preload. Getting the old text back proves that
    // preloadIfNeeded() had read the pack, since a first read at resolve() would find "changed".
    PackFiles::writeJson(packs, QStringLiteral("nl.json"), {{kOpen, QStringLiteral("changed")}});
    EXPECT_EQ(store.resolve({}, kOpen, {}, L::nl), QStringLiteral("Open de kluis"));
}

TEST(VantoLocalizationStore, SharedStoreFollowsTheSuiteFolder)
{
    LanguageEnvironment environment;
    PackFiles::writeJson(VantoLocalizationStore::sharedSuiteLocalizationsDirectory(), QStringLiteral("sv.json"),
                         {{kOpen, QStringLiteral("Öppna valvet")}});
    EXPECT_EQ(vantoText(kOpen, kOpenTr, L::sv), QStringLiteral("Öppna valvet"));
    // The pack has no entry for "vault.open", so the overload with a key has to go on to the
    // English text to find the translation.
    EXPECT_EQ(vantoText(kOpen, kOpenTr, QStringLiteral("vault.open"), L::sv), QStringLiteral("Öppna valvet"));
}

// An error's text follows the stored interface language, packs included.
TEST(VantoLocalizationStore, ErrorTextsFollowTheStoredLanguage)
{
    LanguageEnvironment environment;
    // One error object serves all three languages: its text is composed at each call of
    // localizedDescription(), not when the error is made.
    const VantoProcessError error = VantoProcessError::binaryNotFound(QStringLiteral("codesign"));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Required executable 'codesign' was not found."));

    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), QStringLiteral("tr"));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Gerekli 'codesign' aracı bulunamadı."));

    // The German pack has to be on disk before the first German description is asked for, because
    // a catalog that has been read is not read again by itself.
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), QStringLiteral("de"));
    // In the folder of the user's own packs, which wins over the shipped ones.
    PackFiles::writeJson(VantoLocalizationStore::customLanguagePacksDirectory(), QStringLiteral("de.json"),
                         {{QStringLiteral("templates"),
                           QJsonObject{{QStringLiteral("Required executable '{0}' was not found."),
                                        QStringLiteral("Das benötigte Programm '{0}' wurde nicht gefunden.")}}}});
    // The English sentence fits the template with {0} standing for codesign, and that value is
    // carried into the German template.
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Das benötigte Programm 'codesign' wurde nicht gefunden."));
}
