/*
 * Checks the state object behind the create wizard and the filter of its application picker, with
 * no studio model or event loop involved. The tests build a state from constructor arguments,
 * change it through its setters and read back what follows: labels, badge, base name, Dock switch.
 * Signal spies count notifications, so a setter that leaves a value as it was must also stay
 * silent. The application entries are made in memory and nothing is read from disk.
 */
#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Without an explicit identifier the name is repeated in it, so "Chrome Canary" gets
// "com.example.chrome canary". Pass one when a test must tell a match on the identifier from a
// match on the name.
InstalledApp appNamed(const QString &name, const QString &bundleIdentifier = {})
{
    InstalledApp app;
    app.name = name;
    app.path = u"/Applications/"_s + name + u".app"_s;
    app.bundleIdentifier = bundleIdentifier.isEmpty() ? u"com.example."_s + name.toLower() : bundleIdentifier;
    return app;
}

TEST(CreateWizardState, DefaultsFollowTheLanguageAndTheSettings)
{
    const struct {
        VantoLanguage language;
        QStringList firstLabels;
        const char16_t *badge;
    } languages[] = {
        {VantoLanguage::tr, {u"İş"_s, u"Kişisel"_s, u"3"_s}, u"İş"},
        {VantoLanguage::en, {u"Work"_s, u"Personal"_s, u"3"_s}, u"Work"},
        {VantoLanguage::de, {u"Arbeit"_s, u"Privat"_s, u"3"_s}, u"Arbeit"},
    };
    for (const auto &l : languages) {
        // The two flags differ on purpose: if they were swapped, the keepDockProxy and addToDock
        // checks below would both fail.
        CreateWizardUIState state(CloneKind::webApp, std::nullopt, false, true, u"/data/root"_s, l.language);
        EXPECT_EQ(state.customLabels().mid(0, 3), l.firstLabels);
        // Ten labels exist from the start although only two instances are asked for. Those past
        // the two translated ones are their own position, from "3" to "10".
        EXPECT_EQ(state.customLabels().size(), 10);
        EXPECT_EQ(state.customLabels().last(), u"10"_s);
        EXPECT_EQ(state.iconStyle().badgeText, QString::fromUtf16(l.badge));
        EXPECT_EQ(state.iconStyle().badgeStyle, IconBadgeStyle::outlinedLabel);
        EXPECT_FALSE(state.iconStyle().showRing);
        EXPECT_EQ(state.step(), 0);
        EXPECT_EQ(state.kind(), CloneKind::webApp);
        EXPECT_EQ(state.instanceCount(), 2);
        EXPECT_EQ(state.webURL(), u"https://"_s);
        // Ten empty optionals, one for each label. An optional holding an empty string would not
        // compare equal.
        EXPECT_EQ(state.customDataFolders(), QList<std::optional<QString>>(10));
        EXPECT_EQ(state.sharedDataRootPath(), u"/data/root"_s);
        EXPECT_FALSE(state.keepDockProxy());
        EXPECT_TRUE(state.addToDock());
        EXPECT_EQ(state.strategy(), IsolationStrategy::autoDetect);
        EXPECT_EQ(state.webUserAgentPreset(), WebAppUserAgentPreset::defaultWebKit);
        EXPECT_EQ(state.proxy(), CloneProxyConfig());
        EXPECT_EQ(state.proxyPortText(), u"8080"_s);
        EXPECT_EQ(state.validationError(), std::nullopt);
        EXPECT_FALSE(state.isSubmitting());
    }
    const DockIconEffectsConfig effects = CreateWizardUIState::defaultDockEffects();
    EXPECT_FALSE(effects.isEnabled);
    EXPECT_EQ(effects.runningAC, DockEffectSettings::defaultSettings());
    EXPECT_EQ(effects.runningBattery.fps, 5);
    EXPECT_EQ(effects.closedAC.opacityPercent, 85);
    EXPECT_EQ(effects.closedBattery.desaturatePercent, 30);

    CreateWizardUIState withApp(CloneKind::appInstance, appNamed(u"Slack"_s), true, false, QString(), VantoLanguage::en);
    EXPECT_EQ(withApp.customBaseName(), u"Slack"_s);
    EXPECT_EQ(withApp.selectedApp()->name, u"Slack"_s);
    QSignalSpy spy(&withApp, &CreateWizardUIState::instanceCountChanged);
    // Two is already the count, so this call must emit nothing; only the change to 5 is counted.
    withApp.setInstanceCount(2);
    withApp.setInstanceCount(5);
    EXPECT_EQ(spy.count(), 1);
}

