/*
 * Runs the studio's rebuild, relocate, migrate and reveal actions on clones built in a test home,
 * with an engine the tests can hold midway or listen to. A test builds its clones, gives them to
 * the fixture's model, starts an action and waits for its task. It then compares what the user is
 * told, in report and toast, with the model's list, the stored records and the folders on disk.
 * Several tests act again on the same clone, so their order matters: what one action leaves is
 * where the next starts.
 */
#include "StudioTesting.h"

#include "Platform/Files/Files.h"
#include "Support/FileManagerProbe.h"
#include "Support/Programs.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Shares one engine object between the model under test and the test body, and gives a model whose
// rebuilds write no menu entries unless a test turns them on.
class Rebuilding : public CloneStudioTest {
protected:
    // Members are initialised before this body runs, so holding already points to an engine here
    // although it is declared last.
    Rebuilding() { engine = holding; }

    // Changes one field in a copy of the current settings and sets the whole copy back, so the
    // other settings keep their values. The returned reference is to the fixture's model; a later
    // call in the same test sets up the next one.
    CloneStudioViewModel &modelOn(const QList<CloneInstance> &clones)
    {
        CloneStudioViewModel &studio = modelWith(clones);
        ParvelSettings settings = studio.settings();
        settings.addDesktopEntries = false;
        studio.setSettings(settings);
        return studio;
    }
    // Looks in the model's memory, where stored() shows the saved records. The result is a copy,
    // or nullopt when no clone has the id, so a caller that dereferences it at once relies on the
    // clone still being listed.
    std::optional<CloneInstance> listed(const QUuid &id) const
    {
        for (const CloneInstance &clone : model->clones())
            if (clone.id == id)
                return clone;
        return std::nullopt;
    }

    // Kept under its concrete type so that tests can set workToHold and beforeWork and read held
    // and mostWorking.
    const std::shared_ptr<HoldingEngine> holding = std::make_shared<HoldingEngine>();
};

} // namespace

