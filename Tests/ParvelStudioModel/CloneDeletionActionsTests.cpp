/*
 * Checks what a deletion removes, what it must leave alone and in which order it works, by
 * comparing the files, the stored records, the studio's lists and the report. A run with data
 * stops a running clone, takes its record off the disk, then erases its files; a clone that will
 * not quit or a foreign profile folder ends it with everything in place. The engine subclasses
 * fail, hold or watch one step of this path. They are put into engine before makeModel or
 * modelWith builds the studio that is to use them.
 */
#include "StudioTesting.h"

#include "Parvel/ViewModel/DeleteConfirmUIState.h"
#include "Parvel/ViewModel/StudioStart.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Expected texts are built with a formatter of the platform layer, so the tests check which
// figures are shown and how they add up, not how a number is written.
QString fileSize(quint64 bytes)
{
    return Platform::formatByteCount(qint64(bytes), Platform::ByteCountStyle::File);
}

// Measures the clone named "Known" as 1,234 bytes of profile data and cannot measure any other.
class OneMeasureEngine : public CloneStudioEngine {
public:
    CloneProcessCoordinator::StorageBreakdown calculateStorageBreakdown(const CloneInstance &clone) const override
    {
        // The exception stands for storage that cannot be read. measureStorage has to turn it into
        // an empty result, not let it out of the task.
        if (clone.name != u"Known"_s)
            throw std::runtime_error("unreadable");
        CloneProcessCoordinator::StorageBreakdown sizes;
        sizes.profileDataBytes = 1234;
        return sizes;
    }
};

// Its clean-up of the menu entries no clone uses any more waits until the test lets it go.
class HeldCleanUpEngine : public CloneStudioEngine {
public:
    // Blocks the calling thread until the test releases the gate. The count goes up before the
    // wait and down after the real clean-up has returned, so 1 means started and a return to 0
    // means done.
    void removeUnusedDesktopEntryBundles(const QString &storeRoot) const override
    {
        ++held;
        gate.acquire();
        CloneStudioEngine::removeUnusedDesktopEntryBundles(storeRoot);
        --held;
    }
    mutable QSemaphore gate;
    // Atomic because the test polls it while the clean-up is held on another thread.
    mutable std::atomic<int> held{0};
};

// Notes the clones on disk when a clone's files begin to go.
class WatchingEngine : public CloneStudioEngine {
public:
    void removeCloneArtifacts(const CloneInstance &clone, bool deleteProfileData,
                              const QString &allowedProfilesRoot) const override
    {
        // Read before the base call, while no file has been removed by it: a record still listed
        // here would mean that files go before their record. Each call overwrites the list, so it
        // tells of the latest deletion.
        onDiskThen = ParvelStore(ParvelPaths::appSupportRoot()).loadClones();
        CloneStudioEngine::removeCloneArtifacts(clone, deleteProfileData, allowedProfilesRoot);
    }
    mutable QList<CloneInstance> onDiskThen;
};

QStringList claimFiles()
{
    return entriesOf(WorkInProgress::claimsFolder());
}

class Deleting : public CloneStudioTest {
protected:
    // Keeps the list's order, so comparing two results checks the order of the clones as well as
    // which ones are there.
    QList<QUuid> idsOf(const QList<CloneInstance> &clones) const
    {
        QList<QUuid> ids;
        for (const CloneInstance &clone : clones)
            ids.append(clone.id);
        return ids;
    }
};

} // namespace

TEST_F(Deleting, TheSheetMeasuresThroughTheEngineAndStaysCalculatingWhenItCannot)
{
    engine = std::make_shared<OneMeasureEngine>();
    CloneStudioViewModel &studio = makeModel();
    DeleteConfirmUIState known;
    // Connected before measuring starts, so a change signalled at once would be counted too; one
    // measurement must give exactly one.
    QSignalSpy breakdowns(&known, &DeleteConfirmUIState::breakdownChanged);
    known.startMeasuring(studio.deletionActions().measureStorage(cloneNamed(u"Known"_s)));
    DeleteConfirmUIState other;
    const StudioTaskOf<std::optional<CloneProcessCoordinator::StorageBreakdown>> failing =
        studio.deletionActions().measureStorage(cloneNamed(u"Other"_s));
    other.startMeasuring(failing);

    ASSERT_TRUE(eventuallyWithEvents([&] { return !known.isCalculating(); }));
    ASSERT_TRUE(known.breakdown());
    EXPECT_EQ(known.breakdown()->profileDataBytes, 1234u);
    EXPECT_EQ(breakdowns.count(), 1);
    // Waits for the failed task to end first. Without that, "still calculating" could just mean
    // that no answer had come yet.
    ASSERT_TRUE(finishes(failing));
    EXPECT_FALSE(failing.result());
    EXPECT_TRUE(other.isCalculating());
    EXPECT_FALSE(other.breakdown());
}

