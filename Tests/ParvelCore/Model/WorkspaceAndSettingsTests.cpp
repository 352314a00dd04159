/*
 * Covers how workspace groups and application settings load from partial, complete and wrong JSON.
 * In both, an absent key takes its default while a value of the wrong type fails the whole decode.
 * The settings' folder defaults depend on the home folder, so those tests set up a TempHome before
 * building or decoding any settings. Stored folder paths are also corrected on load, which means
 * the loaded value can differ from the one in the file.
 */
#include "../ModelTesting.h"

#include "ParvelCore/Model/CloneWorkspaceGroup.h"
#include "ParvelCore/Model/ParvelSettings.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(CloneWorkspaceGroup, EmptyObjectGivesTheDefaults)
{
    // Taken before decoding, as a group without createdAt gets the current time; the test can only
    // give that a lower bound.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto group = decode<CloneWorkspaceGroup>("{}");
    EXPECT_EQ(group.name, u"Workspace"_s);
    EXPECT_EQ(group.colorHex, u"#3B82F6"_s);
    EXPECT_TRUE(group.cloneIDs.isEmpty());
    EXPECT_EQ(group.launchDelayMilliseconds, 350);
    // No id is the nil id, for the store to give one made from the record's bytes.
    EXPECT_TRUE(group.id.isNull());
    EXPECT_GE(group.createdAt, before);
    EXPECT_EQ(decode<CloneWorkspaceGroup>(R"({"launchDelayMilliseconds": null})").launchDelayMilliseconds, 350);
}

TEST(CloneWorkspaceGroup, RoundTripAndFileForm)
{
    // The delay of -5 is deliberate: a negative value passes through writing and reading without
    // being clamped.
    const CloneWorkspaceGroup group{QUuid(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s), u"Morning"_s, u"#EF4444"_s,
                                    {QUuid(u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s), QUuid::createUuid()},
                                    -5, *Json::parseDate(u"2024-05-01T08:30:00Z"_s)};
    EXPECT_EQ(roundTrip(group), group);
    const QJsonObject json = group.toJson();
    // QJsonObject keeps its keys sorted, so this list is alphabetical whatever order toJson
    // inserts them in.
    EXPECT_EQ(json.keys(), QStringList({u"cloneIDs"_s, u"colorHex"_s, u"createdAt"_s, u"id"_s,
                                        u"launchDelayMilliseconds"_s, u"name"_s}));
    EXPECT_EQ(json.value(u"cloneIDs").toArray().first().toString(), u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s);
    EXPECT_EQ(json.value(u"createdAt").toString(), u"2024-05-01T08:30:00Z"_s);
}

TEST(CloneWorkspaceGroup, WrongValuesFail)
{
    // Every key here may be absent, but a bad value is not treated as absent. One bad entry in
    // cloneIDs fails the group instead of being dropped from the list, and a createdAt with
    // fractional seconds is refused.
    for (const char *json : {R"({"launchDelayMilliseconds": "500"})", R"({"createdAt": "2025-03-14T09:26:53.120Z"})",
                             R"({"cloneIDs": ["nope"]})", R"({"cloneIDs": [1]})", R"({"cloneIDs": "x"})",
                             R"({"id": 5})", R"({"name": ["a"]})"})
        EXPECT_THROW(decode<CloneWorkspaceGroup>(json), Json::DecodeError) << json;
}

TEST(ParvelSettings, DefaultsFollowTheHomeFolder)
{
    // Must come before the settings, whose default folders are worked out from the home folder in
    // force when they are made.
    const TempHome home;
    const auto settings = decode<ParvelSettings>("{}");
    EXPECT_EQ(settings.defaultOutputDirectoryPath, home.path() + u"/Applications/Parvel Apps"_s);
    EXPECT_EQ(settings.defaultProfilesDirectoryPath, home.path() + u"/ParvelData"_s);
    EXPECT_TRUE(settings.defaultKeepDockProxy && settings.defaultAddToDock && settings.showMenuBarController &&
                settings.confirmBeforeDeletingData && settings.addDesktopEntries);
    EXPECT_EQ(settings, ParvelSettings());
    EXPECT_EQ(roundTrip(settings), settings);
    // Two folders and five switches, all written even when they equal their defaults.
    EXPECT_EQ(settings.toJson().size(), 7);

    // Defaults apply key by key: turning one switch off leaves the others and the folders as they
    // were.
    const auto keepOff = decode<ParvelSettings>(R"({"defaultKeepDockProxy": false})");
    EXPECT_FALSE(keepOff.defaultKeepDockProxy);
    EXPECT_TRUE(keepOff.defaultAddToDock);
    EXPECT_EQ(keepOff.defaultProfilesDirectoryPath, settings.defaultProfilesDirectoryPath);
}

