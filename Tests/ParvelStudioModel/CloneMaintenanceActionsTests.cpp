/*
 * Drives the studio's maintenance actions (cache cleaning, profile reset, health check,
 * auto-repair, application scan) against profile folders and processes made for the test, and
 * compares the report, the toast and the files left on disk. Two fixtures carry most of it: one
 * fills Chromium profiles with cache files of known size, the other breaks clones in chosen ways
 * and puts in an engine whose work can be held. An action returns a task that has to finish before
 * its results are read, and its progress and outcome appear in the model's one active report,
 * which the next action replaces. Health issues found by an audit stay in the model, and the
 * repair works from them. The last test measures the allocator's heaps to see where a scan's
 * results are kept.
 */
#include "StudioTesting.h"

#include "Platform/Files/Files.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Support/FileTesting.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <filesystem>

#include <malloc.h>
#include <stdio.h>

using namespace Qt::StringLiterals;

namespace {

// Clones of a Chromium browser: their profiles hold "user-data" with the browser's caches.
class Cleaning : public CloneStudioTest {
protected:
    // The strategy is checked here because fill() writes below user-data/Default, a layout that
    // means something only for a clone with a Chromium profile. The check is an EXPECT since a
    // function that returns a value cannot use ASSERT.
    CloneInstance browser(const QString &name)
    {
        const CloneInstance clone = build(name, browserApp);
        EXPECT_EQ(clone.strategy, IsolationStrategy::chromiumProfile);
        return clone;
    }
    // Cache files and a login in the profile; returns the bytes of the caches.
    qint64 fill(const CloneInstance &clone, int cacheFiles)
    {
        // Entries are numbered from 0 and hold 1500 bytes each, so 3 files make 4500 bytes of
        // cache. A second call with the same count writes the same paths again and adds no files.
        for (int i = 0; i < cacheFiles; ++i)
            Platform::writeFileAtomically(clone.profileDirectoryPath + u"/user-data/Default/Cache/entry-%1"_s.arg(i),
                                          QByteArray(1500, 'c'));
        Platform::writeFileAtomically(clone.profileDirectoryPath + u"/user-data/Default/Cookies"_s, "login");
        // The five bytes of the Cookies file are left out of the sum: they must survive a
        // cleaning, so they can be no part of what it reports as freed.
        return qint64(cacheFiles) * 1500;
    }
    // Initialised after the base fixture is constructed, so home already exists when the
    // application is made in it.
    const QString browserApp = FixtureApps::make(home.path(), FixtureApps::chromium(u"Browser"_s));
};

} // namespace

// Cleans the same clone three times: the first run has something to free, the next two find
// nothing and must say so, once in English and once in Turkish.
TEST_F(Cleaning, OneClonesCachesGoAndItsLoginsStay)
{
    const CloneInstance work = browser(u"Work"_s);
    const qint64 cacheBytes = fill(work, 3);
    CloneStudioViewModel &studio = modelWith({work});
    // Made with the formatter rather than written out, so the expectation follows the byte count
    // fill() returned: 3 × 1500 = 4500.
    const QString size = Platform::formatByteCount(cacheBytes, Platform::ByteCountStyle::File);

    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanCache(work)));
    EXPECT_EQ(report().actionTitle, u"Clean Caches: Work"_s);
    ASSERT_EQ(report().steps.size(), 1);
    EXPECT_EQ(report().steps.first().title, u"Scanning & clearing disposable cache folders…"_s);
    EXPECT_EQ(report().steps.first().detail, u"Freed "_s + size);
    EXPECT_EQ(report().summary, u"✓ Cleaned \"Work\" caches — freed "_s + size + u" (cache files: 3, logins kept)"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/user-data/Default/Cookies"_s));
    EXPECT_TRUE(entriesOf(work.profileDirectoryPath + u"/user-data/Default/Cache"_s).isEmpty());
    // No measure was asked for here: the cleaning itself leaves a size for the clone in the model.
    EXPECT_TRUE(studio.profileSizes().contains(work.id));

    // The caches are already empty, so this takes the zero case: the step shows a plain "0 KB"
    // instead of "Freed", and the summary has its own wording.
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanCache(work)));
    EXPECT_EQ(report().steps.first().detail, u"0 KB"_s);
    EXPECT_EQ(report().summary, u"✓ \"Work\" caches are already clean (0 KB to free)"_s);
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanCache(work)));
    EXPECT_EQ(report().summary, u"✓ \"Work\" önbelleği zaten temiz (0 KB)"_s);
}