// Deletes three clones in three situations: Beta with its data while selected, Gamma's shortcut
// only while not selected, and Alpha as the last one left.
TEST_F(Deleting, ACloneWithItsDataLeavesTheDiskAndEveryListMeasuredBefore)
{
    const CloneInstance a = build(u"Alpha"_s);
    const CloneInstance b = build(u"Beta"_s);
    const CloneInstance c = build(u"Gamma"_s);
    Platform::writeFileAtomically(b.profileDirectoryPath + u"/user-data/Cookies"_s, QByteArray(5000, 'x'));
    CloneStudioViewModel &studio = modelWith({a, b, c});
    CloneWorkspaceGroup both;
    both.name = u"Both"_s;
    // Beta is in the group twice, so every occurrence has to go: {b, a, b} must become {a}.
    both.cloneIDs = {b.id, a.id, b.id};
    CloneWorkspaceGroup only;
    only.name = u"Only"_s;
    only.cloneIDs = {b.id};
    ParvelStore(ParvelPaths::appSupportRoot()).saveGroups({both, only});
    // The groups were written straight to the store, so the studio knows them only after this
    // reload.
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    studio.setSelectedCloneID(b.id);
    ASSERT_TRUE(finishes(studio.toggleDockPin(b)));
    // Measured while the files are still there; the texts expected in the report are made from
    // these figures.
    ASSERT_TRUE(finishes(studio.refreshProfileSizes()));
    const CloneProcessCoordinator::StorageBreakdown sizes = studio.storageBreakdown(b.id);
    // The cookie file alone is 5000 bytes, so a larger figure shows that other files in the
    // profile are counted as well.
    ASSERT_GT(sizes.profileDataBytes, 5000u);
    const QString shortcut = fileSize(sizes.shortcutBundleBytes);
    const QString profile = fileSize(sizes.profileDataBytes);
    // The thumbnail is part of the total, though the summary's brackets name only shortcut and
    // profile. The two named figures can therefore add up to less than the freed size.
    const QString freed = fileSize(sizes.shortcutBundleBytes + sizes.thumbnailBytes + sizes.profileDataBytes);
    const QString files = QString::number(sizes.profileFileCount);
    // The first call may give a null picture, since the preview is drawn in the background; the
    // wait below asks again until both are there.
    studio.previewIcon(a);
    studio.previewIcon(b);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !studio.previewIcon(a).isNull() && !studio.previewIcon(b).isNull(); }));

    // The selection moves in the same turn as the record leaves the list: the inspector does
    // not close and open again a moment later, moving the cards under the pointer.
    QList<QUuid> selectedOnceGone;
    const QMetaObject::Connection watching = QObject::connect(&studio, &CloneStudioViewModel::clonesChanged, [&] {
        // The list may change for other reasons too, so the selection is noted only when Beta is
        // missing. The first entry is then the selection at the very moment the record left.
        if (!idsOf(studio.clones()).contains(b.id))
            selectedOnceGone.append(studio.selectedCloneID());
    });
    // No sizes are handed in here, yet the report must show the figures measured above. The
    // deletion of Gamma further down passes its own.
    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(b, true, std::nullopt)));
    // Beta stays gone in the deletions that follow, so an open connection would go on adding
    // entries.
    QObject::disconnect(watching);
    ASSERT_FALSE(selectedOnceGone.isEmpty());
    EXPECT_EQ(selectedOnceGone.first(), a.id);
    EXPECT_FALSE(QFileInfo::exists(b.profileDirectoryPath));
    EXPECT_FALSE(QFileInfo::exists(b.shortcutBundlePath));
    EXPECT_EQ(idsOf(studio.clones()), (QList<QUuid>{a.id, c.id}));
    EXPECT_EQ(idsOf(stored()), (QList<QUuid>{a.id, c.id}));
    ASSERT_EQ(studio.groups().size(), 2);
    EXPECT_EQ(studio.groups().at(0).cloneIDs, QList<QUuid>{a.id});
    EXPECT_TRUE(studio.groups().at(1).cloneIDs.isEmpty()); // an emptied group stays
    EXPECT_EQ(ParvelStore(ParvelPaths::appSupportRoot()).loadGroups().at(0).cloneIDs, QList<QUuid>{a.id});
    EXPECT_FALSE(studio.dockPinnedCloneIDs().contains(b.id));
    EXPECT_FALSE(DockPinService::isPinned(b.shortcutBundlePath));
    EXPECT_FALSE(studio.profileSizes().contains(b.id));
    EXPECT_FALSE(studio.storageBreakdowns().contains(b.id));
    // Its preview is let go of; the others' stay drawn from memory.
    EXPECT_TRUE(studio.previewIcon(b).isNull());
    EXPECT_FALSE(studio.previewIcon(a).isNull());
    // The total in the strip must drop Beta's share without a new refresh by the test.
    EXPECT_EQ(studio.stripFigures().storageBytes,
              studio.storageBreakdown(a.id).totalBytes() + studio.storageBreakdown(c.id).totalBytes());
    EXPECT_EQ(studio.selectedCloneID(), a.id);
    EXPECT_EQ(report().actionTitle, u"Delete Beta"_s);
    ASSERT_EQ(report().steps.size(), 2);
    EXPECT_EQ(report().steps.at(0).title, u"1/2 Removing standalone shortcut app ("_s + shortcut + u")…"_s);
    EXPECT_EQ(report().steps.at(0).detail, shortcut);
    EXPECT_EQ(report().steps.at(1).title, u"2/2 Erased isolated profile data ("_s + profile + u" · files: "_s + files + u")"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"Freed "_s + profile);
    EXPECT_EQ(report().summary, u"✓ Deleted \"Beta\" · Freed "_s + freed + u" (Shortcut "_s + shortcut + u" + Profile "_s + profile +
                                    u", files: "_s + files + u")"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);

    // Only the shortcut: the data stay, and an unselected clone leaves the selection alone.
    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(c, false, studio.storageBreakdown(c.id))));
    EXPECT_TRUE(QFileInfo::exists(c.profileDirectoryPath));
    // The profile step is listed even when nothing is erased, with "Kept" in place of a freed
    // size.
    EXPECT_EQ(report().steps.at(1).detail, u"Kept"_s);
    EXPECT_TRUE(report().summary.startsWith(u"✓ Removed shortcut \"Gamma\" ("_s));
    EXPECT_EQ(studio.selectedCloneID(), a.id);
    // The last one: no selection.
    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(a, true, std::nullopt)));
    // A null id stands for no selection.
    EXPECT_EQ(studio.selectedCloneID(), QUuid());
    EXPECT_TRUE(stored().isEmpty());
}