TEST_F(Rebuilding, ARenamedCloneGetsANewBundleAndKeepsWhatWasEditedMeanwhile)
{
    CloneInstance work = build(u"Work"_s);
    const QString oldBundle = work.shortcutBundlePath;
    CloneStudioViewModel &studio = modelOn({work});
    work.name = u"Mail"_s;
    // One piece of work is held: letOneGo is called once below, and both rebuilds then finish.
    holding->workToHold = 1;

    // The edit is saved at once; the rebuild waits in the engine.
    const StudioTask rebuild = studio.rebuildActions().saveAndRebuildClone(work);
    // From here the rebuild has begun but cannot finish, so the checks that follow see the state
    // in between.
    ASSERT_TRUE(eventuallyWithEvents([&] { return holding->held == 1; }));
    EXPECT_EQ(stored().first().name, u"Mail"_s);
    // The record is already called Mail, but the step names the bundle being replaced, which is
    // still Work.app.
    EXPECT_EQ(report().steps.first().title, u"Rebuilding Work.app…"_s);
    // Meanwhile the user marks it a favourite, and asks for another rebuild.
    studio.toggleFavorite(work);
    // work still carries the bundle path from before the rename. The second rebuild must go by the
    // listed record, not by this copy.
    const StudioTask again = studio.rebuildActions().rebuildClone(work);
    holding->letOneGo();
    ASSERT_TRUE(finishes(rebuild));
    ASSERT_TRUE(finishes(again));

    EXPECT_EQ(holding->mostWorking, 1); // one after the other
    const CloneInstance rebuilt = *listed(work.id);
    EXPECT_EQ(rebuilt.shortcutBundlePath, home.filePath(u"Apps/Mail.app"_s));
    // The mark was set while the first rebuild was held. A rebuild that wrote back the record it
    // started with would lose it.
    EXPECT_TRUE(rebuilt.isFavorite);
    EXPECT_EQ(rebuilt.name, u"Mail"_s);
    EXPECT_EQ(stored().first().shortcutBundlePath, rebuilt.shortcutBundlePath);
    EXPECT_TRUE(stored().first().isFavorite);
    // The second rebuild started from the bundle the first one left.
    EXPECT_EQ(report().steps.first().title, u"Rebuilding Mail.app…"_s);
    // The whole listing is compared, so a leftover Work.app or a second copy beside Mail.app would
    // fail here.
    EXPECT_EQ(entriesOf(home.filePath(u"Apps"_s)), QStringList{u"Mail.app"_s});
    EXPECT_FALSE(QFileInfo::exists(oldBundle));
    EXPECT_EQ(report().summary, u"✓ Rebuilt \"Mail\""_s);
    EXPECT_EQ(studio.toastMessage(), u"✓ Rebuilt \"Mail\""_s);

    // A record that is not listed is rebuilt, and nothing is saved.
    const QByteArray before = bytesOf(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
    // Built on disk but not handed to the model, so the model has no record to update.
    CloneInstance stray = build(u"Stray"_s);
    ASSERT_TRUE(finishes(studio.rebuildActions().rebuildClone(stray)));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    // Comparing bytes also catches a rewrite that keeps the records but changes their order or
    // form.
    EXPECT_EQ(bytesOf(ParvelPaths::appSupportRoot() + u"/clones.json"_s), before);
}

// Four attempts on one clone. The first three must leave it untouched, which is why the same work
// record can be used for the last.
TEST_F(Rebuilding, ARelocationMovesTheDataButNeverIntoSomeonesFilesNorUnderARunningClone)
{
    const CloneInstance work = build(u"Work"_s);
    // This file is the witness: it is read at the old place after a refusal and at the new one
    // after the move.
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/user-data/Cookies"_s, "cookies");
    CloneStudioViewModel &studio = modelOn({work});
    // Set up before the first attempt, so a count of zero shows that this refusal comes before any
    // report is opened.
    QSignalSpy reports(&studio, &CloneStudioViewModel::activeActionReportChanged);

    // A protected folder: the toast alone.
    prompts->answers = {home.filePath(u".local/share/x"_s)};
    ASSERT_TRUE(finishes(studio.rebuildActions().relocateCloneProfileFolder(work)));
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(studio.toastMessage(),
              u"Cannot place profile inside ~/.local/share/ because applications keep their own data there."_s);
    EXPECT_TRUE(studio.toastIsError());

    // Someone's folder: the engine refuses, nothing moves.
    const QString documents = home.filePath(u"Documents"_s);
    Platform::writeFileAtomically(documents + u"/thesis.txt"_s, "mine");
    prompts->answers = {documents};
    ASSERT_TRUE(finishes(studio.rebuildActions().relocateCloneProfileFolder(work)));
    const QString refusal = documents + u" is one of your own folders, not a clone's profile: Parvel does not use, move, clean or erase it."_s;
    EXPECT_EQ(report().actionTitle, u"Relocate Data Folder: Work"_s);
    // Unlike the protected folder above, this refusal comes after the action has started, so there
    // is a report with a step in it.
    EXPECT_EQ(report().steps.first().title, u"Updating folder → "_s + documents + u"…"_s);
    EXPECT_EQ(report().summary, u"✕ "_s + refusal);
    EXPECT_EQ(studio.toastMessage(), refusal);
    EXPECT_EQ(entriesOf(documents), QStringList{u"thesis.txt"_s});
    EXPECT_EQ(bytesOf(work.profileDirectoryPath + u"/user-data/Cookies"_s), QByteArray("cookies"));
    EXPECT_EQ(listed(work.id)->profileDirectoryPath, work.profileDirectoryPath);

    // A clone that does not stop: nothing moves under it.
    auto unstoppable = runUnstoppable(work);
    const QString fresh = home.filePath(u"Fresh Data"_s);
    prompts->answers = {fresh};
    ASSERT_TRUE(finishes(studio.rebuildActions().relocateCloneProfileFolder(work)));
    EXPECT_EQ(report().summary, u"✕ Work is still running — quit it and try again"_s);
    EXPECT_EQ(studio.toastMessage(), u"Work is still running — quit it and try again"_s);
    // 40 waits of 250 ms, ten seconds in all, pass before the relocation gives up on the clone.
    EXPECT_EQ(sleeper->count(250ms), 40);
    EXPECT_FALSE(QFileInfo::exists(fresh + u"/user-data"_s));
    // The stubborn clone has to be gone before the next attempt, or that one would be refused in
    // the same way.
    unstoppable.reset();

    // Once it has stopped, the data moves.
    prompts->answers = {fresh};
    ASSERT_TRUE(finishes(studio.rebuildActions().relocateCloneProfileFolder(work)));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    // The step shows the last part of the path alone, while the records below hold the full path.
    EXPECT_EQ(report().steps.first().detail, u"Fresh Data"_s);
    EXPECT_EQ(report().summary, u"✓ Data folder updated for \"Work\" → Fresh Data"_s);
    EXPECT_EQ(bytesOf(fresh + u"/user-data/Cookies"_s), QByteArray("cookies"));
    EXPECT_FALSE(QFileInfo::exists(work.profileDirectoryPath));
    EXPECT_EQ(listed(work.id)->profileDirectoryPath, fresh);
    EXPECT_EQ(stored().first().profileDirectoryPath, fresh);
}

TEST_F(Rebuilding, AMigrationGoesOnPastAFailureAndStoresEachCloneBeforeTheNextMoves)
{
    // Three clones whose profiles lie where programs keep their own data.
    const QString guarded = home.filePath(u".local/share/Old Profiles"_s);
    QList<CloneInstance> clones;
    for (const QString &name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s}) {
        CloneInstance clone = build(name);
        const QString moved = guarded + u'/' + name;
        // QDir::rename does not create the parent folder. Repeating mkpath for the later clones
        // does no harm, since it succeeds on a folder that exists.
        QDir().mkpath(guarded);
        ASSERT_TRUE(QDir().rename(clone.profileDirectoryPath, moved));
        // The record has to follow the renamed folder, or the migration would look for the profile
        // where it no longer is.
        clone.profileDirectoryPath = moved;
        clones.append(clone);
    }
    // Beta's new folder already holds someone's file.
    const QString root = home.filePath(u"ParvelData"_s);
    // Computed from Beta's id, name and the root, so the file lands in the very folder the
    // migration will pick for Beta.
    const QString taken = ParvelPaths::profileDirectory(clones.at(1).id, u"Beta"_s, root);
    Platform::writeFileAtomically(taken + u"/theirs.txt"_s, "theirs");
    CloneStudioViewModel &studio = modelOn(clones);
    // A studio killed while Gamma moves loses nothing of Alpha's move.
    int relocations = 0;
    bool firstStoredBeforeTheLast = false;
    // Calls to relocate come as Alpha 1, Beta 2, Gamma 3; Beta's counts although it is refused. At
    // the third, Alpha's stored path must already lie under the root. If saving waited for the
    // end, it would still be the guarded path and the flag would stay false. The later migration
    // of Beta is call 4 and does not touch the flag.
    holding->beforeWork = [&](const QString &call) {
        if (call == u"relocate"_s && ++relocations == 3)
            firstStoredBeforeTheLast = stored().at(0).profileDirectoryPath.startsWith(root + u'/');
    };

    ASSERT_TRUE(finishes(studio.rebuildActions().migrateProtectedAppSupportClones()));
    EXPECT_TRUE(firstStoredBeforeTheLast);
    EXPECT_EQ(report().actionTitle, u"Migrate 3 Clones to Safe Folders"_s);
    // An assertion that stops the test, because the at() calls below need three steps.
    ASSERT_EQ(report().steps.size(), 3);
    EXPECT_EQ(report().steps.at(0).title, u"[1/3] Alpha → "_s + QFileInfo(ParvelPaths::profileDirectory(clones.at(0).id, u"Alpha"_s, root)).fileName());
    EXPECT_EQ(report().steps.at(0).outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::failure);
    EXPECT_TRUE(report().steps.at(1).detail->startsWith(u"The chosen profile folder is not empty: "_s));
    EXPECT_EQ(report().steps.at(2).outcome, CloneStepOutcome::success);
    // Two successes and one failure make a warning for the whole report, not a failure.
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"✓ Migrated 2/3 clones into "_s + root + u" and rebuilt shortcuts"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    const QList<CloneInstance> saved = stored();
    EXPECT_TRUE(saved.at(0).profileDirectoryPath.startsWith(root + u'/'));
    // A failed move leaves the old path in the record, so the clone still finds its data.
    EXPECT_EQ(saved.at(1).profileDirectoryPath, guarded + u"/Beta"_s);
    EXPECT_TRUE(saved.at(2).profileDirectoryPath.startsWith(root + u'/'));
    EXPECT_EQ(entriesOf(taken), QStringList{u"theirs.txt"_s});
    // Beta alone is still in a protected folder, so the next run takes one clone and reports 1/1,
    // not 1/3.
    EXPECT_EQ(studio.clonesInProtectedAppSupport().size(), 1);

    // Nothing left to move after Beta's way is clear.
    QDir(taken).removeRecursively();
    ASSERT_TRUE(finishes(studio.rebuildActions().migrateProtectedAppSupportClones()));
    EXPECT_EQ(report().summary, u"✓ Migrated 1/1 clone into "_s + root + u" and rebuilt shortcuts"_s);
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    ASSERT_TRUE(finishes(studio.rebuildActions().migrateProtectedAppSupportClones()));
    EXPECT_EQ(studio.toastMessage(), u"All clones already use safe folders."_s);
}