TEST_F(Cleaning, CleaningAllSaysSoWhenAClonesCachesCouldNotBeCleaned)
{
    // Three clones for three step results: Alpha has caches to free, the stranger is refused, and
    // Beta was never filled and counts as clean.
    const CloneInstance a = browser(u"Alpha"_s);
    const CloneInstance b = browser(u"Beta"_s);
    const qint64 cacheBytes = fill(a, 2);
    // Outside input: a profile folder that is no clone's.
    CloneInstance stranger = browser(u"Stranger"_s);
    // Only the record is pointed elsewhere. The new folder has no .parvel-profile marker, yet it
    // does hold a user-data/Cache, so a cleaning that went by folder names alone would delete
    // keep.txt.
    stranger.profileDirectoryPath = home.filePath(u"Projects"_s);
    Platform::writeFileAtomically(stranger.profileDirectoryPath + u"/user-data/Cache/keep.txt"_s, "mine");
    // The stranger stands in the middle, so Beta's step below shows that a refusal does not end
    // the run for the clones after it.
    CloneStudioViewModel &studio = modelWith({a, stranger, b});

    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanAllCaches()));
    EXPECT_EQ(report().actionTitle, u"Clean Caches Across 3 Clones"_s);
    ASSERT_EQ(report().steps.size(), 3);
    EXPECT_EQ(report().steps.at(0).detail, u"Freed "_s + Platform::formatByteCount(cacheBytes, Platform::ByteCountStyle::File));
    EXPECT_EQ(report().steps.at(1).title, u"Stranger"_s);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.at(1).detail,
              stranger.profileDirectoryPath +
                  u" is not a profile folder Parvel made for this clone (no .parvel-profile marker names it): Parvel does not move, clean or erase it."_s);
    EXPECT_EQ(report().steps.at(2).detail, u"Clean"_s);
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Could not clean 1 of 3 clones — see step details below"_s);
    // A partial failure is a warning in the toast as well, not an error.
    EXPECT_EQ(studio.toastMessage(), report().summary);
    EXPECT_FALSE(studio.toastIsError());
    EXPECT_TRUE(QFileInfo::exists(stranger.profileDirectoryPath + u"/user-data/Cache/keep.txt"_s));
    // By this second run Alpha's caches are empty too, but the count in the summary is of clones
    // that could not be cleaned, so it is still 1 of 3.
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanAllCaches()));
    EXPECT_EQ(report().summary, u"⚠ 3 klondan 1 tanesi temizlenemedi — ayrıntılar için aşağıdaki adımları inceleyin"_s);

    // Every clone clean: the already-clean text, and success.
    studio.setLanguage(VantoLanguage::en);
    // Without the stranger nothing fails, and both caches are empty: Alpha's since the first run,
    // Beta's from the start.
    studio.setClones({a, b});
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanAllCaches()));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().summary, u"✓ All 2 clone caches are already clean"_s);
    // One clone is no "all 1".
    studio.setClones({a});
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanAllCaches()));
    EXPECT_EQ(report().summary, u"✓ The clone's caches are already clean"_s);

    // No clones: nothing at all.
    studio.setClones({});
    // The report of the run before is cleared and the spy made only now, so whatever either shows
    // afterwards could come only from the run over an empty list.
    studio.setActiveActionReport(std::nullopt);
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanAllCaches()));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    EXPECT_EQ(toasts.count(), 0);
}

