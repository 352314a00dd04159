/*
 * Runs clone backups through export and import on real archives in the test's home folder. Panels
 * and alerts take their answers from queues, which a test must fill before it starts the action
 * that asks. An export writes the profile and a manifest to a zip; an import reads one, asks about
 * what it brings, and puts the new clone first in the list under a free name and a new id. The
 * tests then compare the report, the toast, the stored records and the folders on disk, also for
 * hand-written archives that an import must refuse or strip.
 */
#include "StudioTesting.h"

#include "ParvelCore/Builder/CloneArchiveManifest.h"
#include "Platform/Files/Files.h"
#include "Platform/System/Bundle.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Support/ArchiveTesting.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <atomic>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class Backups : public CloneStudioTest {
protected:
    // A clone whose profile holds `files` files besides its marker.
    CloneInstance withProfile(const QString &name, int files)
    {
        const CloneInstance clone = build(name);
        // Numbered from 0, so a profile made with 42 files ends at file-41.txt.
        for (int i = 0; i < files; ++i)
            Platform::writeFileAtomically(clone.profileDirectoryPath + u"/user-data/file-%1.txt"_s.arg(i), "profile data");
        return clone;
    }
    // The model with the Dock setting given, registering nothing with the desktop.
    CloneStudioViewModel &modelPinning(const QList<CloneInstance> &clones, bool addToDock)
    {
        CloneStudioViewModel &studio = modelWith(clones);
        // The settings are changed in a copy and handed back whole, so the fields not named here
        // keep the model's values.
        ParvelSettings settings = studio.settings();
        settings.defaultAddToDock = addToDock;
        settings.addDesktopEntries = false;
        studio.setSettings(settings);
        return studio;
    }
};

} // namespace

TEST_F(Backups, AnExportedCloneComesBackAsANewSelectedFirstClone)
{
    // The name holds a slash, a colon and quotes, which the report must show unchanged while the
    // proposed file name cannot carry them.
    CloneInstance work = withProfile(u"Work/Mail: \"Main\""_s, 42);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    // Another section is chosen first, so that the import's move to all clones can be seen below.
    studio.setSelectedSection(CloneSidebarSection::webApps);
    const QString archive = home.filePath(u"Backups/work.parvel.zip"_s);
    QDir().mkpath(home.filePath(u"Backups"_s));

    prompts->saveAnswers = {archive};
    ASSERT_TRUE(finishes(studio.backupActions().exportCloneBackup(work)));
    ASSERT_EQ(prompts->askedToSave.size(), 1);
    EXPECT_EQ(prompts->askedToSave.first().title, u"Export Backup for \"Work/Mail: \"Main\"\""_s);
    // Slash, colon and both quotes each become a hyphen and spaces stay, which is how the colon,
    // the space and the opening quote end up as "- -".
    EXPECT_EQ(prompts->askedToSave.first().proposedFileName, u"Work-Mail- -Main-.parvel.zip"_s);
    // Read from the finished archive: the report gives the size of the zip, not that of the
    // profile it packs.
    const QString size = Platform::formatByteCount(QFileInfo(archive).size(), Platform::ByteCountStyle::File);
    EXPECT_EQ(report().actionTitle, u"Export Backup: Work/Mail: \"Main\""_s);
    ASSERT_EQ(report().steps.size(), 1);
    EXPECT_EQ(report().steps.first().title, u"work.parvel.zip"_s);
    EXPECT_EQ(report().steps.first().detail, size);
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    // The 42 are the files written by the fixture; the profile's marker is not counted.
    EXPECT_EQ(report().summary, u"✓ Exported \"Work/Mail: \"Main\"\" → work.parvel.zip ("_s + size + u", files: 42)"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    EXPECT_EQ(studio.activeProgress(), std::nullopt);

    // The archive brings profile data: the user is asked first.
    prompts->answers = {archive};
    // Answers are button indexes, and 0 is "Keep". This archive brings no launch settings, so
    // there are only two buttons and Cancel is 1; with launch settings a button comes between them
    // and Cancel becomes 2.
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.backupActions().importCloneBackup()));
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Keep"_s, u"Cancel"_s}));
    ASSERT_EQ(prompts->asked.size(), 1);
    EXPECT_EQ(prompts->asked.first().choose, Prompts::OpenPanel::Choose::zipArchive);
    EXPECT_EQ(prompts->asked.first().title, u"Import Parvel Backup (.zip)"_s);
    ASSERT_EQ(studio.clones().size(), 2);
    const CloneInstance imported = studio.clones().first();
    // The original is still in the list, so the copy needs an id of its own.
    EXPECT_NE(imported.id, work.id);
    // The clone it was made from is still there: the copy gets the next free name.
    EXPECT_EQ(imported.name, work.name + u" 2"_s);
    EXPECT_EQ(studio.selectedCloneID(), imported.id);
    EXPECT_EQ(studio.selectedSection(), CloneSidebarSection::allClones);
    // The new clone comes first in the stored records as well as in the shown list.
    EXPECT_EQ(stored().first().id, imported.id);
    EXPECT_TRUE(QFileInfo::exists(imported.profileDirectoryPath + u"/user-data/file-41.txt"_s));
    EXPECT_EQ(report().actionTitle, u"Import Backup: work.parvel.zip"_s);
    // The step names the clone as it was made, with the number added, not as the manifest has it.
    EXPECT_EQ(report().steps.first().detail, imported.name);
    EXPECT_EQ(report().summary, u"✓ Imported \"Work/Mail: \"Main\" 2\" and rebuilt standalone shortcut"_s);
    EXPECT_FALSE(studio.toastIsError());
    EXPECT_FALSE(DockPinService::isPinned(imported.shortcutBundlePath));

    // With the Dock setting on, the import pins its shortcut.
    ParvelSettings settings = studio.settings();
    settings.defaultAddToDock = true;
    studio.setSettings(settings);
    prompts->answers = {archive};
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.backupActions().importCloneBackup()));
    const CloneInstance pinned = studio.clones().first();
    // The first import took " 2", so the same archive now gets " 3".
    EXPECT_EQ(pinned.name, work.name + u" 3"_s);
    EXPECT_TRUE(DockPinService::isPinned(pinned.shortcutBundlePath));
    // The pin is already on disk when the import ends, but the model's own set of pinned clones
    // may follow later, so events are turned until it does.
    EXPECT_TRUE(eventuallyWithEvents([&] { return studio.dockPinnedCloneIDs().contains(pinned.id); }));
}

