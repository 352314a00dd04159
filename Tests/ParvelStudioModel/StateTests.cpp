/*
 * Checks the studio's view model from its start to its end: its defaults, when it signals, what it
 * does with a damaged file or record, and what it saves. Each model test puts the files, engine or
 * clock it needs in place before makeModel(), so that the model starts with them. A change shows
 * in the model at once while its file is written later, so a test that expects a changed file
 * first waits with savesLand() or finishes(). Saved data is then read back from the folder, not
 * from the model's own lists.
 */
#include "StudioTesting.h"

#include "Platform/Files/Files.h"
#include "VantoKit/Foundation/Process/VantoProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

TEST_F(StudioTest, AnEmptyStoreGivesTheDefaultsAndWritesNothing)
{
    const CloneStudioViewModel &studio = makeModel();
    EXPECT_TRUE(studio.clones().isEmpty());
    EXPECT_TRUE(studio.groups().isEmpty());
    EXPECT_TRUE(studio.installedApps().isEmpty());
    EXPECT_EQ(studio.settings(), ParvelSettings());
    EXPECT_EQ(studio.language(), VantoLanguage::current());
    EXPECT_EQ(studio.selectedSection(), CloneSidebarSection::allClones);
    EXPECT_EQ(studio.sortOrder(), CloneSortOrder::smartFavorites);
    EXPECT_TRUE(studio.searchQuery().isEmpty());
    EXPECT_TRUE(studio.selectedCloneID().isNull());
    EXPECT_TRUE(studio.runtimeStatuses().isEmpty());
    EXPECT_TRUE(studio.dockPinnedCloneIDs().isEmpty());
    EXPECT_TRUE(studio.storageBreakdowns().isEmpty());
    EXPECT_FALSE(studio.pendingDeleteClone());
    EXPECT_FALSE(studio.showCreateWizard());
    EXPECT_EQ(studio.wizardInitialKind(), CloneKind::appInstance);
    EXPECT_FALSE(studio.wizardPreselectedAppPath());
    EXPECT_FALSE(studio.showSettingsSheet());
    EXPECT_FALSE(studio.activeActionReport());
    // Unlike the other flags checked here, this one starts true: a report shows its steps until
    // they are hidden.
    EXPECT_TRUE(studio.showReportStepDetails());
    EXPECT_FALSE(studio.toastMessage());
    EXPECT_FALSE(studio.toastIsError());
    EXPECT_EQ(studio.runningCount(), 0);
    EXPECT_EQ(studio.totalRunningMemoryBytes(), 0u);
    EXPECT_EQ(studio.totalStorageBytes(), 0u);
    // Reading an empty store must not even create its folder; only a save may do that.
    EXPECT_FALSE(QFileInfo::exists(ParvelPaths::appSupportRoot()));
    // Nothing was started: no hot keys, no pauses.
    EXPECT_TRUE(hotkeys.grabbed.isEmpty());
    EXPECT_TRUE(sleeper->requested.isEmpty());
}

TEST_F(StudioTest, PropertiesSignalOnlyWhenTheirValueChanges)
{
    CloneStudioViewModel &studio = makeModel();
    // The spies are attached after the model is made, so nothing signalled while it loads is
    // counted.
    QSignalSpy search(&studio, &CloneStudioViewModel::searchQueryChanged);
    QSignalSpy section(&studio, &CloneStudioViewModel::selectedSectionChanged);
    QSignalSpy clones(&studio, &CloneStudioViewModel::clonesChanged);
    studio.setSearchQuery(u"mail"_s);
    studio.setSearchQuery(u"mail"_s);
    // This is already the section a new model starts with, so the setter has nothing to change and
    // the count stays 0.
    studio.setSelectedSection(CloneSidebarSection::allClones);
    const QList<CloneInstance> list{cloneNamed(u"Mail"_s)};
    studio.setClones(list);
    // An equal list must not signal again, which would have every listener redo its work for
    // nothing.
    studio.setClones(list);
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(section.count(), 0);
    EXPECT_EQ(clones.count(), 1);
    // The meta-object sees the same property.
    EXPECT_EQ(studio.property("searchQuery").toString(), u"mail"_s);
}