// The clean-up of menu entries reads every record: a deletion ends with its report, and the
// sheet that shows it (holding the window's input) closes, without waiting for it.
TEST_F(Deleting, ADeletionEndsWithoutWaitingForTheMenuEntriesCleanUp)
{
    const auto cleanUp = std::make_shared<HeldCleanUpEngine>();
    engine = cleanUp;
    // A deletion that waited for it would end only once it is let go: let go at the end, always.
    const auto letGo = qScopeGuard([&] { cleanUp->gate.release(); });
    const CloneInstance gone = build(u"Gone"_s);
    const CloneInstance kept = build(u"Kept"_s);
    CloneStudioViewModel &studio = modelWith({gone, kept});

    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(gone, true, std::nullopt)));
    // Shows that the clean-up has really begun and is waiting. Without this check the test would
    // also pass if no clean-up ran at all.
    EXPECT_TRUE(eventually([&] { return cleanUp->held == 1; })) << "the clean-up runs, held";
    EXPECT_EQ(namesOf(studio.clones()), QStringList{u"Kept"_s});
    EXPECT_TRUE(report().summary.startsWith(u"✓ Deleted \"Gone\""_s));
    EXPECT_EQ(namesOf(stored()), QStringList{u"Kept"_s});
    cleanUp->gate.release();
    // Waits until the real clean-up has returned, so that it is over before the test ends.
    EXPECT_TRUE(eventually([&] { return cleanUp->held == 0; }));
}

