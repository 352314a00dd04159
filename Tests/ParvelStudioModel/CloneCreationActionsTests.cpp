/*
 * Runs the studio's creation actions (batch, quick clone, duplicate) on files under the fixture's
 * home folder and compares the places where a result shows, such as the returned clones, the
 * studio's list, the stored records, the report and the toast. Each test builds its studio with
 * modelWith, starts an action and lets finishes see the task through before it reads a result.
 * Report and toast tell of the latest action, so they are checked before the next one starts. The
 * last test also waits for the save, whose outcome may come after the task has ended.
 */
#include "StudioTesting.h"

#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/Files.h"
#include "Support/FakeDock.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

class Creating : public CloneStudioTest {
protected:
    // The source path goes in as given, so a test can name an app that is absent, such as
    // Gone.app, and have the creation itself fail. Pinning is not set here: a test that wants a
    // Dock step turns addToDock on.
    CloneCreateSpec creationRequest(const QString &name, const QString &source) const
    {
        CloneCreateSpec request;
        request.name = name;
        request.sourceAppPath = source;
        request.strategy = IsolationStrategy::chromiumProfile;
        request.outputDirectory = home.filePath(u"Apps"_s);
        request.withDesktopEntry = false;
        return request;
    }
    QString clonesFile() const { return ParvelPaths::appSupportRoot() + u"/clones.json"_s; }
};

} // namespace

// The failing request stands in the middle: a batch that stopped at the first failure would never
// make "Three". "Old" is there to show that new clones go ahead of the ones already listed.
TEST_F(Creating, ABatchGoesOnPastAFailureAndListsTheLastMadeFirst)
{
    const CloneInstance old = cloneNamed(u"Old"_s);
    CloneStudioViewModel &studio = modelWith({old});
    QList<CloneCreateSpec> requests{creationRequest(u"One"_s, app), creationRequest(u"Two"_s, home.filePath(u"Gone.app"_s)), creationRequest(u"Three"_s, app)};
    // Only the first request asks for the Dock, so the pinning step must count 1 clone although
    // two are made.
    requests[0].addToDock = true;

    QElapsedTimer elapsed;
    // Started before the batch, so the measured time covers the whole stretch in which progress
    // can change and the limit worked out from it further down holds.
    elapsed.start();
    const StudioTaskOf<QList<CloneInstance>> batch = studio.creationActions().createBatchClones(requests);
    // Connected once the call has returned: a change signalled during the call would not be in
    // this list, and its first entry is the first change delivered afterwards.
    QList<std::optional<CloneStudioProgress>> seen;
    QObject::connect(&studio, &CloneStudioViewModel::activeProgressChanged, [&] { seen.append(studio.activeProgress()); });
    ASSERT_TRUE(finishes(batch));
    const qint64 tookMs = elapsed.elapsed();
    const QList<CloneInstance> created = batch.result();

    // The task returns clones in the order of the requests, while the studio puts each new one on
    // top: One goes above Old, then Three above One.
    EXPECT_EQ(namesOf(created), (QStringList{u"One"_s, u"Three"_s}));
    EXPECT_EQ(namesOf(studio.clones()), (QStringList{u"Three"_s, u"One"_s, u"Old"_s}));
    EXPECT_EQ(namesOf(stored()), (QStringList{u"Three"_s, u"One"_s, u"Old"_s}));
    // The selection goes to the first clone made, which is not the top of the list.
    EXPECT_EQ(studio.selectedCloneID(), created.first().id);
    EXPECT_EQ(report().actionTitle, u"Batch Clone ×3: One"_s);
    // Three requests give three build steps, the failed one included, and the pinning step makes
    // four.
    ASSERT_EQ(report().steps.size(), 4);
    EXPECT_EQ(report().steps.at(0).title, u"[1/3] Building \"One\" (Chromium)…"_s);
    EXPECT_EQ(report().steps.at(0).outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().steps.at(0).detail, u"One.app"_s);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::failure);
    EXPECT_TRUE(report().steps.at(1).detail->contains(home.filePath(u"Gone.app"_s)));
    EXPECT_EQ(report().steps.at(2).detail, u"Three.app"_s);
    // One was asked to be pinned, and is.
    EXPECT_EQ(report().steps.at(3).title, u"Adding 1 clone to the Dock…"_s);
    EXPECT_EQ(report().steps.at(3).detail, u"Added to the Dock: 1"_s);
    EXPECT_EQ(studio.dockPinnedCloneIDs(), CloneIDSet{created.first().id});
    // A failure beside clones that were made is a warning and its toast is no error. When nothing
    // at all is made, ASingleFailureChangesNothingAndIsAnErrorToast expects a failure and an error
    // toast.
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Created 2 clones, 1 failed"_s);
    EXPECT_EQ(studio.toastMessage(), u"⚠ Created 2 clones, 1 failed"_s);
    EXPECT_FALSE(studio.toastIsError());
    EXPECT_TRUE(studio.profileSizes().contains(created.last().id));
    // Up to five entries are asked for, so a second logged error would show in the count.
    const QList<VantoLogEntry> errors = logger.recentEntries(5, VantoLogLevel::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().category, u"builder"_s);
    EXPECT_EQ(errors.first().message, u"Failed to create clone Two: "_s + *report().steps.at(1).detail);

    // The builder's progress was shown, no more than ten times a second, and is gone now.
    ASSERT_GE(seen.size(), 2);
    // At one change per 100 ms, a run of 450 ms may show 450 / 100 + 2 = 6: four full intervals,
    // the change that opens the first one, and the clearing at the end.
    EXPECT_LE(seen.size(), tookMs / 100 + 2);
    EXPECT_TRUE(seen.first().has_value());
    EXPECT_EQ(seen.first()->count, 4);
    EXPECT_FALSE(seen.first()->label.isEmpty());
    EXPECT_EQ(studio.activeProgress(), std::nullopt);
}

