/*
 * Checks the screen shown when there are no clones and the catalogue of installed applications, in
 * content, layout, drawing and behaviour. For the catalogue, a test fills the fake engine's list
 * of applications, runs a scan through the model and then builds the pane on the result. Clicks
 * and searches go in through the widgets or the model, and the effects are read from the model,
 * the engine's record of calls and the widgets. start() must come first, and engine work that ends
 * later is waited for.
 */
#include "PanesTesting.h"
#include "Parvel/Panes/EmptyClonesState.h"
#include "Parvel/Panes/InstalledAppsCatalogPane.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

class PaneContent : public PaneTest {
protected:
    // The path is made from the name, so "Notes" lies at /Applications/Notes.app; other tests find
    // a card or check the wizard by that path.
    static InstalledApp app(const QString &name, DetectedAppEngine engine, const QString &identifier)
    {
        InstalledApp installed;
        installed.name = name;
        installed.path = u"/Applications/"_s + name + u".app"_s;
        installed.bundleIdentifier = identifier;
        installed.engine = engine;
        installed.recommendedStrategy = IsolationStrategy::homeOverride;
        installed.compatibilityNoteEN = u"Runs well with a separate home folder and its own profile; sign-ins stay apart."_s;
        installed.compatibilityNoteTR = u"Ayrı bir ev klasörü ve kendi profiliyle sorunsuz çalışır."_s;
        return installed;
    }
    // Needs start() before it. A failed ASSERT here leaves only this helper, not the test that
    // called it, so the test's own checks still run.
    void scanned()
    {
        // Two Electron entries and one native one give the engine filter something to split. The
        // third name is longer than a card has room for.
        panesEngine->installed = {app(u"Discord"_s, DetectedAppEngine::electron, u"com.hnc.Discord"_s),
                                  app(u"Notes"_s, DetectedAppEngine::nativeMacOS, u"com.apple.Notes"_s),
                                  app(u"Visual Studio Code with a very long name that goes on and on"_s, DetectedAppEngine::electron,
                                      u"com.microsoft.VSCode"_s)};
        ASSERT_TRUE(finishes(model->scanInstalledApps(false)));
    }
    QList<QWidget *> cards(QWidget *pane) const { return pane->findChildren<QWidget *>(u"installedAppCard"_s); }
};

} // namespace

// Only the section of running clones has a title of its own here; the other sections tried share
// the general one. The buttons are then pressed to see where each of them leads.
TEST_F(PaneContent, TheEmptyStateSpeaksForItsSectionAndLeadsOn)
{
    start();
    auto *empty = show(new EmptyClonesState(*model));
    const struct {
        CloneSidebarSection section;
        VantoLanguage language;
        QString title;
    } cases[] = {
        {CloneSidebarSection::allClones, VantoLanguage::en, u"Run Any App 2, 3 or More Times Side-by-Side"_s},
        {CloneSidebarSection::webApps, VantoLanguage::en, u"Run Any App 2, 3 or More Times Side-by-Side"_s},
        {CloneSidebarSection::runningNow, VantoLanguage::en, u"No Clones Running Right Now"_s},
        {CloneSidebarSection::runningNow, VantoLanguage::tr, u"Şu An Çalışan Klon Yok"_s},
        {CloneSidebarSection::appClones, VantoLanguage::tr, u"Herhangi Bir Uygulamayı Yan Yana 2–3 Kez Çalıştırın"_s},
    };
    for (const auto &[section, language, title] : cases) {
        model->setSelectedSection(section);
        model->setLanguage(language);
        // Called after both the section and the language are set, so the title is read for the
        // pair and not for a state between them.
        empty->refresh();
        EXPECT_EQ(textOf(empty, u"emptyTitle"_s), title);
    }
    shot(u"empty-state-tr"_s);
    model->setLanguage(VantoLanguage::en);
    model->setSelectedSection(CloneSidebarSection::appClones);
    empty->refresh();
    shot(u"empty-state"_s);

    QTest::mouseClick(child(empty, u"newWebAppButton"_s), Qt::LeftButton);
    EXPECT_TRUE(model->showCreateWizard());
    EXPECT_EQ(model->wizardInitialKind(), CloneKind::webApp);
    // Opening the wizard must not move the user to another section. Of the buttons pressed here,
    // the one for browsing applications is the one that does.
    EXPECT_EQ(model->selectedSection(), CloneSidebarSection::appClones);
    model->setShowCreateWizard(false);
    QTest::mouseClick(child(empty, u"cloneAppButton"_s), Qt::LeftButton);
    EXPECT_EQ(model->wizardInitialKind(), CloneKind::appInstance);
    EXPECT_EQ(model->wizardPreselectedAppPath(), std::nullopt);
    QTest::mouseClick(child(empty, u"browseInstalledAppsButton"_s), Qt::LeftButton);
    EXPECT_EQ(model->selectedSection(), CloneSidebarSection::installedApps);
}

