/*
 * Drives the clone creation sheet as a user would, with clicks and typed keys, and compares its
 * widgets with the wizard state and the model behind them. The fixture's open() makes the model
 * once, raises the model's wizard flag and shows a new sheet over it; tests then find widgets by
 * object name and read the sheet's own state object. Folder and application dialogs are answered
 * from a prepared list, in the order the clicks ask for them. Work that runs on a worker, such as
 * inspecting an application, fetching an icon or creating clones, is awaited by running the event
 * loop until the state changes. Many tests also save pictures of the sheet.
 */
#include "ParvelStudioModel/StudioTesting.h"
#include "ParvelUI/ViewTesting.h"

#include "Parvel/Widgets/StudioWidgets.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"
#include "Parvel/Wizard/MultiCopyCard.h"
#include "ParvelCore/Model/WebAppPreset.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A missing button gives an empty title, so the comparison fails with a message and the test does
// not crash.
QString title(const QObject *root, const QString &objectName)
{
    const auto *button = child<VantoStyledButton>(root, objectName);
    return button ? button->title() : QString();
}

// Sends real key presses, so the field reports edits as it does for a user. Backspace empties the
// selected text first, which means listeners see an empty text before the new one; typing an empty
// string just clears the field.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The English note carries markup on purpose, so a test can see that it is shown as written.
InstalledApp installed(const QString &name, const QString &bundleIdentifier, const QString &path)
{
    InstalledApp app;
    app.name = name;
    app.bundleIdentifier = bundleIdentifier;
    app.path = path;
    app.compatibilityNoteEN = u"Launched with its own <b>HOME</b>."_s;
    app.compatibilityNoteTR = u"Kendi HOME klasörüyle açılır."_s;
    return app;
}

// Names, identifiers and paths count from 0, so appsNamed(40) ends with "App 39".
QList<InstalledApp> appsNamed(int count)
{
    QList<InstalledApp> apps;
    for (int index = 0; index < count; ++index)
        apps.append(installed(u"App %1"_s.arg(index), u"com.example.app%1"_s.arg(index), u"/Applications/App %1.app"_s.arg(index)));
    return apps;
}

class WizardSheet : public CloneStudioTest {
protected:
    // The sheet refers to the model and goes first. Then the workers get up to a minute to finish,
    // so that no task is still running when the base fixture takes down what it uses.
    ~WizardSheet() override
    {
        sheet.reset();
        studioWorkers().waitForDone(60000);
    }

    // A model with the fixture application installed (plus `apps`), and a sheet shown over it.
    CreateCloneWizardSheet &open(CloneKind kind = CloneKind::appInstance, const QList<InstalledApp> &apps = {},
                                 VantoLanguage language = VantoLanguage::en,
                                 const std::optional<QString> &preselected = std::nullopt)
    {
        // The model is made by the first open() of a test. A later call, or one after the test has
        // made its own model, keeps that model with its settings and leaves `apps` and `language`
        // unused.
        if (!model) {
            modelWith({});
            ParvelSettings settings = model->settings();
            settings.defaultOutputDirectoryPath = home.filePath(u"Clones"_s);
            settings.defaultProfilesDirectoryPath = home.filePath(u"ParvelData"_s);
            settings.addDesktopEntries = false;
            settings.defaultAddToDock = false;
            model->setSettings(settings);
            model->setLanguage(language);
            // The fixture application is put first, which also makes it the first tile of the
            // picker.
            QList<InstalledApp> all{fixture()};
            all.append(apps);
            model->setInstalledApps(all);
        }
        // Raised before the sheet exists, because the sheet closes itself when this flag goes
        // down, and an earlier sheet of the same test may have left it down.
        model->setShowCreateWizard(true);
        const VantoProductPalette palette(VantoProductPalette::deepCobalt);
        sheet = std::make_unique<CreateCloneWizardSheet>(*model, kind, preselected, palette, palette.accentColor());
        sheet->show();
        settle();
        return *sheet;
    }
    // The state belongs to the current sheet, so a reference to it must not be kept across another
    // open().
    CreateWizardUIState &state() { return sheet->uiState(); }
    InstalledApp fixture() const { return installed(u"Work"_s, u"com.parvel.fixture.work"_s, app); }
    void save(const QString &name)
    {
        settle();
        saveRendered(sheet.get(), u"Wizard-"_s + name);
    }
    // Tiles that are filtered out or beyond the limit do not count here. The rest come in child
    // order, on which the tests of the first and last tile rely.
    QList<QWidget *> shownTiles()
    {
        QList<QWidget *> shown;
        for (QWidget *tile : sheet->findChildren<QWidget *>(u"appTile"_s))
            if (isShown(tile))
                shown.append(tile);
        return shown;
    }
    // Looks among the shown tiles alone, so the result is null for an application the search or
    // the limit leaves out.
    QWidget *tileFor(const QString &path)
    {
        for (QWidget *tile : shownTiles())
            if (tile->property("appPath").toString() == path)
                return tile;
        return nullptr;
    }

    std::unique_ptr<CreateCloneWizardSheet> sheet;
};

} // namespace