// Where the desktop has no dock, the pinning step is skipped and says why.
TEST_F(Creating, WithoutADockThePinningStepSaysWhyItWasSkipped)
{
    FakeDock dock;
    // Set before the studio is built, so the studio cannot have seen this dock as available.
    dock.available = false;
    CloneStudioViewModel &studio = modelWith({});
    CloneCreateSpec withDock = creationRequest(u"One"_s, app);
    withDock.addToDock = true;
    const StudioTaskOf<QList<CloneInstance>> batch = studio.creationActions().createBatchClones({withDock});
    ASSERT_TRUE(finishes(batch));
    // The clone is made all the same: the missing dock costs a warning on the second step, not the
    // creation.
    ASSERT_EQ(batch.result().size(), 1);
    ASSERT_EQ(report().steps.size(), 2);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.at(1).detail, u"This desktop has no dock to pin to."_s);
    EXPECT_TRUE(studio.dockPinnedCloneIDs().isEmpty());
    EXPECT_EQ(studio.dockUnavailableReason(), u"This desktop has no dock to pin to."_s);
    EXPECT_EQ(dock.writes, 0);

    // Known to have no dock, the studio takes no Dock step at all for the next clone.
    CloneCreateSpec second = creationRequest(u"Two"_s, app);
    second.addToDock = true;
    ASSERT_TRUE(finishes(studio.creationActions().createBatchClones({second})));
    EXPECT_EQ(report().steps.size(), 1);
    // The request is of the same kind as the first one, but with no skipped step to warn about the
    // outcome is a plain success.
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_FALSE(studio.toastMessage().value_or(QString()).contains(u"Dock"_s));
}

TEST_F(Creating, ASingleFailureChangesNothingAndIsAnErrorToast)
{
    CloneStudioViewModel &studio = modelWith({cloneNamed(u"Old"_s)});
    const QUuid selected = studio.clones().first().id;
    studio.setSelectedCloneID(selected);
    // The raw bytes are kept, not the parsed records, so a save that wrote the same clones in
    // another form would be noticed too.
    const QByteArray before = bytesOf(clonesFile());
    CloneCreateSpec missing = creationRequest(u"Two"_s, home.filePath(u"Gone.app"_s));
    // Asked for on purpose: with no clone made there is nothing to pin, and the report must stay
    // at one step.
    missing.addToDock = true;

    const StudioTaskOf<QList<CloneInstance>> batch = studio.creationActions().createBatchClones({missing});
    ASSERT_TRUE(finishes(batch));
    EXPECT_TRUE(batch.result().isEmpty());
    EXPECT_EQ(bytesOf(clonesFile()), before);
    EXPECT_EQ(studio.selectedCloneID(), selected);
    EXPECT_EQ(report().actionTitle, u"Create Clone: Two"_s);
    EXPECT_EQ(report().steps.size(), 1); // no Dock step
    EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
    EXPECT_EQ(report().summary, u"✕ Could not create clone — see step details below"_s);
    EXPECT_TRUE(studio.toastIsError());

    // Nothing asked: nothing shown.
    studio.setActiveActionReport(std::nullopt);
    ASSERT_TRUE(finishes(studio.creationActions().createBatchClones({})));
    // The report was cleared just before, so a value here could only come from the empty batch.
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
}

