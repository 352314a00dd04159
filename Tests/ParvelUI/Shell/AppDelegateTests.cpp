/*
 * Drives a ParvelAppDelegate through its application callbacks (launch, opened URLs, reopen, quit)
 * and checks what comes out in the window, the view model, the tray and the log. Tests seed a
 * ParvelStore under the app support root first, then build the delegate and call
 * applicationDidFinishLaunching, because stored clones and settings must be there when it starts.
 * The fake tray, prompts, logger and sleeper stand between the delegate and the desktop, so tests
 * script answers beforehand and read effects afterwards. Work that finishes later is awaited with
 * eventuallyWithEvents.
 */
#include "Parvel/Tray/CloneTrayController.h"
#include "Parvel/Window/CloneStudioWindowController.h"
#include "Parvel/App/ParvelAppDelegate.h"
#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "Platform/System/ProjectVersion.h"
#include "Platform/System/OperatingSystem.h"
#include "ShellTesting.h"

#include <QDialog>
#include <QFile>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

class AppDelegate : public StudioTest {
protected:
    // Drops the delegate while the tray and everything the base fixture provides still exist.
    ~AppDelegate() override { delegate.reset(); }

    // Constructs and finishes launching in one go, so anything the delegate should find in the
    // store has to be saved before this call.
    ParvelAppDelegate &launch()
    {
        delegate = std::make_unique<ParvelAppDelegate>(services(), tray);
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }
    // Both shortcuts dereference the delegate, and window() also needs launching to have finished:
    // until then windowController() is null.
    CloneStudioViewModel &vm() { return delegate->viewModel(); }
    QMainWindow *window() { return delegate->windowController()->window(); }

    // The delegate receives this same object, which lets a test read the tray state it caused.
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::unique_ptr<ParvelAppDelegate> delegate;
};

// The delegate on a store of clones the engine built, with the real launcher in them.
class AppDelegateOnClones : public CloneStudioTest {
protected:
    ~AppDelegateOnClones() override { delegate.reset(); }

    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::unique_ptr<ParvelAppDelegate> delegate;
};

} // namespace

TEST_F(AppDelegate, LaunchingShowsTheWindowLogsOnceAndPutsTheEmblemInTheTray)
{
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({cloneNamed(u"Mail"_s)});
    delegate = std::make_unique<ParvelAppDelegate>(services(), tray);
    EXPECT_FALSE(delegate->windowController());
    EXPECT_FALSE(delegate->menuBarController());
    // Before launching has finished there is nothing to show.
    delegate->showStudioWindow();
    delegate->applicationDidFinishLaunching();

    ASSERT_TRUE(delegate->windowController() && delegate->menuBarController());
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(vm().backgroundRefresh().isStudioWindowVisible());
    EXPECT_EQ(vm().clones().size(), 1);
    EXPECT_EQ(tray->state->icons, 1);
    EXPECT_EQ(tray->state->toolTip, u"Parvel — App Cloner & Multi-Instance Launcher"_s);
    EXPECT_TRUE(tray->state->iconHasImage);

    // Read at debug level with room for 50 entries, so a second line logged during launch would
    // break the count of one.
    const QList<VantoLogEntry> entries = logger.recentEntries(50, VantoLogLevel::debug);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.constFirst().category, u"lifecycle"_s);
    EXPECT_EQ(entries.constFirst().message, u"Parvel v%1 (%2) launched ("_s.arg(QLatin1String(Platform::ProjectVersion::shortVersion),
                                                             QLatin1String(Platform::ProjectVersion::buildNumber)) + Platform::OperatingSystem::prettyName() + u')');
    EXPECT_TRUE(QFile::exists(StudioDesktopEntry::filePath()));

    // The stored menu-bar switch reaches the tray whenever the settings are saved (here it was
    // turned off elsewhere).
    ParvelSettings settings = vm().settings();
    // This goes to disk through a separate store, so the model is not told; choosing a folder
    // below makes it save, and the tray follows the stored value.
    settings.showMenuBarController = false;
    ParvelStore(ParvelPaths::appSupportRoot()).saveSettings(settings);
    prompts->answers = {home.filePath(u"Shortcuts"_s)};
    vm().chooseOutputDirectory();
    // Once the save, made on a worker, has landed.
    EXPECT_TRUE(eventuallyWithEvents([&] { return tray->state->icons == 0; }));
}

