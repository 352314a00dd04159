/*
 * Writes clones.json and groups.json with faulty entries straight into the app support folder,
 * then makes a studio model over them and works it as a user would. Most of the records start as
 * the JSON of a clone that was really built, with a few keys changed or removed, so the rest of
 * each entry stays readable. The files have to be on disk before makeModel(), since the checks
 * that follow it look at what the model loaded. Results are read from three places: the model's
 * list, its action report, and the files or launch records on disk.
 */
#include "StudioTesting.h"

#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

class DamagedRecords : public CloneStudioTest {};

} // namespace

// Hand-edited records beside a clone: a copy repeating its id, one without an id and one
// whose dockEffects is no object (a claim of a killed run naming its profile), all naming the
// first clone's shortcut. The studio lists each once, says once what it reads at its default,
// launches each on a shortcut and profile of its own, renames and deletes each; the profile a
// record names stays.
TEST_F(DamagedRecords, EachListedCloneIsLaunchedRenamedAndDeleted)
{
    // The one clone that is really built. The three other records are copies of its JSON, so they
    // name its shortcut too until the studio gives them their own.
    const CloneInstance one = build(u"Notes One"_s);
    const QString profiles = QFileInfo(one.profileDirectoryPath).path();
    const QJsonObject first = one.toJson();
    // Only the name differs here, so id, profile and shortcut all clash with the first record. The
    // four distinct homes counted later show that this copy does not end up sharing a profile.
    QJsonObject repeated = first;
    repeated.insert(u"name"_s, u"Notes Copy"_s);
    QJsonObject withoutID = first;
    withoutID.remove(u"id"_s);
    withoutID.insert(u"name"_s, u"Notes Lost"_s);
    withoutID.insert(u"profileDirectoryPath"_s, profiles + u"/lost"_s);
    const QString dockID = u"6F1C2B9A-0D3E-4A5B-9C7D-8E9F0A1B2C3D"_s;
    QJsonObject badOption = first;
    badOption.insert(u"id"_s, dockID);
    badOption.insert(u"name"_s, u"Notes Dock"_s);
    badOption.insert(u"profileDirectoryPath"_s, profiles + u"/dock"_s);
    // A number stands where an object is expected. The model has to list the clone all the same,
    // and the raw 5 is looked for in the file again after the launches and renames.
    badOption.insert(u"dockEffects"_s, 5);
    // The position in the array matters: badOption is written last, at index 3, and the later
    // check of the raw file reads it from there.
    Platform::writeFileAtomically(ParvelPaths::appSupportRoot() + u"/clones.json"_s,
                                  Json::encodePretty(QJsonArray{first, repeated, withoutID, badOption}));
    // This file stands for the user's data in the profile that the claim names. It must survive
    // the making of the model and, at the end, the deletion of its clone.
    const QString kept = profiles + u"/dock/Home/thesis.txt"_s;
    Platform::writeFileAtomically(kept, "chapter one");
    // The marker holds the same id as the record that names this folder, so the profile and its
    // record agree.
    Platform::writeFileAtomically(profiles + u"/dock/.parvel-profile"_s, dockID.toUtf8());
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    ASSERT_TRUE(ended.waitForFinished());
    Platform::writeFileAtomically(WorkInProgress::claimsFolder() + u"/Left-1.claim"_s,
                                  u"{\"path\":\"%1/dock\",\"pid\":%2,\"processStartedAt\":1}"_s.arg(profiles).arg(ended.processId()).toUtf8());

    // Records, marker and claim are all in place by now. A claim written after this point could
    // not show what making the model does to the profile it names.
    CloneStudioViewModel &studio = makeModel();
    ASSERT_EQ(studio.clones().size(), 4);
    EXPECT_TRUE(QFileInfo::exists(kept)) << "the claim's roll-back took a listed clone's profile";
    // A set drops equal ids, so a size of 4 shows that the repeated id and the absent one were
    // each replaced by an id no other record has.
    QSet<QUuid> ids;
    for (const CloneInstance &clone : studio.clones())
        ids.insert(clone.id);
    EXPECT_EQ(ids.size(), 4);
    ASSERT_TRUE(studio.activeActionReport());
    // Only titles that mention dockEffects are counted, so lines about the other damaged records
    // do not disturb the count. Exactly one means the fault is reported, and not repeated.
    QStringList said;
    for (const CloneActionStep &step : studio.activeActionReport()->steps)
        said.append(step.title);
    EXPECT_EQ(said.filter(u"dockEffects"_s).size(), 1) << said.join(u'\n').toStdString();

    // The loops run over this copy, taken before any action, while launches, renames and deletions
    // change the model's own list. Its ids serve as keys for finding the current record each time.
    const QList<CloneInstance> listed = studio.clones();
    QSet<QString> homes;
    for (const CloneInstance &clone : listed) {
        SCOPED_TRACE(clone.name.toStdString());
        ASSERT_TRUE(finishes(studio.launchClone(clone)));
        EXPECT_EQ(report().outcome, CloneStepOutcome::success) << report().summary.toStdString();
        // Looked up again by id after the launch, because the shortcut path may no longer be the
        // one in the loaded copy, where all four records named the same shortcut.
        const CloneInstance launched = *std::find_if(studio.clones().cbegin(), studio.clones().cend(),
                                                     [&](const CloneInstance &c) { return c.id == clone.id; });
        const QList<FixtureApps::Launch> launches =
            FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(launched.shortcutBundlePath));
        // The record folder is derived from the shortcut's path, so clones that still shared a
        // shortcut would gather their launches in one folder and a later round would find more
        // than one.
        ASSERT_EQ(launches.size(), 1);
        // The started app must have been given the id the model lists, which for the repeated and
        // the id-less record is not what the file held.
        EXPECT_EQ(launches.first().environment.value(u"PARVEL_ID"_s), Json::formatUuid(clone.id));
        homes.insert(launches.first().environment.value(u"HOME"_s));
        ASSERT_TRUE(finishes(studio.stopClone(launched, true)));
        // The end of the stop task is not taken as proof that the app is gone; its pid is polled
        // until no such process is alive.
        EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(qint32(launches.first().pid)); }));
    }
    EXPECT_EQ(homes.size(), 4);
    // Four different homes would also result if the dock clone had been moved elsewhere, so its
    // home is checked against the folder its record names.
    EXPECT_TRUE(homes.contains(profiles + u"/dock/Home"_s));

    for (const CloneInstance &clone : listed) {
        SCOPED_TRACE(clone.name.toStdString());
        // The edit starts from the model's current record and not from the loaded copy, so saving
        // it does not bring back values from before the launch.
        CloneInstance edited = *std::find_if(studio.clones().cbegin(), studio.clones().cend(),
                                             [&](const CloneInstance &c) { return c.id == clone.id; });
        edited.name = clone.name + u" Renamed"_s;
        ASSERT_TRUE(finishes(studio.saveAndRebuildClone(edited)));
        EXPECT_EQ(report().outcome, CloneStepOutcome::success) << report().summary.toStdString();
        // Read from the store and not from the model, so the new name is known to have reached the
        // disk.
        const QList<CloneInstance> saved = stored();
        const auto it = std::find_if(saved.cbegin(), saved.cend(), [&](const CloneInstance &c) { return c.id == clone.id; });
        ASSERT_NE(it, saved.cend());
        EXPECT_EQ(it->name, edited.name);
    }
    // The file is parsed as plain JSON because a loaded clone would only show the default. Saving
    // other fields must leave the unreadable value as it was found.
    EXPECT_EQ(Json::parse(bytesOf(ParvelPaths::appSupportRoot() + u"/clones.json"_s)).toArray().at(3).toObject().value(u"dockEffects"_s),
              QJsonValue(5));

    for (const CloneInstance &clone : listed) {
        SCOPED_TRACE(clone.name.toStdString());
        const CloneInstance current = *std::find_if(studio.clones().cbegin(), studio.clones().cend(),
                                                    [&](const CloneInstance &c) { return c.id == clone.id; });
        // The second argument is false for the dock clone alone, and that is the clone whose
        // thesis.txt must still exist after the loop.
        ASSERT_TRUE(finishes(studio.executeDeleteClone(current, current.id != QUuid(dockID), std::nullopt)));
        EXPECT_NE(report().outcome, CloneStepOutcome::failure) << report().summary.toStdString();
    }
    EXPECT_TRUE(studio.clones().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// What a cut run left, launched from the studio: a record that lost its id beside the profile
// its old id's marker holds, and a record whose profile moved before its shortcut was built
// again. Each starts on the profile its record names, with the files in it.
TEST_F(DamagedRecords, ALaunchStartsTheProfileTheRecordNames)
{
    // Both clones are built whole, and only their JSON is altered afterwards: one loses its id,
    // the other names a folder different from the one it was built with.
    const CloneInstance lost = build(u"Notes Lost"_s);
    const CloneInstance moved = build(u"Notes Moved"_s);
    const QString profiles = QFileInfo(lost.profileDirectoryPath).path();
    QJsonObject withoutID = lost.toJson();
    withoutID.remove(u"id"_s);
    QJsonObject movedRecord = moved.toJson();
    movedRecord.insert(u"profileDirectoryPath"_s, profiles + u"/moved"_s);
    Platform::writeFileAtomically(ParvelPaths::appSupportRoot() + u"/clones.json"_s,
                                  Json::encodePretty(QJsonArray{withoutID, movedRecord}));
    // The marker id is the one the clone was built with. For the moved clone it still equals the
    // id in its record; for the lost one no record carries it any longer.
    const struct {
        QString name;
        QString profile;
        QUuid markedID;
    } cases[] = {
        {lost.name, lost.profileDirectoryPath, lost.id},
        {moved.name, profiles + u"/moved"_s, moved.id},
    };
    for (const auto &each : cases) {
        Platform::writeFileAtomically(each.profile + u"/Home/thesis.txt"_s, "chapter one");
        Platform::writeFileAtomically(each.profile + u"/.parvel-profile"_s, Json::formatUuid(each.markedID).toUtf8());
    }

    CloneStudioViewModel &studio = makeModel();
    ASSERT_EQ(studio.clones().size(), 2);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        // Found by name, since the record without an id cannot be expected to come back under the
        // id it was built with. Once found, its present id is used for the second lookup.
        const CloneInstance clone = *std::find_if(studio.clones().cbegin(), studio.clones().cend(),
                                                  [&](const CloneInstance &c) { return c.name == each.name; });
        ASSERT_TRUE(finishes(studio.launchClone(clone)));
        EXPECT_EQ(report().outcome, CloneStepOutcome::success) << report().summary.toStdString();
        QStringList said;
        for (const CloneActionStep &step : report().steps)
            said.append(step.title);
        // The step is expected once for the lost clone, whose marker holds its old id, and not at
        // all for the moved one, whose marker already matches its record.
        EXPECT_EQ(said.filter(u"took back its profile folder"_s).size(), clone.name == lost.name ? 1 : 0)
            << said.join(u'\n').toStdString();
        const CloneInstance launched = *std::find_if(studio.clones().cbegin(), studio.clones().cend(),
                                                     [&](const CloneInstance &c) { return c.id == clone.id; });
        const QList<FixtureApps::Launch> launches =
            FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(launched.shortcutBundlePath));
        ASSERT_EQ(launches.size(), 1);
        const QString home = launches.first().environment.value(u"HOME"_s);
        EXPECT_EQ(home, each.profile + u"/Home"_s);
        // Read through the HOME the app was started with, so this checks the files the app itself
        // would see.
        EXPECT_EQ(bytesOf(home + u"/thesis.txt"_s), "chapter one");
        ASSERT_TRUE(finishes(studio.stopClone(launched, true)));
        EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(qint32(launches.first().pid)); }));
    }
}