TEST_F(Creating, QuickClonesAndDuplicatesSkipNumbersAClonesNameHolds)
{
    // "Work 2" was deleted: one sibling is left, and it holds the number a new copy would get.
    CloneInstance three = build(u"Work 3"_s);
    // Makes the record a sibling of the app named "Work" below, which is what the numbering
    // counts.
    three.sourceAppName = u"Work"_s;
    CloneStudioViewModel &studio = modelWith({three});
    ParvelSettings settings = studio.settings();
    settings.defaultAddToDock = false;
    settings.addDesktopEntries = false;
    studio.setSettings(settings);
    // Starts in another section, so that the move to allClones after the quick clone can be seen.
    studio.setSelectedSection(CloneSidebarSection::webApps);
    InstalledApp work;
    work.name = u"Work"_s;
    work.path = app;
    work.recommendedStrategy = IsolationStrategy::homeOverride;

    ASSERT_TRUE(finishes(studio.creationActions().quickCloneInstalledApp(work, 2)));
    // One sibling would make the next copy number 1 + 2 = 3, which "Work 3" holds, so the two
    // copies become 4 and 5, the later one on top.
    EXPECT_EQ(namesOf(studio.clones()), (QStringList{u"Work 5"_s, u"Work 4"_s, u"Work 3"_s}));
    const QStringList &palette = IconStyleConfig::presetPaletteHexes();
    EXPECT_EQ(studio.clones().at(1).iconStyle.badgeText, u"4"_s);
    // The quick clones' colours lie two places below their numbers: number 4 takes palette entry 2
    // and number 5 takes entry 3.
    EXPECT_EQ(studio.clones().at(1).iconStyle.badgeColorHex, palette.at(2));
    EXPECT_EQ(studio.clones().at(1).iconStyle.badgeStyle, IconBadgeStyle::cornerPill);
    EXPECT_EQ(studio.clones().at(0).iconStyle.badgeColorHex, palette.at(3));
    EXPECT_EQ(studio.clones().at(0).strategy, IsolationStrategy::homeOverride);
    EXPECT_EQ(studio.selectedSection(), CloneSidebarSection::allClones);
    EXPECT_EQ(report().summary, u"✓ Created 2 isolated clones ready to run side-by-side"_s);

    // Three siblings now: a duplicate is number 5, which is taken too.
    ASSERT_TRUE(finishes(studio.creationActions().duplicateExistingClone(three, false)));
    EXPECT_EQ(studio.clones().first().name, u"Work 6"_s);
    // The colour of a duplicate is not placed like a quick clone's: number 6 is expected at
    // palette entry 6, not at 4.
    EXPECT_EQ(studio.clones().first().iconStyle.badgeColorHex, palette.at(6));
    EXPECT_EQ(QFileInfo(studio.clones().first().shortcutBundlePath).path(), home.filePath(u"Apps"_s));
    EXPECT_EQ(report().summary, u"✓ Created \"Work 6\" — ready to launch"_s);
}