TEST_F(WizardSheet, FrameFooterAndPillsFollowTheStep)
{
    open();
    EXPECT_EQ(sheet->size(), QSize(780, 690));
    EXPECT_EQ(labelText(sheet.get(), u"wizardTitle"_s), u"Create Clones"_s);
    EXPECT_EQ(child<VantoElidedLabel>(sheet.get(), u"shortcutsLine"_s)->text(), u"Shortcuts: Clones/"_s);
    struct Case {
        int step;
        QString left;
        bool next;
        QString page;
    };
    for (const Case &c : {Case{0, u"Cancel"_s, true, u"step1Page"_s}, Case{1, u"Back"_s, true, u"step2Page"_s},
                          Case{2, u"Back"_s, false, u"step3Page"_s}}) {
        SCOPED_TRACE(c.step);
        // The pills jump to any step at once, without checks.
        QTest::mouseClick(child(sheet.get(), u"stepPill"_s + QString::number(c.step)), Qt::LeftButton);
        EXPECT_EQ(state().step(), c.step);
        EXPECT_EQ(title(sheet.get(), u"leftButton"_s), c.left);
        // Next disappears on the last step, while Create is offered on all three.
        EXPECT_EQ(isShown(child(sheet.get(), u"nextButton"_s)), c.next);
        EXPECT_TRUE(isShown(child(sheet.get(), u"createButton"_s)));
        for (int pill = 0; pill < 3; ++pill)
            EXPECT_EQ(child<QAbstractButton>(sheet.get(), u"stepPill"_s + QString::number(pill))->isChecked(), pill == c.step);
        for (const QString &page : {u"step1Page"_s, u"step2Page"_s, u"step3Page"_s})
            EXPECT_EQ(isShown(child(sheet.get(), page)), page == c.page) << page.toStdString();
        save(u"app-step"_s + QString::number(c.step + 1));
    }
    // Back and Next move one step; Back on step 0 is Cancel.
    QTest::mouseClick(child(sheet.get(), u"leftButton"_s), Qt::LeftButton);
    // The loop ended on step 2, so Back leads to 1 and Next to 2 again. No application has been
    // chosen, and Next does not ask for one.
    EXPECT_EQ(state().step(), 1);
    QTest::mouseClick(child(sheet.get(), u"nextButton"_s), Qt::LeftButton);
    EXPECT_EQ(state().step(), 2);
    // A step beyond the last, 2, still has to show a page: the third one.
    state().setStep(7);
    settle();
    EXPECT_TRUE(isShown(child(sheet.get(), u"step3Page"_s)));

    // The count starts at 2. One copy has a title of its own, without a number and in the
    // singular.
    EXPECT_EQ(title(sheet.get(), u"createButton"_s), u"Create 2 Clones"_s);
    state().setInstanceCount(1);
    EXPECT_EQ(title(sheet.get(), u"createButton"_s), u"Create Clone"_s);
    state().setInstanceCount(4);
    EXPECT_EQ(title(sheet.get(), u"createButton"_s), u"Create 4 Clones"_s);
}

TEST_F(WizardSheet, TurkishTextsAndTheShortcutsFolder)
{
    open(CloneKind::appInstance, {}, VantoLanguage::tr);
    EXPECT_EQ(labelText(sheet.get(), u"wizardTitle"_s), u"Klon Oluştur"_s);
    EXPECT_EQ(title(sheet.get(), u"leftButton"_s), u"Vazgeç"_s);
    EXPECT_EQ(title(sheet.get(), u"nextButton"_s), u"İleri →"_s);
    state().setInstanceCount(4);
    // Turkish keeps the noun in the singular after a number, so just the figure is added to the
    // title.
    EXPECT_EQ(title(sheet.get(), u"createButton"_s), u"4 Klon Oluştur"_s);
    EXPECT_EQ(child<VantoElidedLabel>(sheet.get(), u"shortcutsLine"_s)->text(), u"Kısayollar: Clones/"_s);
    save(u"turkish-step1"_s);

    // Another language builds the views again over the same state.
    state().setStep(2);
    // The step and the count must survive the rebuild, but the widgets do not have to. They are
    // looked up again by name afterwards, and no pointer from before the switch is used.
    model->setLanguage(VantoLanguage::en);
    settle();
    EXPECT_EQ(labelText(sheet.get(), u"wizardTitle"_s), u"Create Clones"_s);
    EXPECT_EQ(state().instanceCount(), 4);
    EXPECT_EQ(title(sheet.get(), u"createButton"_s), u"Create 4 Clones"_s);
    EXPECT_TRUE(isShown(child(sheet.get(), u"step3Page"_s)));
}

// A shortcuts folder with a long name keeps the footer's start and its closing "/".
TEST_F(WizardSheet, TheFooterCutsALongShortcutsFolderInTheMiddle)
{
    // Made before open(), which then leaves these settings alone; otherwise it would put its own
    // short "Clones" folder in their place.
    modelWith({});
    ParvelSettings settings = model->settings();
    // The folder's name has 7 + 400 + 4 = 411 characters, far more than the footer can show.
    settings.defaultOutputDirectoryPath = home.filePath(u"Clones "_s + QString(400, u'c') + u" end"_s);
    model->setSettings(settings);
    model->setLanguage(VantoLanguage::en);
    open();
    auto *line = child<VantoElidedLabel>(sheet.get(), u"shortcutsLine"_s);
    EXPECT_TRUE(line->shownText().startsWith(u"Shortcuts: Clones"_s)) << line->shownText().toStdString();
    EXPECT_TRUE(line->shownText().endsWith(u" end/"_s)) << line->shownText().toStdString();
    // With both the beginning and the end present, the ellipsis can only stand between them.
    // shownText() is the text as cut for the label's width.
    EXPECT_TRUE(line->shownText().contains(QChar(0x2026)));
    save(u"footer-long-folder"_s);
}