TEST_F(StudioTest, AStatusRefreshThatChangesNothingSignalsNothing)
{
    CloneStudioViewModel &studio = makeModel();
    QSignalSpy statuses(&studio, &CloneStudioViewModel::runtimeStatusesChanged);
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    EXPECT_EQ(statuses.count(), 0); // no clones: the empty map again

    const CloneInstance mail = cloneNamed(u"Mail"_s);
    studio.setClones({mail});
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    // The clone is stopped, yet this counts as a change: a look at the whole list gives it an
    // entry, so the map goes from empty to one key. The next look builds an equal map and stays
    // silent.
    EXPECT_EQ(statuses.count(), 1);
    EXPECT_EQ(studio.runtimeStatuses().value(mail.id), CloneRuntimeStatus::stopped());
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    EXPECT_EQ(statuses.count(), 1);

    // A look at clones just made that finds them stopped has nothing to show, and keeps the
    // others' statuses as they are.
    const CloneInstance made = cloneNamed(u"Made"_s);
    studio.setClones({made, mail});
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses(CloneIDSet{made.id})));
    EXPECT_EQ(statuses.count(), 1);
    EXPECT_EQ(studio.runtimeStatuses().keys(), QList<QUuid>{mail.id});
}

TEST(CloneSidebarSection, CaseNamesAreTheRawValues)
{
    const QStringList names{u"allClones"_s, u"appClones"_s, u"webApps"_s, u"runningNow"_s, u"groups"_s, u"installedApps"_s};
    const auto cases = cloneSidebarSectionNames.allCases();
    // The sizes are compared first, and fatally, because the loop indexes both lists with the same
    // i.
    ASSERT_EQ(qsizetype(cases.size()), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), names.at(i));
        EXPECT_EQ(cloneSidebarSection(names.at(i)), cases[i]);
    }
    // A name must match whole and in its exact case: "AllClones" differs only in its first letter
    // and "all" is only the start of a name, and both give no section rather than a default one.
    for (const QString &unknown : {u""_s, u"AllClones"_s, u"all"_s, u"settings"_s})
        EXPECT_EQ(cloneSidebarSection(unknown), std::nullopt) << unknown.toStdString();
}

TEST_F(StudioTest, OpeningTheWizardWithoutAPathClearsAnEarlierOne)
{
    CloneStudioViewModel &studio = makeModel();
    studio.openCreateWizard(CloneKind::webApp, u"/Applications/Mail.app"_s);
    EXPECT_TRUE(studio.showCreateWizard());
    EXPECT_EQ(studio.wizardInitialKind(), CloneKind::webApp);
    EXPECT_EQ(studio.wizardPreselectedAppPath(), u"/Applications/Mail.app"_s);
    studio.setShowCreateWizard(false);
    // Closing the wizard is not enough to start afresh. The second opening has to store the
    // missing path too, or the wizard would come up with Mail.app chosen for a clone that has
    // nothing to do with it.
    studio.openCreateWizard(CloneKind::appInstance, std::nullopt);
    EXPECT_TRUE(studio.showCreateWizard());
    EXPECT_EQ(studio.wizardInitialKind(), CloneKind::appInstance);
    EXPECT_EQ(studio.wizardPreselectedAppPath(), std::nullopt);
}