// A steady clock a second later at each look, so every figure a copy reports is shown however
// quickly the copy ends; the wall clock is the system's.
class StridingClock : public VantoClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        // Counted up before use: the first look reads 1 s, the second 2 s, and no two looks share
        // a time.
        return std::chrono::steady_clock::time_point(std::chrono::seconds(++m_looks));
    }

private:
    // Mutable because steadyNow() is const, atomic so that looks from different threads still get
    // different seconds.
    mutable std::atomic<qint64> m_looks{0};
};

// While an export packs and an import unpacks, activeProgress carries the bytes done of the
// total, rising within each call, and is gone when the call ends.
TEST_F(Backups, ExportAndImportShowTheBytesOfTheirCopy)
{
    // Replaced before the model is made, which is then built with it.
    clock = std::make_shared<StridingClock>();
    // No numbered files: nearly all the bytes to copy come from the one large file below.
    CloneInstance work = withProfile(u"Work"_s, 0);
    // Random bytes, many chunks of a copy.
    constexpr qsizetype dataBytes = 4 * 1000 * 1000;
    QByteArray data(dataBytes, Qt::Uninitialized);
    // The generator fills 32-bit words, so the size has to be a multiple of 4: 1,000,000 words
    // cover all 4,000,000 uninitialized bytes. The fixed seed gives the same data on each run.
    QRandomGenerator(4).fillRange(reinterpret_cast<quint32 *>(data.data()), dataBytes / 4);
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/user-data/Cache.bin"_s, data);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    const QString archive = home.filePath(u"work.parvel.zip"_s);

    struct Run {
        const char *name;
        std::function<StudioTask()> start;
    };
    // Answers for both runs are queued at once: the export takes the save answer, the import the
    // open answer and the alert's "Keep".
    prompts->saveAnswers = {archive};
    prompts->answers = {archive};
    prompts->alertAnswers = {0};
    // The order matters, since the import reads the archive that the export has just written.
    for (const Run &run : {Run{"export", [&] { return studio.backupActions().exportCloneBackup(work); }},
                           Run{"import", [&] { return studio.backupActions().importCloneBackup(); }}}) {
        SCOPED_TRACE(run.name);
        QList<CloneStudioProgress> seen;
        const QMetaObject::Connection watch = QObject::connect(&studio, &CloneStudioViewModel::activeProgressChanged, [&] {
            // The change that ends a call leaves no progress to read, so it is not recorded.
            if (studio.activeProgress())
                seen.append(*studio.activeProgress());
        });
        ASSERT_TRUE(finishes(run.start()));
        // The watch writes to a list that lives for one pass of the loop, so it is cut before the
        // next pass makes its own.
        QObject::disconnect(watch);
        EXPECT_EQ(report().outcome, CloneStepOutcome::success) << report().summary.toStdString();
        EXPECT_EQ(studio.activeProgress(), std::nullopt);
        QList<CloneStudioProgress> copying;
        // Progress without a byte total says nothing about the copy and is left out of the checks
        // below.
        for (const CloneStudioProgress &progress : std::as_const(seen))
            if (progress.bytesTotal > 0)
                copying.append(progress);
        ASSERT_FALSE(copying.isEmpty());
        for (qsizetype i = 0; i < copying.size(); ++i) {
            EXPECT_GE(copying.at(i).bytesTotal, quint64(dataBytes));
            // The total may exceed the 4,000,000 data bytes by less than 4096, which leaves room
            // for the small files packed with them.
            EXPECT_LT(copying.at(i).bytesTotal, quint64(dataBytes) + 4096);
            EXPECT_LE(copying.at(i).bytesDone, copying.at(i).bytesTotal);
            // The first figure has none before it to compare with.
            if (i > 0) {
                EXPECT_GE(copying.at(i).bytesDone, copying.at(i - 1).bytesDone);
            }
        }
        // The last figure shown must be the full total, not just one close to it.
        EXPECT_EQ(copying.last().bytesDone, copying.last().bytesTotal);
    }
}

