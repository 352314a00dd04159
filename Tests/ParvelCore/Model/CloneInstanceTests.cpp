/*
 * Pins down how clone records and the launch configurations made from them are read from JSON and
 * written back. The tests decode short texts to see defaults and refusals, and send complete
 * values through roundTrip to see that nothing is lost. fullClone and fullIconStyle supply values
 * that differ from the defaults, so a key dropped on the way shows up as a difference. The last
 * tests cover the names of environment variables: which are valid, which are refused, and which
 * only bring a warning. Each test builds its own values, so their order does not matter.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneInstance.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The text must be a date that Json::parseDate accepts, because the result is dereferenced without
// a check.
QDateTime at(const char *text)
{
    return *Json::parseDate(QString::fromLatin1(text));
}

// An icon style with every field away from its default.
IconStyleConfig fullIconStyle()
{
    // The numbers have to lie inside the ranges that decoding enforces, or a round trip would
    // change them: a labelFontSize above 40, for example, would come back as 40. Designated
    // initializers must also follow the order in which the fields are declared.
    return {.badgeText = u"W"_s,
            .badgeColorHex = u"#10B981"_s,
            .badgeStyle = IconBadgeStyle::bottomBanner,
            .colorFilter = IconColorFilter::subtleTint,
            .hueDegrees = 45,
            .showRing = true,
            .customIconImagePath = u"/tmp/base.png"_s,
            .labelFontSize = 20,
            .labelFontName = u"System Rounded"_s,
            .labelTextColorHex = u"#EEEEEE"_s,
            .labelOutlineWidthPx = 2,
            .labelOutlineColorHex = u"#111111"_s,
            .labelPositionY = 0.5};
}

// A clone with every field away from its default.
CloneInstance fullClone()
{
    // A new field needs a value here that is not its default. If it kept the default, a round trip
    // would succeed even when toJson forgot the key, because reading fills the gap with the same
    // value.
    CloneInstance c;
    c.id = QUuid(u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
    c.name = u"Work Chrome"_s;
    c.kind = CloneKind::webApp;
    c.sourceAppName = u"Chromium"_s;
    c.sourceAppPath = u"/Applications/Chromium.app"_s;
    c.sourceBundleIdentifier = u"org.chromium.Chromium"_s;
    c.detectedEngine = DetectedAppEngine::chromium;
    c.strategy = IsolationStrategy::chromiumProfile;
    c.webURL = u"https://example.org/app"_s;
    c.webUserAgent = u"Agent/1.0"_s;
    c.shortcutBundlePath = u"/home/u/Applications/Parvel Apps/Work Chrome.app"_s;
    c.shortcutBundleIdentifier = u"com.tavenmoor.parvel.clone.work-chrome"_s;
    c.profileDirectoryPath = u"/home/u/ParvelData/Work Chrome-6f1c2b9a"_s;
    c.previewIconPath = u"/tmp/6f1c2b9a.png"_s;
    c.iconStyle = fullIconStyle();
    c.dockEffects.isEnabled = true;
    c.dockEffects.runningAC.animationStyle = DockAnimationStyle::pulse;
    c.appearance = AppearanceOverride::dark;
    c.keepDockProxy = false;
    c.autoRestartOnExit = true;
    c.eraseDataOnExit = true;
    c.shareVSCodeExtensions = false;
    c.isolateHomeAndKeyring = false;
    c.ownSessionBus = false;
    // The empty last argument must survive as an element of the JSON array. The one-line text form
    // of CloneOptionParser cannot carry it.
    c.customArguments = {u"--flag"_s, u"two words"_s, QString()};
    // The entry ids are random, so two calls of fullClone give clones that are not equal. Compare
    // against the same object, or copy these lists from it.
    c.environmentVariables = {EnvVarEntry{QUuid::createUuid(), u"LANG"_s, u"tr_TR.UTF-8"_s}};
    c.infoPlistOverrides = {EnvVarEntry{QUuid::createUuid(), u"LSUIElement"_s, u"YES"_s},
                            EnvVarEntry{QUuid::createUuid(), QString(), QString()}};
    c.enableOpenWithAndURLForwarding = true;
    // Neighbouring flags differ, so swapping two adjacent ones in reading or writing changes the
    // result.
    c.symlinkShare = {false, true, false, true, false, true, false};
    c.proxy = CloneProxyConfig(true, CloneProxyScheme::socks5, u"10.0.0.2"_s, 1080, QString());
    c.globalHotkey = CloneHotkeyConfig{40, 0x1100, u"⌃⌘K"_s};
    c.isFavorite = true;
    c.launchAtStartup = true;
    c.notes = u"Notlar: çalışma hesabı"_s;
    // Whole seconds only: a date with a fraction of a second is refused when read.
    c.createdAt = at("2025-03-14T09:26:53Z");
    c.lastLaunchedAt = at("2025-03-15T10:00:00Z");
    // This is 2^53 + 1. A path that went through a double would give back 9007199254740992, one
    // less, and fail the round trip.
    c.launchCount = 9007199254740993; // beyond a double's exact range
    return c;
}

} // namespace

TEST(CloneInstance, EmptyObjectGivesTheDefaults)
{
    // A missing createdAt becomes the moment of decoding, so no fixed value can be expected. The
    // clock is read before decoding and again in the check, and the date has to fall between the
    // two.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto c = decode<CloneInstance>("{}");
    // No id is the nil id, for the store to give one made from the record's bytes.
    EXPECT_TRUE(c.id.isNull());
    EXPECT_TRUE(decode<CloneInstance>(R"({"id": null})").id.isNull());
    EXPECT_EQ(c.name, u"Cloned App"_s);
    EXPECT_EQ(c.sourceAppName, u"Cloned App"_s);
    EXPECT_EQ(c.kind, CloneKind::appInstance);
    EXPECT_EQ(c.detectedEngine, DetectedAppEngine::nativeMacOS);
    EXPECT_EQ(c.strategy, IsolationStrategy::homeOverride);
    for (const QString *text : {&c.sourceAppPath, &c.sourceBundleIdentifier, &c.shortcutBundlePath,
                                &c.shortcutBundleIdentifier, &c.profileDirectoryPath, &c.previewIconPath, &c.notes})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_FALSE(c.webURL);
    EXPECT_FALSE(c.webUserAgent);
    EXPECT_EQ(c.iconStyle, IconStyleConfig::cloneDefault());
    EXPECT_EQ(c.dockEffects, DockIconEffectsConfig());
    EXPECT_EQ(c.appearance, AppearanceOverride::followSystem);
    EXPECT_TRUE(c.keepDockProxy);
    EXPECT_TRUE(c.shareVSCodeExtensions);
    EXPECT_TRUE(c.isolateHomeAndKeyring);
    // A record written before the clone's own bus existed runs on one.
    EXPECT_TRUE(c.ownSessionBus);
    // The default of true applies only to a missing key; a stored false is kept.
    EXPECT_FALSE(decode<CloneInstance>(R"({"ownSessionBus": false})").ownSessionBus);
    EXPECT_FALSE(c.autoRestartOnExit || c.eraseDataOnExit || c.enableOpenWithAndURLForwarding || c.isFavorite ||
                 c.launchAtStartup);
    EXPECT_TRUE(c.customArguments.isEmpty() && c.environmentVariables.isEmpty() && c.infoPlistOverrides.isEmpty());
    EXPECT_EQ(c.symlinkShare, SymlinkShareOptions());
    EXPECT_EQ(c.proxy, CloneProxyConfig());
    EXPECT_FALSE(c.globalHotkey);
    EXPECT_GE(c.createdAt, before);
    EXPECT_LE(c.createdAt, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(c.lastLaunchedAt);
    EXPECT_EQ(c.launchCount, 0);

}

TEST(CloneInstance, IconStyleDefaultDependsOnWhetherTheObjectIsThere)
{
    // Three cases lead to two sets of defaults. A missing or null iconStyle gives cloneDefault(),
    // with an outlined label and no ring. An object that is present but empty fills its missing
    // keys from the style's own defaults, a corner pill with a ring.
    EXPECT_EQ(decode<CloneInstance>("{}").iconStyle.badgeStyle, IconBadgeStyle::outlinedLabel);
    EXPECT_FALSE(decode<CloneInstance>("{}").iconStyle.showRing);
    EXPECT_EQ(decode<CloneInstance>(R"({"iconStyle": null})").iconStyle, IconStyleConfig::cloneDefault());
    const auto withEmptyStyle = decode<CloneInstance>(R"({"iconStyle": {}})");
    EXPECT_EQ(withEmptyStyle.iconStyle.badgeStyle, IconBadgeStyle::cornerPill);
    EXPECT_TRUE(withEmptyStyle.iconStyle.showRing);
}

TEST(CloneInstance, ContextualDefaultsAndNulls)
{
    // A missing or null sourceAppName takes over the record's name, not the fixed text "Cloned
    // App". With an empty object both come to that text, because the name itself falls back to it.
    EXPECT_EQ(decode<CloneInstance>(R"({"name": "Mail"})").sourceAppName, u"Mail"_s);
    EXPECT_EQ(decode<CloneInstance>(R"({"name": "Mail", "sourceAppName": null})").sourceAppName, u"Mail"_s);
    // Null counts as a missing key and gives homeOverride. autoDetect is a value of its own and is
    // kept as stored, not replaced by the default.
    EXPECT_EQ(decode<CloneInstance>(R"({"strategy": null})").strategy, IsolationStrategy::homeOverride);
    EXPECT_EQ(decode<CloneInstance>(R"({"strategy": "autoDetect"})").strategy, IsolationStrategy::autoDetect);
    EXPECT_EQ(decode<CloneInstance>(R"({"kind": "webApp"})").kind, CloneKind::webApp);
    EXPECT_FALSE(decode<CloneInstance>(R"({"keepDockProxy": false})").keepDockProxy);
    EXPECT_TRUE(decode<CloneInstance>(R"({"keepDockProxy": null})").keepDockProxy);
    // Lower-case ids are accepted, but toJson writes them in upper case and without braces, so an
    // id can change its spelling in the file while staying the same id.
    const auto c = decode<CloneInstance>(R"({"id": "6f1c2b9a-0d3e-4a5b-9c7d-8e9f0a1b2c3d"})");
    EXPECT_EQ(c.toJson().value(u"id").toString(), u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
}

TEST(CloneInstance, RoundTripKeepsEveryField)
{
    const CloneInstance full = fullClone();
    EXPECT_EQ(roundTrip(full), full);
    // The date is given because the default is the current time, which may hold a fraction of a
    // second that the stored form does not take. This record has no id, so the nil id has to
    // survive the round trip too.
    const CloneInstance plain = decode<CloneInstance>(R"({"createdAt": "2024-05-01T08:30:00Z"})");
    EXPECT_EQ(roundTrip(plain), plain);
}

TEST(CloneInstance, AbsentOptionalsAreLeftOutAndEmptyValuesWritten)
{
    CloneInstance c = fullClone();
    c.webURL.reset();
    c.webUserAgent.reset();
    c.globalHotkey.reset();
    c.lastLaunchedAt.reset();
    c.notes.clear();
    c.customArguments.clear();
    c.isFavorite = false;
    const QJsonObject json = c.toJson();
    // An unset optional leaves its key out altogether; it is not written as null.
    for (const auto key : {u"webURL", u"webUserAgent", u"globalHotkey", u"lastLaunchedAt"})
        EXPECT_FALSE(json.contains(key)) << QStringView(key).toString().toStdString();
    // A cleared text is written as an empty string, an empty list as an empty array and a false
    // flag as false. A reader can thus tell them from missing keys, for which a default would step
    // in.
    EXPECT_EQ(json.value(u"notes"), QJsonValue(QString()));
    EXPECT_EQ(json.value(u"customArguments"), QJsonValue(QJsonArray()));
    EXPECT_EQ(json.value(u"isFavorite"), QJsonValue(false));
    // The record has 36 fields and the four optionals reset above are left out, which leaves 32. A
    // new field that is always written raises this number.
    EXPECT_EQ(json.size(), 32);
    EXPECT_EQ(json.value(u"createdAt").toString(), u"2025-03-14T09:26:53Z"_s);
    const CloneInstance back = roundTrip(c);
    EXPECT_FALSE(back.webURL || back.webUserAgent || back.globalHotkey || back.lastLaunchedAt);
    EXPECT_EQ(back, c);
}

TEST(CloneInstance, UnknownKeysAreDropped)
{
    // Unknown keys are passed over whatever their value is, nested or null. They are not kept
    // either, so reading a record and writing it back loses them.
    const auto c = decode<CloneInstance>(R"({"name": "A", "futureField": {"x": [1, 2]}, "another": null})");
    EXPECT_EQ(c.name, u"A"_s);
    EXPECT_FALSE(c.toJson().contains(u"futureField"));
}

TEST(CloneInstance, WrongValuesFailTheRecord)
{
    // One wrong value refuses the whole record, even deep inside a nested object; it is not
    // replaced by its default as a null would be. Enum names are compared with case, and an empty
    // one is an error. An id in braces is refused although QUuid itself would take it, and a
    // hotkey without its displayLabel is incomplete.
    const char *bad[] = {
        R"({"launchCount": "3"})",
        R"({"launchCount": 1.5})",
        R"({"name": 5})",
        R"({"customArguments": {}})",
        R"({"customArguments": [1]})",
        R"({"kind": "webapp"})",
        R"({"strategy": "HomeOverride"})",
        R"({"detectedEngine": ""})",
        R"({"appearance": "Dark"})",
        R"({"id": "not-a-uuid"})",
        R"({"id": "{6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D}"})",
        R"({"createdAt": "2025-03-14T09:26:53.120Z"})",
        R"({"lastLaunchedAt": "yesterday"})",
        R"({"createdAt": 1710408413})",
        R"({"globalHotkey": {"keyCode": 40, "carbonModifiers": 4352}})",
        R"({"environmentVariables": [{"key": 1}]})",
        R"({"environmentVariables": [{"id": "x"}]})",
        R"({"infoPlistOverrides": ["A=1"]})",
        R"({"iconStyle": {"badgeStyle": "pill"}})",
        R"({"dockEffects": {"runningAC": {"fps": 2.5}}})",
        R"({"proxy": {"scheme": "ftp"}})",
        R"({"symlinkShare": {"shareSSH": 1}})",
        R"({"webURL": false})",
        R"({"isFavorite": "false"})",
    };
    for (const char *json : bad)
        EXPECT_THROW(decode<CloneInstance>(json), Json::DecodeError) << json;
}

// Entries stored without an id (an earlier build's file, another program's, one written by
// hand) read the same at every read, so a record holding them equals itself read again; one
// stored with an id keeps it.
TEST(CloneInstance, EntriesStoredWithoutAnIdReadTheSameEveryTime)
{
    // The first three variables have no usable id, and two of them share the key DIR but differ in
    // value. The all-zero id counts as none as well, so that entry is also given one. Only KEPT
    // brings an id of its own.
    const QByteArray json = R"({"id": "6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D",
        "environmentVariables": [{"key": "LANG", "value": "en_US.UTF-8"}, {"key": "DIR", "value": "/tmp/1"},
                                 {"id": null, "key": "DIR", "value": "/tmp/2"},
                                 {"id": "00000000-0000-0000-0000-000000000000", "key": "NIL", "value": ""},
                                 {"id": "1B2C3D4E-0D3E-4A5B-9C7D-8E9F0A1B2C3D", "key": "KEPT", "value": "1"}],
        "infoPlistOverrides": [{"key": "LSUIElement", "value": "YES"}]})";
    // Decoding the same bytes twice shows that the ids given are not random.
    const auto first = decode<CloneInstance>(json);
    const auto second = decode<CloneInstance>(json);
    EXPECT_EQ(first.environmentVariables, second.environmentVariables);
    EXPECT_EQ(first.infoPlistOverrides, second.infoPlistOverrides);
    ASSERT_EQ(first.environmentVariables.size(), 5);
    QSet<QUuid> ids;
    // Both lists go into one set, so an id must be unique across variables and plist overrides,
    // not just within its own list.
    for (const EnvVarEntry &entry : first.environmentVariables + first.infoPlistOverrides) {
        EXPECT_FALSE(entry.id.isNull()) << entry.key.toStdString();
        ids.insert(entry.id);
    }
    // Five variables and one override make six ids; a smaller set would mean that two entries
    // share one.
    EXPECT_EQ(ids.size(), 6);
    EXPECT_EQ(first.environmentVariables.at(4).id, QUuid(u"1B2C3D4E-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s));
    // Written back, the id read is the one stored from then on.
    const auto written = decode<CloneInstance>(QJsonDocument(first.toJson()).toJson());
    EXPECT_EQ(written.environmentVariables, first.environmentVariables);
    EXPECT_EQ(written.infoPlistOverrides, first.infoPlistOverrides);
}

TEST(CloneLaunchConfig, MadeFromAClone)
{
    // fullClone is a web app with a fixed strategy. Both are changed here to show that autoDetect
    // is handed on unresolved and that the web fields are copied whatever the kind.
    CloneInstance clone = fullClone();
    clone.strategy = IsolationStrategy::autoDetect;
    clone.kind = CloneKind::appInstance;
    const CloneLaunchConfig config = clone.makeLaunchConfig(u"/tmp/parvel-runtime-1000"_s);
    // A configuration made from a clone states version 2, whereas a stored one without the key is
    // read as version 1.
    EXPECT_EQ(config.schemaVersion, 2);
    EXPECT_EQ(config.cloneID, clone.id);
    EXPECT_EQ(config.displayName, clone.name);
    EXPECT_EQ(config.kind, CloneKind::appInstance);
    EXPECT_EQ(config.targetAppPath, clone.sourceAppPath);
    EXPECT_EQ(config.targetBundleIdentifier, clone.sourceBundleIdentifier);
    EXPECT_EQ(config.webURL, clone.webURL); // copied for application clones too
    EXPECT_EQ(config.webUserAgent, clone.webUserAgent);
    EXPECT_EQ(config.strategy, IsolationStrategy::autoDetect);
    EXPECT_EQ(config.profileDirectoryPath, clone.profileDirectoryPath);
    EXPECT_EQ(config.runtimeDirectoryPath, u"/tmp/parvel-runtime-1000"_s);
    EXPECT_EQ(config.appearance, clone.appearance);
    EXPECT_EQ(config.keepDockProxy, clone.keepDockProxy);
    EXPECT_EQ(config.autoRestartOnExit, clone.autoRestartOnExit);
    EXPECT_EQ(config.eraseDataOnExit, clone.eraseDataOnExit);
    EXPECT_EQ(config.shareVSCodeExtensions, clone.shareVSCodeExtensions);
    EXPECT_EQ(config.isolateHomeAndKeyring, clone.isolateHomeAndKeyring);
    EXPECT_EQ(config.ownSessionBus, clone.ownSessionBus);
    EXPECT_EQ(config.customArguments, clone.customArguments);
    EXPECT_EQ(config.environmentVariables, clone.environmentVariables);
    EXPECT_EQ(config.infoPlistOverrides, clone.infoPlistOverrides);
    EXPECT_EQ(config.enableOpenWithAndURLForwarding, clone.enableOpenWithAndURLForwarding);
    EXPECT_EQ(config.iconStyle, clone.iconStyle);
    EXPECT_EQ(config.dockEffects, clone.dockEffects);
    EXPECT_EQ(config.symlinkShare, clone.symlinkShare);
    EXPECT_EQ(config.proxy, clone.proxy);
    // The clone has no such value, so the field stays unset and its key does not appear in the
    // JSON.
    EXPECT_FALSE(config.inPlaceExecutableName);
    EXPECT_FALSE(config.toJson().contains(u"inPlaceExecutableName"));
    // The colour is taken from the clone's icon style and stored a second time at the top level of
    // the configuration.
    EXPECT_EQ(config.badgeColorHex, u"#10B981"_s);

    // The whole configuration against values written out, so a field taken from the wrong
    // place shows.
    CloneLaunchConfig expected;
    // A field not assigned below keeps its default, and the comparison then demands that default
    // of the configuration too. inPlaceExecutableName is one of these.
    expected.schemaVersion = 2;
    expected.cloneID = QUuid(u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
    expected.displayName = u"Work Chrome"_s;
    expected.kind = CloneKind::appInstance;
    expected.targetAppPath = u"/Applications/Chromium.app"_s;
    expected.targetBundleIdentifier = u"org.chromium.Chromium"_s;
    expected.webURL = u"https://example.org/app"_s;
    expected.webUserAgent = u"Agent/1.0"_s;
    expected.strategy = IsolationStrategy::autoDetect;
    expected.profileDirectoryPath = u"/home/u/ParvelData/Work Chrome-6f1c2b9a"_s;
    expected.runtimeDirectoryPath = u"/a"_s;
    expected.appearance = AppearanceOverride::dark;
    expected.keepDockProxy = false;
    expected.autoRestartOnExit = true;
    expected.eraseDataOnExit = true;
    expected.shareVSCodeExtensions = false;
    expected.isolateHomeAndKeyring = false;
    expected.ownSessionBus = false;
    expected.customArguments = {u"--flag"_s, u"two words"_s, QString()};
    // The ids differ from run to run and cannot be written out, so the lists come from the clone.
    // The checks after the comparison hold a key and a value from them against fixed texts.
    expected.environmentVariables = clone.environmentVariables; // random ids
    expected.infoPlistOverrides = clone.infoPlistOverrides;
    expected.enableOpenWithAndURLForwarding = true;
    expected.iconStyle = fullIconStyle();
    expected.dockEffects.isEnabled = true;
    expected.dockEffects.runningAC.animationStyle = DockAnimationStyle::pulse;
    expected.symlinkShare = {false, true, false, true, false, true, false};
    expected.proxy = CloneProxyConfig(true, CloneProxyScheme::socks5, u"10.0.0.2"_s, 1080, QString());
    expected.badgeColorHex = u"#10B981"_s;
    EXPECT_EQ(clone.makeLaunchConfig(u"/a"_s), expected);
    EXPECT_EQ(expected.environmentVariables.at(0).key, u"LANG"_s);
    EXPECT_EQ(expected.infoPlistOverrides.at(0).value, u"YES"_s);
    // An empty runtime directory is still written, as an empty string.
    EXPECT_EQ(clone.makeLaunchConfig(QString()).toJson().value(u"runtimeDirectoryPath"), QJsonValue(QString()));
}

TEST(CloneLaunchConfig, EmptyObjectGivesTheDefaults)
{
    const auto c = decode<CloneLaunchConfig>("{}");
    EXPECT_EQ(c.schemaVersion, 1);
    // Unlike a clone record, whose missing id stays nil, a configuration without cloneID gets a
    // new one at each read, so two reads of the same text differ.
    EXPECT_FALSE(c.cloneID.isNull());
    EXPECT_NE(decode<CloneLaunchConfig>("{}").cloneID, c.cloneID);
    EXPECT_EQ(c.displayName, u"Cloned App"_s);
    EXPECT_EQ(c.kind, CloneKind::appInstance);
    EXPECT_TRUE(c.targetAppPath.isEmpty() && c.targetBundleIdentifier.isEmpty() && c.profileDirectoryPath.isEmpty() &&
                c.runtimeDirectoryPath.isEmpty());
    EXPECT_EQ(c.strategy, IsolationStrategy::homeOverride);
    EXPECT_EQ(c.appearance, AppearanceOverride::followSystem);
    EXPECT_TRUE(c.keepDockProxy && c.shareVSCodeExtensions && c.isolateHomeAndKeyring);
    EXPECT_FALSE(c.autoRestartOnExit || c.eraseDataOnExit || c.enableOpenWithAndURLForwarding);
    EXPECT_TRUE(c.customArguments.isEmpty() && c.environmentVariables.isEmpty() && c.infoPlistOverrides.isEmpty());
    EXPECT_EQ(c.iconStyle, IconStyleConfig::cloneDefault());
    EXPECT_EQ(c.dockEffects, DockIconEffectsConfig());
    EXPECT_EQ(c.symlinkShare, SymlinkShareOptions());
    EXPECT_EQ(c.proxy, CloneProxyConfig());
    EXPECT_FALSE(c.webURL || c.webUserAgent || c.inPlaceExecutableName);
    EXPECT_EQ(c.badgeColorHex, u"#3B82F6"_s);
}

TEST(CloneLaunchConfig, RoundTripAndTolerance)
{
    CloneLaunchConfig config = fullClone().makeLaunchConfig(u"/run"_s);
    // makeLaunchConfig leaves this optional unset, so it needs a value for the round trip to cover
    // it.
    config.inPlaceExecutableName = u"Chromium"_s;
    EXPECT_EQ(roundTrip(config), config);

    // A missing badge colour does not follow the icon style.
    QJsonObject json = config.toJson();
    // With the top-level colour removed, the fixed default #3B82F6 takes its place, although the
    // icon style still holds #10B981.
    json.remove(u"badgeColorHex"_s);
    json.insert(u"newerKey"_s, 1);
    const auto decoded = CloneLaunchConfig::fromJson(Json::Reader(json));
    EXPECT_EQ(decoded.badgeColorHex, u"#3B82F6"_s);
    EXPECT_EQ(decoded.iconStyle.badgeColorHex, u"#10B981"_s);
    EXPECT_FALSE(decoded.toJson().contains(u"newerKey"));

    for (const char *json : {R"({"schemaVersion": "2"})", R"({"cloneID": "nope"})", R"({"kind": "WebApp"})",
                             R"({"proxy": {"port": "80"}})", R"({"inPlaceExecutableName": 1})"})
        EXPECT_THROW(decode<CloneLaunchConfig>(json), Json::DecodeError) << json;
}

// Every variable that points a program at code or configuration elsewhere counts; ordinary
// settings and look-alike names do not.
// One rule for a name: [A-Za-z_][A-Za-z0-9_]*. A name with "=", a line break, a space, a
// bidirectional or non-ASCII character could set or hide another variable; the editors refuse
// it, and name loader variables only as a warning.
TEST(EnvVarEntry, AVariableNameIsLettersDigitsAndUnderscoreOnly)
{
    // Lower case is allowed, and a name that makes a program load code, such as LESSOPEN, is still
    // a valid name. The two questions are answered separately.
    for (const char16_t *name : {u"A", u"_", u"_x9", u"LESSOPEN", u"node_options", u"X1_Y2"})
        EXPECT_TRUE(isVariableName(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    // The name is judged as given: a trailing space makes "PATH " invalid, since isVariableName
    // does not trim. Letters outside ASCII, control characters and the invisible direction mark
    // U+202E are refused as well.
    for (const char16_t *name : {u"", u"9LIVES", u"NODE_OPTIONS=--import", u"X\nLD_PRELOAD", u"A B", u"PATH ", u"ÄPFEL",
                                 u"EVIL\u202E_NAME", u"A-B", u"A.B", u"BASH_FUNC_ls%%", u"A\u0007B"})
        EXPECT_FALSE(isVariableName(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    // Four entries give one reported name. The first is trimmed and then equals the third, so the
    // two are listed once; GOOD is valid, and the blank name is passed over.
    const QList<EnvVarEntry> entries{{QUuid::createUuid(), u" X\nLD_PRELOAD"_s, u"/x"_s},
                                     {QUuid::createUuid(), u"GOOD"_s, u"1"_s},
                                     {QUuid::createUuid(), u"X\nLD_PRELOAD"_s, u"/y"_s},
                                     {QUuid::createUuid(), u"  "_s, u"blank"_s}};
    EXPECT_EQ(invalidVariableNames(entries), QStringList{u"X\nLD_PRELOAD"_s});
    // The line break appears as a backslash and an n, so the message stays on one line.
    EXPECT_EQ(refusedVariablesText(invalidVariableNames(entries), VantoLanguage::en),
              u"Left out, not a variable name: X\\nLD_PRELOAD"_s);
    // A name that breaks the rule makes the notice refuse. A valid loader variable gives a text
    // with refuses left false, and an ordinary variable gives no text at all, so callers have to
    // look at both fields.
    const VariablesNotice refused = variablesNotice(entries, VantoLanguage::en);
    EXPECT_TRUE(refused.refuses);
    EXPECT_EQ(refused.text, u"Not a variable name: X\\nLD_PRELOAD. Names are letters, digits and _, not beginning with a digit."_s);
    const VariablesNotice warned = variablesNotice({{QUuid::createUuid(), u"LD_PRELOAD"_s, u"/x.so"_s}}, VantoLanguage::en);
    EXPECT_FALSE(warned.refuses);
    EXPECT_EQ(warned.text, u"Makes the program load code from where it points: LD_PRELOAD"_s);
    EXPECT_TRUE(variablesNotice({{QUuid::createUuid(), u"PAGER"_s, u"less"_s}}, VantoLanguage::en).text.isEmpty());
}

TEST(EnvVarEntry, LoaderVariablesAreThoseThatLoadFromAPath)
{
    // Spaces around the name are ignored, as " LD_PRELOAD" shows. BASH_FUNC_ls%% counts here
    // although it is not a valid variable name.
    for (const char *name : {"PATH", " LD_PRELOAD", "LD_LIBRARY_PATH", "BASH_ENV", "ENV", "BASH_FUNC_ls%%",
                             "PYTHONSTARTUP", "PERL5OPT", "RUBYOPT", "NODE_OPTIONS", "GIO_MODULE_DIR", "GTK_MODULES",
                             "GTK3_MODULES", "GTK_IM_MODULE_FILE", "QT_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME",
                             "OPENSSL_CONF", "VK_ICD_FILENAMES", "__EGL_VENDOR_LIBRARY_FILENAMES", "LIBGL_DRIVERS_PATH",
                             "LUA_INIT", "JAVA_TOOL_OPTIONS", "SSL_CERT_FILE", "XDG_DATA_DIRS"})
        EXPECT_TRUE(isLoaderVariable(QString::fromLatin1(name))) << name;
    // MYPATH ends with PATH, and PATHS and ENVIRONMENT begin with PATH and ENV, so matching those
    // short names by a bare prefix or suffix would wrongly include them.
    for (const char *name : {"LANG", "LC_ALL", "HOME", "DISPLAY", "MOZ_ENABLE_WAYLAND", "CLONE_FLAVOUR", "MYPATH",
                             "PATHS", "GTK_THEME", "QT_SCALE_FACTOR", "ENVIRONMENT", "GSETTINGS_BACKEND", ""})
        EXPECT_FALSE(isLoaderVariable(QString::fromLatin1(name))) << name;
    const QList<EnvVarEntry> entries{{QUuid::createUuid(), u"PATH"_s, u"/tmp"_s},
                                     {QUuid::createUuid(), u"LANG"_s, u"C"_s},
                                     {QUuid::createUuid(), u" PATH "_s, u"/x"_s}};
    // "PATH" and " PATH " are the same name after trimming and are listed once; LANG is no loader
    // variable.
    EXPECT_EQ(loaderVariableNames(entries), QStringList{u"PATH"_s});
}
