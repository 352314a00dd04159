/*
 * Checks how a clone's launch configuration becomes the program, arguments and environment that
 * start it, and how the same configuration reads as a shell line in the preview. The fixture makes
 * an application bundle in a temporary home and offers a default configuration, a small base
 * environment and helpers that compose expected variable maps. A test alters the configuration,
 * builds a plan and mostly compares whole lists and maps, so an unexpected extra entry fails as
 * surely as a missing one. Two tests go further and run the result: one starts the plan as a
 * process, the other hands the preview to a real shell.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Support/FileTesting.h"
#include "Support/FixtureApps.h"
#include "Support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CloneProcessCoordinator::buildLaunchPlan;
using CloneProcessCoordinator::LaunchPlan;
using CloneProcessCoordinator::shellPreviewCommand;
using Env = QMap<QString, QString>;

namespace {

// The same identifier as a value and as text. The text pins the form the plan has to write, upper
// case and without braces, which is not what QUuid::toString() gives by default.
const QUuid planCloneID = QUuid::fromString(u"6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F"_s);
const QString idText = u"6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F"_s;

// Key and value are stored exactly as given, blanks included, so a test can see what the plan
// itself trims or drops.
EnvVarEntry variable(const QString &key, const QString &value)
{
    EnvVarEntry entry;
    entry.key = key;
    entry.value = value;
    return entry;
}

// An enabled HTTP proxy; a test that needs another scheme or a disabled one changes the result.
// Host, port and bypass list are not checked here, so unusable values such as port 65536 reach the
// plan builder.
CloneProxyConfig proxy(const QString &host, qint64 port, const QString &bypass = u"localhost,127.0.0.1,::1"_s)
{
    CloneProxyConfig config;
    config.isEnabled = true;
    config.scheme = CloneProxyScheme::http;
    config.host = host;
    config.port = port;
    config.bypassList = bypass;
    return config;
}

class LaunchPlanTest : public ::testing::Test {
protected:
    // The order of these members matters: they are initialised top to bottom, and each path below
    // is built from one above it. Moving `home` or `app` down would make the others read a member
    // that does not exist yet.
    TempHome home;
    QString app = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::chromium(u"Browser"_s));
    QString executable = app + u"/Contents/MacOS/Browser"_s;
    // Only a name: the fixture does not create this folder, so building a plan has to work before
    // the profile exists.
    QString profile = home.filePath(u"ParvelData/Work-6f1c2d3e"_s);
    QString virtualHome = profile + u"/Home"_s;
    // Plays the environment the launcher inherits. Its HOME differs from `virtualHome`, so a test
    // can tell whether the plan moved the home or let the user's through.
    Env base{{u"PATH"_s, u"/usr/bin:/bin"_s}, {u"HOME"_s, u"/home/real"_s}, {u"LANG"_s, u"C.UTF-8"_s}};

    // Isolation is off and extensions are shared, both set explicitly so that expectations do not
    // hang on the defaults of the type. Tests switch on what they are about.
    CloneLaunchConfig config(IsolationStrategy strategy) const
    {
        CloneLaunchConfig c;
        c.cloneID = planCloneID;
        c.displayName = u"Work"_s;
        c.targetAppPath = app;
        c.profileDirectoryPath = profile;
        c.strategy = strategy;
        c.isolateHomeAndKeyring = false;
        c.shareVSCodeExtensions = true;
        return c;
    }

    Env identity() const { return {{u"PARVEL_ID"_s, idText}, {u"PARVEL_NAME"_s, u"Work"_s}}; }
    // What a clone with a home of its own gets. HOME alone would not be enough: a program that
    // follows the XDG variables prefers them to HOME, so values inherited from the desktop would
    // lead it back to the user's folders.
    Env virtualHomeVariables() const
    {
        return {{u"HOME"_s, virtualHome},
                {u"CFFIXED_USER_HOME"_s, virtualHome},
                {u"XDG_CONFIG_HOME"_s, virtualHome + u"/.config"_s},
                {u"XDG_DATA_HOME"_s, virtualHome + u"/.local/share"_s},
                {u"XDG_CACHE_HOME"_s, virtualHome + u"/.cache"_s},
                {u"XDG_STATE_HOME"_s, virtualHome + u"/.local/state"_s}};
    }
    // Both spellings are expected because programs differ in which one they read. The same URL
    // serves all six names, whatever the proxy's scheme.
    static Env proxyVariables(const QString &url, const QString &bypass)
    {
        Env env;
        for (const char *name : {"HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "http_proxy", "https_proxy", "all_proxy"})
            env.insert(QString::fromLatin1(name), url);
        // An empty bypass list adds no variable at all, rather than an empty one that would
        // overwrite a value set by the user.
        if (!bypass.isEmpty()) {
            env.insert(u"NO_PROXY"_s, bypass);
            env.insert(u"no_proxy"_s, bypass);
        }
        return env;
    }
    // Overlays the overrides on a copy of `env`: QMap::insert with a map replaces the values of
    // keys already there, and `base` itself stays as it was.
    Env merged(Env env, const Env &overrides) const
    {
        env.insert(overrides);
        return env;
    }
};

// The right side wins for a key found in both, so the order of the operands is significant: in
// `identity() + Env{...}` the second map could replace an identity variable.
Env operator+(Env a, const Env &b)
{
    a.insert(b);
    return a;
}

} // namespace

TEST_F(LaunchPlanTest, ChromiumProfileFlagsComeBeforeProxyAndUserArguments)
{
    CloneLaunchConfig c = config(IsolationStrategy::chromiumProfile);
    c.appearance = AppearanceOverride::dark;
    c.proxy = proxy(u"  proxy.local\n"_s, 3128, u" localhost, 127.0.0.1 \n"_s);
    c.customArguments = {u"--flag"_s, u"two words"_s};
    // Covers the rules for user variables: a name is trimmed but its value is not, a blank name is
    // dropped, an empty value is kept as a set variable, and of two entries whose trimmed names
    // match the later wins. HOME stays "/mine" because this strategy, without a virtual home, sets
    // none of its own.
    c.environmentVariables = {variable(u" API_TOKEN \n"_s, u" v "_s), variable(u"  "_s, u"dropped"_s),
                              variable(u"HOME"_s, u"/mine"_s), variable(u"PARVEL_NAME"_s, u"Renamed"_s),
                              variable(u"EMPTY"_s, u""_s), variable(u"API_TOKEN"_s, u"later wins"_s)};

    const LaunchPlan plan = buildLaunchPlan(c, base);

    EXPECT_EQ(plan.targetAppPath, app);
    EXPECT_EQ(plan.executablePath, executable);
    EXPECT_FALSE(plan.usesSystemOpen);
    // The order is part of the contract: profile switches, then appearance, then proxy, then the
    // user's own arguments, with "two words" kept as a single argument.
    EXPECT_EQ(plan.arguments, (QStringList{u"--user-data-dir="_s + profile + u"/user-data"_s, u"--no-first-run"_s,
                                           u"--force-dark-mode"_s, u"--proxy-server=http://proxy.local:3128"_s,
                                           u"--proxy-bypass-list=localhost; 127.0.0.1"_s, u"--flag"_s,
                                           u"two words"_s}));
    const Env overrides = Env{{u"PARVEL_ID"_s, idText},
                              {u"CHROME_CONFIG_HOME"_s, profile},
                              {u"GTK_THEME"_s, u"Adwaita:dark"_s},
                              // The clone's identity is the launcher's to set, whatever the user wrote.
                              {u"PARVEL_NAME"_s, u"Work"_s},
                              {u"API_TOKEN"_s, u"later wins"_s},
                              {u"HOME"_s, u"/mine"_s},
                              {u"EMPTY"_s, u""_s}} +
                          proxyVariables(u"http://proxy.local:3128"_s, u"localhost, 127.0.0.1"_s);
    EXPECT_EQ(plan.environmentOverrides, overrides);
    // The full environment is the inherited one with the overrides on top: PATH and LANG come
    // through from `base`, HOME changes to "/mine".
    EXPECT_EQ(plan.environment, merged(base, overrides));
    // Building again from the same input gives an equal plan, so nothing random or time-dependent
    // may enter it.
    EXPECT_EQ(buildLaunchPlan(c, base), plan);
}

// One row per strategy and relevant switch. Isolation adds the basic password store for Chromium
// and Electron, and a virtual home for Electron and Gecko but not for Chromium. The last three
// strategies get the virtual home even with isolation off, since it is the only separation they
// have here.
TEST_F(LaunchPlanTest, EachStrategyGivesItsArgumentsAndVariables)
{
    const QString userData = u"--user-data-dir="_s + profile + u"/user-data"_s;
    // Electron is told the same folder twice, by switch and by variable; the two must not drift
    // apart.
    const QString electronData = profile + u"/user-data"_s;
    // Force Light adds no argument, only the light theme.
    const QStringList light;
    const struct {
        const char *name;
        IsolationStrategy strategy;
        bool isolate;
        // Only the Electron row turns sharing off, which is what adds the extensions folder inside
        // the profile.
        bool shareExtensions;
        QStringList arguments;
        Env overrides;
    } cases[] = {
        {"chromium, keychain isolated", IsolationStrategy::chromiumProfile, true, true,
         QStringList{userData, u"--no-first-run"_s, u"--password-store=basic"_s} + light,
         identity() + Env{{u"CHROME_CONFIG_HOME"_s, profile}}},
        {"chromium", IsolationStrategy::chromiumProfile, false, true, QStringList{userData, u"--no-first-run"_s} + light,
         identity() + Env{{u"CHROME_CONFIG_HOME"_s, profile}}},
        {"electron, own extensions, isolated", IsolationStrategy::electronProfile, true, false,
         QStringList{userData, u"--extensions-dir="_s + profile + u"/extensions"_s, u"--password-store=basic"_s} + light,
         identity() + Env{{u"ELECTRON_USER_DATA_DIR"_s, electronData}} + virtualHomeVariables()},
        {"electron, shared extensions", IsolationStrategy::electronProfile, false, true, QStringList{userData} + light,
         identity() + Env{{u"ELECTRON_USER_DATA_DIR"_s, electronData}}},
        {"gecko, isolated", IsolationStrategy::geckoProfile, true, true,
         QStringList{u"-no-remote"_s, u"-profile"_s, profile + u"/gecko-profile"_s} + light,
         identity() + virtualHomeVariables()},
        {"gecko", IsolationStrategy::geckoProfile, false, true,
         QStringList{u"-no-remote"_s, u"-profile"_s, profile + u"/gecko-profile"_s} + light, identity()},
        {"home override", IsolationStrategy::homeOverride, false, true, light, identity() + virtualHomeVariables()},
        {"bundle clone", IsolationStrategy::apfsBundleClone, false, true, light, identity() + virtualHomeVariables()},
        {"unresolved auto", IsolationStrategy::autoDetect, false, true, light, identity() + virtualHomeVariables()},
    };
    for (const auto &c : cases) {
        CloneLaunchConfig launch = config(c.strategy);
        launch.isolateHomeAndKeyring = c.isolate;
        launch.shareVSCodeExtensions = c.shareExtensions;
        launch.appearance = AppearanceOverride::light;
        const LaunchPlan plan = buildLaunchPlan(launch, base);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan.arguments, c.arguments);
        // The forced light appearance applies to each row, so its variable is added here instead
        // of in the table. `base` names no theme, hence the plain "Adwaita".
        const Env overrides = c.overrides + Env{{u"GTK_THEME"_s, u"Adwaita"_s}};
        EXPECT_EQ(plan.environmentOverrides, overrides);
        EXPECT_EQ(plan.environment, merged(base, overrides));
        EXPECT_EQ(plan.executablePath, executable);
        EXPECT_FALSE(plan.usesSystemOpen);
    }
}

// Linux programs read the forced appearance from GTK_THEME: the user's theme keeps its name and
// takes the variant; a theme the clone sets itself stays; only Chromium has a switch (dark).
TEST_F(LaunchPlanTest, AForcedAppearanceSetsTheGtkThemeVariantAndNoMacSwitch)
{
    // `desktopTheme` is what the launcher inherits and `cloneTheme` what the user set for the
    // clone; an empty string means not set. For example, forcing light on "Arc:dark" cuts the
    // variant and leaves "Arc", forcing dark on "Arc" gives "Arc:dark", and with no theme to start
    // from the name is "Adwaita".
    const struct {
        IsolationStrategy strategy;
        AppearanceOverride appearance;
        QString desktopTheme;
        QString cloneTheme;
        QString expected;
        bool darkSwitch;
    } cases[] = {
        {IsolationStrategy::homeOverride, AppearanceOverride::followSystem, u"Arc"_s, {}, {}, false},
        {IsolationStrategy::homeOverride, AppearanceOverride::dark, u"Arc"_s, {}, u"Arc:dark"_s, false},
        {IsolationStrategy::homeOverride, AppearanceOverride::light, u"Arc:dark"_s, {}, u"Arc"_s, false},
        {IsolationStrategy::geckoProfile, AppearanceOverride::dark, {}, {}, u"Adwaita:dark"_s, false},
        {IsolationStrategy::chromiumProfile, AppearanceOverride::dark, {}, {}, u"Adwaita:dark"_s, true},
        {IsolationStrategy::chromiumProfile, AppearanceOverride::light, {}, {}, u"Adwaita"_s, false},
        {IsolationStrategy::electronProfile, AppearanceOverride::dark, {}, u"Mine"_s, u"Mine"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        CloneLaunchConfig launch = config(c.strategy);
        launch.appearance = c.appearance;
        if (!c.cloneTheme.isEmpty())
            launch.environmentVariables = {variable(u"GTK_THEME"_s, c.cloneTheme)};
        // A copy, so that one row's theme does not carry over into the next. The variable is
        // inserted only when the row has one, because a variable set to nothing is not the same as
        // one that is missing.
        Env desktop = base;
        if (!c.desktopTheme.isEmpty())
            desktop.insert(u"GTK_THEME"_s, c.desktopTheme);
        const LaunchPlan plan = buildLaunchPlan(launch, desktop);
        // A missing key reads as a null string, which equals an empty one: the followSystem row
        // thus expects no override here.
        EXPECT_EQ(plan.environmentOverrides.value(u"GTK_THEME"_s), c.expected);
        // Without an override the desktop's own theme must still reach the program, as "Arc" does
        // in the first row.
        EXPECT_EQ(plan.environment.value(u"GTK_THEME"_s), c.expected.isEmpty() ? c.desktopTheme : c.expected);
        EXPECT_EQ(plan.arguments.contains(u"--force-dark-mode"_s), c.darkSwitch);
        // Arguments of this shape are macOS preference settings, which a Linux program would take
        // for unknown options or file names.
        for (const QString &argument : plan.arguments)
            EXPECT_FALSE(argument.contains(u"Apple"_s) || argument.startsWith(u"-NS"_s)) << argument.toStdString();
    }
}

// A native program with a virtual home finds its instance, settings and keyring on the session
// bus: it runs on the clone's own, or, with that off, keeps GSettings in a file of its home.
TEST_F(LaunchPlanTest, ANativeProgramRunsOnTheClonesOwnBusOrKeepsItsSettingsInAFile)
{
    const QString userBus = u"unix:path=/run/user/1000/bus"_s;
    // `ownBus` is what the configuration asks for and `expectOwnBus` what the plan grants: the
    // last four strategies ask for a bus and do not get one. `replaced` lists the user's variables
    // that the plan overrules.
    const struct {
        const char *name;
        IsolationStrategy strategy;
        bool ownBus;
        QList<EnvVarEntry> variables;
        bool expectOwnBus;
        QString backend;
        QStringList replaced;
    } cases[] = {
        {"home override", IsolationStrategy::homeOverride, true, {}, true, {}, {}},
        {"a bus address of the clone's own is replaced", IsolationStrategy::homeOverride, true,
         {variable(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/tmp/mine"_s)}, true, {}, {u"DBUS_SESSION_BUS_ADDRESS"_s}},
        {"bundle clone without its own bus", IsolationStrategy::apfsBundleClone, false, {}, false, u"keyfile"_s, {}},
        {"a backend of the clone's own wins", IsolationStrategy::autoDetect, false,
         {variable(u"GSETTINGS_BACKEND"_s, u"memory"_s)}, false, u"memory"_s, {}},
        {"chromium keeps the user's bus", IsolationStrategy::chromiumProfile, true, {}, false, {}, {}},
        {"electron keeps the user's bus", IsolationStrategy::electronProfile, true, {}, false, {}, {}},
        {"gecko keeps the user's bus", IsolationStrategy::geckoProfile, true, {}, false, {}, {}},
        {"system launch keeps the user's bus", IsolationStrategy::systemLaunch, true, {}, false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CloneLaunchConfig launch = config(c.strategy);
        // Isolation is on in every row, which gives Electron and Gecko a virtual home too. They
        // still keep the user's bus, so it is the strategy that decides and not the virtual home
        // alone.
        launch.isolateHomeAndKeyring = true;
        launch.ownSessionBus = c.ownBus;
        launch.environmentVariables = c.variables;
        Env desktop = base;
        desktop.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, userBus);
        const LaunchPlan plan = buildLaunchPlan(launch, desktop);
        EXPECT_EQ(plan.ownSessionBus, c.expectOwnBus);
        EXPECT_EQ(plan.environmentOverrides.value(u"GSETTINGS_BACKEND"_s), c.backend);
        // The plan reports the bus address it overrules instead of dropping it silently; a
        // GSETTINGS_BACKEND set by the user is obeyed and so is not listed.
        EXPECT_EQ(plan.replacedVariables, c.replaced);
        // The launcher sets the bus once it runs; until then the plan names none of its own.
        if (c.expectOwnBus) {
            EXPECT_FALSE(plan.environmentOverrides.contains(u"DBUS_SESSION_BUS_ADDRESS"_s));
        }
    }

    // The inherited environment also carries the variables a bus gives to programs it starts. Left
    // in place they would still name the user's bus after the switch, so useSessionBus() has to
    // remove them as well as set the new address.
    LaunchPlan plan = buildLaunchPlan(config(IsolationStrategy::homeOverride),
                                      base + Env{{u"DBUS_SESSION_BUS_ADDRESS"_s, userBus},
                                                 {u"DBUS_STARTER_ADDRESS"_s, userBus},
                                                 {u"DBUS_STARTER_BUS_TYPE"_s, u"session"_s}});
    plan.useSessionBus(u"unix:path=/tmp/clone/bus"_s);
    EXPECT_EQ(plan.environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s), u"unix:path=/tmp/clone/bus"_s);
    // The address has to appear in both maps, so that the overrides still describe how the
    // environment differs from the inherited one.
    EXPECT_EQ(plan.environmentOverrides.value(u"DBUS_SESSION_BUS_ADDRESS"_s), u"unix:path=/tmp/clone/bus"_s);
    EXPECT_FALSE(plan.environment.contains(u"DBUS_STARTER_ADDRESS"_s) || plan.environment.contains(u"DBUS_STARTER_BUS_TYPE"_s));
}

// The counterpart of the Chromium test, where the user's HOME survived: here the plan sets HOME
// itself, and a variable the plan sets beats the user's entry of that name.
TEST_F(LaunchPlanTest, PlanVariablesReplaceUserVariablesOfTheSameName)
{
    CloneLaunchConfig c = config(IsolationStrategy::electronProfile);
    c.isolateHomeAndKeyring = true;
    c.proxy = proxy(u"10.0.0.1"_s, 8080, u""_s);
    c.environmentVariables = {variable(u"HOME"_s, u"/mine"_s), variable(u"ELECTRON_USER_DATA_DIR"_s, u"/mine"_s),
                              variable(u"ALL_PROXY"_s, u"socks5://mine:1"_s), variable(u"NO_PROXY"_s, u"mine"_s),
                              variable(u"PARVEL_ID"_s, u"mine"_s)};
    const Env overrides = buildLaunchPlan(c, base).environmentOverrides;
    EXPECT_EQ(overrides.value(u"HOME"_s), virtualHome);
    EXPECT_EQ(overrides.value(u"ELECTRON_USER_DATA_DIR"_s), profile + u"/user-data"_s);
    EXPECT_EQ(overrides.value(u"ALL_PROXY"_s), u"http://10.0.0.1:8080"_s);
    // An empty bypass list sets no NO_PROXY, so the user's value stays.
    EXPECT_EQ(overrides.value(u"NO_PROXY"_s), u"mine"_s);
    // The user's NO_PROXY is passed on as written and is not copied to the lower-case spelling.
    EXPECT_FALSE(overrides.contains(u"no_proxy"_s));
    EXPECT_EQ(overrides.value(u"PARVEL_ID"_s), idText);
}

TEST_F(LaunchPlanTest, GeckoNeverGetsProxyFlagsButGetsProxyVariables)
{
    CloneLaunchConfig c = config(IsolationStrategy::geckoProfile);
    c.proxy = proxy(u"proxy"_s, 1080);
    c.proxy.scheme = CloneProxyScheme::socks5;
    c.customArguments = {u"--user"_s};
    const LaunchPlan plan = buildLaunchPlan(c, base);
    EXPECT_EQ(plan.arguments, (QStringList{u"-no-remote"_s, u"-profile"_s, profile + u"/gecko-profile"_s, u"--user"_s}));
    EXPECT_EQ(plan.environmentOverrides, identity() + proxyVariables(u"socks5://proxy:1080"_s, u"localhost,127.0.0.1,::1"_s));
}

TEST_F(LaunchPlanTest, AnIncompleteProxyAddsNothing)
{
    CloneProxyConfig disabled = proxy(u"proxy"_s, 8080);
    disabled.isEnabled = false;
    // The four ways to be incomplete: a port just below and just above the valid range of 1 to
    // 65535, a host with nothing left after trimming, and a usable proxy that is switched off.
    // None is an error; the clone starts without a proxy.
    for (const CloneProxyConfig &incomplete : {proxy(u"proxy"_s, 0), proxy(u"proxy"_s, 65536), proxy(u" \n\t"_s, 8080), disabled}) {
        CloneLaunchConfig c = config(IsolationStrategy::chromiumProfile);
        c.proxy = incomplete;
        // The empty base also shows that a plan needs no inherited variables to be built.
        const LaunchPlan plan = buildLaunchPlan(c, {});
        EXPECT_EQ(plan.environmentOverrides, (identity() + Env{{u"CHROME_CONFIG_HOME"_s, profile}}));
        EXPECT_EQ(plan.arguments, (QStringList{u"--user-data-dir="_s + profile + u"/user-data"_s, u"--no-first-run"_s}));
    }
}

// Isolation and proxy are switched on to show that this strategy ignores them: no virtual home, no
// proxy variable or switch. The forced appearance still arrives, through GTK_THEME only, and the
// user's arguments and variables are kept.
TEST_F(LaunchPlanTest, SystemLaunchOpensTheBundleItselfWithOnlyIdentityAndUserVariables)
{
    CloneLaunchConfig c = config(IsolationStrategy::systemLaunch);
    c.isolateHomeAndKeyring = true;
    c.proxy = proxy(u"proxy"_s, 3128);
    c.appearance = AppearanceOverride::dark;
    c.customArguments = {u"--new-window"_s};
    c.environmentVariables = {variable(u"MODE"_s, u"work"_s)};
    const LaunchPlan plan = buildLaunchPlan(c, base);
    EXPECT_TRUE(plan.usesSystemOpen);
    EXPECT_EQ(plan.targetAppPath, app);
    // No system open tool: the bundle's own executable, started as a new instance.
    EXPECT_EQ(plan.executablePath, executable);
    EXPECT_EQ(plan.arguments, QStringList{u"--new-window"_s});
    const Env expected = identity() + Env{{u"MODE"_s, u"work"_s}, {u"GTK_THEME"_s, u"Adwaita:dark"_s}};
    EXPECT_EQ(plan.environmentOverrides, expected);
    // HOME is still the inherited one, although isolation was asked for.
    EXPECT_EQ(plan.environment.value(u"HOME"_s), u"/home/real"_s);
}

TEST_F(LaunchPlanTest, MissingApplicationOrExecutableIsACleanError)
{
    // The missing application is reported in the same way for each strategy, with the path in the
    // error, so no strategy may skip the check.
    for (IsolationStrategy strategy : isolationStrategyNames.allCases()) {
        CloneLaunchConfig c = config(strategy);
        c.targetAppPath = home.filePath(u"Apps/Gone.app"_s);
        try {
            buildLaunchPlan(c, base);
            ADD_FAILURE() << "no error";
        } catch (const ParvelError &error) {
            EXPECT_EQ(error, ParvelError::targetAppNotFound(c.targetAppPath));
        }
    }
    CloneLaunchConfig noPath = config(IsolationStrategy::homeOverride);
    noPath.targetAppPath.clear();
    EXPECT_THROW(buildLaunchPlan(noPath, base), ParvelError);

    // Four bundles that exist but offer nothing to start: no executable, no property list, an
    // unreadable one, and an executable name that belongs to a folder. They must give a different
    // error from a missing application.
    FixtureApps::Recipe noExecutable = FixtureApps::plain(u"No Executable"_s);
    noExecutable.withExecutable = false;
    FixtureApps::Recipe noPlist = FixtureApps::plain(u"No Plist"_s);
    noPlist.infoPlist = FixtureApps::InfoPlist::missing;
    FixtureApps::Recipe broken = FixtureApps::plain(u"Broken"_s);
    broken.infoPlist = FixtureApps::InfoPlist::broken;
    FixtureApps::Recipe folderExecutable = FixtureApps::plain(u"Folder Exe"_s);
    folderExecutable.executableName = u"Helpers"_s;
    folderExecutable.withExecutable = false;
    // Putting a file below "Helpers" makes that name a folder. The path of the executable then
    // exists, so a check for mere existence would accept it.
    folderExecutable.extraFiles = {u"Contents/MacOS/Helpers/tool"_s};
    FixtureApps::Recipe binary = FixtureApps::plain(u"Binary"_s);
    binary.infoPlist = FixtureApps::InfoPlist::binary;
    const QString apps = home.filePath(u"More"_s);
    for (const FixtureApps::Recipe &recipe : {noExecutable, noPlist, broken, folderExecutable}) {
        CloneLaunchConfig c = config(IsolationStrategy::homeOverride);
        c.targetAppPath = FixtureApps::make(apps, recipe);
        // The system launch is included because it starts the bundle's own executable too and so
        // needs the same check.
        for (IsolationStrategy strategy : {IsolationStrategy::homeOverride, IsolationStrategy::systemLaunch}) {
            c.strategy = strategy;
            try {
                buildLaunchPlan(c, base);
                ADD_FAILURE() << recipe.name.toStdString();
            } catch (const ParvelError &error) {
                // This error carries the bundle's file name, for example "No Plist.app", and not
                // its whole path.
                EXPECT_EQ(error, ParvelError::targetExecutableNotFound(recipe.name + u".app"_s));
            }
        }
    }
    // The good case beside the broken ones: a property list in binary form is read like one in
    // XML.
    CloneLaunchConfig fromBinary = config(IsolationStrategy::homeOverride);
    fromBinary.targetAppPath = FixtureApps::make(apps, binary);
    EXPECT_EQ(buildLaunchPlan(fromBinary, base).executablePath, fromBinary.targetAppPath + u"/Contents/MacOS/Binary"_s);
}

TEST_F(LaunchPlanTest, ThePlanStartsTheApplicationWithExactlyItsArgumentsAndEnvironment)
{
    CloneLaunchConfig c = config(IsolationStrategy::electronProfile);
    c.isolateHomeAndKeyring = true;
    // A blank, a quote, an empty argument and non-ASCII letters: words that would be split, lost
    // or changed if the plan were joined into a command line on its way to the program.
    c.customArguments = {u"with space"_s, u"quote'd"_s, u""_s, u"ünï"_s};
    c.environmentVariables = {variable(u"MULTI"_s, u"line\nvalue"_s)};
    const QString records = home.filePath(u"records"_s);
    // The fixture's own variables travel in the base, so they reach the program through
    // `plan.environment` without counting as overrides.
    const LaunchPlan plan = buildLaunchPlan(
        c, base + Env{{QString::fromLatin1(FixtureApps::recordFolderVariable), records},
                      {QString::fromLatin1(FixtureApps::exitStatusVariable), u"0"_s}});

    QProcess process;
    // Filled from the plan alone. Starting from the test's own environment would let its variables
    // in and break the exact comparison below.
    QProcessEnvironment environment;
    for (auto it = plan.environment.begin(); it != plan.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(plan.executablePath, plan.arguments);
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitCode(), 0);

    const QList<FixtureApps::Launch> launches = FixtureApps::launches(records);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].executable, executable);
    EXPECT_EQ(launches[0].arguments, plan.arguments);
    // Equality works both ways: the program sees each variable of the plan and nothing beyond
    // them.
    EXPECT_EQ(launches[0].environment, plan.environment);
    EXPECT_EQ(launches[0].environment.value(u"HOME"_s), virtualHome);
}

// The variables appear in the map's order, by character code: "CHROME_CONFIG_HOME" comes before
// "Cookie_Jar", and the lower-case "db_password" comes last.
TEST_F(LaunchPlanTest, PreviewQuotesWordsAndMasksSecrets)
{
    const QString spaced = FixtureApps::make(home.filePath(u"My Apps"_s), FixtureApps::plain(u"Tool"_s));
    CloneLaunchConfig c = config(IsolationStrategy::chromiumProfile);
    c.targetAppPath = spaced;
    c.profileDirectoryPath = u"/p"_s;
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote is
    // added and the word is opened again: 'Bob'\''s'.
    c.displayName = u"Bob's"_s;
    // Quotes are added only where the shell needs them: "--lang=tr" and "ünï@x,y+z" stay bare, "a
    // b" is quoted, the empty argument shows as '' so that it is not lost, and "$HOME" is quoted
    // so that the shell does not expand it.
    c.customArguments = {u"--lang=tr"_s, u"a b"_s, u""_s, u"ünï@x,y+z"_s, u"$HOME"_s};
    // Names are matched whatever their case, so "db_password" and "Cookie_Jar" are masked like
    // "GITHUB_TOKEN". "PARVEL_TOKEN" is shown in spite of its last word.
    c.environmentVariables = {variable(u"GITHUB_TOKEN"_s, u"ghp_secret"_s), variable(u"db_password"_s, u"hunter2"_s),
                              variable(u"PARVEL_TOKEN"_s, u"visible"_s), variable(u"EMPTY"_s, u""_s),
                              variable(u"QUOTE"_s, u"it's"_s), variable(u"Cookie_Jar"_s, u"x"_s),
                              variable(u"PLAIN"_s, u"a=b:c/d"_s)};
    // Run from the folder the launch starts it in: here the home.
    EXPECT_EQ(shellPreviewCommand(c, VantoLanguage::en),
              u"cd "_s + qEnvironmentVariable("HOME") + u" && CHROME_CONFIG_HOME=/p Cookie_Jar=*** EMPTY='' GITHUB_TOKEN=*** PARVEL_ID="_s + idText +
                  u" PARVEL_NAME='Bob'\\''s' PARVEL_TOKEN=visible PLAIN=a=b:c/d QUOTE='it'\\''s' db_password=*** '"_s +
                  spaced + u"/Contents/MacOS/Tool' --user-data-dir=/p/user-data --no-first-run --lang=tr 'a b' '' "
                           u"ünï@x,y+z '$HOME'"_s);
}

// A value is hidden when a whole word of its name is a secret's word, or when it reads as a
// secret by the log's rules; a name that merely holds such letters shows its value.
TEST_F(LaunchPlanTest, PreviewHidesValuesByWholeWordsOfTheNameOrBySecretLookingValues)
{
    // Words end at an underscore, a hyphen or a change of case: "apiKey" and "APIKey" both hold
    // the word "key", while "MONKEY" and "TOKENIZER" are single words that match nothing.
    // "UPSTREAM" is hidden for its value alone.
    const struct {
        const char16_t *name;
        const char16_t *value;
        bool hidden;
    } cases[] = {
        {u"AUTHOR", u"Ada", false},          {u"MONKEY", u"banana", false},      {u"KEYBOARD_LAYOUT", u"tr", false},
        {u"PASSAGE", u"x", false},           {u"TOKENIZER", u"bpe", false},      {u"API_KEY", u"k", true},
        {u"apiKey", u"k", true},             {u"APIKey", u"k", true},            {u"GitHubToken", u"t", true},
        {u"db-password", u"p", true},        {u"MYSQL_PASSWD", u"p", true},      {u"BASIC_AUTH", u"u:p", true},
        {u"SESSION_COOKIE", u"c", true},     {u"CLIENT_SECRET", u"s", true},     {u"PARVEL_TOKEN", u"v", false},
        {u"UPSTREAM", u"Bearer abcdefghijklmnopqrstuvwxyz0123", true},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(CloneProcessCoordinator::hidesValue(name, QString::fromUtf16(c.value)), c.hidden) << name.toStdString();
    }
}

// Control and bidirectional characters in a value or an argument are written as printf
// escapes: the line shows every character in the order the shell runs it, and the shell
// gives back the very bytes.
TEST_F(LaunchPlanTest, PreviewSpellsOutBidirectionalAndControlCharacters)
{
    // The system launch adds no profile switches, so the user's two arguments are the only ones to
    // compare.
    CloneLaunchConfig c = config(IsolationStrategy::systemLaunch);
    c.environmentVariables = {variable(u"NOTE"_s, u"abc\u202Edef"_s)};
    c.customArguments = {u"--title=\u2067x\u2069"_s, u"a\x1b[31mb"_s};
    // Started in the home the launch would enter, which exists here.
    Env existingHome = base;
    // The line is really run below and begins with "cd ... &&", so the folder has to exist or the
    // shell would stop before the program.
    existingHome.insert(u"HOME"_s, home.path());
    const QString preview = shellPreviewCommand(c, VantoLanguage::en, {}, existingHome);
    EXPECT_TRUE(preview.startsWith(u"cd "_s + home.path() + u" && "_s)) << preview.toStdString();
    for (const char16_t hidden : {u'\u202E', u'\u2067', u'\u2069', u'\x1b'})
        EXPECT_FALSE(preview.contains(QChar(hidden))) << preview.toStdString();
    // U+202E is the bytes E2 80 AE in UTF-8, which are 342 200 256 in octal. The substitution
    // stands in double quotes so that the shell joins its output to "abc" and "def" as one word.
    EXPECT_TRUE(preview.contains(u"NOTE=abc\"$(printf '\\342\\200\\256')\"def"_s)) << preview.toStdString();
    // The words as the shell reads them back: the program is a shell that prints its variable and arguments.
    QString script = preview;
    // The executable is replaced in its quoted form, as that is how the preview writes it. The
    // final "sh" fills $0, so "$@" holds just the clone's arguments, and printf repeats its format
    // to put each on a line of its own.
    script.replace(CloneProcessCoordinator::shellQuote(executable), u"/bin/sh -c 'printf \"%s\\n\" \"$NOTE\" \"$@\"' sh"_s);
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, script});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()),
              u"abc\u202Edef\n--title=\u2067x\u2069\na\x1b[31mb\n"_s);
}

TEST_F(LaunchPlanTest, PreviewOfSystemLaunchFailuresAndWebApps)
{
    CloneLaunchConfig open = config(IsolationStrategy::systemLaunch);
    open.customArguments = {u"--x"_s};
    // These calls pass no environment, so the folder comes from the HOME of the test process.
    const QString start = u"cd "_s + qEnvironmentVariable("HOME") + u" && "_s;
    EXPECT_EQ(shellPreviewCommand(open, VantoLanguage::en), start + u"PARVEL_ID="_s + idText + u" PARVEL_NAME=Work "_s + executable + u" --x"_s);
    // A name the launch refuses is left out of the command and named on a comment line above it.
    open.environmentVariables = {variable(u"A B;rm"_s, u"1"_s), variable(u"X\nLD_PRELOAD"_s, u"/x.so"_s)};
    // The line break inside the second name is written as \n. Printed as it is, it would end the
    // comment, and the rest of the name would stand on a line the shell runs.
    EXPECT_EQ(shellPreviewCommand(open, VantoLanguage::en), u"# Left out, not a variable name: A B;rm, X\\nLD_PRELOAD\n"_s + start + u"PARVEL_ID="_s + idText +
                                             u" PARVEL_NAME=Work "_s + executable + u" --x"_s);

    CloneLaunchConfig missing = config(IsolationStrategy::chromiumProfile);
    missing.targetAppPath = u"/nowhere/It's Gone.app"_s;
    // Where buildLaunchPlan() throws for a missing application, the preview falls back to the
    // quoted bundle path and does not throw.
    EXPECT_EQ(shellPreviewCommand(missing, VantoLanguage::en), u"'/nowhere/It'\\''s Gone.app'"_s);

    CloneLaunchConfig web = config(IsolationStrategy::homeOverride);
    web.kind = CloneKind::webApp;
    EXPECT_EQ(shellPreviewCommand(web, VantoLanguage::en), u"QWebEngineView(store: "_s + idText + u") → https://"_s);
    // With its shortcut, a web app's command is the shortcut's launcher, as the studio opens it.
    const QString shortcut = FixtureApps::make(home.filePath(u"Web Shortcuts"_s), FixtureApps::plain(u"Mail"_s));
    EXPECT_EQ(shellPreviewCommand(web, VantoLanguage::en, shortcut), u"'"_s + shortcut + u"/Contents/MacOS/Mail'"_s);
    // A shortcut path that leads nowhere counts as no shortcut, so the description comes back.
    EXPECT_EQ(shellPreviewCommand(web, VantoLanguage::en, home.filePath(u"gone.app"_s)), u"QWebEngineView(store: "_s + idText + u") → https://"_s);
    web.webURL = u"https://mail.example.com/inbox"_s;
    web.proxy = proxy(u" proxy "_s, 8080);
    EXPECT_EQ(shellPreviewCommand(web, VantoLanguage::en),
              u"QWebEngineView(store: "_s + idText + u") → https://mail.example.com/inbox [Proxy: http://proxy:8080]"_s);
}