TEST_F(Backups, CancelledPanelsAndUnsafeArchivesLeaveNoTrace)
{
    const CloneInstance work = withProfile(u"Work"_s, 1);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    QSignalSpy reports(&studio, &CloneStudioViewModel::activeActionReportChanged);
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);
    // The first export meets a cancelled panel, the second a path that is not absolute. Both must
    // end without a word to the user.
    prompts->saveAnswers = {std::nullopt, u"relative.zip"_s};
    prompts->answers = {std::nullopt};
    ASSERT_TRUE(finishes(studio.backupActions().exportCloneBackup(work)));
    ASSERT_TRUE(finishes(studio.backupActions().exportCloneBackup(work)));
    ASSERT_TRUE(finishes(studio.backupActions().importCloneBackup()));
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(toasts.count(), 0);
    // A relative path would be resolved against the working directory, so that is where a stray
    // file would show up.
    EXPECT_FALSE(QFileInfo::exists(u"relative.zip"_s));

    // The manifest is a proper one for an existing clone, so the extra entry is what makes each
    // archive below fail.
    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.includesProfileData = true;
    manifest.clone = work;
    // One entry climbs out of profile-data through "..", the other is stored with a symbolic
    // link's mode and has the link's target, the test's home folder, as its content.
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
        ASSERT_TRUE(finishes(studio.backupActions().importCloneBackup()));
        // The message quotes the entry's name as the archive has it. The step and the toast show
        // it bare, the summary with a cross in front.
        const QString description = u"The backup holds an unsafe entry: "_s + QString::fromUtf8(c.entry.name);
        EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
        EXPECT_EQ(report().steps.first().detail, description);
        EXPECT_EQ(report().summary, u"✕ "_s + description);
        EXPECT_EQ(studio.toastMessage(), description);
        EXPECT_TRUE(studio.toastIsError());
        // Neither the shown list nor the stored records may gain a clone from a refused archive.
        ASSERT_EQ(studio.clones().size(), 1);
        ASSERT_EQ(stored().size(), 1);
        EXPECT_EQ(stored().first().id, work.id);
    }
}

