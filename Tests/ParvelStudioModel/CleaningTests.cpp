/*
 * Covers emptying the browser caches of one clone or of all of them, and resetting a clone's
 * profile, through the view model. The tests fill profiles with cache files of known size beside
 * files that must survive, run the action, and compare the report and toast with what is left on
 * disk. Several switch the language, since the same outcome has its own wording in each. For a
 * reset, the path depends on whether the clone is running, whether it stops, and which button the
 * scripted alert answer picks.
 */
#include "StudioTesting.h"

#include "Platform/Files/Files.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Clones of a Chromium browser: their profiles hold "user-data" with the browser's caches.
class Cleaning : public CloneStudioTest {
protected:
    CloneInstance browser(const QString &name)
    {
        const CloneInstance clone = build(name, browserApp);
        // The cache paths used below rely on this strategy's user-data folder, so a different
        // choice of strategy shows up here first.
        EXPECT_EQ(clone.strategy, IsolationStrategy::chromiumProfile);
        return clone;
    }
    // Cache files and a login in the profile; returns the bytes of the caches.
    qint64 fill(const CloneInstance &clone, int cacheFiles)
    {
        for (int i = 0; i < cacheFiles; ++i)
            Platform::writeFileAtomically(clone.profileDirectoryPath + u"/user-data/Default/Cache/entry-%1"_s.arg(i),
                                          QByteArray(1500, 'c'));
        // The login lies right beside the Cache folder, where a cleaner that emptied all of
        // Default would take it too. Its five bytes are not part of the returned sum.
        Platform::writeFileAtomically(clone.profileDirectoryPath + u"/user-data/Default/Cookies"_s, "login");
        return qint64(cacheFiles) * 1500;
    }
    // One browser is made per test and shared by its clones. The initialiser needs home, which the
    // base class has already set up by then.
    const QString browserApp = FixtureApps::make(home.path(), FixtureApps::chromium(u"Browser"_s));
};

} // namespace

TEST_F(Cleaning, OneClonesCachesGoAndItsLoginsStay)
{
    const CloneInstance work = browser(u"Work"_s);
    const qint64 cacheBytes = fill(work, 3);
    CloneStudioViewModel &studio = modelWith({work});
    const QString size = Platform::formatByteCount(cacheBytes, Platform::ByteCountStyle::File);

    ASSERT_TRUE(finishes(studio.cleanCache(work)));
    EXPECT_EQ(report().actionTitle, u"Clean Caches: Work"_s);
    ASSERT_EQ(report().steps.size(), 1);
    EXPECT_EQ(report().steps.first().title, u"Scanning & clearing disposable cache folders…"_s);
    EXPECT_EQ(report().steps.first().detail, u"Freed "_s + size);
    // Three files of 1500 bytes make 4500 bytes freed, and the summary counts those three files
    // without the login.
    EXPECT_EQ(report().summary, u"✓ Cleaned \"Work\" caches — freed "_s + size + u" (cache files: 3, logins kept)"_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/user-data/Default/Cookies"_s));
    EXPECT_TRUE(entriesOf(work.profileDirectoryPath + u"/user-data/Default/Cache"_s).isEmpty());
    EXPECT_TRUE(studio.profileSizes().contains(work.id));

    // With nothing left to free, a second run succeeds with a sentence of its own instead of
    // reporting that it freed nothing.
    ASSERT_TRUE(finishes(studio.cleanCache(work)));
    EXPECT_EQ(report().steps.first().detail, u"0 KB"_s);
    EXPECT_EQ(report().summary, u"✓ \"Work\" caches are already clean (0 KB to free)"_s);
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.cleanCache(work)));
    EXPECT_EQ(report().summary, u"✓ \"Work\" önbelleği zaten temiz (0 KB)"_s);
}