// Records naming folders Parvel never made (the user's keyring, a link to the home folder,
// the home folder itself, a folder without marker among the profiles), through "Move & Fix
// Now" and "Browse / Move…" with the real engine: each is refused with its path named, every
// file stays where it was, and the store is untouched.
TEST_F(Rebuilding, FoldersParvelDidNotMakeAreNeverMoved)
{
    const QString dataHome = home.filePath(u".local/share"_s);
    const QString keyrings = dataHome + u"/keyrings"_s;
    const QString link = dataHome + u"/Linked Home"_s;
    // Lies under the same root that migrated profiles go to, which shows that the place alone does
    // not make a folder Parvel's.
    const QString stranger = home.filePath(u"ParvelData/Stranger"_s);
    // Each file holds its own path as content, so a file that was lost, emptied or swapped with
    // another is noticed.
    const QStringList sentinels{keyrings + u"/login.keyring"_s, home.filePath(u".config/editor/settings.ini"_s),
                                home.filePath(u"notes.txt"_s), stranger + u"/theirs.txt"_s};
    for (const QString &file : sentinels)
        Platform::writeFileAtomically(file, file.toUtf8());
    // The link sits inside the home folder it points to. Following it would put every file of the
    // user's within reach of the move.
    ASSERT_TRUE(QFile::link(home.path(), link));
    const QString notMade = u" is not a profile folder Parvel made for this clone (no .parvel-profile marker names it): Parvel does not move, clean or erase it."_s;
    const struct {
        QString folder;
        QString refusal;
        bool banner; // in a folder the migration banner offers to fix
    } cases[] = {
        {keyrings, keyrings + notMade, true},
        {link, link + u" is a symbolic link or is reached through one: Parvel does not move, clean or erase a profile through a link."_s, true},
        {home.path(), home.path() + u" is one of your own folders, not a clone's profile: Parvel does not use, move, clean or erase it."_s, false},
        {stranger, stranger + notMade, false},
    };
    // The clone and its bundle are real; just the profile path is replaced in each round.
    CloneInstance work = build(u"Work"_s);
    const QString fresh = home.filePath(u"Fresh"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        work.profileDirectoryPath = c.folder;
        CloneStudioViewModel &studio = modelOn({work});
        // Read after the model is set up, so it already holds this round's folder and any later
        // difference comes from the actions.
        const QByteArray before = bytesOf(ParvelPaths::appSupportRoot() + u"/clones.json"_s);
        if (c.banner) {
            ASSERT_EQ(studio.clonesInProtectedAppSupport().size(), 1);
            ASSERT_TRUE(finishes(studio.rebuildActions().migrateProtectedAppSupportClones()));
            ASSERT_EQ(report().steps.size(), 1);
            EXPECT_EQ(report().steps.first().outcome, CloneStepOutcome::failure);
            EXPECT_EQ(report().steps.first().detail, c.refusal);
            EXPECT_EQ(report().summary, u"✓ Migrated 0/1 clone into "_s + home.filePath(u"ParvelData"_s) + u" and rebuilt shortcuts"_s);
        }
        // Relocation is tried in all four cases, also for the two folders that the migration does
        // not offer to fix.
        prompts->answers = {fresh};
        ASSERT_TRUE(finishes(studio.rebuildActions().relocateCloneProfileFolder(work)));
        EXPECT_EQ(report().summary, u"✕ "_s + c.refusal);
        EXPECT_EQ(studio.toastMessage(), c.refusal);
        EXPECT_TRUE(studio.toastIsError());
        EXPECT_EQ(listed(work.id)->profileDirectoryPath, c.folder);
        EXPECT_EQ(bytesOf(ParvelPaths::appSupportRoot() + u"/clones.json"_s), before);
        for (const QString &file : sentinels)
            EXPECT_EQ(bytesOf(file), file.toUtf8()) << file.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(entriesOf(fresh).isEmpty());
    }
}