// "Clean" names a state (a step's outcome) and an action (the link confirmation's button); a
// language tells them apart through the button's own key. A step that freed room says so in
// words, never as a negative count.
TEST_F(Cleaning, TheCleanButtonIsAVerbAndTheCleanStepAState)
{
    const CloneInstance a = browser(u"Alpha"_s);
    const CloneInstance b = browser(u"Beta"_s);
    // Only Alpha gets a cache file, so one run yields both texts: a freed size for Alpha and the
    // state "clean" for Beta.
    const qint64 cacheBytes = fill(a, 1);
    CloneStudioViewModel &studio = modelWith({a, b});
    studio.setLanguage(VantoLanguage::de);
    // An answer is the index of a button, so 0 is the first one, "Bereinigen". It has to be set
    // before the action starts, because the link's way in asks before it cleans.
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.maintenanceActions().cleanAllCachesFromLink()));
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Bereinigen"_s, u"Abbrechen"_s}));
    ASSERT_EQ(report().steps.size(), 2);
    // The expected size is formatted for German too, since the number and unit in the step follow
    // the studio's language and not just the words around them.
    const QString freed = vantoByteCount(cacheBytes, Platform::ByteCountStyle::File, VantoLanguage::de);
    EXPECT_EQ(report().steps.at(0).detail, freed + u" freigegeben"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"Sauber"_s);
    // Told again in English, each sense keeps its own word.
    studio.setLanguage(VantoLanguage::en);
    // No action runs between the switch and these checks: the finished report is told again from
    // what it holds. That works only if the two senses of "Clean" were kept apart in the report.
    EXPECT_EQ(report().steps.at(1).detail, u"Clean"_s);
    EXPECT_EQ(report().steps.at(0).detail, u"Freed "_s + Platform::formatByteCount(cacheBytes, Platform::ByteCountStyle::File));
}