// Both erasing actions are run on both records, four runs in all, and each must end in the same
// refusal with files and records untouched.
TEST_F(Deleting, AProfileThatIsNoClonesIsNeverErased)
{
    // clones.json from outside: a profile folder that is someone's own, without a marker.
    CloneInstance stranger = build(u"Stranger"_s);
    const QString theirs = home.filePath(u"Projects"_s);
    Platform::writeFileAtomically(theirs + u"/work.txt"_s, "mine");
    // build has given the clone a proper profile; only the path in the record is turned to the
    // foreign folder.
    stranger.profileDirectoryPath = theirs;
    CloneInstance homeFolder = build(u"Home"_s);
    // The worst case: the home folder holds the other test folders too, so erasing it would take
    // far more than one profile.
    homeFolder.profileDirectoryPath = home.path();
    CloneStudioViewModel &studio = modelWith({stranger, homeFolder});

    // Neither a delete with data nor a reset erases anything there.
    const std::function<StudioTask(const CloneInstance &)> erasures[] = {
        [&](const CloneInstance &clone) { return studio.deletionActions().executeDeleteClone(clone, true, std::nullopt); },
        [&](const CloneInstance &clone) {
            // Set again for each run, because the reset asks first. The refusal must come from the
            // check of the folder, not from a question answered with no.
            prompts->alertAnswers = {0};
            return studio.resetProfileData(clone);
        },
    };
    for (const auto &erase : erasures) {
        for (const CloneInstance &clone : {stranger, homeFolder}) {
            SCOPED_TRACE(clone.name.toStdString());
            ASSERT_TRUE(finishes(erase(clone)));
            const QString description = report().steps.first().detail.value_or(QString());
            EXPECT_TRUE(description.startsWith(u"Refused to delete data outside the Parvel profiles folder: "_s)) << description.toStdString();
            // A completed deletion has two steps. A single failed one shows that the run ended at
            // the refusal.
            EXPECT_EQ(report().steps.size(), 1);
            EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
            EXPECT_EQ(report().summary, u"✕ "_s + description);
            EXPECT_EQ(studio.toastMessage(), description);
            EXPECT_TRUE(studio.toastIsError());
        }
    }
    EXPECT_EQ(idsOf(studio.clones()), (QList<QUuid>{stranger.id, homeFolder.id}));
    EXPECT_EQ(idsOf(stored()), (QList<QUuid>{stranger.id, homeFolder.id}));
    EXPECT_EQ(QDir(theirs).entryList(QDir::Files), QStringList{u"work.txt"_s});
    EXPECT_TRUE(QFileInfo::exists(home.filePath(u"Projects/work.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(ParvelPaths::appSupportRoot() + u"/clones.json"_s));
}

TEST_F(Deleting, ARunningCloneIsStoppedBeforeItsDataGo)
{
    const CloneInstance work = build(u"Work"_s);
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/user-data/Cookies"_s, "cookies");
    CloneStudioViewModel &studio = modelWith({work});
    // This process does not quit when asked. The deletion has to give up before it touches the
    // profile, the shortcut or the record.
    auto unstoppable = runUnstoppable(work);

    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(work, true, std::nullopt)));
    EXPECT_EQ(report().summary, u"✕ Work is still running — quit it and try again"_s);
    EXPECT_EQ(bytesOf(work.profileDirectoryPath + u"/user-data/Cookies"_s), QByteArray("cookies"));
    EXPECT_TRUE(QFileInfo::exists(work.shortcutBundlePath));
    EXPECT_EQ(studio.clones().size(), 1);
    studio.setLanguage(VantoLanguage::tr);
    awaitUnstoppable();
    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(work, true, std::nullopt)));
    EXPECT_EQ(report().summary, u"✕ Work hâlâ çalışıyor — kapatıp yeniden deneyin"_s);

    // One that quits when asked is waited for, then erased.
    studio.setLanguage(VantoLanguage::en);
    // Lets go of the stubborn process before the next one starts, so that the running count below
    // can be exactly 1.
    unstoppable.reset();
    const auto obliging = runAs(work);
    // The studio must have seen the clone running, otherwise the checks at the end that its status
    // is gone would prove nothing.
    ASSERT_TRUE(finishes(studio.refreshRuntimeStatuses()));
    ASSERT_EQ(studio.runningCount(), 1);
    // Called ahead of the studio's pauses. At the 250 ms one it waits in real time until the
    // process has ended, so the result does not hang on how fast the process quits.
    sleeper->beforePause = [&](std::chrono::milliseconds pause) {
        if (pause == 250ms) {
            EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(qint32(obliging->pid())); }));
        }
    };
    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(work, true, std::nullopt)));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_FALSE(CloneProcessCoordinator::isProcessAlive(qint32(obliging->pid())));
    EXPECT_FALSE(QFileInfo::exists(work.profileDirectoryPath));
    EXPECT_TRUE(studio.clones().isEmpty());
    // What was seen of it goes with it.
    EXPECT_FALSE(studio.runtimeStatuses().contains(work.id));
    EXPECT_EQ(studio.runningCount(), 0);
    EXPECT_EQ(studio.stripFigures().running, 0);
}