TEST_F(WizardSheet, EscapeTheCloseButtonAndCancelCloseFromEveryStep)
{
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        // A new sheet for each step, since Escape has closed the last one and lowered the model's
        // flag.
        open();
        state().setStep(step);
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_FALSE(model->showCreateWizard());
        EXPECT_FALSE(sheet->isVisible());
    }
    open();
    QTest::mouseClick(child(sheet.get(), u"closeButton"_s), Qt::LeftButton);
    EXPECT_FALSE(model->showCreateWizard());
    open();
    // The left button is Cancel here because a newly opened sheet stands on step 0; on later steps
    // it would go back.
    QTest::mouseClick(child(sheet.get(), u"leftButton"_s), Qt::LeftButton);
    EXPECT_FALSE(model->showCreateWizard());
    // The model closing the wizard closes the sheet.
    open();
    model->setShowCreateWizard(false);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(WizardSheet, TheErrorLineAndTheBusyCreateButtonFollowTheState)
{
    open();
    QWidget *error = child(sheet.get(), u"errorLine"_s);
    EXPECT_FALSE(isShown(error));
    // The tags have to appear as typed characters, so a message that quotes a name or path is not
    // read as markup.
    state().setValidationError(u"Pick <b>an</b> app"_s);
    EXPECT_TRUE(isShown(error));
    EXPECT_EQ(labelText(sheet.get(), u"errorText"_s), u"Pick <b>an</b> app"_s);
    EXPECT_EQ(child<QLabel>(sheet.get(), u"errorText"_s)->textFormat(), Qt::PlainText);
    // The busy state is set by hand and nothing is being created, so it lasts until the test ends
    // it.
    state().setSubmitting(true);
    settle();
    auto *create = child<VantoStyledButton>(sheet.get(), u"createButton"_s);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_TRUE(create->isBusy());
    // Everything else stays usable.
    EXPECT_TRUE(child(sheet.get(), u"leftButton"_s)->isEnabled());
    EXPECT_TRUE(child(sheet.get(), u"stepPill2"_s)->isEnabled());
    save(u"error-and-busy"_s);
    state().setSubmitting(false);
    state().setValidationError(std::nullopt);
    // Clearing the message hides its line again, and the end of submitting gives the button back.
    EXPECT_FALSE(isShown(error));
    EXPECT_TRUE(create->isEnabled());
}

TEST_F(WizardSheet, PickerTilesFilterAndChoose)
{
    // With the fixture and the two below there are 43 applications, three more than the strip
    // shows without a search.
    QList<InstalledApp> apps = appsNamed(40);
    apps.append(installed(u"Browser"_s, u"com.google.Chrome"_s, u"/Applications/Browser.app"_s));
    apps.append(installed(u"Chrome Canary"_s, u"com.google.canary"_s, u"/Applications/Chrome Canary.app"_s));
    open(CloneKind::appInstance, apps);
    // The fixture and the first 39 of 42 more: 40 in the order installed.
    QList<QWidget *> tiles = shownTiles();
    ASSERT_EQ(tiles.size(), 40);
    EXPECT_EQ(tiles.first()->property("appPath").toString(), app);
    EXPECT_EQ(tiles.last()->property("appPath").toString(), u"/Applications/App 38.app"_s);
    save(u"picker-first40"_s);
    // An application without an icon, where no icon theme has one either: the kit's tile.
    QImage drawn(tiles.last()->size(), QImage::Format_ARGB32);
    // The ground is black, so brightness found in the picture comes from the tile itself.
    drawn.fill(Qt::black);
    tiles.last()->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor middle = drawn.pixelColor(drawn.width() / 2, 7 + 17);
    // The three channels must add up to more than 180, an average above 60 each; an undrawn spot
    // would give 0.
    EXPECT_GT(middle.red() + middle.green() + middle.blue(), 3 * 60);

    auto *search = child<QLineEdit>(sheet.get(), u"appSearchField"_s);
    // The filter ignores case and the spaces around the words, while the state keeps the text
    // exactly as typed.
    type(search, u"  CHROME "_s);
    EXPECT_EQ(state().appSearch(), u"  CHROME "_s);
    tiles = shownTiles();
    ASSERT_EQ(tiles.size(), 2); // by name and by bundle identifier alone
    // "Browser" matches through its identifier com.google.Chrome, "Chrome Canary" through its
    // name. The order is still that of installation.
    EXPECT_EQ(tiles[0]->property("appPath").toString(), u"/Applications/Browser.app"_s);
    type(search, u"com."_s);
    // All 43 identifiers begin with "com.": 40 numbered ones, two browsers and the fixture. The
    // limit of 40 therefore applies only to an empty search.
    EXPECT_EQ(shownTiles().size(), 43); // uncapped
    type(search, u""_s);

    // A tile replaces the typed base name and clears the error.
    type(child<QLineEdit>(sheet.get(), u"baseNameField"_s), u"Mine"_s);
    state().setValidationError(u"No app"_s);
    QTest::mouseClick(tileFor(app), Qt::LeftButton);
    ASSERT_TRUE(state().selectedApp());
    EXPECT_EQ(state().selectedApp()->path, app);
    // The name typed before the click gives way to the application's own, in the state and in the
    // field.
    EXPECT_EQ(state().customBaseName(), u"Work"_s);
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"baseNameField"_s)->text(), u"Work"_s);
    EXPECT_EQ(state().validationError(), std::nullopt);
    // Its note as plain text, with the accent's information symbol.
    EXPECT_TRUE(isShown(child(sheet.get(), u"appDetailsRow"_s)));
    EXPECT_EQ(labelText(sheet.get(), u"appDetailsText"_s),
              u"Launched with its own <b>HOME</b>.<br>a session bus of its own: a new instance with its own settings"_s);
    EXPECT_EQ(child<VantoSymbolView>(sheet.get(), u"appDetailsSymbol"_s)->symbolName(), u"info.circle.fill"_s);
    save(u"picker-chosen"_s);

    // Browsing to something that is not an application changes nothing.
    prompts->answers = {home.filePath(u"Clones"_s), std::nullopt};
    // The first answer is a folder that exists but is no application, the second a cancelled
    // dialog. The two clicks below use them up in that order.
    QDir().mkpath(home.filePath(u"Clones"_s));
    QTest::mouseClick(child(sheet.get(), u"browseAppButton"_s), Qt::LeftButton);
    QTest::mouseClick(child(sheet.get(), u"browseAppButton"_s), Qt::LeftButton);
    EXPECT_EQ(prompts->asked.size(), 2);
    EXPECT_EQ(prompts->asked[0].choose, Prompts::OpenPanel::Choose::applicationBundle);
    // No folder of applications on Linux: the dialog opens at home or where the last choice was made.
    EXPECT_TRUE(prompts->asked[0].startDirectory.isEmpty());
    EXPECT_EQ(state().selectedApp()->path, app);

    // A kind switch and back keeps the application, the search and the base name.
    type(search, u"wor"_s);
    // Segment 0 stands for an application clone and segment 1 for a web app.
    child<StudioWidgets::SegmentedPicker>(sheet.get(), u"kindSwitch"_s)->segment(1)->click();
    EXPECT_EQ(state().kind(), CloneKind::webApp);
    EXPECT_TRUE(isShown(child(sheet.get(), u"webAppSourceCard"_s)));
    EXPECT_FALSE(isShown(child(sheet.get(), u"appPickerCard"_s)));
    child<StudioWidgets::SegmentedPicker>(sheet.get(), u"kindSwitch"_s)->segment(0)->click();
    EXPECT_EQ(state().selectedApp()->path, app);
    // `search` was found before the switch and is used after it, so changing the kind has to hide
    // the cards and not build them again.
    EXPECT_EQ(search->text(), u"wor"_s);
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"baseNameField"_s)->text(), u"Work"_s);
}