// Takes one clone through four resets: cancelled while running, confirmed but unable to stop,
// confirmed and stopped, and cancelled while stopped. The files written at the start show after
// each whether anything was erased.
TEST_F(Cleaning, AResetAsksFirstStopsARunningCloneAndLaysTheProfileOutAgain)
{
    const CloneInstance work = browser(u"Work"_s);
    fill(work, 2);
    // The preview at the top of the profile is to outlive a reset, while the download beside it is
    // to go.
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/preview.png"_s, "preview");
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/Downloads/file.bin"_s, "file");
    CloneStudioViewModel &studio = modelWith({work});
    ParvelSettings settings = studio.settings();
    // With the general confirmation off, an alert that still appears can come only from the clone
    // being in use.
    settings.confirmBeforeDeletingData = false;
    studio.setSettings(settings);

    // A running clone always gets the running alert; cancelled, nothing happens.
    auto unstoppable = runUnstoppable(work);
    // Index 1 is "Cancel", the second of the two buttons checked below.
    prompts->alertAnswers = {1};
    ASSERT_TRUE(finishes(studio.maintenanceActions().resetProfileData(work)));
    ASSERT_EQ(prompts->alerts.size(), 1);
    // A reference into the list of alerts: it is read in full before the next reset, which adds
    // another alert and may move the list's elements.
    const Prompts::Alert &running = prompts->alerts.first();
    EXPECT_EQ(running.style, Prompts::Alert::Style::informational);
    EXPECT_EQ(running.message, u"Work is Currently Running"_s);
    EXPECT_EQ(running.informativeText,
              u"Stop this clone before resetting its isolated profile data so open files aren't corrupted."_s);
    EXPECT_EQ(running.buttons, (QStringList{u"Stop & Reset Data"_s, u"Cancel"_s}));
    // Cancelling leaves no report at all, so the action asks before it publishes one.
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/Downloads/file.bin"_s));

    // Confirmed, but it does not stop: nothing is erased under it.
    prompts->alertAnswers = {0};
    // The confirmation alone does not permit the erasing: the clone has to have stopped as well,
    // or files would vanish under a process that has them open.
    ASSERT_TRUE(finishes(studio.maintenanceActions().resetProfileData(work)));
    EXPECT_EQ(report().actionTitle, u"Reset Profile Data: Work"_s);
    EXPECT_EQ(report().summary, u"✕ Work is still running — quit it and try again"_s);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/Downloads/file.bin"_s));
    // Let go before the next process starts; otherwise the clone would still have one that does
    // not stop, and the reset would end as above.
    unstoppable.reset();

    // One that stops: the stop report, then the reset.
    const auto obliging = runAs(work);
    // At the 350 ms pause the hook waits until the process has really gone, so the result does not
    // depend on how quickly the system ends it. Other pauses pass untouched.
    sleeper->beforePause = [&](std::chrono::milliseconds pause) {
        if (pause == 350ms) {
            EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(qint32(obliging->pid())); }));
        }
    };
    QStringList titles;
    // The signal comes for changes within a report too, such as a finished step. Keeping a title
    // only when it differs from the last one leaves the order of the reports: the stop, then the
    // reset.
    QObject::connect(&studio, &CloneStudioViewModel::activeActionReportChanged, [&] {
        if (studio.activeActionReport() && (titles.isEmpty() || titles.last() != studio.activeActionReport()->actionTitle))
            titles.append(studio.activeActionReport()->actionTitle);
    });
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.maintenanceActions().resetProfileData(work)));
    EXPECT_EQ(titles, (QStringList{u"Stop Work"_s, u"Reset Profile Data: Work"_s}));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().steps.first().title, u"Erasing profile files…"_s);
    EXPECT_EQ(report().summary, u"✓ Profile data reset for \"Work\""_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    // The marker has to be back, or still there, for Parvel to accept the folder as this clone's
    // in later cleanings and resets. Downloads is gone, and user-data exists but is empty, without
    // the caches and the login.
    EXPECT_EQ(entriesOf(work.profileDirectoryPath), (QStringList{u".parvel-profile"_s, u"preview.png"_s, u"user-data"_s}));
    EXPECT_TRUE(entriesOf(work.profileDirectoryPath + u"/user-data"_s).isEmpty());
    // One alert for each of the three resets so far; stopping the clone asked nothing further.
    EXPECT_EQ(prompts->alerts.size(), 3);

    // A stopped clone with the confirmation on: the warning alert; cancelled, nothing happens.
    settings.confirmBeforeDeletingData = true;
    studio.setSettings(settings);
    studio.setActiveActionReport(std::nullopt);
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/Downloads/again.bin"_s, "file");
    // An answer of -1 names no button, and it has to count as a cancel, not as a consent.
    prompts->alertAnswers = {-1};
    ASSERT_TRUE(finishes(studio.maintenanceActions().resetProfileData(work)));
    // The list now holds four alerts, and the newest is the one for this reset.
    const Prompts::Alert &confirm = prompts->alerts.last();
    EXPECT_EQ(confirm.style, Prompts::Alert::Style::warning);
    EXPECT_EQ(confirm.message, u"Reset Isolated Data for \"Work\"?"_s);
    EXPECT_EQ(confirm.buttons, (QStringList{u"Reset Profile Data"_s, u"Cancel"_s}));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/Downloads/again.bin"_s));
}

namespace {

QStringList stepTitlesOf(const CloneActionReport &report)
{
    QStringList titles;
    for (const CloneActionStep &step : report.steps)
        titles.append(step.title);
    return titles;
}

class Health : public CloneStudioTest {
protected:
    // Members are initialised before the constructor's body runs, so holding is already set here
    // although it is declared last. The engine has to be in place before a test makes its model.
    Health() { engine = holding; }

    // A clone whose source application is gone, and one whose shortcut is gone.
    QList<CloneInstance> troubled()
    {
        // The application must exist while the clone is built from it. Its folder is removed only
        // afterwards, which leaves the clone's shortcut and profile whole and the source as the
        // one thing amiss.
        CloneInstance orphan = build(u"Orphan"_s, FixtureApps::make(home.filePath(u"Elsewhere"_s), FixtureApps::plain(u"Gone"_s)));
        QDir(home.filePath(u"Elsewhere"_s)).removeRecursively();
        CloneInstance unshortcut = build(u"Bare"_s);
        QDir(unshortcut.shortcutBundlePath).removeRecursively();
        // The tests rely on this order: index 0 is the clone that cannot be rebuilt, index 1 the
        // one that can.
        return {orphan, unshortcut};
    }