TEST(ParvelSettings, ProtectedProfilesFolderIsRepaired)
{
    const TempHome home;
    const QString fallback = home.path() + u"/ParvelData"_s;
    struct Case {
        QString stored, loaded;
    };
    // A profiles folder under the data home is replaced by the default on load, also when it is
    // spelled with a tilde. The Library path is an ordinary folder here and stays, as do folders
    // elsewhere in the home or outside it.
    const Case cases[] = {
        {home.dataHome() + u"/Parvel/Profiles"_s, fallback},
        {u"~/.local/share/x"_s, fallback},
        {home.path() + u"/Library/Application Support/Parvel/Profiles"_s,
         home.path() + u"/Library/Application Support/Parvel/Profiles"_s},
        {u"/srv/clones"_s, u"/srv/clones"_s},
        {home.path() + u"/Work/Profiles"_s, home.path() + u"/Work/Profiles"_s},
    };
    for (const Case &c : cases) {
        QJsonObject json;
        json.insert(u"defaultProfilesDirectoryPath"_s, c.stored);
        EXPECT_EQ(ParvelSettings::fromJson(Json::Reader(json)).defaultProfilesDirectoryPath, c.loaded)
            << c.stored.toStdString();
    }
}

// Nothing may ever be created relative to whatever folder a command runs in.
TEST(ParvelSettings, FoldersAreAbsoluteWithTheTildeExpanded)
{
    const TempHome home;
    // Built after the TempHome, so that its paths lie under the same home as those of the settings
    // decoded below.
    const ParvelSettings defaults;
    struct Case {
        QString stored, profiles, output;
    };
    // A tilde is expanded, and a lone one means the home folder itself. Relative and empty paths
    // are not resolved against anything: each folder returns to its own default, which is why the
    // two expected columns differ in those rows.
    const Case cases[] = {
        {u"~/Clones"_s, home.path() + u"/Clones"_s, home.path() + u"/Clones"_s},
        {u"~"_s, home.path(), home.path()},
        {u"Clones"_s, defaults.defaultProfilesDirectoryPath, defaults.defaultOutputDirectoryPath},
        {u"./Clones"_s, defaults.defaultProfilesDirectoryPath, defaults.defaultOutputDirectoryPath},
        {QString(), defaults.defaultProfilesDirectoryPath, defaults.defaultOutputDirectoryPath},
        {u"/srv/clones"_s, u"/srv/clones"_s, u"/srv/clones"_s},
    };
    for (const Case &c : cases) {
        QJsonObject json;
        // The same text goes into both folders, to show that both follow the same rules.
        json.insert(u"defaultProfilesDirectoryPath"_s, c.stored);
        json.insert(u"defaultOutputDirectoryPath"_s, c.stored);
        const ParvelSettings settings = ParvelSettings::fromJson(Json::Reader(json));
        EXPECT_EQ(settings.defaultProfilesDirectoryPath, c.profiles) << c.stored.toStdString();
        EXPECT_EQ(settings.defaultOutputDirectoryPath, c.output) << c.stored.toStdString();
    }
}

TEST(ParvelSettings, WrongTypesFail)
{
    // Nothing is converted: 0 does not count as false, nor "yes" as true, and a number is no path.
    for (const char *json : {R"({"defaultAddToDock": "yes"})", R"({"defaultOutputDirectoryPath": 1})",
                             R"({"showMenuBarController": 0})"})
        EXPECT_THROW(decode<ParvelSettings>(json), Json::DecodeError) << json;
}