TEST_F(StudioTest, ADamagedStoreLoadsEmptyAndIsKeptAsideByTheFirstSave)
{
    // The folder has to be made by hand, since no save has run yet and QFile::open() does not
    // create missing folders.
    QDir().mkpath(ParvelPaths::appSupportRoot());
    QFile damaged(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text breaks off before the value of "id", so it is not valid JSON and no record can be
    // taken from it.
    damaged.write("[{\"id\": ");
    damaged.close();

    CloneStudioViewModel &studio = makeModel();
    EXPECT_TRUE(studio.clones().isEmpty());
    // Creating a group saves the groups alone. The damaged clones.json is not written, so no copy
    // of it may appear yet.
    studio.createGroup(u"Team"_s, u"#10B981"_s, {});
    ASSERT_TRUE(savesLand());
    EXPECT_TRUE(QDir(ParvelPaths::appSupportRoot()).entryList({u"clones.json.corrupt-*"_s}).isEmpty());
    // A change of the clone list is applied to what the file holds: nothing, once kept aside.
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    studio.setClones({mail});
    // setClones() puts Mail into the model's list only, and the file never held it. The star is
    // therefore applied to an empty stored list, finds no record to mark and writes an empty
    // array, which the model then takes over. That is why its own list ends up empty as well.
    studio.toggleFavorite(mail);
    ASSERT_TRUE(savesLand());

    const QStringList kept = QDir(ParvelPaths::appSupportRoot()).entryList({u"clones.json.corrupt-*"_s});
    ASSERT_EQ(kept.size(), 1);
    QFile copy(ParvelPaths::appSupportRoot() + u'/' + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy must hold the damaged bytes unchanged, so that whatever can still be recovered from
    // them is not lost.
    EXPECT_EQ(copy.readAll(), QByteArray("[{\"id\": "));
    QFile saved(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(Json::parse(saved.readAll()), QJsonValue(QJsonArray()));
    EXPECT_TRUE(studio.clones().isEmpty());
}

// A record the store could not read costs no other clone, and the report banner says which
// and where it is kept; it is shown again only when what the store says changes.
TEST_F(StudioTest, RecordsTheStoreCouldNotReadAreShownInTheBanner)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s), docs = cloneNamed(u"Docs"_s);
    QJsonObject mistyped = cloneNamed(u"Broken"_s).toJson();
    // A text where a number belongs makes this one record unreadable while the file as a whole
    // stays valid JSON.
    mistyped.insert(u"launchCount"_s, u"many"_s);
    QDir().mkpath(ParvelPaths::appSupportRoot());
    Platform::writeFileAtomically(ParvelPaths::clonesManifestPath(),
                                  Json::encodePretty(QJsonArray{mail.toJson(), mistyped, docs.toJson()}));

    CloneStudioViewModel &studio = makeModel();
    ASSERT_EQ(studio.clones().size(), 2);
    // Docs was third in the file and moves up to index 1: the unreadable record leaves no gap, and
    // the order of the others is kept.
    EXPECT_EQ(studio.clones()[1].name, u"Docs"_s);
    ASSERT_TRUE(studio.activeActionReport());
    const CloneActionReport report = *studio.activeActionReport();
    EXPECT_EQ(report.outcome, CloneStepOutcome::warning);
    EXPECT_FALSE(report.isRunning);
    ASSERT_EQ(report.steps.size(), 1);
    EXPECT_TRUE(report.steps[0].title.contains(u"\"Broken\""_s)) << report.steps[0].title.toStdString();
    EXPECT_TRUE(report.steps[0].title.contains(ParvelPaths::clonesManifestPath()));

    // Dismissing the banner does not mend the file. The reload meets the same record and has the
    // same thing to say, so the banner stays away.
    studio.setActiveActionReport(std::nullopt);
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    EXPECT_FALSE(studio.activeActionReport());
    // A save sets the record aside; the banner then names the side file.
    studio.toggleFavorite(mail);
    // The star's save is not waited for separately, so the checks below hold only if the reload
    // reads after that save. By then the record has moved to the side file, the message names
    // another path, and the banner returns although it was dismissed before.
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    ASSERT_TRUE(studio.activeActionReport());
    const QStringList aside = QDir(ParvelPaths::appSupportRoot()).entryList({u"clones.json.set-aside-*"_s});
    ASSERT_EQ(aside.size(), 1);
    // value(0) gives an empty step when there are none, so a missing step fails the check instead
    // of reading past the end.
    EXPECT_TRUE(studio.activeActionReport()->steps.value(0).title.contains(aside[0]));
    EXPECT_EQ(studio.clones().size(), 2);
}

TEST(StudioModelLibrary, LoadsNoWidgets)
{
    // readelf -d prints the dynamic section of this test program, whose NEEDED entries name the
    // libraries it is linked to directly.
    const VantoProcessResult dynamic = VantoProcessRunner::run(u"/usr/bin/readelf"_s, {u"-d"_s, QCoreApplication::applicationFilePath()});
    ASSERT_EQ(dynamic.exitCode, 0);
    // Finding Gui shows that the output really lists the Qt libraries; without it, the missing
    // Widgets below would prove nothing.
    EXPECT_TRUE(dynamic.stdoutString().contains(u"libQt6Gui"_s));
    EXPECT_FALSE(dynamic.stdoutString().contains(u"libQt6Widgets"_s));
}

TEST_F(StudioTest, WorkThatOutlivesTheModelDoesNothing)
{
    const auto holding = std::make_shared<HoldingEngine>();
    // Two engine calls are held back, one for the refresh and one for the launch, so both are
    // still under way when the model is destroyed.
    holding->toHold = 2;
    engine = holding;
    CloneStudioViewModel &studio = makeModel();
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    studio.setClones({mail});
    const StudioTask refresh = studio.refreshRuntimeStatuses();
    const StudioTask launch = studio.launchClone(mail);
    studio.showToast(u"Bye"_s, false);
    // The model is destroyed here and the reference studio must not be used any more. The tasks
    // are values of their own and outlive it: once the engine calls return, they have to end as
    // cancelled, without touching the model and without leaving a waiter hanging.
    model.reset();
    holding->letOneGo();
    holding->letOneGo();
    EXPECT_TRUE(finishes(refresh));
    EXPECT_TRUE(finishes(launch));
    EXPECT_TRUE(refresh.isCanceled());
    EXPECT_TRUE(launch.isCanceled());
    sleeper->release(3600ms); // the toast's pause ends with nobody left to clear it
}

TEST_F(StudioTest, FavouritesAndGroupsAreSavedAndToasted)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    const auto fakeClock = std::make_shared<FakeClock>();
    clock = fakeClock;
    // The clone is stored before the model starts, because a star is applied to the records in the
    // file; one given through setClones() alone would not be saved.
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({mail});
    CloneStudioViewModel &studio = makeModel();
    // A second store on the same folder reads what is on disk, apart from what the model holds in
    // memory.
    const ParvelStore store(ParvelPaths::appSupportRoot());

    studio.toggleFavorite(mail);
    EXPECT_TRUE(studio.clones().first().isFavorite);
    ASSERT_TRUE(savesLand());
    EXPECT_TRUE(store.loadClones().first().isFavorite);
    EXPECT_EQ(studio.toastMessage(), u"Pinned \"Mail\" to favorites"_s);
    // A toast on screen when the language changes reads in the new one.
    studio.setLanguage(VantoLanguage::tr);
    EXPECT_EQ(studio.toastMessage(), u"\"Mail\" favorilere sabitlendi"_s);
    // The mail passed here is the copy from the start, with isFavorite still false. The star goes
    // off all the same, so the toggle finds the clone by its id and turns round the current mark,
    // not the one in the argument.
    studio.toggleFavorite(mail);
    ASSERT_TRUE(savesLand());
    EXPECT_FALSE(store.loadClones().first().isFavorite);
    EXPECT_EQ(studio.toastMessage(), u"\"Mail\" favorilerden çıkarıldı"_s);
    // English is set again because the group's toast is compared with English text further down.
    studio.setLanguage(VantoLanguage::en);
    studio.toggleFavorite(cloneNamed(u"Unknown"_s)); // not in the list: nothing
    EXPECT_FALSE(studio.clones().first().isFavorite);

    // The name is trimmed before it is checked, so one of blanks and line breaks counts as empty:
    // no group is made and no file is written.
    studio.createGroup(u" \n "_s, u"#10B981"_s, {mail.id});
    EXPECT_TRUE(studio.groups().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ParvelPaths::appSupportRoot() + u"/groups.json"_s));
    studio.createGroup(u"  Team \n"_s, u"#10B981"_s, {mail.id});
    ASSERT_EQ(studio.groups().size(), 1);
    const CloneWorkspaceGroup team = studio.groups().first();
    EXPECT_EQ(team.name, u"Team"_s);
    EXPECT_EQ(team.colorHex, u"#10B981"_s);
    EXPECT_EQ(team.cloneIDs, QList<QUuid>{mail.id});
    // createGroup() takes no delay, so a new group gets this default.
    EXPECT_EQ(team.launchDelayMilliseconds, 350);
    EXPECT_EQ(team.createdAt, fakeClock->wall);
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(store.loadGroups(), studio.groups());
    EXPECT_EQ(studio.toastMessage(), u"Workspace group \"Team\" created"_s);

    studio.deleteGroup(team);
    EXPECT_TRUE(studio.groups().isEmpty());
    ASSERT_TRUE(savesLand());
    EXPECT_TRUE(store.loadGroups().isEmpty());
    // With the file gone, finding it again below can only mean that the second delete wrote it.
    QFile::remove(ParvelPaths::appSupportRoot() + u"/groups.json"_s);
    studio.deleteGroup(team); // gone already: the unchanged list is saved all the same
    ASSERT_TRUE(savesLand());
    EXPECT_TRUE(QFileInfo::exists(ParvelPaths::appSupportRoot() + u"/groups.json"_s));
}