// The same source is duplicated three times, once stopped and twice running. A running source
// still gives a new clone, without the data and with an error toast.
TEST_F(Creating, ADuplicateWithDataCopiesAStoppedSourcesProfileOnly)
{
    CloneInstance source = build(u"Work 2"_s);
    source.sourceAppName = u"Work"_s;
    for (const QString &file : {u"user-data/Default/Cookies"_s, u"user-data/Default/Preferences"_s, u"notes.txt"_s})
        Platform::writeFileAtomically(source.profileDirectoryPath + u'/' + file, "data");
    CloneStudioViewModel &studio = modelWith({source});

    ASSERT_TRUE(finishes(studio.creationActions().duplicateExistingClone(source, true)));
    const CloneInstance copy = studio.clones().first();
    EXPECT_EQ(copy.name, u"Work 3"_s);
    EXPECT_EQ(bytesOf(copy.profileDirectoryPath + u"/user-data/Default/Cookies"_s), QByteArray("data"));
    EXPECT_EQ(bytesOf(copy.profileDirectoryPath + u"/notes.txt"_s), QByteArray("data"));
    // The marker holds the copy's own id, so one brought over from the source would fail here.
    EXPECT_EQ(bytesOf(copy.profileDirectoryPath + u"/.parvel-profile"_s), Json::formatUuid(copy.id).toUtf8());
    // The figure 3 stands for the three files written above; the marker in the copy's folder is
    // not counted.
    EXPECT_EQ(studio.toastMessage(), u"✓ Forked \"Work 3\" — profile files copied: 3 (copy-on-write clone)"_s);
    EXPECT_FALSE(studio.toastIsError());

    // While the source runs, its profile is not copied, and the toast says why.
    const auto running = runAs(source);
    ASSERT_TRUE(finishes(studio.creationActions().duplicateExistingClone(source, true)));
    const CloneInstance second = studio.clones().first();
    EXPECT_EQ(second.name, u"Work 4"_s);
    EXPECT_FALSE(QFileInfo::exists(second.profileDirectoryPath + u"/notes.txt"_s));
    EXPECT_EQ(studio.toastMessage(), u"⚠ Forked \"Work 4\" but its profile data could not be copied: Work 2 is running"_s);
    EXPECT_TRUE(studio.toastIsError());
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.creationActions().duplicateExistingClone(source, true)));
    EXPECT_EQ(studio.toastMessage(), u"⚠ \"Work 5\" oluşturuldu ancak profil verisi kopyalanamadı: Work 2 çalışıyor"_s);
}

// A batch's clones stay claimed until the save holding their records is on disk: a studio
// killed before that has them taken back by the next run, never left unlisted.
TEST_F(Creating, ABatchKeepsItsClaimsUntilItsRecordsAreOnDisk)
{
    CloneStudioViewModel &studio = modelWith({});
    const QString lock = ParvelPaths::appSupportRoot() + u"/clones.json.lock"_s;
    // mkpath fails where a plain file has that name, so a lock file left by an earlier save has to
    // go first.
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock)); // no lock can be taken: no save

    // Each toast replaces the one before, so all of them are collected; the one about the save may
    // come before or after the batch's own.
    QStringList toasts;
    QObject::connect(&studio, &CloneStudioViewModel::toastMessageChanged, [&] { toasts.append(studio.toastMessage().value_or(QString())); });
    const StudioTaskOf<QList<CloneInstance>> batch =
        studio.creationActions().createBatchClones({creationRequest(u"One"_s, app), creationRequest(u"Two"_s, app)});
    ASSERT_TRUE(finishes(batch));
    ASSERT_EQ(batch.result().size(), 2);
    // The end of the task says nothing yet about the save. Only once its failure has been shown do
    // the checks of the disk and the claims mean anything.
    ASSERT_TRUE(eventuallyWithEvents([&] { return toasts.join(u'\n').contains(u"Changes could not be saved: "_s); }));
    EXPECT_TRUE(ParvelStore(ParvelPaths::appSupportRoot()).loadClones().isEmpty());
    for (const CloneInstance &clone : batch.result()) {
        EXPECT_TRUE(WorkInProgress::isClaimedByLiveRun(clone.shortcutBundlePath)) << clone.name.toStdString();
        EXPECT_TRUE(WorkInProgress::isClaimedByLiveRun(clone.profileDirectoryPath)) << clone.name.toStdString();
    }

    // The save that lands releases them.
    ASSERT_TRUE(QDir(lock).removeRecursively());
    // The favourite is only a means to set off another save. That save writes the whole list, so
    // both clones of the batch reach the disk with it.
    studio.toggleFavorite(batch.result().first());
    ASSERT_TRUE(savesLand());
    EXPECT_EQ(ParvelStore(ParvelPaths::appSupportRoot()).loadClones().size(), 2);
    EXPECT_EQ(entriesOf(WorkInProgress::claimsFolder()), QStringList());
}
