#include "ParvelStudioModel/StudioTesting.h"

#include "Parvel/ViewModel/Wizard/WizardSubmission.h"

#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>

#include <sys/stat.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class SubmittingTheWizard : public CloneStudioTest {
protected:
    // A wizard over the fixture application, as the sheet makes it.
    std::unique_ptr<CreateWizardUIState> wizardFor(CloneStudioViewModel &studio, const QString &appPath)
    {
        ParvelSettings settings = studio.settings();
        settings.defaultOutputDirectoryPath = home.filePath(u"Apps"_s);
        settings.addDesktopEntries = false;
        studio.setSettings(settings);
        auto wizard = std::make_unique<CreateWizardUIState>(CloneKind::appInstance, std::nullopt, false, false,
                                                            settings.defaultProfilesDirectoryPath, studio.language());
        preselectApplication(*wizard, studio, appPath);
        EXPECT_TRUE(eventuallyWithEvents([&] { return wizard->selectedApp().has_value(); }));
        return wizard;
    }
    // A wizard as the sheet makes it, before its application is known.
    static std::unique_ptr<CreateWizardUIState> emptyWizard()
    {
        return std::make_unique<CreateWizardUIState>(CloneKind::appInstance, std::nullopt, false, false, QString(),
                                                     VantoLanguage::en);
    }
    // Lets every inspection end and its result be handed over.
    static void settleInspections()
    {
        studioWorkers().waitForDone(60000);
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(SubmittingTheWizard, CreatesTheCopiesAndClosesTheWizard)
{
    CloneStudioViewModel &studio = modelWith({});
    studio.setSelectedSection(CloneSidebarSection::groups);
    studio.setShowCreateWizard(true);
    auto wizard = wizardFor(studio, app);
    ASSERT_TRUE(wizard->selectedApp().has_value());
    submitCreation(*wizard, studio);
    EXPECT_TRUE(wizard->isSubmitting());
    ASSERT_TRUE(eventuallyWithEvents([&] { return !wizard->isSubmitting(); }));
    EXPECT_EQ(namesOf(stored()), (QStringList{u"Work — Personal"_s, u"Work — Work"_s}));
    EXPECT_FALSE(studio.showCreateWizard());
    EXPECT_EQ(studio.selectedSection(), CloneSidebarSection::allClones);
    EXPECT_EQ(wizard->validationError(), std::nullopt);
}

TEST_F(SubmittingTheWizard, ABatchThatMakesNothingLeavesTheWizardAsItWas)
{
    CloneStudioViewModel &studio = modelWith({});
    studio.setShowCreateWizard(true);
    const QString doomed = FixtureApps::make(home.filePath(u"Doomed"_s), FixtureApps::plain(u"Doomed"_s));
    auto wizard = wizardFor(studio, doomed);
    wizard->setCustomBaseName(u"Mine"_s);
    QDir(doomed).removeRecursively(); // the source goes after it was chosen
    submitCreation(*wizard, studio);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !wizard->isSubmitting(); }));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(studio.showCreateWizard());
    EXPECT_EQ(wizard->customBaseName(), u"Mine"_s);
    EXPECT_EQ(wizard->instanceCount(), 2);
}

TEST_F(SubmittingTheWizard, AFailureShowsItsMessageAndStep)
{
    CloneStudioViewModel &studio = modelWith({});
    auto wizard = wizardFor(studio, app);
    wizard->setSharedDataRootPath(u"relative/path"_s);
    wizard->setValidationError(u"old"_s);
    submitCreation(*wizard, studio);
    EXPECT_FALSE(wizard->isSubmitting());
    EXPECT_EQ(wizard->validationError(), u"Data Storage Path must be a full folder path."_s);
    EXPECT_EQ(wizard->step(), 2);
}

TEST_F(SubmittingTheWizard, AWizardClosedWhileItsBatchRunsHearsNothingAndTheNextStaysOpen)
{
    CloneStudioViewModel &studio = modelWith({});
    studio.setShowCreateWizard(true);
    auto first = wizardFor(studio, app);
    first->setInstanceCount(1);
    submitCreation(*first, studio);
    // The sheet is closed and another opened before the batch ends.
    first.reset();
    studio.setShowCreateWizard(false);
    studio.setShowCreateWizard(true);
    auto second = wizardFor(studio, app);
    QSignalSpy secondChanges(second.get(), &CreateWizardUIState::isSubmittingChanged);
    ASSERT_TRUE(eventuallyWithEvents([&] { return stored().size() == 1; }));

    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(studio.showCreateWizard());
    EXPECT_EQ(secondChanges.count(), 0);
}

// Browse… asks for an application and inspects it off the main thread; what it finds becomes
// the source. A bundle whose Info.plist is a pipe cannot be read: nothing changes (and the
// studio goes on), as for a cancelled panel.
TEST_F(SubmittingTheWizard, BrowsingInspectsTheChosenApplicationOnAWorker)
{
    CloneStudioViewModel &studio = modelWith({});
    auto wizard = wizardFor(studio, app);
    const QString other = FixtureApps::make(home.filePath(u"More"_s), FixtureApps::plain(u"Notes"_s));
    const QString piped = FixtureApps::make(home.filePath(u"Piped"_s), FixtureApps::plain(u"Piped"_s));
    QFile::remove(piped + u"/Contents/Info.plist"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + u"/Contents/Info.plist"_s).constData(), 0600), 0);
    wizard->setValidationError(u"Choose an application"_s);
    QSignalSpy selected(wizard.get(), &CreateWizardUIState::selectedAppChanged);

    prompts->answers = {std::nullopt, piped, other};
    for (int press = 0; press < 2; ++press) {
        browseApplication(*wizard, studio);
        studioWorkers().waitForDone(60000);
        QCoreApplication::processEvents();
        EXPECT_EQ(selected.count(), 0);
    }
    browseApplication(*wizard, studio);
    EXPECT_EQ(selected.count(), 0) << "inspected on a worker, published later";
    ASSERT_TRUE(eventuallyWithEvents([&] { return selected.count() == 1; }));
    EXPECT_EQ(wizard->selectedApp()->path, other);
    EXPECT_EQ(wizard->customBaseName(), u"Notes"_s);
    EXPECT_EQ(wizard->validationError(), std::nullopt);
    EXPECT_EQ(prompts->asked.size(), 3);
}