// Every line of the first screen shows whole: beside the inspector at the window's minimum
// size (470 wide) and at full screen, in English and Turkish.
TEST_F(PaneContent, TheEmptyStateShowsItsWholeMessageAtAnyWidth)
{
    start();
    auto *empty = show(new EmptyClonesState(*model));
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        empty->refresh();
        for (const QSize size : {QSize(470, 614), QSize(1604, 1000)}) {
            const QString name = u"empty-state-%1-%2"_s.arg(language == VantoLanguage::en ? u"en"_s : u"tr"_s).arg(size.width());
            SCOPED_TRACE(name.toStdString());
            window->resize(size);
            settle();
            for (const QString &text : {u"emptyTitle"_s, u"emptyMessage"_s, u"emptyTip"_s}) {
                auto *label = child<QLabel>(empty, text);
                const QRect shown(label->mapTo(empty, QPoint()), label->size());
                // Each text must keep clear of the sides by 32 pixels; 31 allows for one pixel of
                // rounding.
                EXPECT_TRUE(empty->rect().adjusted(31, 0, -31, 0).contains(shown)) << text.toStdString();
                // A wrapped label lower than the height its width calls for would lose its last
                // lines.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text.toStdString();
            }
            auto *message = child<QLabel>(empty, u"emptyMessage"_s);
            EXPECT_LE(message->width(), 560);
            // 32 pixels are kept free on each side and the width stops growing at 560: an empty
            // state 470 wide gives 406, and one 1604 wide gives 560 and not 1540.
            EXPECT_EQ(message->width(), qMin(560, empty->width() - 64));
            const QRect messageShown(message->mapTo(empty, QPoint()), message->size());
            // One pixel of play, because the centre of an even width falls between two pixels.
            EXPECT_LE(qAbs(messageShown.center().x() - empty->rect().center().x()), 1);
            for (const QString &button : {u"cloneAppButton"_s, u"newWebAppButton"_s, u"browseInstalledAppsButton"_s}) {
                auto *shown = child(empty, button);
                EXPECT_GE(shown->width(), shown->sizeHint().width()) << button.toStdString();
                EXPECT_TRUE(empty->rect().contains(QRect(shown->mapTo(empty, QPoint()), shown->size()))) << button.toStdString();
            }
            const QWidget *tip = child(empty, u"emptyTip"_s);
            // The point is one row below the tip's last, so being equal to the height still means
            // that the whole tip fits.
            EXPECT_LE(tip->mapTo(empty, QPoint(0, tip->height())).y(), empty->height());
            shot(name);
        }
    }
    model->setLanguage(VantoLanguage::en);
}