    // Shared with the fixture's engine, so a test can hold and release work through this pointer
    // while the model uses the same object.
    const std::shared_ptr<HoldingEngine> holding = std::make_shared<HoldingEngine>();
};

} // namespace

TEST_F(Health, TheCheckFindsTheLauncherAuditsEveryCloneAndMeasures)
{
    const CloneInstance work = build(u"Work"_s);
    CloneStudioViewModel &studio = modelWith({work});
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);
    QString firstSummary;
    // The text shown at the start is overwritten when the check ends, so only the first summary
    // that is not empty is kept. The progress text could not be read from the finished report.
    QObject::connect(&studio, &CloneStudioViewModel::activeActionReportChanged, [&] {
        if (firstSummary.isEmpty() && studio.activeActionReport())
            firstSummary = studio.activeActionReport()->summary;
    });

    ASSERT_TRUE(finishes(studio.maintenanceActions().runDoctorAudit()));
    EXPECT_EQ(report().actionTitle, u"Clone Health Check (Doctor)"_s);
    // What Linux checks: no signatures.
    EXPECT_EQ(firstSummary, u"Checking micro-launcher, shortcuts, and profiles…"_s);
    EXPECT_EQ(stepTitlesOf(report()), (QStringList{u"1/3 Verifying embedded parvel-launcher helper…"_s,
                                                   u"2/3 Auditing 1 clone bundle & source app…"_s,
                                                   u"3/3 Refreshing live runtime PIDs & profile disk sizes…"_s}));
    EXPECT_EQ(report().steps.at(0).detail, u"parvel-launcher"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"0 issues"_s);
    EXPECT_EQ(report().steps.at(2).detail, u"not code-signed on Linux"_s); // nothing signs programs here
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().summary, u"✓ All healthy — 1 clone verified, 0 issues found"_s);
    EXPECT_TRUE(studio.healthIssues().isEmpty());
    EXPECT_TRUE(studio.profileSizes().contains(work.id));
    // The health check speaks through its report alone, unlike a cleaning, which repeats its
    // summary in a toast.
    EXPECT_EQ(toasts.count(), 0);

    // A language switch tells the finished report again, its steps too.
    studio.setLanguage(VantoLanguage::tr);
    EXPECT_EQ(report().actionTitle, u"Klon Sağlık Denetimi"_s);
    EXPECT_EQ(report().summary, u"✓ Her şey sağlıklı — 1 klon doğrulandı, 0 sorun bulundu"_s);
    EXPECT_EQ(report().steps.at(1).title, u"2/3 1 klon paketi ve kaynak uygulama denetleniyor…"_s);
    studio.setLanguage(VantoLanguage::de);
    EXPECT_EQ(report().summary, u"✓ Alles in Ordnung — 1 Klon geprüft, 0 Probleme gefunden"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"0 Probleme"_s);
    studio.setLanguage(VantoLanguage::en);
    EXPECT_EQ(report().summary, u"✓ All healthy — 1 clone verified, 0 issues found"_s);

    // These two replace the healthy clone in the model, so the counts below are of them alone: one
    // issue each, 2 issues across 2 clones.
    const QList<CloneInstance> clones = troubled();
    studio.setClones(clones);
    ASSERT_TRUE(finishes(studio.maintenanceActions().runDoctorAudit()));
    ASSERT_EQ(studio.healthIssues().size(), 2);
    EXPECT_EQ(studio.healthIssues().at(0).cloneID, clones.at(0).id);
    // The severity of one issue and the outcome of the step are separate: a missing source is a
    // failure for its clone, while the audit step and the whole report end as a warning.
    EXPECT_EQ(studio.healthIssues().at(0).severity, CloneStepOutcome::failure);
    EXPECT_EQ(studio.healthIssues().at(1).cloneID, clones.at(1).id);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.at(1).detail, u"2 issues"_s);
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Found 2 issues across 2 clones — use Rebuild Shortcut on affected items"_s);
}