// Whether a bundle is missing is what the model's last look found on disk: a bundle deleted
// meanwhile is missing once the model has looked again, not before. The folder step shows a
// shortcut that is there and rebuilds one that is not, whose own look then finds it back.
TEST_F(Rebuilding, ABundleDeletedOnDiskIsMissingAfterTheNextLookAndIsRebuiltInsteadOfShown)
{
    // The file manager is asked over D-Bus, so without a bus there is nothing for the probe to
    // hear. GTEST_SKIP also leaves the test body.
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelOn({work});
    // Atomic so that the hook may count from another thread than the one that reads. The
    // comparison adds 1 for a rebuild and 0 for other work.
    std::atomic<int> rebuilds{0};
    holding->beforeWork = [&](const QString &call) { rebuilds += call == u"rebuild"_s; };

    // Before the first look, a bundle counts as present: not knowing is not the same as missing.
    EXPECT_FALSE(studio.isBundleMissing(work.id)) << "not looked at yet";
    ASSERT_TRUE(finishes(studio.refreshProfileSizes()));
    EXPECT_FALSE(studio.isBundleMissing(work.id));
    ASSERT_TRUE(finishes(studio.revealOrRebuildShortcut(work)));
    EXPECT_EQ(fileManager.nextRequest(), FileManagerProbe::request(u"ShowItems"_s, work.shortcutBundlePath));
    EXPECT_EQ(rebuilds, 0);

    ASSERT_TRUE(QDir(work.shortcutBundlePath).removeRecursively());
    EXPECT_FALSE(studio.isBundleMissing(work.id));
    QSignalSpy looked(&studio, &CloneStudioViewModel::storageBreakdownsChanged);
    ASSERT_TRUE(finishes(studio.refreshProfileSizes()));
    EXPECT_EQ(looked.count(), 1);
    EXPECT_TRUE(studio.isBundleMissing(work.id));
    // An id the model does not know is not reported as missing either.
    EXPECT_FALSE(studio.isBundleMissing(QUuid::createUuid()));

    ASSERT_TRUE(finishes(studio.revealOrRebuildShortcut(work)));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(QFileInfo(listed(work.id)->shortcutBundlePath).isDir());
    // No refresh is asked for in between, so this answer comes from the look the rebuild itself
    // takes.
    EXPECT_FALSE(studio.isBundleMissing(work.id));
    // Silence can only be shown over a span of time: for 300 ms no request to show the bundle may
    // arrive.
    EXPECT_FALSE(fileManager.hearsWithin(300));
}