// Two groups with one id in a hand-edited groups.json: deleting one in the studio deletes that
// one, and the other stays as it was.
TEST_F(DamagedRecords, DeletingAGroupThatRepeatedAnIdDeletesOnlyIt)
{
    Platform::writeFileAtomically(ParvelPaths::appSupportRoot() + u"/groups.json"_s,
                                  R"([{"id": "00000000-0000-4000-8000-000000000001", "name": "Morning"},
                                      {"id": "00000000-0000-4000-8000-000000000001", "name": "Evening"}])");
    CloneStudioViewModel &studio = makeModel();
    ASSERT_EQ(studio.groups().size(), 2);
    // The deletion below is given one of two groups that had the same id in the file, so they must
    // already differ in the model for it to hit just one.
    ASSERT_NE(studio.groups().at(0).id, studio.groups().at(1).id);
    const CloneWorkspaceGroup morning = studio.groups().at(0);
    studio.deleteGroup(studio.groups().at(1));
    ASSERT_EQ(studio.groups().size(), 1);
    EXPECT_EQ(studio.groups().first().name, u"Morning"_s);
    // The deletion shows in the model at once, but the file may be read only after the pending
    // save has landed.
    ASSERT_TRUE(savesLand());
    const QList<CloneWorkspaceGroup> saved = ParvelStore(ParvelPaths::appSupportRoot()).loadGroups();
    ASSERT_EQ(saved.size(), 1);
    // The id on disk must be the one the model gave Morning when it loaded, so the group keeps its
    // identity through the save.
    EXPECT_EQ(saved.first().id, morning.id);
    EXPECT_EQ(saved.first().name, u"Morning"_s);
}

