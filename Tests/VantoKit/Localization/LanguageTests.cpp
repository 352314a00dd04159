/*
 * Checks how a language is chosen: from a tag, from the locale variables of the system, from the
 * stored preference and from JSON. The stored preference is one value in the user defaults;
 * current() derives the language from it, and uses the system's language when the value names
 * none. Setting a language stores it and announces it through the shared notification center,
 * except that inside a follow-system section it is announced but not stored. Defaults, environment
 * variables and the persistence guard are shared by the whole process, so tests that touch them
 * create a LanguageEnvironment first.
 */
#include "Support/LanguageEnvironment.h"

#include "Platform/System/UserDefaults.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Localization/VantoLanguagePersistenceGuard.h"
#include "VantoKit/Foundation/Localization/VantoLanguageSelection.h"
#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

using L = VantoLanguage;

// Writes the raw value past setCurrent(), so a test can store what the application would not, such
// as blanks, an unknown code or a number. A failed ASSERT leaves only this helper, not the test
// that called it.
void store(const QVariant &value)
{
    ASSERT_TRUE(Platform::UserDefaults::standard().setValue(L::defaultsKey(), value));
}

// Reads the raw text, without the trimming and defaults that storedPreferenceCode() applies.
QString stored()
{
    return Platform::UserDefaults::standard().value(L::defaultsKey()).toString();
}

// Collects the languages announced while it lives.
class Announcements {
public:
    Announcements()
    {
        // The connection is tied to the context object and ends with it, so the lambda is not
        // called after this object is gone.
        QObject::connect(&VantoNotificationCenter::shared(), &VantoNotificationCenter::languageDidChange,
                         m_context.get(), [this](VantoLanguage language) { languages.append(language); });
    }
    QList<VantoLanguage> languages;

private:
    // Declared after the list, so it is destroyed first: the connection is cut while the list
    // still exists.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

} // namespace