TEST_F(Rebuilding, ASaveOverACloneDeletedElsewhereSaysSoAndBuildsNothing)
{
    const QString menu = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // Another writer takes the record away while the studio shows the clone: the command line
    // with all the clone's files, or another store that drops the record alone.
    const QList<std::pair<const char *, std::function<void(const CloneInstance &)>>> writers = {
        {"parvel-cli delete",
         [](const CloneInstance &clone) {
             // A separate program, so the studio can learn of the deletion only from what is on
             // disk.
             const VantoProcessResult deleted = TestPrograms::run(u"parvel-cli"_s, {u"delete"_s, Json::formatUuid(clone.id)});
             EXPECT_EQ(deleted.exitCode, 0) << deleted.standardError.toStdString();
         }},
        {"a second store",
         [](const CloneInstance &clone) {
             // Takes out the record and leaves the bundle and the profile where they are.
             ParvelStore(ParvelPaths::appSupportRoot()).updateClones([&](QList<CloneInstance> &clones) {
                 clones.removeIf([&](const CloneInstance &stored) { return stored.id == clone.id; });
             }, VantoLanguage::en);
         }},
    };
    for (const auto &[writer, deleteElsewhere] : writers) {
        SCOPED_TRACE(writer);
        // The previous round may leave a bundle behind, as the second store does not delete any;
        // each round starts with its own.
        QDir(home.filePath(u"Apps"_s)).removeRecursively();
        CloneInstance work = build(u"Work"_s);
        CloneStudioViewModel &studio = modelOn({work});
        ParvelSettings settings = studio.settings();
        // modelOn turned menu entries off. They are on here so that a rebuild that wrongly went
        // ahead would show in the menu folder too.
        settings.addDesktopEntries = true;
        studio.setSettings(settings);
        // Pending saves must be on disk before the record is taken away, or a late one could mix
        // with the deletion.
        ASSERT_TRUE(savesLand());

        deleteElsewhere(work);
        // What remains depends on the writer, so it is noted after the deletion and compared later
        // instead of being written out as fixed values.
        const QStringList appsLeft = entriesOf(home.filePath(u"Apps"_s));
        const QStringList menuLeft = entriesOf(menu);
        const bool profileLeft = QFileInfo::exists(work.profileDirectoryPath);
        // With a new name, a rebuild would leave Mail.app, which cannot be confused with a
        // Work.app that is still there.
        work.name = u"Mail"_s;
        ASSERT_TRUE(finishes(studio.rebuildActions().saveAndRebuildClone(work)));

        const QString said = u"\"Mail\" was deleted elsewhere meanwhile: nothing was saved or rebuilt."_s;
        EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
        EXPECT_EQ(report().summary, u"✕ "_s + said);
        EXPECT_EQ(studio.toastMessage(), said);
        EXPECT_TRUE(studio.toastIsError());
        // Nothing built, nothing brought back: no shortcut, menu entry, profile or record.
        EXPECT_EQ(entriesOf(home.filePath(u"Apps"_s)), appsLeft);
        EXPECT_FALSE(entriesOf(home.filePath(u"Apps"_s)).contains(u"Mail.app"_s));
        EXPECT_EQ(QFileInfo::exists(work.profileDirectoryPath), profileLeft);
        EXPECT_EQ(entriesOf(menu), menuLeft);
        EXPECT_TRUE(stored().isEmpty());
        // Polled, because the clone may leave the model's list some events after the task has
        // finished.
        EXPECT_TRUE(eventuallyWithEvents([&] { return !listed(work.id); }));
    }
}
