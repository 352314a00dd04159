#include "../EarlierFiles.h"
#include "../ModelTesting.h"

#include "ParvelCore/Model/ParvelStore.h"
#include "Support/FileTesting.h"
#include "Support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using FileTesting::readFile;

// clones.json of an earlier build loads with every field, and saving what loaded writes the
// same bytes: the records' keys and values are unchanged.
TEST(EarlierFiles, StoredClonesReadBackTheSameAndSaveByteIdentical)
{
    TempHome home;
    const QString root = home.filePath(u"Store"_s);
    const QByteArray earlier = readFile(EarlierFiles::path(u"clones.json"_s));
    FileTesting::writeFile(root + u"/clones.json"_s, earlier);
    ParvelStore store(root);

    const QList<CloneInstance> clones = store.loadClones();
    ASSERT_EQ(clones.size(), 2);
    const CloneInstance &app = clones.at(0);
    EXPECT_EQ(app.id, QUuid(u"6F6F9F50-659E-426D-AFAD-17EF53D7F62C"_s));
    EXPECT_EQ(app.name, u"Editor Work"_s);
    EXPECT_EQ(app.kind, CloneKind::appInstance);
    EXPECT_EQ(app.sourceBundleIdentifier, u"org.example.editor"_s);
    EXPECT_EQ(app.strategy, IsolationStrategy::homeOverride);
    EXPECT_EQ(app.webURL, std::nullopt);
    EXPECT_EQ(app.notes, u"Fixture notes"_s);
    EarlierFiles::expectFixtureOptions(app);

    const CloneInstance &web = clones.at(1);
    EXPECT_EQ(web.name, u"Mail Work"_s);
    EXPECT_EQ(web.kind, CloneKind::webApp);
    EXPECT_EQ(web.webURL, u"https://mail.example.org"_s);
    EXPECT_TRUE(web.isFavorite);
    EXPECT_EQ(web.launchCount, 7);
    EXPECT_EQ(web.lastLaunchedAt, Json::parseDate(u"2026-11-02T10:20:30Z"_s));
    EarlierFiles::expectFixtureOptions(web);

    store.saveClones(clones);
    EXPECT_EQ(readFile(root + u"/clones.json"_s), earlier);
}

// A shortcut's clone-config.json of an earlier build reads back with every option and encodes
// to the same bytes; the stored record it was made from still makes exactly this configuration.
TEST(EarlierFiles, LaunchConfigurationReadsBackAndIsWhatTheRecordMakes)
{
    const QByteArray earlier = readFile(EarlierFiles::path(u"clone-config.json"_s));
    const auto config = decode<CloneLaunchConfig>(earlier);
    EXPECT_EQ(config.schemaVersion, 2);
    EXPECT_EQ(config.displayName, u"Editor Work"_s);
    EXPECT_EQ(config.targetBundleIdentifier, u"org.example.editor"_s);
    EXPECT_EQ(config.badgeColorHex, u"#EF4444"_s);
    EXPECT_EQ(config.inPlaceExecutableName, std::nullopt);
    EarlierFiles::expectFixtureOptions(config);
    EXPECT_EQ(Json::encodePretty(config.toJson()), earlier);

    const QJsonArray stored = Json::parse(readFile(EarlierFiles::path(u"clones.json"_s))).toArray();
    const auto app = CloneInstance::fromJson(Json::Reader::of(stored.at(0)));
    EXPECT_EQ(app.makeLaunchConfig(config.runtimeDirectoryPath), config);
}

// A store with every stored field set away from its default (Fixtures/full-store): each file
// decodes and encodes again to its very bytes, so a key read or written under another name,
// or read into the wrong field, shows. A changed clone keeps the key a later version wrote.
TEST(EarlierFiles, EveryStoredRecordEncodesToTheBytesItWasReadFrom)
{
    const QString fixture = EarlierFiles::path(u"full-store"_s);
    TempHome home;
    const QString earlierRoot = home.filePath(u"Earlier"_s);
    for (const QString &name : {u"clones.json"_s, u"groups.json"_s, u"settings.json"_s})
        FileTesting::writeFile(earlierRoot + u'/' + name, readFile(fixture + u'/' + name));
    const ParvelStore earlier(earlierRoot);
    const QList<CloneInstance> clones = earlier.loadClones();
    const QList<CloneWorkspaceGroup> groups = earlier.loadGroups();
    const ParvelSettings settings = earlier.loadSettings();
    ASSERT_EQ(clones.size(), 1);
    ASSERT_TRUE(clones.at(0).globalHotkey);
    ASSERT_EQ(groups.size(), 1);

    // Written by a store that never read them, so from the records alone.
    const QString root = home.filePath(u"Fresh"_s);
    ParvelStore fresh(root);
    fresh.saveSettings(settings);
    fresh.saveGroups(groups);
    QByteArray withoutLaterKey = readFile(fixture + u"/clones.json"_s);
    const qsizetype laterKey = withoutLaterKey.indexOf("    \"laterVersionKey\"");
    withoutLaterKey.remove(laterKey, withoutLaterKey.indexOf("\n    \"launchAtStartup\"") + 1 - laterKey);
    fresh.saveClones(clones);
    EXPECT_EQ(readFile(root + u"/settings.json"_s), readFile(fixture + u"/settings.json"_s));
    EXPECT_EQ(readFile(root + u"/groups.json"_s), readFile(fixture + u"/groups.json"_s));
    EXPECT_EQ(readFile(root + u"/clones.json"_s), withoutLaterKey);

    ParvelStore(earlierRoot).updateClones([](QList<CloneInstance> &stored) { stored[0].notes = u"Changed"_s; }, VantoLanguage::en);
    QByteArray changed = readFile(fixture + u"/clones.json"_s);
    changed.replace(R"("notes" : "Notes with \"quotes\", ünïcode and a\nnewline")", R"("notes" : "Changed")");
    EXPECT_EQ(readFile(earlierRoot + u"/clones.json"_s), changed);

    const QByteArray config = readFile(fixture + u"/clone-config.json"_s);
    const auto decoded = decode<CloneLaunchConfig>(config);
    EXPECT_EQ(decoded.inPlaceExecutableName, u"editor-bin"_s);
    EXPECT_EQ(Json::encodePretty(decoded.toJson()), config);
}