TEST_F(WizardSheet, AnEntryThatCannotBeClonedIsADimmedTileThatSaysWhy)
{
    InstalledApp snap = installed(u"Snappy"_s, u"snappy.desktop"_s, u"/usr/share/applications/snappy.desktop"_s);
    // The reason is what makes the entry unavailable; the note below becomes the tile's tooltip.
    snap.unavailableReason = CloneUnavailableReason::snap;
    snap.compatibilityNoteEN = u"Snap app: its own sandbox keeps its own home folder, so Parvel cannot give a clone a profile of its own."_s;
    snap.compatibilityNoteTR = u"Snap uygulaması: kendi korumalı alanı kendi ev klasörünü tutar; Parvel bir klona ayrı profil veremez."_s;
    open(CloneKind::appInstance, {snap});
    QWidget *tile = tileFor(snap.path);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->isEnabled());
    EXPECT_EQ(tile->toolTip(), snap.compatibilityNoteEN);
    EXPECT_TRUE(tileFor(app)->isEnabled());
    EXPECT_TRUE(tileFor(app)->toolTip().isEmpty());
    QTest::mouseClick(tile, Qt::LeftButton);
    // A click on the disabled tile must leave the choice empty, or Create would start from a
    // source that cannot be cloned.
    EXPECT_EQ(state().selectedApp(), std::nullopt);
    save(u"picker-unavailable"_s);
    // Drawn at under half strength: its tile stands out from the card less than the other.
    const QImage image = sheet->grab().toImage();
    const auto contrast = [&](QWidget *shown) {
        // The picture shows the whole sheet, so the tile's rectangle is moved from its own
        // coordinates into the sheet's.
        return greyContrast(image, QRect(shown->mapTo(sheet.get(), QPoint(0, 0)), shown->size()));
    };
    // Both values come from one picture, so the check compares the two tiles and depends on no
    // fixed grey level.
    EXPECT_LT(contrast(tile), contrast(tileFor(app)));
}

TEST_F(WizardSheet, BrowsingToAnApplicationOutsideTheStripSelectsIt)
{
    open();
    // Made outside the list given to the model, so there is no tile or ready entry for it and its
    // details have to come from an inspection.
    const QString other = FixtureApps::make(home.filePath(u"Elsewhere"_s), FixtureApps::chromium(u"Other"_s));
    prompts->answers = {other};
    QTest::mouseClick(child(sheet.get(), u"browseAppButton"_s), Qt::LeftButton);
    // Inspected on a worker.
    ASSERT_TRUE(eventuallyWithEvents([&] { return state().selectedApp() && state().selectedApp()->path == other; }));
    EXPECT_EQ(state().customBaseName(), u"Other"_s);
    // An inspected application that passed gets the seal, where one picked with just a note gets
    // the information symbol.
    EXPECT_EQ(child<VantoSymbolView>(sheet.get(), u"appDetailsSymbol"_s)->symbolName(), u"checkmark.seal.fill"_s);
    EXPECT_TRUE(labelText(sheet.get(), u"appDetailsText"_s).startsWith(u"Verified compatible with Parvel ("_s));
    save(u"picker-browsed-verified"_s);
}

TEST_F(WizardSheet, CopiesCardCountLabelsAndFolders)
{
    open();
    auto *up = child<QAbstractButton>(sheet.get(), u"countStepperUp"_s);
    auto *down = child<QAbstractButton>(sheet.get(), u"countStepperDown"_s);
    // Twelve presses from 2 would lead to 14, but the count stops at 10. Twelve back from there
    // would lead to -2, and it stops at 1.
    for (int press = 0; press < 12; ++press)
        up->click();
    EXPECT_EQ(state().instanceCount(), 10);
    save(u"copies-ten"_s);
    for (int press = 0; press < 12; ++press)
        down->click();
    EXPECT_EQ(state().instanceCount(), 1);
    // One copy shows and edits the badge text.
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"copyLabel0"_s)->text(), state().iconStyle().badgeText);

    // Copies beyond the count keep their labels and folders.
    child<QAbstractButton>(sheet.get(), u"countButton5"_s)->click();
    // Copies are numbered from 0 in object names and lists, so copyLabel4 belongs to the fifth
    // copy.
    type(child<QLineEdit>(sheet.get(), u"copyLabel4"_s), u"Fifth"_s);
    const QString work = home.filePath(u"Work"_s);
    QDir().mkpath(work);
    prompts->answers = {work};
    QTest::mouseClick(child(sheet.get(), u"copyFolder4"_s), Qt::LeftButton);
    child<QAbstractButton>(sheet.get(), u"countButton2"_s)->click();
    // Lowering the count to 2 only hides this tile; its label and folder must be there when the
    // count returns to 5.
    EXPECT_FALSE(isShown(child(sheet.get(), u"copyTile4"_s)));
    child<QAbstractButton>(sheet.get(), u"countButton5"_s)->click();
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"copyLabel4"_s)->text(), u"Fifth"_s);
    EXPECT_EQ(state().customDataFolders()[4], work);
    // The button shows the last part of the chosen path, not the whole of it.
    EXPECT_EQ(title(sheet.get(), u"copyFolder4"_s), u"Work"_s);
    EXPECT_TRUE(child<VantoGlassButtonStyle>(sheet.get(), u"copyFolder4"_s)->isActive());
    EXPECT_TRUE(child<VantoGlassButtonStyle>(sheet.get(), u"countButton5"_s)->isActive());
    ASSERT_EQ(prompts->asked.size(), 1);
    // No application has been chosen, so the title uses "App" as the base name, followed by the
    // label of this copy.
    EXPECT_EQ(prompts->asked[0].title, u"Choose Data Folder for App — Fifth"_s);

    // Copy 1's label is the badge text; copy 2's is not.
    type(child<QLineEdit>(sheet.get(), u"copyLabel0"_s), u"Job"_s);
    EXPECT_EQ(state().customLabels()[0], u"Job"_s);
    EXPECT_EQ(state().iconStyle().badgeText, u"Job"_s);
    type(child<QLineEdit>(sheet.get(), u"copyLabel1"_s), u"Home"_s);
    EXPECT_EQ(state().customLabels()[1], u"Home"_s);
    // The badge text of the shared style follows the first copy alone, so it is still "Job" after
    // the second was renamed.
    EXPECT_EQ(state().iconStyle().badgeText, u"Job"_s);
    save(u"copies-five"_s);
}