TEST_F(Cleaning, CleaningAllSaysSoWhenAClonesCachesCouldNotBeCleaned)
{
    const CloneInstance a = browser(u"Alpha"_s);
    const CloneInstance b = browser(u"Beta"_s);
    // Only the first clone gets cache files, so the run covers three outcomes: 3000 bytes freed,
    // one clone refused, and one already clean.
    const qint64 cacheBytes = fill(a, 2);
    // Outside input: a profile folder that is no clone's.
    CloneInstance stranger = browser(u"Stranger"_s);
    // Only this copy of the clone is redirected. The folder it now points to has no marker, and
    // the file below sits where a cleaner that skipped the marker check would delete it.
    stranger.profileDirectoryPath = home.filePath(u"Projects"_s);
    Platform::writeFileAtomically(stranger.profileDirectoryPath + u"/user-data/Cache/keep.txt"_s, "mine");
    // The refused clone stands in the middle, so the step for the last one proves that a refusal
    // doesn't end the run.
    CloneStudioViewModel &studio = modelWith({a, stranger, b});

    ASSERT_TRUE(finishes(studio.cleanAllCaches()));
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
    EXPECT_EQ(studio.toastMessage(), report().summary);
    // A partial result is shown as a warning in the report, but its toast is not flagged as an
    // error.
    EXPECT_FALSE(studio.toastIsError());
    EXPECT_TRUE(QFileInfo::exists(stranger.profileDirectoryPath + u"/user-data/Cache/keep.txt"_s));
    studio.setLanguage(VantoLanguage::tr);
    ASSERT_TRUE(finishes(studio.cleanAllCaches()));
    // Turkish names the total before the number that failed, 3 and then 1, the reverse of the
    // English "1 of 3", so the two numbers can't be filled in by a fixed order.
    EXPECT_EQ(report().summary, u"⚠ 3 klondan 1 tanesi temizlenemedi — ayrıntılar için aşağıdaki adımları inceleyin"_s);

    // Every clone clean: the already-clean text, and success.
    studio.setLanguage(VantoLanguage::en);
    // The first clone was emptied by the runs above and the second never had cache files, so
    // without the refused one nothing is left to clean.
    studio.setClones({a, b});
    ASSERT_TRUE(finishes(studio.cleanAllCaches()));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().summary, u"✓ All 2 clone caches are already clean"_s);
    // One clone is no "all 1".
    studio.setClones({a});
    ASSERT_TRUE(finishes(studio.cleanAllCaches()));
    EXPECT_EQ(report().summary, u"✓ The clone's caches are already clean"_s);

    // No clones: nothing at all.
    studio.setClones({});
    // The report of the previous run is cleared first, or the check for no report would find that
    // one.
    studio.setActiveActionReport(std::nullopt);
    QSignalSpy toasts(&studio, &CloneStudioViewModel::toastMessageChanged);
    ASSERT_TRUE(finishes(studio.cleanAllCaches()));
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
    const qint64 cacheBytes = fill(a, 1);
    CloneStudioViewModel &studio = modelWith({a, b});
    studio.setLanguage(VantoLanguage::de);
    prompts->alertAnswers = {0};
    // Unlike cleanAllCaches, which the test above runs without queuing an answer, this route asks
    // for confirmation; answer 0 picks the first button.
    ASSERT_TRUE(finishes(studio.cleanAllCachesFromLink()));
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Bereinigen"_s, u"Abbrechen"_s}));
    ASSERT_EQ(report().steps.size(), 2);
    // The amount is formatted for German as well, because number and unit can differ by language
    // just as the words around them do.
    const QString freed = vantoByteCount(cacheBytes, Platform::ByteCountStyle::File, VantoLanguage::de);
    EXPECT_EQ(report().steps.at(0).detail, freed + u" freigegeben"_s);
    EXPECT_EQ(report().steps.at(1).detail, u"Sauber"_s);
    // Told again in English, each sense keeps its own word.
    studio.setLanguage(VantoLanguage::en);
    // No second cleaning happens here: the existing report is told again, so its steps have to
    // keep more than finished German text.
    EXPECT_EQ(report().steps.at(1).detail, u"Clean"_s);
    EXPECT_EQ(report().steps.at(0).detail, u"Freed "_s + Platform::formatByteCount(cacheBytes, Platform::ByteCountStyle::File));
}

