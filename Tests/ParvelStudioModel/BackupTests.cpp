/*
 * Takes clones through export to a zip and import back, using the view model with scripted answers
 * for its panels and alerts. A test builds a clone, gets an archive by exporting it or by writing
 * one entry by entry, queues the answers and waits for the call with finishes. It then compares
 * the report, the toast, the model's clones and the stored ones. Answers must be queued before the
 * call that uses them up, while the lists of what was asked keep growing through a test.
 */
#include "StudioTesting.h"

#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "Platform/Files/Files.h"
#include "Platform/System/Bundle.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Support/ArchiveTesting.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class Backups : public CloneStudioTest {
protected:
    // A clone whose profile holds `files` files besides its marker.
    CloneInstance withProfile(const QString &name, int files)
    {
        const CloneInstance clone = build(name);
        // Numbering starts at zero, so a profile of 42 files ends with file-41.txt, the one looked
        // for after the import.
        for (int i = 0; i < files; ++i)
            Platform::writeFileAtomically(clone.profileDirectoryPath + u"/user-data/file-%1.txt"_s.arg(i), "profile data");
        return clone;
    }
    // The model with the Dock setting given, registering nothing with the desktop.
    CloneStudioViewModel &modelPinning(const QList<CloneInstance> &clones, bool addToDock)
    {
        // The settings are edited in a local copy, so nothing changes in the model until
        // setSettings is called.
        CloneStudioViewModel &studio = modelWith(clones);
        ParvelSettings settings = studio.settings();
        settings.defaultAddToDock = addToDock;
        settings.autoRegisterWithLaunchServices = false;
        studio.setSettings(settings);
        return studio;
    }
};

} // namespace