TEST(CreateWizardState, EffectiveBaseName)
{
    // The rows fix the order of precedence: typed text, trimmed; then the application's name, kept
    // with its spaces; then the host of the web address; then "App". An address without a scheme
    // yields no host, so "notion.so" ends at "App".
    const struct {
        const char16_t *typed;
        std::optional<InstalledApp> app;
        const char16_t *webURL;
        CloneKind kind;
        const char16_t *base;
    } cases[] = {
        {u"  Mail \n", std::nullopt, u"https://", CloneKind::appInstance, u"Mail"},
        {u"   ", std::nullopt, u"https://", CloneKind::webApp, u"App"},
        {u"", std::nullopt, u"https://notion.so/work?x=1", CloneKind::webApp, u"notion.so"},
        {u"", appNamed(u" Spaced "_s), u"https://notion.so", CloneKind::webApp, u" Spaced "},
        {u"", std::nullopt, u"notion.so", CloneKind::webApp, u"App"},
    };
    for (const auto &c : cases) {
        CreateWizardUIState state(c.kind, c.app, true, false, QString(), VantoLanguage::en);
        // A state built with an application starts with that name as its base name. Setting the
        // empty text clears it, so the fourth row really tests the fallback.
        state.setCustomBaseName(QString::fromUtf16(c.typed));
        state.setWebURL(QString::fromUtf16(c.webURL));
        EXPECT_EQ(state.effectiveBaseName(), QString::fromUtf16(c.base)) << QString::fromUtf16(c.webURL).toStdString();
    }
}

TEST(CreateWizardState, ThePickerFilter)
{
    QList<InstalledApp> apps;
    // One more than the 40 entries an unfiltered list may show, so the cap is visible.
    for (int i = 0; i < 41; ++i)
        apps.append(appNamed(u"App "_s + QString::number(i)));
    apps.append(appNamed(u"Browser"_s, u"com.google.Chrome"_s));
    apps.append(appNamed(u"Chrome Canary"_s));
    EXPECT_EQ(filterPickerApps(apps, QString()), apps.mid(0, 40));
    EXPECT_EQ(filterPickerApps(apps, u"   "_s).size(), 40);
    // The query is trimmed and its case ignored, and matches keep the order of the list.
    const QList<InstalledApp> chrome = filterPickerApps(apps, u"  CHROME \t"_s);
    ASSERT_EQ(chrome.size(), 2);
    EXPECT_EQ(chrome.at(0).name, u"Browser"_s); // by its bundle identifier alone
    EXPECT_EQ(chrome.at(1).name, u"Chrome Canary"_s);
    // Each path holds "app" too, in "/Applications/" and ".app". Getting 41 and not 43 shows that
    // paths are not searched.
    EXPECT_EQ(filterPickerApps(apps, u"app"_s).size(), 41); // a search is not capped
    EXPECT_TRUE(filterPickerApps(apps, u"zzz"_s).isEmpty());
}

} // namespace

// Without a dock the wizard's Dock switch stays off, whatever the settings' default or a click.
TEST(CreateWizardState, ADesktopWithoutADockKeepsTheDockSwitchOff)
{
    // The switch starts on, so that giving a reason has something to turn off and emits one
    // change.
    CreateWizardUIState state(CloneKind::webApp, std::nullopt, false, true, u"/data/root"_s, VantoLanguage::en);
    QSignalSpy dock(&state, &CreateWizardUIState::addToDockChanged);
    QSignalSpy reason(&state, &CreateWizardUIState::dockUnavailableReasonChanged);
    state.setDockUnavailableReason(u"This desktop has no dock to pin to."_s);
    EXPECT_FALSE(state.addToDock());
    EXPECT_EQ(dock.size(), 1);
    EXPECT_EQ(reason.size(), 1);
    state.setAddToDock(true);
    EXPECT_FALSE(state.addToDock());
    // The refused click emits nothing: the count is still the one from switching off.
    EXPECT_EQ(dock.size(), 1);

    state.setDockUnavailableReason({});
    // The switch is set again after the reason is cleared; the test does not rely on clearing
    // alone to turn it back on.
    state.setAddToDock(true);
    EXPECT_TRUE(state.addToDock());
    EXPECT_EQ(reason.size(), 2);
}