TEST_F(Deleting, TheRecordLeavesTheDiskBeforeTheFilesAndAKilledDeleteIsFinishedByTheNextRun)
{
    const auto watching = std::make_shared<WatchingEngine>();
    engine = watching;
    const CloneInstance kept = build(u"Kept"_s);
    const CloneInstance gone = build(u"Gone"_s);
    const CloneInstance cut = build(u"Cut"_s);
    for (const CloneInstance &clone : {kept, gone, cut})
        WorkInProgress::releaseClone(clone.id); // recorded: the creation is finished
    // Starts from an empty claims folder, so a claim found later can only come from a deletion.
    ASSERT_EQ(claimFiles(), QStringList());
    Platform::writeFileAtomically(kept.profileDirectoryPath + u"/user-data/Cookies"_s, "kept");
    CloneStudioViewModel &studio = modelWith({kept, gone, cut});
    // Used after the normal deletion and again after the next start: neither may touch the files
    // of a clone that was not deleted.
    const auto keptIntact = [&] {
        EXPECT_EQ(bytesOf(kept.profileDirectoryPath + u"/user-data/Cookies"_s), QByteArray("kept"));
        EXPECT_TRUE(QFileInfo::exists(kept.shortcutBundlePath));
        EXPECT_TRUE(QFileInfo::exists(kept.previewIconPath));
    };

    ASSERT_TRUE(finishes(studio.deletionActions().executeDeleteClone(gone, true, std::nullopt)));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    // The copy was taken as the files began to go. "Gone" must already be missing from it, while
    // the other two are still listed.
    EXPECT_EQ(idsOf(watching->onDiskThen), (QList<QUuid>{kept.id, cut.id})) << "files went while the record was on disk";
    EXPECT_EQ(idsOf(ParvelStore(ParvelPaths::appSupportRoot()).loadClones()), (QList<QUuid>{kept.id, cut.id}));
    EXPECT_FALSE(QFileInfo::exists(gone.profileDirectoryPath));
    EXPECT_FALSE(QFileInfo::exists(gone.shortcutBundlePath));
    keptIntact();
    // "Cut" is still whole here, so its later disappearance is the work of the next start and not
    // of this deletion.
    EXPECT_TRUE(QFileInfo::exists(cut.profileDirectoryPath));
    EXPECT_TRUE(QFileInfo::exists(cut.shortcutBundlePath));
    EXPECT_EQ(claimFiles(), QStringList());

    // A studio killed once the record of "Cut" was stored gone: its claims are an ended run's.
    ASSERT_TRUE(savesLand());
    // The studio goes before the store is changed by hand, so that it cannot write its own list
    // over the change.
    model.reset();
    ParvelStore store(ParvelPaths::appSupportRoot());
    // Claims are laid first and the record is removed next, with the files left in place: the
    // state of a deletion cut off between the two halves of its work.
    CloneBundleBuilder::claimArtifacts(cut, true, store.profilesDirectory());
    store.updateClones([&](QList<CloneInstance> &clones) { clones.removeIf([&](const CloneInstance &c) { return c.id == cut.id; }); }, VantoLanguage::en);
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    ASSERT_TRUE(ended.waitForFinished());
    // Without a claim file the loop below would do nothing, and the test would no longer be about
    // claims.
    ASSERT_FALSE(claimFiles().isEmpty());
    for (const QString &name : claimFiles()) {
        const QString path = WorkInProgress::claimsFolder() + u'/' + name;
        // Only the fields that name the process are replaced. The rest of the claim stays as
        // written, since the next start works from it.
        QJsonObject claim = Json::parse(bytesOf(path)).toObject();
        claim.insert(u"pid"_s, ended.processId());
        claim.insert(u"processStartedAt"_s, 1);
        Platform::writeFileAtomically(path, Json::encodePretty(claim));
    }

    // The next studio's start finishes what the killed one claimed.
    StudioStart::prepareProcess(store.rootDirectory());
    CloneStudioViewModel &next = makeModel();
    // The second studio is built after the start-up work and reads its list from the disk, so
    // "Cut" must not come back.
    EXPECT_EQ(idsOf(next.clones()), QList<QUuid>{kept.id});
    EXPECT_FALSE(QFileInfo::exists(cut.profileDirectoryPath));
    EXPECT_FALSE(QFileInfo::exists(cut.shortcutBundlePath));
    EXPECT_FALSE(QFileInfo::exists(cut.previewIconPath));
    keptIntact();
    // Finished claims are dropped; one left behind would be taken up again by a later start.
    EXPECT_EQ(claimFiles(), QStringList());
}