// An archive is outside input: what it would run (every variable with its value, the names
// the launch refuses, the arguments, the profile data it brings) is shown before anything of
// the clone is made. Cancel keeps nothing; "Drop Launch Settings" makes the clone with no
// arguments and no environment; "Keep" keeps the valid variables, never the refused names.
TEST_F(Backups, AnImportedCloneRunsOnlyWhatTheUserSaw)
{
    const CloneInstance work = withProfile(u"Work"_s, 0);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.includesProfileData = true;
    manifest.clone = work;
    manifest.clone.environmentVariables.clear();
    // Two keys are not variable names, one for its equals sign and one for its line break; each
    // would slip a second setting in if written out as it stands. LESSOPEN and PAGER are proper
    // names whose values make other programs run something, so they can be kept but must be shown.
    for (const auto &[key, value] : {std::pair(u"NODE_OPTIONS=--import"_s, u"/nowhere/hook.mjs"_s),
                                     std::pair(u"X\nLD_PRELOAD"_s, u"/nowhere/evil.so"_s),
                                     std::pair(u"LESSOPEN"_s, u"|/nowhere/run %s"_s), std::pair(u"PAGER"_s, u"/nowhere/pager"_s)})
        manifest.clone.environmentVariables.append({QUuid::createUuid(), key, value});
    manifest.clone.customArguments = {u"--from-archive"_s};
    // Python imports usercustomize when it starts with user site-packages enabled, so a file at
    // this path in a profile's home can run without any launch setting. Its size is used again in
    // the expected text.
    const QByteArray hook = "import os\n";
    const QString archive = home.filePath(u"work.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(
        archive, {{"top/clone-manifest.json", manifest.encoded()},
                  {"top/profile-data/Home/.local/lib/python3.11/site-packages/usercustomize.py", hook}}));
    // An empty setting means the default shortcuts folder.
    const QString output = studio.settings().defaultOutputDirectoryPath.isEmpty()
                               ? ParvelPaths::defaultShortcutsDirectory()
                               : studio.settings().defaultOutputDirectoryPath;
    // Taken before the first import, so that the cancelled one can be held against them.
    const QStringList appsBefore = entriesOf(output);
    const QStringList profilesBefore = entriesOf(home.filePath(u"ParvelData"_s));

    // The lines the alert must show, in this order. The line break inside the refused name appears
    // as a backslash and an n, so the name cannot pass for a line of its own.
    const QStringList shown{u"Source application: Work ("_s + app + u')',
                            u"Program: "_s + Platform::Bundle::open(app)->executablePath(),
                            u"Launch arguments: --from-archive"_s,
                            u"Environment: LESSOPEN=|/nowhere/run %s"_s,
                            u"Environment: PAGER=/nowhere/pager"_s,
                            u"Left out, not a variable name: NODE_OPTIONS=--import, X\\nLD_PRELOAD"_s,
                            u"Name in the menu: Work 2"_s,
                            u"Proxy: none"_s,
                            u"Open With: off"_s,
                            u"Full Account Isolation (Virtual HOME + Keyring): on"_s,
                            u"Linked from the real home: Desktop, Documents, Downloads"_s,
                            u"Profile data files: 1 ("_s + Platform::formatByteCount(hook.size(), Platform::ByteCountStyle::File) + u')'};
    const QString warning = u"Programs read their profile when they start, so this backup's profile data can change what "
                            u"runs. Import backups only from people you trust."_s;
    // While the question waits, nothing of the clone exists: no shortcut, no profile, no record.
    int checked = 0;
    // Runs one import with the given button index: 0 keeps, 1 drops the launch settings, 2
    // cancels. The folders and records are listed at the start of each call, because earlier
    // imports may have added to them.
    const auto import = [&](int answer) {
        const QStringList apps = entriesOf(output);
        const QStringList profiles = entriesOf(home.filePath(u"ParvelData"_s));
        const qsizetype records = stored().size();
        // Called while the alert is open. The three listings are captured by value, the rest by
        // reference.
        prompts->whileAlertShows = [&, apps, profiles, records] {
            // Counted so that a question that was never asked shows up as a wrong number and not
            // as checks silently passed over.
            ++checked;
            EXPECT_EQ(entriesOf(output), apps);
            EXPECT_EQ(entriesOf(home.filePath(u"ParvelData"_s)), profiles);
            EXPECT_EQ(stored().size(), records);
        };
        prompts->answers = {archive};
        prompts->alertAnswers = {answer};
        EXPECT_TRUE(finishes(studio.backupActions().importCloneBackup()));
        prompts->whileAlertShows = nullptr;
    };

    import(2);
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Keep"_s, u"Drop Launch Settings"_s, u"Cancel"_s}));
    // Only the end of the text is compared, so the wording that leads up to the list is left open.
    EXPECT_TRUE(prompts->alerts.first().informativeText.endsWith(u"\n\n"_s + (shown + QStringList{warning}).join(u'\n')))
        << prompts->alerts.first().informativeText.toStdString();
    EXPECT_EQ(studio.clones().size(), 1);
    EXPECT_EQ(entriesOf(output), appsBefore);
    EXPECT_EQ(entriesOf(home.filePath(u"ParvelData"_s)), profilesBefore);
    // Cancelling is reported as a warning, not as a failure.
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"Import of \"Work 2\" cancelled; nothing was kept"_s);

    // Really starts the clone and returns the arguments and environment recorded by the fixture
    // app. The record folder is derived from the clone's own shortcut path. With no launch
    // recorded, value(0) gives an empty one, so the count fails the test and not an index out of
    // range.
    const auto launchedEnvironment = [&](const CloneInstance &clone) {
        EXPECT_TRUE(finishes(studio.launchClone(clone)));
        const QList<FixtureApps::Launch> launches =
            FixtureApps::waitForLaunches(FixtureApps::defaultRecordFolder(clone.shortcutBundlePath), 1);
        EXPECT_EQ(launches.size(), 1);
        return launches.value(0);
    };
    import(1);
    ASSERT_EQ(studio.clones().size(), 2);
    const CloneInstance dropped = studio.clones().first();
    EXPECT_TRUE(dropped.environmentVariables.isEmpty());
    EXPECT_TRUE(dropped.customArguments.isEmpty());
    // The name is "Work 2" again because the cancelled import did not use it up. Dropping the
    // settings marks the summary with a warning sign although the clone was made.
    EXPECT_EQ(report().summary, u"⚠ Imported \"Work 2\" and rebuilt standalone shortcut"_s);
    const FixtureApps::Launch plain = launchedEnvironment(dropped);
    // Such variables may be set in the session that runs the tests, so the check looks for the
    // archive's values and not for the names being absent.
    for (const QString &name : {u"LESSOPEN"_s, u"PAGER"_s, u"NODE_OPTIONS"_s, u"LD_PRELOAD"_s})
        EXPECT_FALSE(plain.environment.value(name).contains(u"/nowhere"_s)) << name.toStdString();
    EXPECT_FALSE(plain.arguments.contains(u"--from-archive"_s));

    import(0);
    ASSERT_EQ(studio.clones().size(), 3);
    const CloneInstance kept = studio.clones().first();
    QStringList keys;
    for (const EnvVarEntry &entry : kept.environmentVariables)
        keys.append(entry.key);
    // The valid names keep the manifest's order and the two refused ones are gone from the record
    // itself, not just from the launch.
    EXPECT_EQ(keys, (QStringList{u"LESSOPEN"_s, u"PAGER"_s}));
    EXPECT_EQ(kept.customArguments, QStringList{u"--from-archive"_s});
    const FixtureApps::Launch chosen = launchedEnvironment(kept);
    EXPECT_EQ(chosen.environment.value(u"PAGER"_s), u"/nowhere/pager"_s);
    EXPECT_FALSE(chosen.environment.contains(u"LD_PRELOAD"_s));
    EXPECT_FALSE(chosen.environment.value(u"NODE_OPTIONS"_s).contains(u"/nowhere"_s));
    // Three imports, each of which asked once.
    EXPECT_EQ(checked, 3);
}

// A count reads right for one as for many: "files: 1", never "1 files".
TEST_F(Backups, OneFileIsOneFile)
{
    const CloneInstance work = withProfile(u"Work"_s, 1);
    CloneStudioViewModel &studio = modelPinning({work}, false);
    const QString archive = home.filePath(u"one.parvel.zip"_s);
    prompts->saveAnswers = {archive};
    ASSERT_TRUE(finishes(studio.backupActions().exportCloneBackup(work)));
    const QString size = Platform::formatByteCount(QFileInfo(archive).size(), Platform::ByteCountStyle::File);
    EXPECT_EQ(report().summary, u"✓ Exported \"Work\" → one.parvel.zip ("_s + size + u", files: 1)"_s);
    studio.setLanguage(VantoLanguage::de);
    // The first export used up its answer, so another is queued. It names the same archive, which
    // exists by now.
    prompts->saveAnswers = {archive};
    ASSERT_TRUE(finishes(studio.backupActions().exportCloneBackup(work)));
    // Only the ending is compared, as the label and its count are what this case is about.
    EXPECT_TRUE(report().summary.endsWith(u", Dateien: 1)"_s)) << report().summary.toStdString();
}