TEST_F(Backups, AnExportedCloneComesBackAsANewSelectedFirstClone)
{
    CloneInstance work = withProfile(u"Work/Mail: \"Main\""_s, 42);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    // Starting in another section makes the later check meaningful: the import itself has to
    // switch back to allClones, or the new clone could be selected but out of view.
    studio.setSelectedSection(CloneSidebarSection::webApps);
    const QString archive = home.filePath(u"Backups/work.parvel.zip"_s);
    QDir().mkpath(home.filePath(u"Backups"_s));

    prompts->saveAnswers = {archive};
    ASSERT_TRUE(finishes(studio.exportCloneBackup(work)));
    ASSERT_EQ(prompts->askedToSave.size(), 1);
    EXPECT_EQ(prompts->askedToSave.first().title, u"Export Backup for \"Work/Mail: \"Main\"\""_s);
    // The slash, the colon and both quotes each become a dash while spaces stay, so Work/Mail:
    // "Main" turns into Work-Mail- -Main-. Titles and summaries keep the name as it was typed.
    EXPECT_EQ(prompts->askedToSave.first().proposedFileName, u"Work-Mail- -Main-.parvel.zip"_s);
    // The compressed size can't be known beforehand, so it is read from the finished archive and
    // formatted in the same way as the report does it.
    const QString size = Platform::formatByteCount(QFileInfo(archive).size(), Platform::ByteCountStyle::File);
    EXPECT_EQ(report().actionTitle, u"Export Backup: Work/Mail: \"Main\""_s);
    ASSERT_EQ(report().steps.size(), 1);
    EXPECT_EQ(report().steps.first().title, u"work.parvel.zip"_s);
    EXPECT_EQ(report().steps.first().detail, size);
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    // The count covers the 42 files written by withProfile and leaves out the profile's marker.
    EXPECT_EQ(report().summary, u"✓ Exported \"Work/Mail: \"Main\"\" → work.parvel.zip ("_s + size + u", 42 files)"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    EXPECT_EQ(studio.activeProgress(), std::nullopt);

    prompts->answers = {archive};
    ASSERT_TRUE(finishes(studio.importCloneBackup()));
    ASSERT_EQ(prompts->asked.size(), 1);
    EXPECT_EQ(prompts->asked.first().choose, Prompts::OpenPanel::Choose::zipArchive);
    EXPECT_EQ(prompts->asked.first().title, u"Import Parvel Backup (.zip)"_s);
    ASSERT_EQ(studio.clones().size(), 2);
    const CloneInstance imported = studio.clones().first();
    // The copy needs an id of its own, since selection and storage tell clones apart by id and the
    // original is still in the list.
    EXPECT_NE(imported.id, work.id);
    // The clone it was made from is still there: the copy gets the next free name.
    EXPECT_EQ(imported.name, work.name + u" 2"_s);
    EXPECT_EQ(studio.selectedCloneID(), imported.id);
    EXPECT_EQ(studio.selectedSection(), CloneSidebarSection::allClones);
    EXPECT_EQ(stored().first().id, imported.id);
    EXPECT_TRUE(QFileInfo::exists(imported.profileDirectoryPath + u"/user-data/file-41.txt"_s));
    EXPECT_EQ(report().actionTitle, u"Import Backup: work.parvel.zip"_s);
    EXPECT_EQ(report().steps.first().detail, imported.name);
    EXPECT_EQ(report().summary, u"✓ Imported \"Work/Mail: \"Main\" 2\" and rebuilt standalone shortcut"_s);
    EXPECT_FALSE(studio.toastIsError());
    EXPECT_FALSE(DockPinService::isPinned(imported.shortcutBundlePath));

    // With the Dock setting on, the import pins its shortcut.
    ParvelSettings settings = studio.settings();
    settings.defaultAddToDock = true;
    studio.setSettings(settings);
    prompts->answers = {archive};
    ASSERT_TRUE(finishes(studio.importCloneBackup()));
    const CloneInstance pinned = studio.clones().first();
    // Both the plain name and the one ending in 2 are taken by now, so a second import of the same
    // archive ends in 3.
    EXPECT_EQ(pinned.name, work.name + u" 3"_s);
    EXPECT_TRUE(DockPinService::isPinned(pinned.shortcutBundlePath));
    // The model's set of pinned clones may follow later than the pin itself, so this check waits
    // while events are handled, unlike the direct one above.
    EXPECT_TRUE(eventuallyWithEvents([&] { return studio.dockPinnedCloneIDs().contains(pinned.id); }));
}

TEST_F(Backups, CancelledPanelsAndUnsafeArchivesLeaveNoTrace)
{
    const CloneInstance work = withProfile(u"Work"_s, 1);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    // The spies are attached after modelPinning has changed the settings, so they count just what
    // the three calls below emit.
    QSignalSpy reports(&studio, &CloneStudioViewModel::activeActionReportChanged);
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);
    // The answers are used in order: the first export is cancelled, the second gets a relative
    // path and must be dropped just as quietly, and the import is cancelled.
    prompts->saveAnswers = {std::nullopt, u"relative.zip"_s};
    prompts->answers = {std::nullopt};
    ASSERT_TRUE(finishes(studio.exportCloneBackup(work)));
    ASSERT_TRUE(finishes(studio.exportCloneBackup(work)));
    ASSERT_TRUE(finishes(studio.importCloneBackup()));
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(toasts.count(), 0);
    // A relative path would resolve against the working directory of the test process, not against
    // the test's home, so that is where a stray file would show up.
    EXPECT_FALSE(QFileInfo::exists(u"relative.zip"_s));

    // The manifest is complete and describes an existing clone, which leaves the second entry of
    // each archive as the reason for the refusal.
    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.includesProfileData = true;
    manifest.clone = work;
    // The first entry climbs out of profile-data with "..". The second is a symbolic link: S_IFLNK
    // in its mode marks it as one, and its contents are the target, here the test's home folder.
    const struct {
        const char *file;
        ArchiveTesting::RawEntry entry;
    } cases[] = {
        {"climbs.zip", {"top/profile-data/../x", "evil"}},
        {"link.zip", {"top/profile-data/Home", home.path().toUtf8(), S_IFLNK | 0777}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString archive = home.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(ArchiveTesting::writeRawZip(archive, {{"top/clone-manifest.json", manifest.encoded()}, c.entry}));
        prompts->answers = {archive};
        ASSERT_TRUE(finishes(studio.importCloneBackup()));
        const QString description = u"Refused to delete data outside the Parvel profiles folder: Rejected unsafe archive "
                                    u"entry path: "_s + QString::fromUtf8(c.entry.name);
        EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
        EXPECT_EQ(report().steps.first().detail, description);
        // The summary carries the cross in front, while the toast shows the bare description and
        // is flagged as an error instead.
        EXPECT_EQ(report().summary, u"✕ "_s + description);
        EXPECT_EQ(studio.toastMessage(), description);
        EXPECT_TRUE(studio.toastIsError());
        // The model's list and the stored list are checked separately, since a refused import must
        // not leave a half-added clone in either.
        ASSERT_EQ(studio.clones().size(), 1);
        ASSERT_EQ(stored().size(), 1);
        EXPECT_EQ(stored().first().id, work.id);
    }
}

// An archive is outside input: its loader variables stay out as with the command line's
// import, the report says what the clone runs, and since the archive brings arguments and
// environment the user is asked once before anything is kept. A cancel keeps nothing; a kept
// clone's program sees none of the dropped variables.
TEST_F(Backups, AnImportedCloneRunsOnlyWhatTheUserSaw)
{
    CloneInstance work = withProfile(u"Work"_s, 1);
    // Four of the five names have to be dropped. The last one starts with a space, yet the dropped
    // list below names it without, so padding must not get a name past the comparison.
    for (const auto &[key, value] : {std::pair(u"LD_PRELOAD"_s, u"/nowhere/evil.so"_s), std::pair(u"BASH_ENV"_s, u"/nowhere/rc"_s),
                                     std::pair(u"PATH"_s, u"/nowhere/bin"_s), std::pair(u"CLONE_FLAVOUR"_s, u"work"_s),
                                     std::pair(u" LD_AUDIT"_s, u"/nowhere/audit.so"_s)})
        work.environmentVariables.append({QUuid::createUuid(), key, value});
    work.customArguments = {u"--from-archive"_s};
    CloneStudioViewModel &studio = modelPinning({work}, false);
    const QString archive = home.filePath(u"work.zip"_s);
    prompts->saveAnswers = {archive};
    ASSERT_TRUE(finishes(studio.exportCloneBackup(work)));
    // An empty setting stands for the default shortcuts folder, so the folder to watch is worked
    // out the same way here.
    const QString output = studio.settings().defaultOutputDirectoryPath.isEmpty()
                               ? ParvelPaths::defaultShortcutsDirectory()
                               : studio.settings().defaultOutputDirectoryPath;
    // Both listings are taken once the original clone exists, so a cancelled import has to leave
    // exactly these entries behind.
    const QStringList appsBefore = entriesOf(output);
    const QStringList profilesBefore = entriesOf(home.filePath(u"ParvelData"_s));

    // These lines are used twice: they close the alert's text, and after a confirmed import they
    // are the report's steps following the archive's name. Variables are listed by name, without
    // their values.
    const QStringList shown{u"Source application: Work ("_s + app + u')',
                            u"Program: "_s + Platform::Bundle::open(app)->executablePath(),
                            u"Launch arguments: --from-archive"_s, u"Environment: CLONE_FLAVOUR"_s};
    const QString dropped = u"Loader variables dropped: LD_PRELOAD, BASH_ENV, PATH, LD_AUDIT"_s;
    prompts->answers = {archive};
    // An alert answer is an index into its buttons: 1 is Cancel here, and 0 further down is Keep
    // Clone.
    prompts->alertAnswers = {1};
    ASSERT_TRUE(finishes(studio.importCloneBackup()));
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Keep Clone"_s, u"Cancel"_s}));
    EXPECT_TRUE(prompts->alerts.first().informativeText.endsWith(u"\n\n"_s + (shown + QStringList{dropped}).join(u'\n')))
        << prompts->alerts.first().informativeText.toStdString();
    EXPECT_EQ(studio.clones().size(), 1);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(entriesOf(output), appsBefore);
    EXPECT_EQ(entriesOf(home.filePath(u"ParvelData"_s)), profilesBefore);
    // A cancelled import still reports, as a warning rather than a failure, and names the clone
    // "Work 2", the name it would have been given.
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"Import of \"Work 2\" cancelled; nothing was kept"_s);

    prompts->answers = {archive};
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.importCloneBackup()));
    // The list still holds the alert from the cancelled run, so two in total means this import
    // asked once.
    EXPECT_EQ(prompts->alerts.size(), 2);
    ASSERT_EQ(studio.clones().size(), 2);
    const CloneInstance imported = studio.clones().first();
    EXPECT_EQ(stored().first().id, imported.id);
    ASSERT_EQ(imported.environmentVariables.size(), 1);
    EXPECT_EQ(imported.environmentVariables.first().key, u"CLONE_FLAVOUR"_s);
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Imported \"Work 2\" and rebuilt standalone shortcut"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    QStringList steps;
    for (const auto &step : report().steps)
        steps.append(step.title);
    EXPECT_EQ(steps, QStringList{u"work.zip"_s} + shown + QStringList{dropped});
    // The dropped variables alone turn an otherwise successful import into a warning, which is why
    // the summary has the warning sign and not the check mark.
    EXPECT_EQ(report().steps.last().outcome, CloneStepOutcome::warning);

    // The launch checks what the program really receives, which the clone's stored list of
    // variables can't prove.
    ASSERT_TRUE(finishes(studio.launchClone(imported)));
    const QList<FixtureApps::Launch> launches =
        FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(imported.shortcutBundlePath), 1);
    ASSERT_EQ(launches.size(), 1);
    const QMap<QString, QString> &environment = launches.first().environment;
    EXPECT_FALSE(environment.contains(u"LD_PRELOAD"_s));
    EXPECT_FALSE(environment.contains(u"LD_AUDIT"_s));
    EXPECT_FALSE(environment.contains(u"BASH_ENV"_s));
    // The program may have a PATH from its surroundings, so this looks for the archive's folder in
    // the value instead of expecting the variable to be absent.
    EXPECT_FALSE(environment.value(u"PATH"_s).contains(u"/nowhere"_s));
    EXPECT_EQ(environment.value(u"CLONE_FLAVOUR"_s), u"work"_s);
    EXPECT_TRUE(launches.first().arguments.contains(u"--from-archive"_s));
}