TEST_F(WizardSheet, AProtectedFolderIsRefusedAndTheSharedRootIsMadeEvenOnCancel)
{
    open();
    // Only a path so far: the folder does not exist until a click on a folder button makes it.
    const QString root = home.filePath(u"Shared Root"_s);
    state().setSharedDataRootPath(root);
    // The first click gets a cancelled dialog, the second a folder inside ~/.local/share.
    prompts->answers = {std::nullopt, home.filePath(u".local/share/Mine"_s)};
    QTest::mouseClick(child(sheet.get(), u"copyFolder1"_s), Qt::LeftButton);
    // The root is made before the dialog opens, because the dialog is to start in it; cancelling
    // does not take it away again.
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(prompts->asked[0].startDirectory, root);
    QTest::mouseClick(child(sheet.get(), u"copyFolder1"_s), Qt::LeftButton);
    EXPECT_EQ(state().validationError(), u"Do not pick ~/.local/share/ — applications keep their own data there."_s);
    // The refusal leaves the second copy without a folder, and its button keeps the prompt and the
    // inactive look.
    EXPECT_EQ(state().customDataFolders()[1], std::nullopt);
    EXPECT_EQ(title(sheet.get(), u"copyFolder1"_s), u"Pick Folder…"_s);
    EXPECT_FALSE(child<VantoGlassButtonStyle>(sheet.get(), u"copyFolder1"_s)->isActive());
    save(u"copies-refused"_s);
}

// A typed "~/X" is the home folder's X; a path that is no full path once "~" is expanded
// makes no folder anywhere: the line under the Data Storage Path field says why.
TEST_F(WizardSheet, ATypedDataPathMakesAFolderOnlyWhenItIsAFullPath)
{
    open();
    const QString working = QDir::currentPath();
    // An empty current directory acts as a trap: a relative path taken as a folder by mistake
    // would turn up in it.
    const QString scratch = home.filePath(u"working"_s);
    ASSERT_TRUE(QDir().mkpath(scratch));
    QDir::setCurrent(scratch);
    // The current directory belongs to the whole process, so it is put back even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(working); });

    state().setSharedDataRootPath(u"  ~/Typed Root "_s);
    prompts->answers = {std::nullopt};
    QTest::mouseClick(child(sheet.get(), u"copyFolder0"_s), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(home.filePath(u"Typed Root"_s)).isDir());
    // The spaces at both ends are dropped and "~" becomes the home folder, both before the folder
    // is made.
    EXPECT_EQ(prompts->asked.last().startDirectory, home.filePath(u"Typed Root"_s));
    EXPECT_EQ(state().validationError(), std::nullopt);
    // Asks for the row's own hidden flag. isShown() would be false here in any case, since the
    // row's page is not the one on display while the test is on step 0.
    EXPECT_TRUE(child(sheet.get(), u"dataPathProblemRow"_s)->isHidden());

    // A plain relative path, another user's "~" form, which is not expanded, and the current
    // directory.
    for (const QString &typed : {u"relative/root"_s, u"~other/root"_s, u"."_s}) {
        SCOPED_TRACE(typed.toStdString());
        state().setSharedDataRootPath(typed);
        prompts->answers = {std::nullopt};
        QTest::mouseClick(child(sheet.get(), u"copyFolder0"_s), Qt::LeftButton);
        // Hidden entries count as well, so a folder whose name starts with a dot would also be
        // noticed.
        EXPECT_TRUE(QDir(scratch).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // Without a usable root the dialog still opens, but starts in the home folder.
        EXPECT_EQ(prompts->asked.last().startDirectory, QDir::homePath());
        EXPECT_EQ(state().validationError(), u"Data Storage Path must be a full folder path."_s);
        EXPECT_FALSE(child(sheet.get(), u"dataPathProblemRow"_s)->isHidden());
        EXPECT_EQ(labelText(sheet.get(), u"dataPathProblem"_s), u"Data Storage Path must be a full folder path."_s);
    }
    state().setStep(2);
    save(u"data-path-problem-en"_s);
    model->setLanguage(VantoLanguage::tr);
    settle();
    // The message appears in the new language with no further click, so the problem has to be
    // worded again when the language changes.
    EXPECT_EQ(labelText(sheet.get(), u"dataPathProblem"_s), u"Veri Depolama Yolu tam bir klasör yolu olmalı."_s);
    save(u"data-path-problem-tr"_s);
    // A full path clears the problem as soon as it is set, although nothing has made that folder.
    state().setSharedDataRootPath(home.filePath(u"Fine"_s));
    EXPECT_TRUE(child(sheet.get(), u"dataPathProblemRow"_s)->isHidden());
}

// A longer language's "Pick Folder…" widens its copy's button, whole, at the wizard's smallest.
TEST_F(WizardSheet, TheFolderPromptIsWholeInTheLongLanguages)
{
    for (VantoLanguage language : {VantoLanguage::de, VantoLanguage::el, VantoLanguage::ru, VantoLanguage::fi,
                                   VantoLanguage::fr, VantoLanguage::ar}) {
        // Takes the old sheet away before the language changes, so it is not built again just to
        // be thrown away.
        sheet.reset();
        // On the first pass there is no model yet and open() sets the language. On later passes
        // open() leaves the model alone, so it is set here.
        if (model)
            model->setLanguage(language);
        open(CloneKind::appInstance, {}, language);
        sheet->resize(sheet->minimumSize());
        settle();
        const QString prompt = vantoText(u"Pick Folder…"_s, u"Klasör Seç…"_s, language);
        // Makes sure the language has a translation of its own; with the short English text the
        // width check would prove nothing.
        EXPECT_NE(prompt, u"Pick Folder…"_s);
        auto *button = child<VantoGlassButtonStyle>(sheet.get(), u"copyFolder1"_s);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(), prompt) << language.rawValue().toStdString();
        const QWidget *tile = child(sheet.get(), u"copyTile1"_s);
        // The button's rectangle is moved into the tile's coordinates, and it must lie inside the
        // tile completely, not just overlap it.
        EXPECT_TRUE(tile->rect().contains(QRect(button->mapTo(tile, QPoint()), button->size()))) << language.rawValue().toStdString();
        // Scrolls the areas around the button, except the strip of copies itself, so that the
        // saved picture shows the button.
        for (QWidget *parent = button->parentWidget(); parent; parent = parent->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(parent); scroll && scroll->objectName() != u"copyTileStrip"_s)
                scroll->ensureWidgetVisible(button);
        save(u"folder-prompt-"_s + language.rawValue());
    }
}