TEST_F(PaneContent, TheCatalogueListsCountsAndFiltersTheScannedApps)
{
    start();
    scanned();
    auto *pane = show(new InstalledAppsCatalogPane(*model), {800, 520});
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Installed Applications (3)"_s);
    ASSERT_EQ(cards(pane).size(), 3);
    EXPECT_EQ(child<VantoCapsuleTag>(cards(pane).at(0), u"engineTag"_s)->text(), u"Electron App"_s);
    // The long name is cut; the buttons keep their width.
    auto *longName = child<VantoElidedLabel>(cards(pane).at(2), u"appName"_s);
    // shownText() is what is drawn after cutting, so the dots at its end prove that the name was
    // shortened.
    EXPECT_TRUE(longName->shownText().endsWith(u'…'));
    auto *quick = child<VantoStyledButton>(cards(pane).at(2), u"quickClone2"_s);
    EXPECT_GE(quick->width(), quick->sizeHint().width());
    // No icon of their own and no icon theme here: each card shows the kit's plain tile.
    for (QWidget *card : cards(pane)) {
        QWidget *icon = child(card, u"appIcon"_s);
        // Drawn onto a transparent image without the widget's background, so that any opacity at
        // the centre comes from the icon itself.
        QImage drawn(icon->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        icon->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_GT(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2).alpha(), 80);
    }
    shot(u"catalogue"_s);

    // None of the three names holds this word; two entries match by their engine. The title counts
    // what the search leaves and not what was scanned.
    model->setSearchQuery(u"electron"_s);
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Installed Applications (2)"_s);
    model->setSearchQuery(u"nothing like it"_s);
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Installed Applications (0)"_s);
    EXPECT_TRUE(cards(pane).isEmpty());
    model->setSearchQuery({});
    model->setLanguage(VantoLanguage::tr);
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Kurulu Uygulamalar (3)"_s);
    EXPECT_EQ(textOf(cards(pane).at(0), u"quickClone1"_s), u"×1"_s);
    EXPECT_EQ(child(cards(pane).at(0), u"quickClone3"_s)->toolTip(), u"Yan yana 3 izole klon oluştur"_s);
    shot(u"catalogue-tr"_s);
}

// Follows the three kinds of button to their effect: the wizard opened with the card's path,
// clones made directly, and a scan that cannot be started twice at once.
TEST_F(PaneContent, CatalogueButtonsCloneCustomizeAndScanOnlyOnce)
{
    start();
    scanned();
    auto *pane = show(new InstalledAppsCatalogPane(*model), {800, 520});
    QTest::mouseClick(child(cards(pane).at(1), u"customizeButton"_s), Qt::LeftButton);
    EXPECT_TRUE(model->showCreateWizard());
    EXPECT_EQ(model->wizardPreselectedAppPath(), u"/Applications/Notes.app"_s);

    // Set first, so that the later move to all clones can be seen as the result of the quick
    // clone.
    model->setSelectedSection(CloneSidebarSection::installedApps);
    QTest::mouseClick(child(cards(pane).at(0), u"quickClone2"_s), Qt::LeftButton);
    EXPECT_TRUE(eventuallyWithEvents([&] { return model->selectedSection() == CloneSidebarSection::allClones; }));
    // The button for two makes two clones, and their numbers start at 2, after the application
    // itself.
    EXPECT_EQ(panesEngine->created(), (QStringList{u"Discord 2"_s, u"Discord 3"_s}));

    // While a scan runs the spinner shows and a second press starts nothing.
    const int scansBefore = panesEngine->scans();
    auto *rescan = child<VantoStyledButton>(pane, u"rescanButton"_s);
    // Taken out before the new scan, so a title of 2 instead of 3 shows that the pane lists the
    // new result.
    panesEngine->installed.removeLast();
    // Keeps the scan open, so the busy state can be checked and the button pressed again while it
    // surely still runs.
    panesEngine->holdScans = true;
    QTest::mouseClick(rescan, Qt::LeftButton);
    EXPECT_TRUE(model->isScanningApps());
    EXPECT_TRUE(rescan->isBusy());
    shot(u"catalogue-scanning"_s);
    QTest::mouseClick(rescan, Qt::LeftButton);
    panesEngine->releaseScan();
    EXPECT_TRUE(eventuallyWithEvents([&] { return !model->isScanningApps(); }));
    // Two presses, one scan: the count would be two higher had the second press been taken.
    EXPECT_EQ(panesEngine->scans(), scansBefore + 1);
    EXPECT_FALSE(rescan->isBusy());
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Installed Applications (2)"_s);
    // Should a second scan have started, it is let go.
    panesEngine->holdScans = false;
    panesEngine->releaseScan();
}