// The report of what the store could not read follows a language switch, its lines too.
TEST_F(DamagedRecords, TheUnreadRecordsReportSpeaksTheChosenLanguage)
{
    const CloneInstance one = build(u"Notes One"_s);
    QJsonObject broken = one.toJson();
    // An id of the wrong type, unlike the absent or repeated ids above. The record beside it is
    // intact, so the report must count exactly one.
    broken.insert(u"id"_s, 7);
    broken.insert(u"name"_s, u"Notes Broken"_s);
    Platform::writeFileAtomically(ParvelPaths::appSupportRoot() + u"/clones.json"_s,
                                  Json::encodePretty(QJsonArray{one.toJson(), broken}));
    CloneStudioViewModel &studio = makeModel();
    // Fetches the report anew on each call, so every check sees the titles in the language set
    // just before it. It needs a report to exist, which is asserted before the first call.
    const auto lines = [&] {
        QStringList titles;
        for (const CloneActionStep &step : studio.activeActionReport()->steps)
            titles.append(step.title);
        return titles.join(u'\n');
    };
    ASSERT_TRUE(studio.activeActionReport());
    EXPECT_TRUE(lines().startsWith(u"1 record of "_s)) << lines().toStdString();
    studio.setLanguage(VantoLanguage::tr);
    EXPECT_EQ(studio.activeActionReport()->actionTitle, u"Kaydedilmiş bazı kayıtlar okunamadı"_s);
    EXPECT_TRUE(lines().contains(u"dosyasındaki 1 kayıt okunamadı"_s)) << lines().toStdString();
    studio.setLanguage(VantoLanguage::de);
    EXPECT_TRUE(lines().contains(u"1 Eintrag"_s)) << lines().toStdString();
    // The German words could also stand beside a leftover English line, so the English phrase must
    // be gone as well.
    EXPECT_FALSE(lines().contains(u"could not be read"_s)) << lines().toStdString();
}