TEST_F(WizardSheet, PreviewsAreComposedOnlyWhenTheirInputsChange)
{
    open();
    auto *card = child<MultiCopyCard>(sheet.get(), u"multiCopyCard"_s);
    QStringList composed;
    card->setComposer([&](CloneKind, const std::optional<QString> &, const QString &displayName, const std::optional<QString> &,
                          const IconStyleConfig &style, const DockEffectSettings &, double, int pixelSize) {
        // Each composed picture leaves one line of name, badge colour and pixel size. What the
        // returned image shows is of no interest.
        composed.append(displayName + u'|' + style.badgeColorHex + u'|' + QString::number(pixelSize));
        return QImage(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    });
    // Setting a composer composes at once, one picture for each of the two copies the sheet starts
    // with.
    EXPECT_EQ(composed, (QStringList{u"App — Work|#3B82F6|128"_s, u"App — Personal|#10B981|128"_s}));
    composed.clear();
    type(child<QLineEdit>(sheet.get(), u"copyLabel1"_s), u"X"_s);
    // type() first empties the field and then enters "X", which makes two changes and so two
    // pictures, both of the second copy. The first copy is not composed again.
    EXPECT_EQ(composed, (QStringList{u"App — |#10B981|128"_s, u"App — X|#10B981|128"_s}));
    composed.clear();
    state().setInstanceCount(10);
    // Going from 2 copies to 10 composes the 8 new ones and leaves the existing two alone.
    EXPECT_EQ(composed.size(), 8);
    EXPECT_TRUE(composed.last().contains(u"#10B981"_s)); // copy 10 is green again
}

TEST_F(WizardSheet, WebCardChipsUserAgentAndRows)
{
    open(CloneKind::webApp);
    EXPECT_TRUE(isShown(child(sheet.get(), u"webAppSourceCard"_s)));
    // The result is used without a check, so the curated list must contain an entry with the id
    // "gmail".
    const WebAppPreset gmail = *std::find_if(WebAppPreset::curated().cbegin(), WebAppPreset::curated().cend(),
                                             [](const WebAppPreset &p) { return p.id == u"gmail"_s; });
    const IconStyleConfig styleBefore = state().iconStyle();
    state().setValidationError(u"old"_s);
    QTest::mouseClick(child(sheet.get(), u"presetChip_gmail"_s), Qt::LeftButton);
    EXPECT_EQ(state().customBaseName(), u"Gmail"_s);
    EXPECT_EQ(state().webURL(), gmail.url);
    EXPECT_EQ(state().validationError(), std::nullopt);
    // A preset fills in the name and the address and clears the error, but the icon style remains
    // as it was.
    EXPECT_EQ(state().iconStyle(), styleBefore);
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"webNameField"_s)->text(), u"Gmail"_s);
    for (const WebAppPreset &preset : WebAppPreset::curated())
        EXPECT_EQ(child<VantoGlassButtonStyle>(sheet.get(), u"presetChip_"_s + preset.id)->isActive(), preset.id == u"gmail"_s);
    save(u"web-step1"_s);
    // Only the exact address lights its chip.
    type(child<QLineEdit>(sheet.get(), u"webURLField"_s), gmail.url + u'/');
    // The added slash leads to the same site, but the comparison is by exact text, so the chip
    // goes out.
    EXPECT_FALSE(child<VantoGlassButtonStyle>(sheet.get(), u"presetChip_gmail"_s)->isActive());

    auto *agent = child<QComboBox>(sheet.get(), u"userAgentPicker"_s);
    EXPECT_EQ(agent->count(), 4);
    EXPECT_EQ(agent->itemText(0), u"Default Web Engine"_s);
    // Sends the signal the box gives when a user picks an entry. This runs the handler without
    // opening the list, and it does not move the box's current entry.
    agent->activated(0);
    EXPECT_EQ(state().webUserAgentPreset(), WebAppUserAgentPreset::defaultWebKit);

    QTest::mouseClick(child(sheet.get(), u"stepPill1"_s), Qt::LeftButton);
    save(u"web-step2"_s);
    QTest::mouseClick(child(sheet.get(), u"stepPill2"_s), Qt::LeftButton);
    save(u"web-step3"_s);
    // A web app's rows, in order; none of an application clone's.
    QList<int> tops;
    for (const QString &row : {u"launchOptionsHeader"_s, u"dataPathRow"_s, u"eraseToggle"_s, u"envVarsRow"_s, u"infoPlistRow"_s,
                               u"proxyDividerAbove"_s, u"proxyToggle"_s, u"proxyDividerBelow"_s, u"appearanceRow"_s}) {
        QWidget *widget = child(sheet.get(), row);
        ASSERT_TRUE(widget) << row.toStdString();
        EXPECT_TRUE(isShown(widget)) << row.toStdString();
        // The rows may have different parents, so their heights are compared in the sheet's
        // coordinates.
        tops.append(widget->mapTo(sheet.get(), QPoint()).y());
    }
    EXPECT_TRUE(std::is_sorted(tops.cbegin(), tops.cend()));
    // isShown() is also false for a null pointer, so a row passes whether it is hidden or was not
    // built for a web app.
    for (const QString &row : {u"strategyRow"_s, u"isolateToggle"_s, u"cliArgsRow"_s, u"openWithBox"_s, u"dockProxyToggle"_s,
                               u"autoRestartToggle"_s})
        EXPECT_FALSE(isShown(child(sheet.get(), row))) << row.toStdString();
}