// An application that cannot be cloned keeps its card, so the user can read why, but none of its
// buttons may act.
TEST_F(PaneContent, AnEntryThatCannotBeClonedIsListedDimmedWithItsReason)
{
    start();
    InstalledApp flat = app(u"Flat Viewer"_s, DetectedAppEngine::sandboxedNative, u"flat.desktop"_s);
    flat.path = u"/usr/share/applications/flat.desktop"_s;
    // Set by hand, as app() makes entries that can be cloned; this is what turns the card's
    // buttons off.
    flat.unavailableReason = CloneUnavailableReason::flatpak;
    flat.compatibilityNoteEN = u"Flatpak app: its own sandbox keeps its own home folder, so Parvel cannot give a clone a profile of its own."_s;
    panesEngine->installed = {app(u"Chromium"_s, DetectedAppEngine::chromium, u"chromium.desktop"_s), flat};
    ASSERT_TRUE(finishes(model->scanInstalledApps(false)));
    auto *pane = show(new InstalledAppsCatalogPane(*model), {800, 520});
    ASSERT_EQ(cards(pane).size(), 2);
    QWidget *dimmed = cards(pane).at(1);
    EXPECT_EQ(dimmed->toolTip(), flat.compatibilityNoteEN);
    EXPECT_EQ(textOf(dimmed, u"compatibilityNote"_s), flat.compatibilityNoteEN);
    for (const QString &button : {u"quickClone1"_s, u"quickClone2"_s, u"quickClone3"_s, u"customizeButton"_s})
        EXPECT_FALSE(child(dimmed, button)->isEnabled()) << button.toStdString();
    EXPECT_TRUE(child(cards(pane).at(0), u"quickClone1"_s)->isEnabled());
    QTest::mouseClick(child(dimmed, u"quickClone1"_s), Qt::LeftButton);
    EXPECT_TRUE(panesEngine->created().isEmpty());
    shot(u"catalogue-unavailable"_s);
    // Drawn at under half strength: its name stands out from its card less than the other's.
    const QImage image = pane->grab().toImage();
    // Looks at a strip 120 by 20 inside the card, where the name is drawn. It is mapped to the
    // pane because the picture is of the whole pane.
    const auto contrast = [&image, pane](QWidget *card) {
        return greyContrast(image, QRect(card->mapTo(pane, QPoint(60, 8)), QSize(120, 20)));
    };
    // Relative to the normal card, with 10 to spare: if that one has a contrast of 100, the dimmed
    // one must stay below 55.
    EXPECT_LT(contrast(dimmed) * 2, contrast(cards(pane).at(0)) + 10);
}

// Thousands of entries: cards are made as they come into view, and a search keeps the cards of
// the applications it still lists.
TEST_F(PaneContent, TheCatalogueMakesOnlyTheCardsInViewAndASearchKeepsThem)
{
    start();
    QList<InstalledApp> many;
    // Numbers are padded to four digits, so 7 becomes "Application 0007". The search for
    // "application 00" then matches 0000 to 0099, exactly 100 entries.
    for (int i = 0; i < 2000; ++i)
        many.append(app(u"Application %1"_s.arg(i, 4, 10, QLatin1Char('0')), DetectedAppEngine::nativeMacOS, u"app-%1"_s.arg(i)));
    panesEngine->installed = many;
    ASSERT_TRUE(finishes(model->scanInstalledApps(false)));
    auto *pane = show(new InstalledAppsCatalogPane(*model), {800, 520});
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Installed Applications (2000)"_s);
    const qsizetype made = cards(pane).size();
    // More than two shows that the view is filled, and fewer than 40 that the 2000 entries did not
    // all get a card.
    EXPECT_GT(made, 2);
    EXPECT_LT(made, 40);
    // A QPointer turns null when its widget is deleted, so the check below can tell a kept card
    // from one made anew.
    const QPointer<QWidget> first = cards(pane).at(0);

    // The first search still matches all entries and the second narrows them, with no settle()
    // between, as when someone types quickly.
    model->setSearchQuery(u"application"_s);
    model->setSearchQuery(u"application 00"_s);
    settle();
    EXPECT_EQ(textOf(pane, u"catalogTitle"_s), u"Installed Applications (100)"_s);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(cards(pane).at(0), first.data());

    // The last card is made when the view reaches it.
    model->setSearchQuery({});
    settle();
    auto *scroll = child<QScrollArea>(pane, u"installedAppsCatalogPaneScroll"_s);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    const QList<QWidget *> shown = cards(pane);
    // Looks for the last application by its path among whatever cards exist, without relying on
    // their number or order.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](QWidget *card) {
        return card->property("appPath").toString() == u"/Applications/Application 1999.app"_s;
    }));
    EXPECT_LT(shown.size(), 80);
    shot(u"catalogue-many-end"_s);
}