TEST_F(AppDelegate, TheTraySettingOffLeavesTheTrayEmpty)
{
    ParvelSettings settings;
    settings.showMenuBarController = false;
    ParvelStore(ParvelPaths::appSupportRoot()).saveSettings(settings);
    launch();
    EXPECT_EQ(tray->state->made, 0);
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(AppDelegate, AnApplicationBundleOpensTheWizardOnItAndOtherItemsAreIgnored)
{
    launch();
    // Closed first, so that a visible window later proves the opened item brought it back.
    window()->close();
    // The upper-case extension checks that bundles are recognised whatever the case, while the
    // path is kept as spelled.
    const QString upper = home.filePath(u"Apps/Editor.APP"_s);
    const QString text = home.filePath(u"notes.txt"_s);
    QFile(text).open(QIODevice::WriteOnly);

    // One local file without the bundle extension, one web address whose path does end in .app,
    // and one mailto link: the extension alone is not enough, the URL must also be a local file.
    delegate->applicationOpenURLs({QUrl::fromLocalFile(text), QUrl(u"https://example.com/x.app"_s), QUrl(u"mailto:a@b.c"_s)});
    EXPECT_FALSE(vm().showCreateWizard());
    EXPECT_FALSE(window()->isVisible());

    delegate->applicationOpenURLs({QUrl::fromLocalFile(upper)});
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(vm().showCreateWizard());
    EXPECT_EQ(vm().wizardInitialKind(), CloneKind::appInstance);
    EXPECT_EQ(vm().wizardPreselectedAppPath(), upper);
    auto *sheet = window()->findChild<QDialog *>(u"createCloneWizardSheet"_s);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());

    // Several bundles: each goes through, the last one wins.
    vm().setShowCreateWizard(false);
    vm().setWizardInitialKind(CloneKind::webApp);
    // Both values were reset above, so they can only come from this call. A.app is handled first
    // and B.app replaces it as the preselected path.
    delegate->applicationOpenURLs({QUrl::fromLocalFile(home.filePath(u"A.app"_s)), QUrl::fromLocalFile(home.filePath(u"B.app"_s))});
    EXPECT_EQ(vm().wizardInitialKind(), CloneKind::appInstance);
    EXPECT_EQ(vm().wizardPreselectedAppPath(), home.filePath(u"B.app"_s));
}

TEST_F(AppDelegate, LinksActOnTheModelAndEachOneThatActsIsLogged)
{
    const CloneInstance mail = cloneNamed(u"Mail"_s);
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({mail});
    launch();
    window()->close();
    // Launching logs a line of its own, so ignored links are measured against this count.
    const qsizetype before = logger.recentEntries(50, VantoLogLevel::debug).size();

    // No clone is called Nobody, and the stop link has an empty argument. Neither may log, report
    // or bring up the window.
    delegate->applicationOpenURLs({QUrl(u"parvel://launch/Nobody"_s), QUrl(u"parvel://stop/"_s)});
    EXPECT_EQ(logger.recentEntries(50, VantoLogLevel::debug).size(), before);
    EXPECT_FALSE(vm().activeActionReport());
    EXPECT_FALSE(window()->isVisible());

    // A stop link shows the studio and acts once "Stop" is chosen.
    prompts->alertAnswers = {0};
    // QUrl lower-cases the scheme and host but not the path, so the clone lookup itself must
    // ignore case: "mail" finds "Mail", and the report title uses the stored name.
    delegate->applicationOpenURLs({QUrl(u"PARVEL://STOP/mail"_s)});
    ASSERT_TRUE(eventuallyWithEvents([&] { return vm().activeActionReport().has_value(); }));
    EXPECT_EQ(vm().activeActionReport()->actionTitle, u"Stop Mail"_s);
    EXPECT_TRUE(window()->isVisible());

    delegate->applicationOpenURLs({QUrl(u"parvel://new/web"_s)});
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(vm().showCreateWizard());
    EXPECT_EQ(vm().wizardInitialKind(), CloneKind::webApp);

    QStringList lines;
    // Entries arrive newest first, so prepending restores the order in which the links were
    // opened. The category filter leaves out the launch line.
    for (const VantoLogEntry &entry : logger.recentEntries(50, VantoLogLevel::debug))
        if (entry.category == u"deepLink"_s)
            lines.prepend(entry.message);
    EXPECT_EQ(lines, (QStringList{u"Deep link parvel://stop with argument \"mail\""_s,
                                  u"Deep link parvel://new with argument \"web\""_s}));
}

TEST_F(AppDelegate, AReopenShowsTheWindowAndClosingItKeepsTheStudio)
{
    launch();
    QMainWindow *shown = window();
    shown->close();
    EXPECT_FALSE(vm().backgroundRefresh().isStudioWindowVisible());
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
    // False goes in for no visible windows, and false comes back although the window is shown
    // again, by the delegate itself. The next check requires the same window object, not a new
    // one.
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(window(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(vm().backgroundRefresh().isStudioWindowVisible());
    EXPECT_TRUE(delegate->applicationShouldTerminate());
}

// A page or a script can send the same launch link many times at once: the clone's program
// starts once, and every other link finds it running.
TEST_F(AppDelegateOnClones, FiftyLaunchLinksStartTheProgramOnce)
{
    const CloneInstance work = build(u"Work"_s);
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work});
    delegate = std::make_unique<ParvelAppDelegate>(services(), tray);
    delegate->applicationDidFinishLaunching();
    delegate->windowController()->window()->close();

    constexpr int links = 50;
    for (int i = 0; i < links; ++i) {
        delegate->applicationOpenURLs({QUrl(u"parvel://launch/Work"_s)});
        // Events run after links 10, 20, 30, 40 and 50, so links arrive in bursts of ten: some
        // pile up together, others meet a launch already under way.
        if (i % 10 == 9)
            QCoreApplication::processEvents();
    }
    // Each launch that went through pauses once to let the program settle.
    ASSERT_TRUE(eventuallyWithEvents([&] { return sleeper->count(500ms) == links; }));
    // Counted only after all 50 pauses, when no link is left that could still start a second
    // program.
    EXPECT_EQ(launchesOf(work).size(), 1);
    EXPECT_TRUE(eventuallyWithEvents([&] { return delegate->viewModel().isRunning(work.id); }));
}