TEST_F(Cleaning, AResetAsksFirstStopsARunningCloneAndLaysTheProfileOutAgain)
{
    const CloneInstance work = browser(u"Work"_s);
    fill(work, 2);
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/preview.png"_s, "preview");
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/Downloads/file.bin"_s, "file");
    CloneStudioViewModel &studio = modelWith({work});
    ParvelSettings settings = studio.settings();
    // With this confirmation off, the alert that follows can come only from the clone being in
    // use.
    settings.confirmBeforeDeletingData = false;
    studio.setSettings(settings);

    // A running clone always gets the running alert; cancelled, nothing happens.
    auto unstoppable = runUnstoppable(work);
    prompts->alertAnswers = {1};
    ASSERT_TRUE(finishes(studio.resetProfileData(work)));
    ASSERT_EQ(prompts->alerts.size(), 1);
    // This refers to an element of the alerts list, so it is read before the next call that may
    // add to the list.
    const Prompts::Alert &running = prompts->alerts.first();
    EXPECT_EQ(running.style, Prompts::Alert::Style::informational);
    EXPECT_EQ(running.message, u"Work is Currently Running"_s);
    EXPECT_EQ(running.informativeText,
              u"Stop this clone before resetting its isolated profile data so open files aren't corrupted."_s);
    EXPECT_EQ(running.buttons, (QStringList{u"Stop & Reset Data"_s, u"Cancel"_s}));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/Downloads/file.bin"_s));

    // Confirmed, but it does not stop: nothing is erased under it.
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.resetProfileData(work)));
    EXPECT_EQ(report().actionTitle, u"Reset Profile Data: Work"_s);
    EXPECT_EQ(report().summary, u"✕ Work is still running — quit it and try again"_s);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/Downloads/file.bin"_s));
    // The stubborn process has to end before the next one starts, or the clone would still count
    // as running.
    unstoppable.reset();

    // One that stops: the stop report, then the reset.
    const auto obliging = runAs(work);
    // At the 350 ms pause the hook gives the real process time to exit, so that the code after the
    // pause finds it gone even on a slow machine.
    sleeper->beforePause = [&](std::chrono::milliseconds pause) {
        if (pause == 350ms) {
            EXPECT_TRUE(eventually([&] { return !CloneProcessCoordinator::isProcessAlive(qint32(obliging->pid())); }));
        }
    };
    QStringList titles;
    QObject::connect(&studio, &CloneStudioViewModel::activeActionReportChanged, [&] {
        // A report changes several times while its steps progress. Skipping a title equal to the
        // last one leaves one entry per action, and an empty report is passed over.
        if (studio.activeActionReport() && (titles.isEmpty() || titles.last() != studio.activeActionReport()->actionTitle))
            titles.append(studio.activeActionReport()->actionTitle);
    });
    prompts->alertAnswers = {0};
    ASSERT_TRUE(finishes(studio.resetProfileData(work)));
    EXPECT_EQ(titles, (QStringList{u"Stop Work"_s, u"Reset Profile Data: Work"_s}));
    EXPECT_EQ(report().outcome, CloneStepOutcome::success);
    EXPECT_EQ(report().steps.first().title, u"Erasing profile files…"_s);
    EXPECT_EQ(report().summary, u"✓ Profile data reset for \"Work\""_s);
    EXPECT_EQ(studio.toastMessage(), report().summary);
    // The marker and the preview survive, Downloads is gone, and user-data is back but empty,
    // ready for a fresh start.
    EXPECT_EQ(entriesOf(work.profileDirectoryPath), (QStringList{u".parvel-profile"_s, u"preview.png"_s, u"user-data"_s}));
    EXPECT_TRUE(entriesOf(work.profileDirectoryPath + u"/user-data"_s).isEmpty());
    // Three resets gave three alerts, all about the running clone: agreeing to stop it does not
    // lead to a second question.
    EXPECT_EQ(prompts->alerts.size(), 3);

    // A stopped clone with the confirmation on: the warning alert; cancelled, nothing happens.
    settings.confirmBeforeDeletingData = true;
    studio.setSettings(settings);
    studio.setActiveActionReport(std::nullopt);
    Platform::writeFileAtomically(work.profileDirectoryPath + u"/Downloads/again.bin"_s, "file");
    // An answer of -1 matches no button, and it must count as a cancel just as the Cancel button
    // does.
    prompts->alertAnswers = {-1};
    ASSERT_TRUE(finishes(studio.resetProfileData(work)));
    const Prompts::Alert &confirm = prompts->alerts.last();
    EXPECT_EQ(confirm.style, Prompts::Alert::Style::warning);
    EXPECT_EQ(confirm.message, u"Reset Isolated Data for \"Work\"?"_s);
    EXPECT_EQ(confirm.buttons, (QStringList{u"Reset Profile Data"_s, u"Cancel"_s}));
    EXPECT_EQ(studio.activeActionReport(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(work.profileDirectoryPath + u"/Downloads/again.bin"_s));
}