TEST_F(WizardSheet, FetchIconSetsTheSharedPicture)
{
    // Serves an icon under one path and answers 404 to all others, so the fetch succeeds only if
    // it tries that path.
    LocalHttpServer server([&](const LocalHttpServer::Request &request) -> LocalHttpServer::Response {
        if (request.path() == "/apple-touch-icon.png")
            return {200, "image/png", squarePng(180, Qt::darkCyan)};
        return {404};
    });
    open(CloneKind::webApp);
    state().setWebURL(server.baseUrl());
    state().setValidationError(u"Enter a web address"_s);
    auto *fetch = child<VantoStyledButton>(sheet.get(), u"fetchIconButton"_s);
    QTest::mouseClick(fetch, Qt::LeftButton);
    // Checked straight after the click: the flag and the disabled button must be in place before
    // the event loop runs, or a second click could start another fetch.
    EXPECT_TRUE(state().isFetchingFavicon());
    EXPECT_FALSE(fetch->isEnabled());
    EXPECT_TRUE(fetch->isBusy());
    ASSERT_TRUE(eventuallyWithEvents([&] { return !state().isFetchingFavicon(); }));
    const std::optional<QString> picture = state().iconStyle().customIconImagePath;
    ASSERT_TRUE(picture.has_value());
    // The fetched picture is kept as a file in the store's thumbnails folder, and the style holds
    // its path.
    EXPECT_EQ(QFileInfo(*picture).absolutePath(), QFileInfo(model->store().thumbnailsDirectory()).absoluteFilePath());
    EXPECT_FALSE(QImage(*picture).isNull());
    // A successful fetch also clears an error that was there before it.
    EXPECT_EQ(state().validationError(), std::nullopt);
    EXPECT_TRUE(fetch->isEnabled());

    // Nothing listens at an address the server left: the failure text, the picture kept.
    state().setWebURL(u"http://127.0.0.1:1/"_s);
    // Calls the fetch directly, not through the button; the state ends its busy phase on failure
    // too.
    sheet->fetchFavicon();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !state().isFetchingFavicon(); }));
    EXPECT_EQ(state().validationError(), u"Could not download site icon — check URL or pick an icon manually."_s);
    // The failed fetch reports its error but leaves the path from the earlier success in place.
    EXPECT_EQ(state().iconStyle().customIconImagePath, picture);
    save(u"web-fetch-failed"_s);
}

TEST_F(WizardSheet, LaunchOptionsBindTheStateAndTheProxyRowFollowsItsSwitch)
{
    open();
    state().setStep(2);
    settle();
    EXPECT_TRUE(isShown(child(sheet.get(), u"strategyRow"_s)));
    EXPECT_FALSE(isShown(child(sheet.get(), u"proxyServerRow"_s)));
    child<QCheckBox>(sheet.get(), u"proxyToggle"_s)->click();
    EXPECT_TRUE(state().proxy().isEnabled);
    EXPECT_TRUE(isShown(child(sheet.get(), u"proxyServerRow"_s)));
    EXPECT_EQ(child<QComboBox>(sheet.get(), u"proxySchemePicker"_s)->currentText(), u"HTTP"_s);
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"proxyHostField"_s)->text(), QString());
    // The port has a default of 8080 while the host starts empty.
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"proxyPortField"_s)->text(), u"8080"_s);
    EXPECT_EQ(child<QCheckBox>(sheet.get(), u"proxyToggle"_s)->palette().color(QPalette::WindowText), QColor(56, 232, 255));
    type(child<QLineEdit>(sheet.get(), u"proxyHostField"_s), u"10.0.0.2"_s);
    // The field takes text that is no decimal number and keeps it as typed, as the check further
    // down shows.
    type(child<QLineEdit>(sheet.get(), u"proxyPortField"_s), u"0x50"_s);
    type(child<QLineEdit>(sheet.get(), u"envVarsField"_s), u"A=1;"_s);
    // Entry 4 of the list is the home override, which the state is asked for below.
    child<QComboBox>(sheet.get(), u"strategyPicker"_s)->activated(4);
    // The appearance picker says what a forced appearance does on Linux, and nothing for none.
    auto *appearance = child<QComboBox>(sheet.get(), u"appearancePicker"_s);
    EXPECT_TRUE(appearance->toolTip().isEmpty());
    appearance->activated(2);
    EXPECT_EQ(state().appearance(), AppearanceOverride::dark);
    EXPECT_TRUE(appearance->toolTip().startsWith(u"Sets the dark GTK theme (GTK_THEME)"_s)) << appearance->toolTip().toStdString();
    save(u"app-step3-proxy"_s);
    // Switching the proxy off hides its row but forgets nothing: host and port are still there to
    // be used when it is switched on again.
    child<QCheckBox>(sheet.get(), u"proxyToggle"_s)->click();
    EXPECT_FALSE(isShown(child(sheet.get(), u"proxyServerRow"_s)));
    EXPECT_EQ(state().proxy().host, u"10.0.0.2"_s);
    EXPECT_EQ(state().proxyPortText(), u"0x50"_s);
    EXPECT_EQ(state().envVarsText(), u"A=1;"_s);
    EXPECT_EQ(state().strategy(), IsolationStrategy::homeOverride);

    // The shared root: a protected folder is refused, an ordinary one taken.
    const QString ordinary = home.filePath(u"Data Root"_s);
    QDir().mkpath(ordinary);
    prompts->answers = {home.filePath(u".local/share/X"_s), ordinary};
    QTest::mouseClick(child(sheet.get(), u"browseDataPathButton"_s), Qt::LeftButton);
    EXPECT_EQ(state().validationError(), u"Do not pick ~/.local/share/ — applications keep their own data there."_s);
    EXPECT_EQ(prompts->asked[0].title, u"Choose Data Storage Folder"_s);
    QTest::mouseClick(child(sheet.get(), u"browseDataPathButton"_s), Qt::LeftButton);
    // Choosing an acceptable folder takes away the error left by the refused one.
    EXPECT_EQ(state().validationError(), std::nullopt);
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"dataPathField"_s)->text(), ordinary);

    // Step 2's edits live in the state: they are there after a round trip.
    state().setStep(1);
    DockIconEffectsConfig effects = state().dockEffects();
    // Flipped rather than set to a fixed value, so the effects differ from the starting ones
    // whatever those are.
    effects.isEnabled = !effects.isEnabled;
    state().setDockEffects(effects);
    state().setStep(0);
    state().setStep(1);
    settle();
    EXPECT_EQ(state().dockEffects(), effects);
}