TEST(VantoLanguage, TagMatching)
{
    // Blanks around a tag, its case and the choice of "-" or "_" do not matter. For Chinese,
    // either the Hant script or the regions TW, HK and MO lead to Traditional, so both
    // "zh-Hant-CN" and "zh-Hans-HK" do. Portuguese is Brazilian unless the region is PT. The
    // language part must match as a whole: "nob" and "zhx" find nothing.
    const struct {
        const char *tag;
        std::optional<L> expected;
    } cases[] = {
        {"en_US", L::en},          {" tr-TR \n", L::tr},       {"PT-br", L::ptBR},
        {"zh-hant", L::zhHant},    {"zh-Hant-TW", L::zhHant},  {"zh_TW", L::zhHant},
        {"zh-HK", L::zhHant},      {"zh-MO", L::zhHant},       {"zh-Hant-CN", L::zhHant},
        {"zh-Hans-HK", L::zhHant}, {"zh", L::zhHans},          {"zh-CN", L::zhHans},
        {"zh-SG", L::zhHans},      {"zh-Hans-CN", L::zhHans},  {"pt", L::ptBR},
        {"pt-AO", L::ptBR},        {"pt-PT-x", L::ptPT},       {"pt_PT", L::ptPT},
        {"nn-NO", L::nb},          {"no", L::nb},              {"nb", L::nb},
        {"iw-IL", L::he},          {"in", L::id},              {"en-GB", L::en},
        {"es-419", L::es},         {"fr-CA", L::fr},           {"de", L::de},
        {"sr", std::nullopt},      {"sr-Latn", std::nullopt},  {"fil", std::nullopt},
        {"und", std::nullopt},     {"", std::nullopt},         {" \t\n", std::nullopt},
        {"-", std::nullopt},       {"nob", std::nullopt},      {"zhx", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<L> matched = L::match(QString::fromUtf8(c.tag));
        EXPECT_EQ(matched.has_value(), c.expected.has_value()) << c.tag;
        // Both are checked before they are dereferenced; a mismatch was already reported above.
        if (matched && c.expected) {
            EXPECT_EQ(matched->rawValue(), c.expected->rawValue()) << c.tag;
        }
    }
}

TEST(VantoLanguage, ExactCodesAreCaseSensitive)
{
    // Unlike match(), this takes only the exact code, so "pt-br" is refused here.
    EXPECT_EQ(L::fromRawValue(QStringLiteral("pt-BR")), L(L::ptBR));
    EXPECT_FALSE(L::fromRawValue(QStringLiteral("pt-br")));
    EXPECT_FALSE(L::fromRawValue(QStringLiteral("system")));
    EXPECT_EQ(L::allCases().size(), 37);
    // These two positions pin the order of the list, not only its length.
    EXPECT_EQ(L::allCases().indexOf(L::en), 8);
    EXPECT_EQ(L::allCases().indexOf(L::tr), 32);
}

TEST(VantoLanguage, ResolveTakesTheFirstSupportedTag)
{
    // Serbian is not supported and is skipped. "fr-CA" then matches French, so "de" is not
    // considered.
    EXPECT_EQ(L::resolve({QStringLiteral("sr-RS"), QStringLiteral("fr-CA"), QStringLiteral("de")}), L(L::fr));
    // English is the answer when no tag matches, and also when there are none.
    EXPECT_EQ(L::resolve({QStringLiteral("sr-RS"), QStringLiteral("fil")}), L(L::en));
    EXPECT_EQ(L::resolve({}), L(L::en));
}

TEST(VantoLanguage, SystemPreferredLanguagesComeFromTheLocaleVariables)
{
    LanguageEnvironment environment("sr-RS:fil");
    EXPECT_EQ(L::systemResolved(), L(L::en));

    // "sr" is skipped and "de_AT" falls back to German, which comes before "fr".
    environment.set("LANGUAGE", "sr:de_AT:fr");
    EXPECT_EQ(L::systemResolved(), L(L::de));

    // Without LANGUAGE the locale variables count in the order LC_ALL, LC_MESSAGES, LANG;
    // C and POSIX, encodings and modifiers are no language.
    environment.set("LANGUAGE", std::nullopt);
    environment.set("LC_ALL", "C.UTF-8");
    environment.set("LC_MESSAGES", "POSIX");
    environment.set("LANG", "pt_PT.UTF-8@euro");
    EXPECT_EQ(L::systemResolved(), L(L::ptPT));
    // LC_ALL still holds "C.UTF-8" and is passed over, so LC_MESSAGES now decides ahead of LANG.
    environment.set("LC_MESSAGES", "ja_JP.UTF-8");
    EXPECT_EQ(L::systemResolved(), L(L::ja));
    environment.set("LC_ALL", "uk_UA");
    EXPECT_EQ(L::systemResolved(), L(L::uk));
}

TEST(VantoLanguage, StoredPreferenceRules)
{
    // Italian as the system language differs from the English fallback, so the cases below can
    // tell the two apart.
    LanguageEnvironment environment("sr:it");
    const L system = L::systemResolved();
    ASSERT_EQ(system, L(L::it));

    EXPECT_EQ(L::storedPreferenceCode(), QStringLiteral("system")); // absent
    EXPECT_TRUE(L::isFollowingSystem());
    EXPECT_EQ(L::current(), system);

    // "klingon" names no language, so the system's is used, yet it is an explicit choice and does
    // not count as following the system. A number is treated as if nothing were stored. The
    // returned code is trimmed but otherwise left as stored: "  pt_br\n" gives "pt_br" and still
    // resolves to Brazilian Portuguese.
    const struct {
        QVariant value;
        QString code;
        L current;
        bool following;
    } cases[] = {
        {QString(), QStringLiteral("system"), system, true},
        {QStringLiteral(" \n\t"), QStringLiteral("system"), system, true},
        {QStringLiteral("SYSTEM"), QStringLiteral("SYSTEM"), system, true},
        {QStringLiteral("System"), QStringLiteral("System"), system, true},
        {QStringLiteral("klingon"), QStringLiteral("klingon"), system, false},
        {qint64(7), QStringLiteral("system"), system, true},
        {QStringLiteral("de"), QStringLiteral("de"), L::de, false},
        {QStringLiteral("  pt_br\n"), QStringLiteral("pt_br"), L::ptBR, false},
        {QStringLiteral("zh-TW"), QStringLiteral("zh-TW"), L::zhHant, false},
    };
    for (const auto &c : cases) {
        store(c.value);
        EXPECT_EQ(L::storedPreferenceCode(), c.code) << c.value.toString().toStdString();
        EXPECT_EQ(L::current(), c.current) << c.value.toString().toStdString();
        EXPECT_EQ(L::isFollowingSystem(), c.following) << c.value.toString().toStdString();
    }

    store(QStringLiteral("system"));
    EXPECT_TRUE(VantoLanguageSelection::current().isSystem());
    EXPECT_EQ(VantoLanguageSelection::current().resolvedLanguage(), system);
    store(QStringLiteral("de"));
    // A selection keeps whether the language was chosen or followed, so it equals another only if
    // both agree.
    EXPECT_EQ(VantoLanguageSelection::current(), VantoLanguageSelection::explicitLanguage(L::de));
    EXPECT_EQ(VantoLanguageSelection::current().resolvedLanguage(), L(L::de));
    EXPECT_NE(VantoLanguageSelection::system(), VantoLanguageSelection::explicitLanguage(L::en));
    EXPECT_EQ(VantoLanguageSelection::system(), VantoLanguageSelection::system());
}

TEST(VantoLanguage, NamesCodesAndDirections)
{
    // The native and the English name are the same here, so the name is not repeated in
    // parentheses.
    EXPECT_EQ(L(L::en).displayName(), QStringLiteral("English"));
    EXPECT_EQ(L(L::tr).displayName(), QStringLiteral("Türkçe (Turkish)"));
    EXPECT_EQ(L(L::de).displayName(), QStringLiteral("Deutsch (German)"));
    EXPECT_EQ(L(L::zhHant).displayName(), QStringLiteral("繁體中文 (Chinese (Traditional))"));

    // One variant of a language has the bare code and the other carries its region: "PT" is
    // Brazilian and "PT-PT" European, "ZH" Simplified and "ZH-TW" Traditional.
    const struct {
        L language;
        const char *shortCode;
    } codes[] = {{L::en, "EN"}, {L::tr, "TR"}, {L::de, "DE"}, {L::ptBR, "PT"}, {L::ptPT, "PT-PT"},
                 {L::zhHans, "ZH"}, {L::zhHant, "ZH-TW"}, {L::nb, "NB"}};
    for (const auto &c : codes)
        EXPECT_EQ(c.language.shortCode(), QLatin1String(c.shortCode));

    // Runs over all languages, so a new right-to-left language or a new fallback parent fails here
    // until this loop names it.
    for (L language : L::allCases()) {
        const bool rtl = language == L::ar || language == L::fa || language == L::he;
        EXPECT_EQ(language.isRTL(), rtl) << language.rawValue().toStdString();
        EXPECT_EQ(language.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(language.fallbackParent().has_value(), language == L::ptPT || language == L::zhHant);
    }
    EXPECT_EQ(L(L::ptPT).fallbackParent(), L(L::ptBR));
    EXPECT_EQ(L(L::zhHant).fallbackParent(), L(L::zhHans));
    EXPECT_EQ(L(L::de).locale().language(), QLocale::German);
    EXPECT_EQ(L(L::ptBR).locale().territory(), QLocale::Brazil);
}

TEST(VantoLanguage, SortedByEnglishName)
{
    QStringList codes;
    for (L language : L::sortedCases())
        codes.append(language.rawValue());
    EXPECT_EQ(codes.size(), 37);
    // The order follows the English names, not the codes: both Chinese variants come before
    // Croatian ("hr") and Czech ("cs").
    EXPECT_EQ(codes.mid(0, 8), (QStringList{"ar", "az", "bg", "ca", "zh-Hans", "zh-Hant", "hr", "cs"}));
    EXPECT_EQ(codes.mid(34), (QStringList{"tr", "uk", "vi"}));
    EXPECT_LT(codes.indexOf("nb"), codes.indexOf("fa"));   // Norwegian Bokmål < Persian
    EXPECT_LT(codes.indexOf("pt-BR"), codes.indexOf("pt-PT"));
}

TEST(VantoLanguage, JsonDecoding)
{
    LanguageEnvironment environment("sr:ko");
    const L system = L::systemResolved();
    ASSERT_EQ(system, L(L::ko));
    // Decoding does not fail: an unknown tag, a blank text or a value of another type gives the
    // system language. Korean is that language here, so it cannot be mistaken for the English
    // fallback.
    const struct {
        QJsonValue value;
        L expected;
    } cases[] = {
        {QStringLiteral("PT-br"), L::ptBR}, {QStringLiteral(" de \n"), L::de}, {QStringLiteral("zh_TW"), L::zhHant},
        {QStringLiteral("iw"), L::he},      {QStringLiteral("system"), system}, {QStringLiteral("SYSTEM"), system},
        {QStringLiteral(""), system},       {QStringLiteral("  "), system},    {QStringLiteral("sr"), system},
        {QJsonValue(12), system},           {QJsonValue(), system},            {QJsonValue(true), system},
        {QJsonValue(QJsonObject()), system},
    };
    for (const auto &c : cases)
        EXPECT_EQ(L::fromJson(c.value), c.expected) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
    EXPECT_EQ(L(L::zhHans).toJson(), QJsonValue(QStringLiteral("zh-Hans")));
    // Each code must decode to the very language that wrote it, which also keeps the loose tag
    // matching from merging two of them.
    for (L language : L::allCases())
        EXPECT_EQ(L::fromJson(language.toJson()), language);
}

TEST(VantoLanguage, SetCurrentStoresAndAnnounces)
{
    LanguageEnvironment environment;
    Announcements announced;
    L::setCurrent(L::de);
    EXPECT_EQ(stored(), QStringLiteral("de"));
    EXPECT_EQ(L::current(), L(L::de));
    EXPECT_EQ(announced.languages, QList<L>{L::de});

    L::setFollowSystem();
    EXPECT_EQ(stored(), QStringLiteral("system"));
    // Following the system announces the language it resolves to, here English, while the stored
    // value is the word "system".
    EXPECT_EQ(announced.languages, (QList<L>{L::de, L::en}));
}

TEST(VantoLanguage, FollowingTheSystemKeepsTheStoredSystemPreference)
{
    LanguageEnvironment environment("sr:fr");
    store(QStringLiteral("it"));
    Announcements announced;
    L::applyFollowSystem([] {
        EXPECT_EQ(VantoLanguagePersistenceGuard::shared().suppressDepth(), 1);
        // Announced but not stored, because the guard is raised; otherwise "de" would replace
        // "system" in the defaults.
        L::setCurrent(L::de);
        // Nested sections count.
        L::applyFollowSystem([] { EXPECT_EQ(VantoLanguagePersistenceGuard::shared().suppressDepth(), 2); });
    });
    EXPECT_EQ(stored(), QStringLiteral("system"));
    // French comes before German, so the section announces the system's language before its body
    // runs.
    EXPECT_EQ(announced.languages, (QList<L>{L::fr, L::de, L::fr}));
    EXPECT_EQ(VantoLanguagePersistenceGuard::shared().suppressDepth(), 0);

    // Outside the section, an explicit choice is stored again.
    L::setCurrent(L::de);
    EXPECT_EQ(stored(), QStringLiteral("de"));
}

TEST(VantoLanguage, GuardSurvivesAThrowingBodyAndNeverGoesNegative)
{
    LanguageEnvironment environment;
    // The exception reaches the caller, but the guard must be lowered on the way out. It is
    // shared, so a depth left above zero would stop later choices from being stored.
    EXPECT_THROW(L::applyFollowSystem([] { throw std::runtime_error("host failed"); }), std::runtime_error);
    EXPECT_EQ(VantoLanguagePersistenceGuard::shared().suppressDepth(), 0);
    // Lowering without a matching raise leaves the depth at zero, so the next section still counts
    // from there.
    VantoLanguagePersistenceGuard::shared().lower();
    EXPECT_EQ(VantoLanguagePersistenceGuard::shared().suppressDepth(), 0);
    // Storing works again, which shows the effect of the guard and not only its counter.
    L::setCurrent(L::ja);
    EXPECT_EQ(stored(), QStringLiteral("ja"));
}
