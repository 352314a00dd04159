/*
 * Pins the two text forms of the model's enumerations: the raw names that go into JSON and the
 * titles a user reads. Each enumeration has a name table whose allCases, name and parse are
 * checked against each other, so that a case becomes its name and that name becomes the same case
 * again. Json::enumeration builds on the same tables and turns a miss into a DecodeError. Titles
 * come from free functions overloaded by enumeration type; apart from the proxy scheme's they take
 * the language as an argument, so no test has to set one up first.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/AppearanceOverride.h"
#include "ParvelCore/Model/CloneActionReport.h"
#include "ParvelCore/Model/CloneKind.h"
#include "ParvelCore/Model/CloneProxyConfig.h"
#include "ParvelCore/Model/CloneSortOrder.h"
#include "ParvelCore/Model/DetectedAppEngine.h"
#include "ParvelCore/Model/DockIconEffectsConfig.h"
#include "ParvelCore/Model/IconStyleConfig.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "ParvelCore/Model/WebAppUserAgentPreset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every case's raw value is its name, and the table lists them in declaration order.
template <class E, std::size_t N>
void expectCaseNames(const Json::EnumNames<E, N> &names, const QStringList &expected)
{
    // The loop indexes the expected list up to N, so a length mismatch has to stop here. ASSERT
    // leaves only this helper, and the caller's remaining tables are still checked. A case added
    // to a table fails here until the list names it.
    ASSERT_EQ(expected.size(), qsizetype(N));
    const auto cases = names.allCases();
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(names.name(cases[i]), expected[qsizetype(i)]);
        // A parse that finds nothing fails this comparison too, so a name that can be written but
        // not read back shows.
        EXPECT_EQ(names.parse(expected[qsizetype(i)]), cases[i]);
        // The position must equal the underlying value, so the enumerators count up from 0 without
        // gaps: homeOverride is fifth in its list and must be 4.
        EXPECT_EQ(int(cases[i]), int(i)) << "declaration order";
    }
}

} // namespace

TEST(Enumerations, CaseNamesAndOrder)
{
    expectCaseNames(cloneKindNames, {u"appInstance"_s, u"webApp"_s});
    expectCaseNames(detectedAppEngineNames, {u"chromium"_s, u"electron"_s, u"vscodeFamily"_s, u"gecko"_s,
                                             u"qtOrTelegram"_s, u"sandboxedNative"_s, u"nativeMacOS"_s});
    expectCaseNames(isolationStrategyNames, {u"autoDetect"_s, u"chromiumProfile"_s, u"electronProfile"_s,
                                             u"geckoProfile"_s, u"homeOverride"_s, u"systemLaunch"_s,
                                             u"apfsBundleClone"_s});
    expectCaseNames(appearanceOverrideNames, {u"followSystem"_s, u"light"_s, u"dark"_s});
    // The name none stands last here, at 5, but first, at 0, among the masks and the dock
    // animations. Each table parses it to its own enumeration's case.
    expectCaseNames(iconBadgeStyleNames, {u"outlinedLabel"_s, u"cornerPill"_s, u"bottomBanner"_s, u"topRightTag"_s,
                                          u"ringOnly"_s, u"none"_s});
    expectCaseNames(iconColorFilterNames, {u"original"_s, u"hueShift"_s, u"subtleTint"_s, u"grayscale"_s});
    expectCaseNames(iconMaskStyleNames, {u"none"_s, u"superellipse"_s, u"circle"_s});
    expectCaseNames(dockAnimationStyleNames, {u"none"_s, u"pulse"_s, u"breatheOpacity"_s, u"spin"_s, u"wobble"_s,
                                              u"bounce"_s, u"hueCycle"_s});
    expectCaseNames(cloneProxySchemeNames, {u"http"_s, u"https"_s, u"socks5"_s});
    expectCaseNames(cloneStepOutcomeNames, {u"running"_s, u"success"_s, u"warning"_s, u"failure"_s});
    expectCaseNames(webAppUserAgentPresetNames,
                    {u"defaultWebKit"_s, u"safariDesktop"_s, u"chromeDesktop"_s, u"mobileSafari"_s});
    expectCaseNames(cloneSortOrderNames,
                    {u"smartFavorites"_s, u"nameAscending"_s, u"recentlyLaunched"_s, u"largestDisk"_s});
}

TEST(Enumerations, RawValuesMatchExactly)
{
    // Each text misses a real name by one thing: a capital, a space after or before, a short form,
    // nothing at all. Parsing therefore neither folds case nor trims, and has no fallback case for
    // unknown text.
    for (const char *text : {"Chromium", "chromium ", " chromium", "auto", ""})
        EXPECT_FALSE(detectedAppEngineNames.parse(QString::fromUtf8(text))) << text;
    EXPECT_EQ(detectedAppEngineNames.parse(u"chromium"_s), DetectedAppEngine::chromium);
    EXPECT_FALSE(webAppUserAgentPresetNames.parse(u"SafariDesktop"_s));
    // SOCKS5 is this scheme's display name, not its raw name, so a text shown to the user cannot
    // be stored in place of the raw one.
    EXPECT_FALSE(cloneProxySchemeNames.parse(u"SOCKS5"_s));
}

TEST(Enumerations, JsonFormIsOneString)
{
    // The expected bytes include the quotes: the value is a bare JSON string with no object around
    // it.
    EXPECT_EQ(Json::encodeCompact(isolationStrategyNames.name(IsolationStrategy::apfsBundleClone)),
              QByteArray("\"apfsBundleClone\""));
    EXPECT_EQ(Json::enumeration(Json::parse("\"systemLaunch\""), isolationStrategyNames),
              IsolationStrategy::systemLaunch);
    EXPECT_EQ(Json::enumeration(Json::parse("\"warning\""), cloneStepOutcomeNames), CloneStepOutcome::warning);
    // Besides wrong capitals these are values of other JSON types. The number 1 is a valid
    // position in the table but is still refused, null does not become a default, and an array is
    // not unwrapped even when it holds a correct name.
    const char *bad[] = {"\"homeoverride\"", "\"Warning\"", "1", "null", "{}", "[\"homeOverride\"]"};
    for (const char *json : bad)
        EXPECT_THROW(Json::enumeration(Json::parse(json), isolationStrategyNames), Json::DecodeError) << json;
}

TEST(Enumerations, TitlesInEnglishAndTurkish)
{
    struct Case {
        QString english, turkish;
        // A callable lets enumerations of different types, and the differently named functions
        // displayName, title and shortBadge, share one table. Its signature also fixes the type of
        // each lambda's auto parameter.
        std::function<QString(VantoLanguage)> text;
    };
    // Rows with the same text twice are intended: names such as VS Code or Safari read alike in
    // both languages.
    const Case cases[] = {
        {u"Chromium Browser"_s, u"Chromium Tarayıcı"_s, [](auto l) { return displayName(DetectedAppEngine::chromium, l); }},
        {u"VS Code / Cursor IDE"_s, u"VS Code / Cursor IDE"_s,
         [](auto l) { return displayName(DetectedAppEngine::vscodeFamily, l); }},
        {u"Native App"_s, u"Yerel Uygulama"_s,
         [](auto l) { return displayName(DetectedAppEngine::nativeMacOS, l); }},
        {u"Firefox / Gecko (-no-remote -profile)"_s, u"Firefox / Gecko (-no-remote -profile)"_s,
         [](auto l) { return title(IsolationStrategy::geckoProfile, l); }},
        {u"Copy-on-Write Bundle Clone"_s, u"Yazınca Kopyalanan Paket Klonu"_s,
         [](auto l) { return title(IsolationStrategy::apfsBundleClone, l); }},
        {u"Auto"_s, u"Oto"_s, [](auto l) { return shortBadge(IsolationStrategy::autoDetect, l); }},
        {u"New instance"_s, u"Yeni örnek"_s, [](auto l) { return shortBadge(IsolationStrategy::systemLaunch, l); }},
        {u"Copy-on-write clone"_s, u"Yazınca kopyalanan klon"_s,
         [](auto l) { return shortBadge(IsolationStrategy::apfsBundleClone, l); }},
        {u"Follow System"_s, u"Sisteme Uy"_s, [](auto l) { return title(AppearanceOverride::followSystem, l); }},
        {u"Force Dark"_s, u"Koyu Mod"_s, [](auto l) { return title(AppearanceOverride::dark, l); }},
        {u"Original Icon"_s, u"Orijinal İkon"_s, [](auto l) { return title(IconBadgeStyle::none, l); }},
        {u"Accent Tint"_s, u"Vurgu Tonu"_s, [](auto l) { return title(IconColorFilter::subtleTint, l); }},
        {u"None"_s, u"Yok"_s, [](auto l) { return title(IconMaskStyle::none, l); }},
        {u"Rotate"_s, u"Dönüş"_s, [](auto l) { return title(DockAnimationStyle::spin, l); }},
        {u"Default Web Engine"_s, u"Varsayılan Web Motoru"_s, [](auto l) { return title(WebAppUserAgentPreset::defaultWebKit, l); }},
        {u"Safari (iPhone)"_s, u"Safari (iPhone)"_s, [](auto l) { return title(WebAppUserAgentPreset::mobileSafari, l); }},
        {u"Name (A–Z)"_s, u"Ad (A–Z)"_s, [](auto l) { return title(CloneSortOrder::nameAscending, l); }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.text(VantoLanguage::en), c.english);
        EXPECT_EQ(c.text(VantoLanguage::tr), c.turkish);
    }
    // One text stands as a sample for a language outside the table's two columns.
    EXPECT_EQ(shortBadge(IsolationStrategy::systemLaunch, VantoLanguage::de), u"Neue Instanz"_s);
    EXPECT_EQ(displayName(CloneProxyScheme::socks5), u"SOCKS5"_s);
    // Only the opening words are compared, so the rest of this longer text can be reworded without
    // touching the test.
    EXPECT_TRUE(summary(IsolationStrategy::homeOverride, VantoLanguage::tr).startsWith(u"HOME dizinini"_s));
}

TEST(Enumerations, EveryCaseHasTextsInBothLanguages)
{
    for (const auto language : {VantoLanguage::en, VantoLanguage::tr}) {
        // Going through allCases brings a new case in by itself, and one left without a text
        // fails. Only emptiness is checked here, since a Turkish text may equal the English one;
        // exact wording is compared in the table of the test before.
        for (const auto s : isolationStrategyNames.allCases()) {
            EXPECT_FALSE(title(s, language).isEmpty());
            EXPECT_FALSE(shortBadge(s, language).isEmpty());
            EXPECT_FALSE(summary(s, language).isEmpty());
        }
        for (const auto e : detectedAppEngineNames.allCases())
            EXPECT_FALSE(displayName(e, language).isEmpty());
        for (const auto a : dockAnimationStyleNames.allCases())
            EXPECT_FALSE(title(a, language).isEmpty());
        for (const auto o : cloneSortOrderNames.allCases())
            EXPECT_FALSE(title(o, language).isEmpty());
    }
}