TEST_F(WizardSheet, PickingTheFixtureAndPressingCreateMakesTheClones)
{
    open();
    // Selects another section first, so the check for all clones below can only pass if creating
    // them changed the selection.
    model->setSelectedSection(CloneSidebarSection::groups);
    QTest::mouseClick(tileFor(app), Qt::LeftButton);
    QTest::mouseClick(child(sheet.get(), u"createButton"_s), Qt::LeftButton);
    // Waits for both signs of the end, the wizard flag going down and the submission finishing,
    // before the store is read.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !model->showCreateWizard() && !state().isSubmitting(); }));
    QStringList names;
    for (const CloneInstance &clone : stored())
        names.append(clone.name);
    // Sorted, so the test does not depend on the order in which the clones were stored.
    names.sort();
    // Each name joins the application's name and the copy's label. The application is itself
    // called "Work", hence "Work — Work" for the first of the two default copies.
    EXPECT_EQ(names, (QStringList{u"Work — Personal"_s, u"Work — Work"_s}));
    EXPECT_EQ(model->selectedSection(), CloneSidebarSection::allClones);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(WizardSheet, ABatchThatMakesNothingLeavesTheSheetAsItWas)
{
    const QString doomed = FixtureApps::make(home.filePath(u"Doomed"_s), FixtureApps::plain(u"Doomed"_s));
    open(CloneKind::appInstance, {}, VantoLanguage::en, doomed);
    // The inspection has to finish while the application still exists; removed earlier, it would
    // never become the chosen source.
    ASSERT_TRUE(eventuallyWithEvents([&] { return state().selectedApp().has_value(); }));
    type(child<QLineEdit>(sheet.get(), u"baseNameField"_s), u"Mine"_s);
    // The source disappears after it was chosen, so Create has an application to start from and
    // yet no clone can be made.
    QDir(doomed).removeRecursively();
    QTest::mouseClick(child(sheet.get(), u"createButton"_s), Qt::LeftButton);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !state().isSubmitting(); }));
    EXPECT_TRUE(stored().isEmpty());
    // With nothing made, the wizard stays open with the typed name and a working Create button, so
    // the user can try again.
    EXPECT_TRUE(model->showCreateWizard());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"baseNameField"_s)->text(), u"Mine"_s);
    EXPECT_TRUE(child(sheet.get(), u"createButton"_s)->isEnabled());
}

// An application handed to the wizard that is not among the installed ones is inspected on a
// worker: the sheet is up and answers while the inspection waits, and the application becomes
// the source when it ends.
TEST_F(WizardSheet, APreselectedApplicationIsInspectedWhileTheSheetAnswers)
{
    auto holding = std::make_shared<HoldingEngine>();
    holding->workToHold = 1;
    // Put in place before open(), because that call makes the model and starts the inspection
    // which is to be held.
    engine = holding;
    const QString other = FixtureApps::make(home.filePath(u"Elsewhere"_s), FixtureApps::plain(u"Notes"_s));
    open(CloneKind::appInstance, {}, VantoLanguage::en, other);
    // From here the inspection is known to be waiting, so the checks that follow do run while it
    // is unfinished.
    ASSERT_TRUE(eventuallyWithEvents([&] { return holding->held == 1; }));
    EXPECT_EQ(state().selectedApp(), std::nullopt);
    QTest::mouseClick(child(sheet.get(), u"stepPill1"_s), Qt::LeftButton);
    EXPECT_EQ(state().step(), 1);
    QTest::mouseClick(child(sheet.get(), u"stepPill0"_s), Qt::LeftButton);
    type(child<QLineEdit>(sheet.get(), u"appSearchField"_s), u"no"_s);
    EXPECT_EQ(state().appSearch(), u"no"_s);
    // Empties the search again, so the sheet is back in its plain state when the inspected
    // application arrives.
    type(child<QLineEdit>(sheet.get(), u"appSearchField"_s), QString());

    holding->letOneGo();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state().selectedApp().has_value(); }));
    // The result is still taken over although the user has changed steps and used the search in
    // the meantime.
    EXPECT_EQ(state().selectedApp()->path, other);
    settle();
    EXPECT_EQ(child<QLineEdit>(sheet.get(), u"baseNameField"_s)->text(), u"Notes"_s);
    save(u"preselected-inspected"_s);
}