// This program finds the launcher beside itself; the same program linked into a folder of its
// own has none, and runs this test again there.
TEST_F(Health, WithoutALauncherTheCheckFailsButStillAuditsAndMeasures)
{
    // Marks the child process. Without the variable the test only prepares and starts the child,
    // then returns; with it, the checks after this block run.
    const char *alone = "PARVEL_STUDIO_TEST_WITHOUT_LAUNCHER";
    if (!qEnvironmentVariableIsSet(alone)) {
        const QString copy = home.filePath(u"alone/"_s + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QDir().mkpath(QFileInfo(copy).path());
        std::error_code error;
        // A hard link costs no copying, and the program started through it sees the new folder as
        // its own. A symbolic link would not do, since Linux resolves it to the original program,
        // which has the launcher beside it. Where a link cannot be made, as across file systems,
        // the copy in the next line takes over.
        std::filesystem::create_hard_link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                                          QFile::encodeName(copy).constData(), error);
        ASSERT_TRUE(!error || QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Needed to end the recursion: a child without it would take the parent's branch and start
        // a child of its own.
        environment.insert(QString::fromLatin1(alone), u"1"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats the name of this test and has to be changed along with it.
        child.start(copy, {u"--gtest_filter=Health.WithoutALauncherTheCheckFailsButStillAuditsAndMeasures"_s});
        // The limit is in milliseconds, four minutes, in place of Qt's default of 30 seconds. On a
        // timeout the assertion ends the test before an exit code is read.
        ASSERT_TRUE(child.waitForFinished(240000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is not enough: a filter that matches no test also ends with 0. The count
        // of one shows that the test really ran.
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
        return;
    }

    // No clone can be built here: a record will do.
    CloneInstance orphan = cloneNamed(u"Orphan"_s);
    // The path was never created, and the record has no shortcut or profile on disk either, which
    // gives the three issues counted below.
    orphan.sourceAppPath = home.filePath(u"Gone.app"_s);
    CloneStudioViewModel &studio = modelWith({orphan});
    ASSERT_TRUE(finishes(studio.maintenanceActions().runDoctorAudit()));
    EXPECT_EQ(report().steps.at(0).outcome, CloneStepOutcome::failure);
    EXPECT_EQ(report().steps.at(0).detail, u"Missing"_s);
    EXPECT_EQ(report().steps.at(1).outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().steps.at(2).outcome, CloneStepOutcome::success);
    EXPECT_EQ(studio.healthIssues().size(), 3); // no source, no shortcut, no profile yet
    EXPECT_EQ(studio.storageBreakdowns().size(), 1);
    // The worst step decides the whole: failure, warning and success together make a failure, and
    // the summary names the launcher, not the clone's issues.
    EXPECT_EQ(report().outcome, CloneStepOutcome::failure);
    EXPECT_EQ(report().summary, u"✕ Embedded parvel-launcher binary not found"_s);
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.maintenanceActions().runDoctorAudit()));
    EXPECT_EQ(report().steps.at(0).detail, u"Eksik"_s);
    EXPECT_EQ(report().summary, u"✕ Gömülü parvel-launcher ikilisi bulunamadı"_s);
}

TEST_F(Health, TheAutoFixRebuildsWhatARebuildCanMend)
{
    const QList<CloneInstance> clones = troubled();
    // The model starts with the orphan only, though the bare clone has been built too; it joins
    // once the store is written below.
    CloneStudioViewModel &studio = modelWith({clones.first()});

    // Only clones without their source: nothing to rebuild, so the health check runs instead.
    ASSERT_TRUE(finishes(studio.maintenanceActions().runDoctorAudit()));
    // Listening starts after the first audit, so a title recorded here comes from the repair.
    // Finding nothing to rebuild, it runs the health check in its place.
    QStringList titles;
    QObject::connect(&studio, &CloneStudioViewModel::activeActionReportChanged, [&] {
        if (studio.activeActionReport() && (titles.isEmpty() || titles.last() != studio.activeActionReport()->actionTitle))
            titles.append(studio.activeActionReport()->actionTitle);
    });
    ASSERT_TRUE(finishes(studio.maintenanceActions().autoFixDoctorIssues()));
    EXPECT_EQ(titles, QStringList{u"Clone Health Check (Doctor)"_s});

    // With the bare one too: it is rebuilt, the orphan's issue remains.
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones(clones);
    // The records were written straight to the store, past the model, which learns of the second
    // clone only by reading them again. The audit after it then finds the issue the repair is to
    // act on.
    ASSERT_TRUE(finishes(studio.reloadFromDisk()));
    ASSERT_TRUE(finishes(studio.maintenanceActions().runDoctorAudit()));
    // Drops the titles of the reload and the audit, so the list below is the repair's own.
    titles.clear();
    ASSERT_TRUE(finishes(studio.maintenanceActions().autoFixDoctorIssues()));
    EXPECT_EQ(titles, QStringList{u"Auto-Repair 1 Clone"_s});
    EXPECT_EQ(stepTitlesOf(report()), QStringList{u"Bare"_s});
    EXPECT_EQ(report().steps.first().detail, u"Repaired"_s);
    EXPECT_TRUE(QFileInfo::exists(clones.at(1).shortcutBundlePath));
    // No audit was asked for after the repair: it brings the issues up to date itself, and the
    // rebuilt clone's issue is gone.
    ASSERT_EQ(studio.healthIssues().size(), 1);
    EXPECT_EQ(studio.healthIssues().first().cloneID, clones.at(0).id);
    EXPECT_EQ(report().outcome, CloneStepOutcome::warning);
    EXPECT_EQ(report().summary, u"⚠ Repaired 1 clone, 1 issue still requires attention"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    // Rebuilding one clone must not cost the store the record of the other.
    ASSERT_EQ(stored().size(), 2);
}

TEST_F(Health, AScanAskedForDuringOneDoesNothing)
{
    // Puts one known application where the scan looks, so the result is not empty and can be
    // searched by name.
    FixtureApps::make(home.filePath(u"Applications"_s), FixtureApps::chromium(u"Browser"_s));
    CloneStudioViewModel &studio = makeModel();
    QSignalSpy scanning(&studio, &CloneStudioViewModel::isScanningAppsChanged);
    // Set before the scan starts, so that its work stops inside the engine and the second request
    // surely falls within the first.
    holding->workToHold = 1;

    const StudioTask scan = studio.maintenanceActions().scanInstalledApps(true);
    ASSERT_TRUE(eventually([&] { return holding->held == 1; }));
    EXPECT_TRUE(studio.isScanningApps());
    // The identity of the report is compared because a second scan's report would have the same
    // title and could pass for the first.
    const QUuid first = report().id;
    const StudioTask again = studio.maintenanceActions().scanInstalledApps(true);
    // The refused request returns a task that is already finished, so a caller that waits for it
    // does not wait for the running scan.
    EXPECT_TRUE(again.isFinished());
    EXPECT_EQ(report().id, first);
    holding->letOneGo();
    ASSERT_TRUE(finishes(scan));
    EXPECT_FALSE(studio.isScanningApps());
    // One signal when the scan begins and one when it ends; the refused request adds none.
    EXPECT_EQ(scanning.count(), 2);
    ASSERT_FALSE(studio.installedApps().isEmpty());
    EXPECT_TRUE(std::any_of(studio.installedApps().cbegin(), studio.installedApps().cend(),
                            [](const InstalledApp &app) { return app.name == u"Browser"_s; }));
    // The number is taken from the model, as the scan may find more than the one application made
    // here. The summary has a form of its own for exactly one.
    const QString n = QString::number(studio.installedApps().size());
    EXPECT_EQ(report().actionTitle, u"Scan Installed Applications"_s);
    EXPECT_EQ(report().steps.first().detail, u"Applications: "_s + n);
    EXPECT_EQ(report().summary, studio.installedApps().size() == 1 ? u"✓ Discovered 1 application ready to clone"_s
                                                                      : u"✓ Discovered "_s + n + u" applications ready to clone"_s);

    // Without a report nothing else shows.
    studio.setActiveActionReport(std::nullopt);
    ASSERT_TRUE(finishes(studio.maintenanceActions().scanInstalledApps(false)));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    // Two more signals than before: a scan without a report still tells that it began and ended.
    EXPECT_EQ(scanning.count(), 4);
}

namespace {

// The bytes in use in the heaps of threads other than the main one, by what the allocator
// itself reports of each: what it holds less what is free in it.
qint64 inUseOffTheMainHeap()
{
    char *text = nullptr;
    size_t length = 0;
    // The stream sets text and length for good only when it is flushed or closed, so both are read
    // after the fclose. The buffer then belongs to the caller, who frees it once the QString has
    // its own copy.
    FILE *out = ::open_memstream(&text, &length);
    ::malloc_info(0, out);
    ::fclose(out);
    const QString info = QString::fromUtf8(text, qsizetype(length));
    ::free(text);
    qint64 inUse = 0;
    // A heap's element spans several lines, so the dot has to match line breaks as well. The lazy
    // match ends at the first closing tag, which keeps one heap's figures from running into the
    // next, and leaves out the process-wide totals after the last heap.
    static const QRegularExpression heap(uR"re(<heap nr="(\d+)">(.*?)</heap>)re"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression freeChunks(uR"re(<total type="(?:fast|rest)" count="\d+" size="(\d+)"/>)re"_s);
    static const QRegularExpression held(uR"re(<system type="current" size="(\d+)"/>)re"_s);
    for (const QRegularExpressionMatch &each : heap.globalMatch(info)) {
        // Number 0 is the main heap in glibc's report, the one that is not to be counted.
        if (each.captured(1) == u"0"_s)
            continue;
        const QString body = each.captured(2);
        // Starts from what the heap holds and takes off its free chunks. With 135168 bytes held,
        // 128 free in the fast bins and 100000 in the rest, 35040 are in use.
        inUse += held.match(body).captured(1).toLongLong();
        for (const QRegularExpressionMatch &chunk : freeChunks.globalMatch(body))
            inUse -= chunk.captured(1).toLongLong();
    }
    return inUse;
}

} // namespace

// A scan of a desktop with a few thousand entries runs on a worker among the many small pieces
// it reads and frees; what the studio keeps of it is not left there, where each text would
// keep a page of that worker's heap resident for as long as the studio runs.
TEST_F(StudioTest, WhatAScanKeepsIsNotLeftAmongWhatItFreedOnItsWorker)
{
    const QString share = home.filePath(u"share"_s);
    // The scan looks for desktop entries in the applications folder below each of these
    // directories. Set before the model is made, so the whole test sees only this share folder
    // there.
    qputenv("XDG_DATA_DIRS", share.toUtf8());
    constexpr int count = 3'000;
    for (int i = 0; i < count; ++i)
        FileTesting::writeFile(share + u"/applications/app%1.desktop"_s.arg(i),
                               u"[Desktop Entry]\nType=Application\nName=Application number %1 of a crowded desktop\nExec=true\n"
                               "Comment=Something said of application %1 at some length\n"_s.arg(i)
                                   .toUtf8());
    CloneStudioViewModel &studio = makeModel();
    // Idle memory is released before both measures, so what the setup or the scan merely left
    // lying about does not count as growth.
    studio.saveQueue().releaseIdleMemory().waitForFinished();
    const qint64 before = inUseOffTheMainHeap();
    ASSERT_TRUE(finishes(studio.scanInstalledApps(false)));
    // At least as many, not exactly: applications found elsewhere may add to the 3,000.
    ASSERT_GE(studio.installedApps().size(), count);
    studio.saveQueue().releaseIdleMemory().waitForFinished();
    // QString holds two bytes for each UTF-16 unit. The name of application 42 has 42 of them, so
    // it counts as 84 bytes.
    qint64 kept = 0;
    for (const InstalledApp &app : studio.installedApps())
        kept += (app.name.size() + app.path.size() + app.bundleIdentifier.size() + app.version.size()) * 2;
    // Were the texts still on the worker's heap, it would have grown by at least their full size.
    // Half of that as the limit tells the two cases apart and leaves room for small things the
    // workers keep for themselves.
    EXPECT_LT(inUseOffTheMainHeap() - before, kept / 2)
        << "the workers hold " << (inUseOffTheMainHeap() - before) / 1024 << " KB more; the texts kept are " << kept / 1024 << " KB";
}