// The application the wizard opens with: the listed entry at once, without looking at the
// bundle; any other path is inspected on a worker while the main thread goes on, and what is
// found is taken only while no application was chosen meanwhile and the wizard still exists.
TEST_F(SubmittingTheWizard, APreselectedApplicationIsInspectedOffTheMainThread)
{
    auto holding = std::make_shared<HoldingEngine>();
    engine = holding;
    CloneStudioViewModel &studio = modelWith({});
    InstalledApp listed;
    listed.name = u"Listed Work"_s;
    listed.path = app;
    studio.setInstalledApps({listed});

    auto first = emptyWizard();
    preselectApplication(*first, studio, app);
    EXPECT_EQ(first->selectedApp(), listed);
    EXPECT_EQ(first->customBaseName(), u"Listed Work"_s);
    EXPECT_EQ(holding->working, 0);

    // The same bundle with a trailing slash is not the listed entry: it is inspected, and the
    // inspection is held.
    holding->workToHold = 1;
    auto second = emptyWizard();
    second->setValidationError(u"Choose an application"_s);
    preselectApplication(*second, studio, app + u'/');
    ASSERT_TRUE(eventuallyWithEvents([&] { return holding->held == 1; }));
    bool answered = false;
    QTimer::singleShot(0, &studio, [&] { answered = true; });
    EXPECT_TRUE(eventuallyWithEvents([&] { return answered; })) << "the main thread waits for the inspection";
    EXPECT_EQ(second->selectedApp(), std::nullopt);
    holding->letOneGo();
    ASSERT_TRUE(eventuallyWithEvents([&] { return second->selectedApp().has_value(); }));
    EXPECT_EQ(second->selectedApp()->name, u"Work"_s);
    EXPECT_EQ(second->customBaseName(), u"Work"_s);
    EXPECT_EQ(second->validationError(), std::nullopt);

    holding->workToHold = 2;
    auto chosen = emptyWizard();
    preselectApplication(*chosen, studio, app + u'/');
    auto closed = emptyWizard();
    preselectApplication(*closed, studio, app + u'/');
    ASSERT_TRUE(eventuallyWithEvents([&] { return holding->held == 2; }));
    chosen->setSelectedApp(listed);
    chosen->setCustomBaseName(u"Mine"_s);
    closed.reset();
    holding->letOneGo();
    holding->letOneGo();
    settleInspections();
    EXPECT_EQ(chosen->selectedApp(), listed);
    EXPECT_EQ(chosen->customBaseName(), u"Mine"_s);

    // A folder that is no application gives nothing.
    auto folder = emptyWizard();
    preselectApplication(*folder, studio, home.path());
    settleInspections();
    EXPECT_EQ(folder->selectedApp(), std::nullopt);
    EXPECT_EQ(folder->customBaseName(), QString());
}

// Escape closes a wizard that holds only what it was opened with; once something is typed it
// asks first, and only "Discard" lets it close.
TEST_F(SubmittingTheWizard, ClosingAskFirstOnceSomethingIsTyped)
{
    CloneStudioViewModel &studio = modelWith({});
    auto wizard = wizardFor(studio, app);
    EXPECT_FALSE(wizard->holdsTypedInput()); // the chosen application and its name are no typing
    EXPECT_TRUE(mayCloseWizard(*wizard, studio));
    EXPECT_TRUE(prompts->alerts.isEmpty());

    const std::function<void(CreateWizardUIState &)> typing[] = {
        [](CreateWizardUIState &w) { w.setCustomBaseName(u"Mine"_s); },
        [](CreateWizardUIState &w) { w.setAppSearch(u"sla"_s); },
        [](CreateWizardUIState &w) { w.setCliArgsText(u"--safe"_s); },
        [](CreateWizardUIState &w) { w.setEnvVarsText(u"A=1"_s); },
        [](CreateWizardUIState &w) { w.setCustomLabels({u"Client B"_s, u"Personal"_s}); },
    };
    for (const auto &type : typing) {
        auto typed = emptyWizard();
        type(*typed);
        EXPECT_TRUE(typed->holdsTypedInput());
    }
    wizard->setCliArgsText(u"--safe"_s);
    prompts->alertAnswers = {1}; // Keep Editing
    EXPECT_FALSE(mayCloseWizard(*wizard, studio));
    ASSERT_EQ(prompts->alerts.size(), 1);
    EXPECT_EQ(prompts->alerts.first().message, u"Discard what you typed?"_s);
    EXPECT_EQ(prompts->alerts.first().buttons, (QStringList{u"Discard"_s, u"Keep Editing"_s}));
    EXPECT_FALSE(mayCloseWizard(*wizard, studio)); // dismissed: nothing is thrown away
    prompts->alertAnswers = {0};
    EXPECT_TRUE(mayCloseWizard(*wizard, studio));
}
